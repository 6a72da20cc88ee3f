// The reader of every photo and video format on any bytes, through a memfd opened by path as
// a photo is. Beyond ending cleanly: the same fields on every read, texts no longer than the
// file, a date of the stored form that the bytes hold (a video's UTC date is a number, and
// PNG may compress its text, so those two are not looked for), and no system error, since a
// memfd can always be read.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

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
  FUZZ_CHECK(first.dateTime.size() == 19, "a date not of the form YYYY:MM:DD HH:MM:SS");
  FUZZ_CHECK(first.dateTime != "0000:00:00 00:00:00", "a date of all zeros");
  if (!first.utc && first.format != "PNG") {
    FUZZ_CHECK(::memmem(data, size, first.dateTime.data(), first.dateTime.size()) != nullptr,
               "a date that the file does not hold");
  }
  return 0;
}
