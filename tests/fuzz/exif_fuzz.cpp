// SPDX-License-Identifier: GPL-3.0-or-later
// The Exif reader on any bytes. The bytes stand in a memfd and the reader opens it by path,
// as it opens a photo. Beyond ending cleanly, a read must give texts that are bytes of the
// file and no longer than an Exif segment, and the same fields every time.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "Exif.h"
#include "FuzzCheck.h"

namespace {

// No text is longer than its Exif segment, whose length field gives at most 64 KiB; nor is
// one that begins outside any segment, in a damaged file.
constexpr std::size_t kLongestText = 64 * 1024;

struct Fields {
  std::vector<std::string> texts;
  bool hasExif = false;
  std::uint8_t orientation = 0;
  std::string orientationText;
  std::uint32_t exifIfdOffset = 0;
  std::optional<std::string> error;  // what() of an ExifReadError
  bool operator==(const Fields&) const = default;
};

Fields Read(fotarel::TExif& exif, const std::string& path) {
  Fields f;
  try {
    exif.ReadFromFile(path);
  } catch (const fotarel::ExifReadError& e) {
    f.error = e.what();
  }
  f.texts = {exif.ImageDescription(),  exif.Make(),       exif.Model(),
             exif.RightsNotice(),      exif.DateTime(),   exif.DateTimeOriginal(),
             exif.DateTimeDigitized(), exif.UserComment()};
  f.hasExif = exif.HasExif();
  f.orientation = exif.Orientation();
  f.orientationText = exif.OrientationText();
  f.exifIfdOffset = exif.ExifIFDOffset();
  return f;
}

bool Contains(const std::uint8_t* data, std::size_t size, const std::string& text) {
  return text.empty() || ::memmem(data, size, text.data(), text.size()) != nullptr;
}

const std::string& PhotoPath() {
  static const std::string path = [] {
    const int fd = ::memfd_create("photo", MFD_CLOEXEC);
    FUZZ_CHECK(fd >= 0, "memfd_create");
    return "/proc/self/fd/" + std::to_string(fd);
  }();
  return path;
}

void Store(const std::uint8_t* data, std::size_t size) {
  const int fd = std::stoi(PhotoPath().substr(std::strlen("/proc/self/fd/")));
  FUZZ_CHECK(::ftruncate(fd, 0) == 0, "ftruncate");
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
    FUZZ_CHECK(n > 0, "pwrite");
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Store(data, size);
  fotarel::TExif fresh;
  const Fields first = Read(fresh, PhotoPath());
  // The same object again: nothing of the first read may leak into the second.
  FUZZ_CHECK(Read(fresh, PhotoPath()) == first, "a second read gives other fields");
  fotarel::TExif other;
  FUZZ_CHECK(Read(other, PhotoPath()) == first, "a new reader gives other fields");

  for (const std::string& text : first.texts) {
    FUZZ_CHECK(text.size() <= size, "a text longer than the file");
    FUZZ_CHECK(text.size() <= kLongestText, "a text longer than an Exif segment");
    // The date above all: it names the copy, so it must be bytes the photo holds.
    FUZZ_CHECK(Contains(data, size, text), "a text that the file does not hold");
    FUZZ_CHECK(text.find('\0') == std::string::npos, "a text with its terminator");
  }
  if (first.hasExif) {
    FUZZ_CHECK(size >= 2 && data[0] == 0xFF && data[1] == 0xD8, "Exif without a JPEG start");
  }
  FUZZ_CHECK(first.orientationText == fotarel::OrientationTexts(first.orientation) ||
                 first.orientationText == "Unknown",
             "orientation text and value disagree");
  return 0;
}
