// The two sources of a file's capture time: its Exif DateTimeOriginal, or its last-write time.
#pragma once

#include <string>
#include <string_view>

#include "LogSink.h"
#include "PhotoTime.h"

namespace fotarel {

// The Exif source for the listed file `name` of `folder`. Returns true when the file has no
// usable Exif date: the line name + "--> No EXIF found" has then been logged and PhotoTime is
// untouched. Returns false when PhotoTime holds the date.
bool ObdelajEXIF(const std::string& folder, std::string_view name, TPhotoTime& PhotoTime,
                 LogSink& log);

// The file-time source: the last-write time in local time. Returns false, PhotoTime
// untouched, when that time cannot be read.
bool ObdelajFile(const std::string& folder, std::string_view name, TPhotoTime& PhotoTime);

// Date text to PhotoTime: the digits in order, all else ignored; the first 14 give year (4),
// month, day, hour, minute and second (2 each), missing pieces 0. Fewer than 8 digits is no
// date: false, PhotoTime untouched.
bool ParseExifDate(std::string_view text, TPhotoTime& PhotoTime);

}  // namespace fotarel
