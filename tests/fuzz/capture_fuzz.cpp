// SPDX-License-Identifier: GPL-3.0-or-later
// The reader of every photo and video format on any bytes, through a memfd opened by path as
// a photo is. Beyond ending cleanly: the same fields on every read, texts no longer than the
// file, a date that the bytes hold as it is (Exif) or whose numbers they hold in that order (a
// video's or XMP's "2018-02-07T10:15:08-0500"), and no system error, since a memfd can always
// be read; read as a photo and as an XMP sidecar. Dates kept as numbers are not looked for: a
// video's UTC time, those of CRW, X3F, DV and AVCHD, an AVI's with its month's name, and PNG's
// compressed text.
#include <sys/mman.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <string_view>

#include "Capture.h"
#include "FuzzCheck.h"

namespace {

using fotarel::capture::CaptureTime;

bool operator==(const CaptureTime& a, const CaptureTime& b) {
  return a.found == b.found && a.dateTime == b.dateTime && a.subSeconds == b.subSeconds &&
         a.offset == b.offset && a.utc == b.utc && a.model == b.model && a.format == b.format;
}

int Memfd() {
  static const int fd = ::memfd_create("capture", MFD_CLOEXEC);
  FUZZ_CHECK(fd >= 0, "memfd_create");
  return fd;
}

// Whether the bytes hold the date's numbers (six, five without seconds, three of a date alone)
// in order, each pair apart by at most one byte.
bool HoldsDigitsOf(const std::uint8_t* data, std::size_t size, const std::string& date) {
  const std::string_view d(date);
  const std::size_t count = d.size() == 10 ? 3 : d.size() == 16 ? 5 : 6;
  const std::size_t starts[] = {0, 5, 8, 11, 14, 17}, widths[] = {4, 2, 2, 2, 2, 2};
  std::string_view groups[6];
  for (std::size_t g = 0; g < count; ++g) groups[g] = d.substr(starts[g], widths[g]);
  for (std::size_t start = 0; start < size; ++start) {
    std::size_t at = start;
    bool all = true;
    for (std::size_t g = 0; g < count && all; ++g) {
      if (g > 0 && at < size && !std::isdigit(data[at])) ++at;  // one separator
      all = at + groups[g].size() <= size &&
            std::memcmp(data + at, groups[g].data(), groups[g].size()) == 0;
      at += groups[g].size();
    }
    if (all) return true;
  }
  return false;
}

template <class Reader>
CaptureTime Read(Reader read, const std::string& path) {
  try {
    return read(path);
  } catch (const fotarel::capture::CaptureReadError& e) {
    FUZZ_CHECK(false, e.what());
  }
  return {};
}

// The promises of one reader on the bytes.
void CheckReader(CaptureTime (*read)(const std::string&), const std::string& path,
                 const std::uint8_t* data, std::size_t size) {
  const CaptureTime first = Read(read, path);
  FUZZ_CHECK(Read(read, path) == first, "a second read gives other fields");

  for (const std::string* text : {&first.dateTime, &first.subSeconds, &first.offset, &first.model})
    FUZZ_CHECK(text->size() <= size, "a text longer than the file");
  if (!first.found) {
    FUZZ_CHECK(first.dateTime.empty(), "a date without found");
    return;
  }
  FUZZ_CHECK(first.dateTime != "0000:00:00 00:00:00", "a date of all zeros");
  // An Exif date comes as stored; a video's or XMP's text date is rewritten in the Exif form;
  // these formats keep theirs as numbers (or with a month's name), not as digits in order.
  static const std::set<std::string> kNumbers = {"CRW", "X3F", "DV", "M2TS", "TS", "AVI"};
  const bool verbatim =
      ::memmem(data, size, first.dateTime.data(), first.dateTime.size()) != nullptr;
  // A movie header's count of seconds, in UTC or moved by the zone the file stores, is no text.
  if (!verbatim && !first.utc && !first.movieHeader && first.format != "PNG" &&
      !kNumbers.count(first.format)) {
    const std::size_t n = first.dateTime.size();
    // A date alone with IPTC's time of day ("HHMMSS" elsewhere in the file): each piece held.
    const std::string clock = n == 19 ? first.dateTime.substr(11, 2) +
                                            first.dateTime.substr(14, 2) +
                                            first.dateTime.substr(17, 2)
                                      : std::string();
    const bool pieces = n == 19 && HoldsDigitsOf(data, size, first.dateTime.substr(0, 10)) &&
                        ::memmem(data, size, clock.data(), clock.size()) != nullptr;
    FUZZ_CHECK((n == 19 || n == 16 || n == 10) &&
                   (HoldsDigitsOf(data, size, first.dateTime) || pieces),
               "a date that the file does not hold");
  }
}

}  // namespace

// The bytes as a photo or video, and as an XMP sidecar.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int fd = Memfd();
  FUZZ_CHECK(::ftruncate(fd, 0) == 0, "ftruncate");
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
    FUZZ_CHECK(n > 0, "pwrite");
    done += static_cast<std::size_t>(n);
  }
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  CheckReader(fotarel::capture::ReadCaptureTime, path, data, size);
  CheckReader(fotarel::capture::ReadXmpSidecar, path, data, size);
  return 0;
}
