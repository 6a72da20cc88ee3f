// SPDX-License-Identifier: GPL-3.0-or-later
// Whose clock a movie header's time is. The format counts it in UTC, and phones and most
// programs write it so; some cameras write their own clock's reading there instead.
#pragma once

#include <string_view>

namespace fotarel {

// Whether a movie whose own boxes name `maker` ("Canon", "GoPro HD7.01.01.90.00", "DJI", as
// the capture reader gives it) keeps the camera's clock in its header: then its time is read
// as the camera's local time, like a photo's Exif. Any other maker, and none, writes UTC.
bool HeaderKeepsCameraClock(std::string_view maker);

}  // namespace fotarel
