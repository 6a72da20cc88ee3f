#include "CaptureSource.h"

#include <cerrno>
#include <new>

#include "Capture.h"
#include "Folders.h"
#include "TimeSources.h"
#include "Zones.h"

namespace fotarel {

namespace {

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

}  // namespace

std::string KnownFilesMask() {
  std::string mask;
  for (std::string_view extension : capture::KnownExtensions())
    mask += (mask.empty() ? "*." : ";*.") + std::string(extension);
  return mask;
}

std::optional<FileMoment> ReadFileMoment(const std::string& path) {
  const capture::CaptureTime time = capture::ReadCaptureTime(path);
  FileMoment moment;
  if (!time.found || !ParseExifDate(time.dateTime, moment.PhotoTime)) return std::nullopt;
  moment.subSeconds = time.subSeconds;
  moment.utc = time.utc;
  // An offset the tag does not hold in a known form ("   :  " of a camera that leaves it
  // blank) is no offset: the photo is then read as local time of the camera's zone.
  moment.offset = time.utc ? std::optional<std::int32_t>(0) : ParseOffset(Trimmed(time.offset));
  moment.model = std::string(Trimmed(time.model));
  return moment;
}

SourceOutcome ObdelajCapture(const std::string& folder, std::string_view name, FileMoment& moment,
                             LogSink& log) {
  std::optional<FileMoment> read;
  try {
    read = ReadFileMoment(platform::JoinPath(folder, name));
  } catch (const capture::CaptureReadError& e) {
    if (e.error() == ENOENT || e.error() == ENOTDIR) return {SourceResult::Missing, e.error()};
    // 0: the file shrank under the reader, which reads as a failed read.
    return {SourceResult::NotRead, e.error() != 0 ? e.error() : EIO};
  } catch (const std::bad_alloc&) {
    return {SourceResult::NotRead, ENOMEM};
  }
  if (read) {
    moment = std::move(*read);
    return {};
  }
  log.Line(std::string(name) + "--> No EXIF found");
  return {SourceResult::NoDate, 0};
}

}  // namespace fotarel
