// SPDX-License-Identifier: GPL-3.0-or-later
// The capture time of a file of any camera format, with what fotarel-cli needs beside the
// six fields: the sub-seconds, the clock's offset from UTC and the camera's model.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "LogSink.h"
#include "PhotoTime.h"
#include "TimeSources.h"

namespace fotarel {

// Which reader the Exif source uses: the window's JPEG reader (TExif), or the reader of every
// camera format.
enum class PhotoReader { Jpeg = 0, AllFormats = 1 };

// The list mask of every extension the reader of every format knows ("*.jpg;*.jpeg;..."),
// and of the sidecars that follow those files, matched without regard to letter case; and
// the window's, which its JPEG reader reads.
std::string KnownFilesMask();
inline constexpr const char* kJpegFilesMask = "*.jpg;*.jpeg;*.jpe";

struct FileMoment {
  TPhotoTime PhotoTime;                // the reading of the camera's clock
  std::string subSeconds;              // SubSecTimeOriginal as stored, empty when none
  std::optional<std::int32_t> offset;  // seconds east of UTC of that clock; none: not stored
  bool utc = false;                    // a video's UTC time (offset 0)
  bool header = false;                 // a movie header's time alone
  std::string model;                   // Exif Model, empty when none
};

// The moment of the file at `path`: nullopt when its content holds no usable date (none, or
// all zeros). A system failure throws capture::CaptureReadError, with the errno.
std::optional<FileMoment> ReadFileMoment(const std::string& path);
// The same for an XMP sidecar (IMG_0003.XMP beside IMG_0003.CR2), for a photo whose own file
// holds no date.
std::optional<FileMoment> ReadXmpSidecarMoment(const std::string& path);

// The Exif source over every format, as ObdelajEXIF over JPEG, for the listed file `name`
// that the batch run has opened as `file`: Found writes `moment`; NoDate has logged
// N + "--> No EXIF found"; one that could not be read is NotRead and logs nothing.
SourceOutcome ObdelajCapture(platform::ReadOnlyFile& file, std::string_view name,
                             FileMoment& moment, LogSink& log);

// The same for an XMP sidecar beside its photo (IMG_0003.XMP, IMG_0003.CR2.xmp): its
// exif:DateTimeOriginal, else its photoshop:DateCreated, which stands for the photo's time
// when the photo's own files hold none.
SourceOutcome ObdelajXmpSidecar(platform::ReadOnlyFile& file, std::string_view name,
                                FileMoment& moment, LogSink& log);

}  // namespace fotarel
