// SPDX-License-Identifier: GPL-3.0-or-later
// The moment that a phone writes into a photo's name, for the files that hold no date inside:
// a screenshot, a photo that an app saved without Exif, a video whose header was never set.
#pragma once

#include <optional>
#include <string_view>

#include "CaptureSource.h"

namespace fotarel {

// The moment that the last part of `name` holds by one of the phones' patterns
// (IMG_20230101_120000.jpg, PXL_20230101_120000123.jpg, ...), or none. A name that holds a
// date without its time of day gives none: midnight is never made up.
std::optional<FileMoment> NameMoment(std::string_view name);

}  // namespace fotarel
