// SPDX-License-Identifier: GPL-3.0-or-later
// Every candidate picture is a (start, length) pair from a TIFF directory: IFD1's
// JPEGInterchangeFormat and its length, or a directory's single strip when it is compressed
// as JPEG; or from an ISO media box (a CR3's THMB and PRVW, a HEIF's JPEG thumbnail item).
// RAW writers keep their previews in IFD0, IFD1 and the SubIFDs of IFD0 (NEF, ARW,
// DNG) in no fixed order, so every directory is looked at and the smallest JPEG wins: it is
// the cheapest to read and to scale for a list.
#include "Preview.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string_view>

#include "BoundedReader.h"
#include "ExifWalk.h"
#include "Files.h"
#include "Formats.h"

namespace fotarel::capture {

namespace {

using platform::BoundedReader;
using platform::ReadFailure;
using platform::TiffEntry;

constexpr std::uint16_t kCompression = 0x0103;
constexpr std::uint16_t kStripOffsets = 0x0111;
constexpr std::uint16_t kStripByteCounts = 0x0117;
constexpr std::uint16_t kSubIfds = 0x014A;
constexpr std::uint16_t kJpegOffset = 0x0201;
constexpr std::uint16_t kJpegLength = 0x0202;
constexpr std::uint16_t kShort = 3;
// Compression 6 (old-style JPEG) and 7 (JPEG) mark a strip that is a JPEG stream.
constexpr unsigned kOldJpeg = 6, kJpeg = 7;
// More directories than any camera writes: a chain that loops or runs on ends here.
constexpr std::size_t kMaxDirectories = 16;
constexpr std::uint32_t kMaxSubIfds = 8;

struct Candidate {
  std::uint64_t begin = 0, length = 0;
};

// The candidates of one TIFF block [base, end), offsets counted from base.
class DirectoryWalk {
 public:
  DirectoryWalk(BoundedReader& reader, std::uint64_t base, std::uint64_t end)
      : reader_(reader), base_(base), end_(end) {}

  // The directory at `at` and, with `chain`, the directories after it (IFD1 after IFD0).
  void Walk(std::uint64_t at, bool chain) {
    while (at != 0 && visited_.size() < kMaxDirectories && visited_.insert(at).second) {
      const std::uint64_t next = Directory(at);
      if (!chain || next == 0) return;
      at = base_ + next;
    }
  }

  std::vector<Candidate> found;

 private:
  std::uint32_t Number(const TiffEntry& e) const {
    return e.type == kShort ? reader_.U16(e.field.data()) : reader_.U32(e.field.data());
  }

  // Takes the directory's candidates and walks its SubIFDs; gives the next directory's offset.
  std::uint64_t Directory(std::uint64_t at) {
    std::uint64_t jpegAt = 0, jpegLength = 0, strip = 0, stripLength = 0;
    unsigned compression = 0;
    std::optional<TiffEntry> subIfds;
    exif::WalkIfd(reader_, at, end_, exif::OnCut::Stop, "a directory", [&](const TiffEntry& e) {
      if (e.tag == kJpegOffset) jpegAt = Number(e);
      if (e.tag == kJpegLength) jpegLength = Number(e);
      if (e.tag == kCompression) compression = Number(e);
      if (e.tag == kStripOffsets && e.count == 1) strip = Number(e);
      if (e.tag == kStripByteCounts && e.count == 1) stripLength = Number(e);
      if (e.tag == kSubIfds) subIfds = e;
    });
    if (jpegLength > 0) Add(jpegAt, jpegLength);
    if ((compression == kOldJpeg || compression == kJpeg) && stripLength > 0)
      Add(strip, stripLength);
    if (subIfds) SubDirectories(*subIfds);
    const unsigned char* count = reader_.Bytes(at, 2, end_);
    if (!count) return 0;
    const unsigned char* next =
        reader_.Bytes(at + 2 + 12 * std::uint64_t{reader_.U16(count)}, 4, end_);
    return next ? reader_.U32(next) : 0;
  }

  // One SubIFD's offset stands in the field itself; more stand where the field points.
  void SubDirectories(const TiffEntry& e) {
    if (e.count == 1) return Walk(base_ + reader_.U32(e.field.data()), false);
    const std::uint64_t list = base_ + reader_.U32(e.field.data());
    for (std::uint32_t i = 0; i < std::min(e.count, kMaxSubIfds); ++i) {
      const unsigned char* p = reader_.Bytes(list + 4 * std::uint64_t{i}, 4, end_);
      if (!p) return;
      Walk(base_ + reader_.U32(p), false);
    }
  }

  // A candidate must lie inside the block, whole, and begin as a JPEG does.
  void Add(std::uint64_t offset, std::uint64_t length) {
    if (length < 4 || length > kPreviewMax || offset > end_ - base_ ||
        length > end_ - base_ - offset)
      return;
    const unsigned char* soi = reader_.Bytes(base_ + offset, 2, end_);
    if (soi && soi[0] == 0xFF && soi[1] == 0xD8) found.push_back({base_ + offset, length});
  }

