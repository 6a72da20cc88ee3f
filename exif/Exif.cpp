#include "Exif.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "Files.h"

namespace fotarel {

namespace {

constexpr std::uint16_t kImageDescription = 0x010E;
constexpr std::uint16_t kMake = 0x010F;
constexpr std::uint16_t kModel = 0x0110;
constexpr std::uint16_t kOrientation = 0x0112;
constexpr std::uint16_t kDateTime = 0x0132;
constexpr std::uint16_t kRightsNotice = 0x8298;
constexpr std::uint16_t kExifPointer = 0x8769;
constexpr std::uint16_t kDateTimeOriginal = 0x9003;
constexpr std::uint16_t kDateTimeDigitized = 0x9004;
constexpr std::uint16_t kUserComment = 0x9286;

// Most photos keep their whole Exif header, texts included, in the first few kilobytes.
constexpr std::size_t kHeadSize = 16 * 1024;
constexpr std::size_t kWindowSize = 8 * 1024;
constexpr std::uint64_t kMaxText = 64 * 1024;

struct Entry {
  std::uint16_t tag;
  std::uint32_t count;
  std::array<unsigned char, 4> field;  // the value field as stored
};

}  // namespace

// Every byte of the file goes through Bytes(), which checks the range against the file's
// size without wrapping and reads through two buffers: the head of the file, read once, and
// a window that moves to wherever an offset points beyond it.
class TExif::Reader {
 public:
  Reader(platform::ReadOnlyFile& file, const std::string& path) : file_(file), path_(path) {}

  // The n bytes at offset, or nullptr when the file ends before them.
  const unsigned char* Bytes(std::uint64_t offset, std::size_t n) {
    if (offset > file_.size() || file_.size() - offset < n) return nullptr;
    if (head_.empty()) Load(head_, headAt_, 0, kHeadSize);
    if (offset - headAt_ + n <= head_.size()) return head_.data() + offset;
    if (window_.empty() || offset < windowAt_ || offset - windowAt_ + n > window_.size())
      Load(window_, windowAt_, offset, std::max(n, kWindowSize));
    return window_.data() + (offset - windowAt_);
  }

  // The same for a part of the header that must be there.
  const unsigned char* Need(std::uint64_t offset, std::size_t n, const char* what) {
    const unsigned char* p = Bytes(offset, n);
    if (!p) throw ExifReadError(path_ + ": the file ends inside " + what);
    return p;
  }

  std::uint16_t U16(const unsigned char* p) const {
    return bigEndian ? static_cast<std::uint16_t>(p[0] << 8 | p[1])
                     : static_cast<std::uint16_t>(p[1] << 8 | p[0]);
  }
  std::uint32_t U32(const unsigned char* p) const {
    return bigEndian ? static_cast<std::uint32_t>(U16(p)) << 16 | U16(p + 2)
                     : static_cast<std::uint32_t>(U16(p + 2)) << 16 | U16(p);
  }

  // Every entry of the directory at `directory`, as many as its count says.
  template <class OnEntry>
  void Walk(std::uint64_t directory, const char* what, OnEntry onEntry) {
    const unsigned count = U16(Need(directory, 2, what));
    for (unsigned i = 0; i < count; ++i) {
      const unsigned char* p = Need(directory + 2 + 12 * std::uint64_t{i}, 12, "a directory entry");
      onEntry(Entry{U16(p), U32(p + 4), {p[8], p[9], p[10], p[11]}});
    }
  }

  // A text entry: up to `count` bytes and no further than TextRoom, ending at the first zero
  // byte. Up to 4 bytes stand in the value field itself; longer texts at base + offset. A text
  // that runs into the end of the file before any of these stops is empty.
  std::string Text(const Entry& e, std::uint64_t base) {
    if (e.count <= 4) {
      const auto* p = e.field.data();
      return std::string(reinterpret_cast<const char*>(p), std::find(p, p + e.count, 0) - p);
    }
    std::string text;
    std::uint64_t at = base + U32(e.field.data());
    for (std::uint64_t left = std::min<std::uint64_t>(e.count, TextRoom(at)); left > 0;) {
      const std::size_t n = static_cast<std::size_t>(
          std::min({left, std::uint64_t{kWindowSize}, Available(at)}));
      if (n == 0) return {};
      const unsigned char* p = Bytes(at, n);
      const unsigned char* zero = std::find(p, p + n, 0);
      text.append(reinterpret_cast<const char*>(p), zero - p);
      if (zero != p + n) break;
      at += n;
      left -= n;
    }
    return text;
  }

  // Where the Exif segment ends, as its length field says.
  std::uint64_t segmentEnd = 0;
  bool bigEndian = false;

 private:
  // No Exif text is longer than the segment that holds it, whose length field gives at most
  // 64 KiB; the stored count (up to 4 GiB) bounds nothing. A text that starts outside the
  // segment, as in a file whose length field is damaged, gets the same 64 KiB at most.
  std::uint64_t TextRoom(std::uint64_t at) const {
    return at < segmentEnd ? segmentEnd - at : kMaxText;
  }

  std::uint64_t Available(std::uint64_t at) const {
    return at < file_.size() ? file_.size() - at : 0;
  }

  void Load(std::vector<unsigned char>& buffer, std::uint64_t& bufferAt, std::uint64_t offset,
            std::size_t n) {
    n = static_cast<std::size_t>(std::min<std::uint64_t>(n, file_.size() - offset));
    buffer.resize(n);
    const std::ptrdiff_t got = file_.ReadAt(offset, buffer.data(), n);
    if (got < 0) {
      throw ExifReadError(path_ + ": " + platform::ErrorText(file_.error()));
    }
    buffer.resize(static_cast<std::size_t>(got));
    bufferAt = offset;
    if (static_cast<std::size_t>(got) < n) {
      throw ExifReadError(path_ + ": the file became shorter while it was read");
    }
  }

