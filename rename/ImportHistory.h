// SPDX-License-Identifier: GPL-3.0-or-later
// What a run gives the import history and asks of it: a photo's identity from its reading.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "CaptureSource.h"
#include "Files.h"
#include "PhotoIdentity.h"

namespace fotarel {

// The camera's clock as read, before any shift or zone, "2006:08:30 18:42:11", with the
// sub-seconds' digits after a dot when there are any: a zone or shift chosen for a later run
// leaves it as it is.
std::string CaptureText(const TPhotoTime& PhotoTime, std::string_view subSeconds);

// The identity of the open photo `file`, from its reading `moment` (none: a file named by its
// file time, which holds no capture time of its own); nullopt when its head cannot be read.
std::optional<history::PhotoIdentity> IdentityOfPhoto(platform::ReadOnlyFile& file,
                                                      const FileMoment* moment);

}  // namespace fotarel