  BoundedReader& reader_;
  std::uint64_t base_, end_;
  std::set<std::uint64_t> visited_;
};

void WalkTiffBlock(BoundedReader& reader, std::uint64_t base, std::uint64_t end,
                   std::vector<Candidate>& found) {
  const std::optional<std::uint64_t> ifd0 =
      exif::ReadTiffHeader(reader, base, end, exif::OnCut::Stop);
  if (!ifd0) return;
  DirectoryWalk walk(reader, base, end);
  walk.Walk(*ifd0, true);
  found.insert(found.end(), walk.found.begin(), walk.found.end());
}

// The Exif thumbnail of the JPEG [begin, end): its first Exif segment's TIFF block.
void WalkJpeg(BoundedReader& reader, std::uint64_t begin, std::uint64_t end,
              std::vector<Candidate>& found) {
  exif::WalkJpeg(reader, begin, end, exif::OnCut::Stop, [&](const exif::Segment& segment) {
    const std::optional<std::uint64_t> block = exif::ExifBlock(reader, segment);
    if (!block) return true;
    WalkTiffBlock(reader, *block, segment.end, found);
    return false;
  });
}

bool Is(BoundedReader& reader, std::uint64_t at, std::string_view magic) {
  const unsigned char* p = reader.Bytes(at, magic.size());
  return p && std::equal(magic.begin(), magic.end(), p, [](char m, unsigned char b) {
           return static_cast<unsigned char>(m) == b;
         });
}

std::vector<Candidate> Candidates(BoundedReader& reader) {
  using namespace std::string_view_literals;
  std::vector<Candidate> found;
  const std::uint64_t size = reader.size();
  if (Is(reader, 0, "\xFF\xD8"sv)) {
    WalkJpeg(reader, 0, size, found);
  } else if (Is(reader, 0, "II*\0"sv) || Is(reader, 0, "MM\0*"sv) || Is(reader, 0, "IIRO"sv) ||
             Is(reader, 0, "IIU\0"sv) || Is(reader, 0, "MMOR"sv)) {
    WalkTiffBlock(reader, 0, size, found);
  } else if (Is(reader, 0, "FUJIFILMCCD-RAW "sv)) {
    // The header's big-endian pointer and length of the embedded JPEG, at 84 and 88: its own
    // Exif thumbnail, else the JPEG itself when it is small enough.
    const unsigned char* p = reader.Bytes(84, 8);
    if (!p) return found;
    reader.bigEndian = true;
    const std::uint64_t at = reader.U32(p), length = reader.U32(p + 4);
    if (at > size || length > size - at) return found;
    WalkJpeg(reader, at, at + length, found);
    if (found.empty() && length <= kPreviewMax && Is(reader, at, "\xFF\xD8"sv))
      found.push_back({at, length});
  } else if (Is(reader, 4, "ftyp"sv)) {
    for (const detail::PicturePlace& p : detail::FindIsoMediaPictures(reader)) {
      if (p.length >= 4 && p.length <= kPreviewMax && Is(reader, p.begin, "\xFF\xD8"sv))
        found.push_back({p.begin, p.length});
    }
  }
  return found;
}

std::vector<unsigned char> ReadBytes(platform::ReadOnlyFile& file, const Candidate& c) {
  std::vector<unsigned char> bytes(static_cast<std::size_t>(c.length));
  for (std::size_t done = 0; done < bytes.size();) {
    const std::ptrdiff_t n = file.ReadAt(c.begin + done, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return {};
    done += static_cast<std::size_t>(n);
  }
  return bytes;
}

std::string WithoutExtension(const std::string& path) {
  const auto slash = path.rfind('/'), dot = path.rfind('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash)
             ? path.substr(0, dot)
             : path;
}

bool IsThm(const std::string& path) {
  const std::string ext = path.substr(WithoutExtension(path).size());
  return ext == ".THM" || ext == ".thm";
}

}  // namespace

std::vector<unsigned char> ReadPreview(platform::ReadOnlyFile& file) {
  try {
    BoundedReader reader(file);
    std::vector<Candidate> found = Candidates(reader);
    if (found.empty()) return {};
    const auto smallest = std::min_element(
        found.begin(), found.end(),
        [](const Candidate& a, const Candidate& b) { return a.length < b.length; });
    return ReadBytes(file, *smallest);
  } catch (const ReadFailure&) {
    return {};
  }
}

std::vector<unsigned char> ReadPreview(const std::string& path) {
  auto read = [](const std::string& name) -> std::vector<unsigned char> {
    platform::ReadOnlyFile file;
    if (file.Open(name) != platform::ReadOnlyFile::OpenResult::Opened) return {};
    file.ReadOnlyWhatIsAsked();
    return ReadPreview(file);
  };
  std::vector<unsigned char> bytes = read(path);
  if (!bytes.empty() || IsThm(path)) return bytes;
  // A THM sidecar is itself a small JPEG, often without a thumbnail of its own.
  for (const char* ext : {".THM", ".thm"}) {
    const std::string sidecar = WithoutExtension(path) + ext;
    platform::ReadOnlyFile file;
    if (file.Open(sidecar) != platform::ReadOnlyFile::OpenResult::Opened) continue;
    file.ReadOnlyWhatIsAsked();
    bytes = ReadPreview(file);
    if (bytes.empty() && file.size() <= kPreviewMax) bytes = ReadBytes(file, {0, file.size()});
    if (bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8) return {};
    return bytes;
  }
  return {};
}

}  // namespace fotarel::capture