  platform::ReadOnlyFile& file_;
  const std::string& path_;
  std::vector<unsigned char> head_, window_;
  std::uint64_t headAt_ = 0, windowAt_ = 0;
};

const char* OrientationTexts(std::uint32_t value) {
  static constexpr const char* kTexts[] = {"Normal",
                                           "Mirrored",
                                           "Rotated 180",
                                           "Rotated 180, mirrored",
                                           "Rotated 90 left, mirrored",
                                           "Rotated 90 right",
                                           "Rotated 90 right, mirrored",
                                           "Rotated 90 left"};
  return value >= 1 && value <= 8 ? kTexts[value - 1] : "Unknown";
}

void TExif::Clear() {
  ImageDescription_.clear();
  Make_.clear();
  Model_.clear();
  Orientation_ = 1;
  OrientationText_ = OrientationTexts(1);
  RightsNotice_.clear();
  HasExif_ = false;
  DateTime_.clear();
  DateTimeOriginal_.clear();
  DateTimeDigitized_.clear();
  UserComment_.clear();
  ExifIFDOffset_ = 0;
}

void TExif::ReadFromFile(const std::string& path) {
  platform::ReadOnlyFile file;
  switch (file.Open(path)) {
    case platform::ReadOnlyFile::OpenResult::Opened:
      break;
    case platform::ReadOnlyFile::OpenResult::Missing:
    case platform::ReadOnlyFile::OpenResult::NotRegular:
      return;
    case platform::ReadOnlyFile::OpenResult::Failed: {
      const platform::FileStatus status = platform::StatFile(path);
      if (!status.exists || !status.regular) return;
      Clear();
      throw ExifReadError("cannot open " + path + ": " + platform::ErrorText(file.error()));
    }
  }
  Clear();
  Reader reader(file, path);
  const std::uint64_t tiff = FindExifSegment(reader);
  if (tiff == 0) return;
  HasExif_ = true;
  const unsigned char* header = reader.Need(tiff, 8, "the TIFF header");
  // Any byte-order mark other than "MM" reads as "II", the order most writers use: a damaged
  // mark leaves the rest of the header, and the date in it, readable.
  reader.bigEndian = std::memcmp(header, "MM", 2) == 0;
  ReadIfd0(reader, tiff, tiff + reader.U32(header + 4));
  if (ExifIFDOffset_ != 0) ReadExifIfd(reader, tiff, tiff + ExifIFDOffset_);
}

// Walks the marker segments from the start of image to the start of scan. Returns the file
// offset of the TIFF header inside the Exif APP1 segment, or 0 when there is none.
std::uint64_t TExif::FindExifSegment(Reader& reader) {
  const unsigned char* soi = reader.Need(0, 2, "the start-of-image marker");
  if (soi[0] != 0xFF || soi[1] != 0xD8) return 0;
  for (std::uint64_t at = 2;;) {
    const unsigned char* m = reader.Need(at, 2, "the JPEG header");
    if (m[0] != 0xFF) return 0;
    if (m[1] == 0xFF) {  // fill byte before a marker
      ++at;
      continue;
    }
    if (m[1] == 0xDA || m[1] == 0xD9) return 0;
    if (m[1] == 0x01 || (m[1] >= 0xD0 && m[1] <= 0xD8)) {  // markers without a length
      at += 2;
      continue;
    }
    const unsigned char* len = reader.Need(at + 2, 2, "the JPEG header");
    const std::uint32_t length = static_cast<std::uint32_t>(len[0] << 8 | len[1]);
    if (length < 2) return 0;
    if (m[1] == 0xE1 && length >= 8) {
      const unsigned char* id = reader.Need(at + 4, 6, "the Exif segment");
      if (std::memcmp(id, "Exif\0\0", 6) == 0) {
        reader.segmentEnd = at + 2 + length;
        return at + 10;
      }
    }
    at += 2 + length;
  }
}

void TExif::ReadIfd0(Reader& reader, std::uint64_t tiff, std::uint64_t directory) {
  reader.Walk(directory, "the main image directory", [&](const Entry& e) {
    switch (e.tag) {
      case kImageDescription: ImageDescription_ = reader.Text(e, tiff); break;
      case kMake: Make_ = reader.Text(e, tiff); break;
      case kModel: Model_ = reader.Text(e, tiff); break;
      case kDateTime: DateTime_ = reader.Text(e, tiff); break;
      case kRightsNotice: RightsNotice_ = reader.Text(e, tiff); break;
      case kExifPointer: ExifIFDOffset_ = reader.U32(e.field.data()); break;
      case kOrientation: {
        // A SHORT, left-justified in the field; the other half is padding and counts, so
        // that a field that is no valid SHORT reads as no known orientation.
        const std::uint32_t value = static_cast<std::uint32_t>(reader.U16(&e.field[2])) << 16 |
                                    reader.U16(&e.field[0]);
        Orientation_ = static_cast<std::uint8_t>(value & 0xFF);
        OrientationText_ = OrientationTexts(value);
        break;
      }
      default: break;
    }
  });
}

void TExif::ReadExifIfd(Reader& reader, std::uint64_t tiff, std::uint64_t directory) {
  reader.Walk(directory, "the Exif directory", [&](const Entry& e) {
    switch (e.tag) {
      case kDateTimeOriginal: DateTimeOriginal_ = reader.Text(e, tiff); break;
      case kDateTimeDigitized: DateTimeDigitized_ = reader.Text(e, tiff); break;
      case kUserComment: UserComment_ = reader.Text(e, tiff); break;
      default: break;
    }
  });
}

}  // namespace fotarel
