// SPDX-License-Identifier: GPL-3.0-or-later
// The two sources of a file's capture time: its Exif DateTimeOriginal, or its last-write time.
#pragma once

#include <string>
#include <string_view>

#include "Files.h"
#include "LogSink.h"
#include "PhotoTime.h"

namespace fotarel {

namespace platform {
class ReadOnlyFile;
}

// What a source got. Only Found writes PhotoTime.
enum class SourceResult {
  Found,
  NoDate,   // the file was read and holds no usable date
  Missing,  // the file is gone
  NotRead,  // the system refused or failed an open or a read: `error` says why
};
struct SourceOutcome {
  SourceResult result = SourceResult::Found;
  int error = 0;  // errno, for NotRead

  friend bool operator==(const SourceOutcome&, const SourceOutcome&) = default;
};

// The Exif source for the listed file `name` of `folder`. NoDate when the file could be read
// but has no usable Exif date (none, not a JPEG, a damaged or short header): the line
// name + "--> No EXIF found" has then been logged. A file that could not be read is NotRead,
// never NoDate, and logs nothing: it must not be named from its file time.
SourceOutcome ObdelajEXIF(const std::string& folder, std::string_view name, TPhotoTime& PhotoTime,
                          LogSink& log);

// The file-time source: the last-write time in local time. Missing or NotRead leave
// PhotoTime untouched.
SourceOutcome ObdelajFile(const std::string& folder, std::string_view name, TPhotoTime& PhotoTime);
// The same from the status of the file, taken already.
SourceOutcome ObdelajFile(const platform::FileStatus& status, TPhotoTime& PhotoTime);

// Both sources for a file that the batch run has opened already: its header and its status
// come from that one open. With `model`, a date found comes with the camera's Exif Model
// (empty when none), for the shifts of camera clocks; with `subSeconds`, with the
// SubSecTimeOriginal as stored (empty when none), for the names of a burst.
SourceOutcome ObdelajEXIF(platform::ReadOnlyFile& file, std::string_view name,
                          TPhotoTime& PhotoTime, LogSink& log, std::string* model = nullptr,
                          std::string* subSeconds = nullptr);
SourceOutcome ObdelajFile(const platform::ReadOnlyFile& file, TPhotoTime& PhotoTime);

// Date text to PhotoTime: the digits in order, all else ignored; the first 14 give year (4),
// month, day, hour, minute and second (2 each), missing pieces 0. Fewer than 8 digits is no
// date, and so is a date of zeros alone (what a camera whose clock was never set writes):
// false, PhotoTime untouched.
bool ParseExifDate(std::string_view text, TPhotoTime& PhotoTime);

}  // namespace fotarel
