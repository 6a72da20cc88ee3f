// SPDX-License-Identifier: GPL-3.0-or-later
#include "CaptureSource.h"

#include <cerrno>
#include <new>

#include "Capture.h"
#include "Folders.h"
#include "MovieClocks.h"
#include "Shots.h"
#include "System.h"
#include "TimeSources.h"
#include "Zones.h"

namespace fotarel {

std::string KnownFilesMask() {
  std::string mask;
  for (std::string_view extension : capture::KnownExtensions())
    mask += (mask.empty() ? "*." : ";*.") + std::string(extension);
  for (std::string_view extension : SidecarExtensions()) mask += ";*." + std::string(extension);
  return mask;
}

namespace {

std::optional<FileMoment> MomentOf(const capture::CaptureTime& time) {
  FileMoment moment;
  if (!time.found || !ParseExifDate(time.dateTime, moment.PhotoTime)) return std::nullopt;
  moment.subSeconds = time.subSeconds;
  moment.utc = time.utc;
  // An offset the tag does not hold in a known form ("   :  " of a camera that leaves it
  // blank) is no offset: the photo is then read as local time of the camera's zone.
  moment.offset =
      time.utc ? std::optional<std::int32_t>(0) : ParseOffset(capture::Trimmed(time.offset));
  moment.model = std::string(capture::Trimmed(time.model));
  // A header's time whose zone the file does not say: UTC, or the clock of a camera that
  // writes its own there, read as a photo's Exif is.
  moment.header = time.movieHeader && time.utc;
  if (moment.header && HeaderKeepsCameraClock(time.maker)) {
    moment.utc = false;
    moment.offset.reset();
  }
  return moment;
}

// The moment that `read` gives, or why there is none.
template <typename Read>
SourceOutcome CaptureMoment(std::string_view name, FileMoment& moment, LogSink& log, Read read) {
  std::optional<FileMoment> got;
  try {
    got = read();
  } catch (const capture::CaptureReadError& e) {
    if (platform::IsGone(e.error())) return {SourceResult::Missing, e.error()};
    // 0: the file shrank under the reader, which reads as a failed read.
    return {SourceResult::NotRead, e.error() != 0 ? e.error() : EIO};
  } catch (const std::bad_alloc&) {
    return {SourceResult::NotRead, ENOMEM};
  }
  if (got) {
    moment = std::move(*got);
    return {};
  }
  log.Line(std::string(name) + "--> No EXIF found");
  return {SourceResult::NoDate, 0};
}

}  // namespace

std::optional<FileMoment> ReadFileMoment(const std::string& path) {
  return MomentOf(capture::ReadCaptureTime(path));
}

std::optional<FileMoment> ReadXmpSidecarMoment(const std::string& path) {
  return MomentOf(capture::ReadXmpSidecar(path));
}

SourceOutcome ObdelajCapture(platform::ReadOnlyFile& file, std::string_view name,
                             FileMoment& moment, LogSink& log) {
  const std::string path(name);
  return CaptureMoment(name, moment, log,
                       [&] { return MomentOf(capture::ReadCaptureTime(file, path)); });
}

SourceOutcome ObdelajXmpSidecar(platform::ReadOnlyFile& file, std::string_view name,
                                FileMoment& moment, LogSink& log) {
  const std::string path(name);
  return CaptureMoment(name, moment, log,
                       [&] { return MomentOf(capture::ReadXmpSidecar(file, path)); });
}

}  // namespace fotarel
