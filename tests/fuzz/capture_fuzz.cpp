// The reader of every photo and video format on any bytes, through a memfd opened by path as
// a photo is. Beyond ending cleanly: the same fields on every read, texts no longer than the
// file, a date that the bytes hold as it is (Exif) or whose six numbers they hold in that
// order (a video's "2018-02-07T10:15:08-0500"; a video's UTC date is a number and PNG may
// compress its text, so those two are not looked for), and no
// system error, since a memfd can always be read.
#include <sys/mman.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstring>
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

CaptureTime Read(const std::string& path) {
  try {
    return fotarel::capture::ReadCaptureTime(path);
  } catch (const fotarel::capture::CaptureReadError& e) {
    FUZZ_CHECK(false, e.what());
  }
  return {};
}

// Whether the bytes hold the date's six numbers in order, each pair apart by at most one byte.
bool HoldsDigitsOf(const std::uint8_t* data, std::size_t size, const std::string& date) {
  const std::string_view d(date);
  const std::string_view groups[] = {d.substr(0, 4),  d.substr(5, 2),  d.substr(8, 2),
                                     d.substr(11, 2), d.substr(14, 2), d.substr(17, 2)};
  for (std::size_t start = 0; start < size; ++start) {
    std::size_t at = start;
    bool all = true;
    for (std::size_t g = 0; g < 6 && all; ++g) {
      if (g > 0 && at < size && !std::isdigit(data[at])) ++at;  // one separator
      all = at + groups[g].size() <= size &&
            std::memcmp(data + at, groups[g].data(), groups[g].size()) == 0;
      at += groups[g].size();
    }
    if (all) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int fd = Memfd();
  FUZZ_CHECK(::ftruncate(fd, 0) == 0, "ftruncate");
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
    FUZZ_CHECK(n > 0, "pwrite");
    done += static_cast<std::size_t>(n);
  }
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  const CaptureTime first = Read(path);
  FUZZ_CHECK(Read(path) == first, "a second read gives other fields");

  for (const std::string* text : {&first.dateTime, &first.subSeconds, &first.offset, &first.model})
    FUZZ_CHECK(text->size() <= size, "a text longer than the file");
  if (!first.found) {
    FUZZ_CHECK(first.dateTime.empty(), "a date without found");
    return 0;
  }
  FUZZ_CHECK(first.dateTime != "0000:00:00 00:00:00", "a date of all zeros");
  // An Exif date comes as stored; a video's text date is rewritten in the Exif form.
  const bool verbatim =
      ::memmem(data, size, first.dateTime.data(), first.dateTime.size()) != nullptr;
  if (!verbatim && !first.utc && first.format != "PNG") {
    FUZZ_CHECK(first.dateTime.size() == 19 && HoldsDigitsOf(data, size, first.dateTime),
               "a date that the file does not hold");
  }
  return 0;
}
