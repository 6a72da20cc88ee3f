// SPDX-License-Identifier: GPL-3.0-or-later
// The one checked way into a file's bytes, shared by the JPEG reader and the readers of the
// other containers: every access names its range, and the range is checked before any byte of
// it is touched.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "Files.h"
#include "HeadHash.h"

namespace fotarel::platform {

// A read that could not be done. System: the kernel refused it (error() is its errno).
// Shrunk: the file became shorter while it was read. Cut: the file, or the part being read,
// ends before bytes that must be there.
class ReadFailure : public std::runtime_error {
 public:
  enum class Kind { System, Shrunk, Cut };
  ReadFailure(Kind kind, const std::string& what, int error = 0)
      : std::runtime_error(what), kind_(kind), error_(error) {}
  Kind kind() const { return kind_; }
  int error() const { return error_; }

 private:
  Kind kind_;
  int error_;
};

// One entry of a TIFF directory.
struct TiffEntry {
  std::uint16_t tag;
  std::uint32_t count;
  std::array<unsigned char, 4> field;  // the value field as stored
  std::uint16_t type = 0;               // 3 SHORT, 4 LONG, ...: how the field holds a number
};

// How far a text may run from where it starts: to the end of its segment when it starts
// inside it, else `outside` bytes.
struct TextRoom {
  std::uint64_t segmentEnd = 0;
  std::uint64_t outside = 0;
};

// Reads through two buffers: the head of the file, read once, and a window that moves to
// wherever an offset points beyond it. Memory stays at their two sizes for any file. A block
// already in memory (an Exif block that was compressed or hex-encoded) is read the same way.
class BoundedReader {
 public:
  // Most photos keep their whole Exif header, texts included, in the first few kilobytes.
  // Read in one piece, it gives the file its head's hash (ReadOnlyFile::HashHead).
  static constexpr std::size_t kHeadSize = kHeadBytes;
  static constexpr std::size_t kWindowSize = 8 * 1024;
  static constexpr std::uint64_t kNoEnd = std::numeric_limits<std::uint64_t>::max();

  explicit BoundedReader(ReadOnlyFile& file) : file_(&file), size_(file.size()) {}
  explicit BoundedReader(std::span<const unsigned char> bytes)
      : memory_(bytes), size_(bytes.size()) {}

  std::uint64_t size() const { return size_; }

  // The n bytes at offset, or nullptr when the file or `end` comes before their last byte.
  // n may be up to the window's size, or more for a block in memory.
  const unsigned char* Bytes(std::uint64_t offset, std::size_t n, std::uint64_t end = kNoEnd);

  // The same for bytes that must be there: a Cut failure "the file ends inside " + what.
  const unsigned char* Need(std::uint64_t offset, std::size_t n, const char* what,
                            std::uint64_t end = kNoEnd);

  std::uint16_t U16(const unsigned char* p) const {
    return bigEndian ? static_cast<std::uint16_t>(p[0] << 8 | p[1])
                     : static_cast<std::uint16_t>(p[1] << 8 | p[0]);
  }
  std::uint32_t U32(const unsigned char* p) const {
    return bigEndian ? static_cast<std::uint32_t>(U16(p)) << 16 | U16(p + 2)
                     : static_cast<std::uint32_t>(U16(p + 2)) << 16 | U16(p);
  }

  // Every entry of the TIFF directory at `directory`, as many as its count says; the
  // directory must lie before `end`.
  template <class OnEntry>
  void Walk(std::uint64_t directory, const char* what, OnEntry onEntry,
            std::uint64_t end = kNoEnd) {
    const unsigned count = U16(Need(directory, 2, what, end));
    for (unsigned i = 0; i < count; ++i) {
      const unsigned char* p =
          Need(directory + 2 + 12 * std::uint64_t{i}, 12, "a directory entry", end);
      onEntry(TiffEntry{U16(p), U32(p + 4), {p[8], p[9], p[10], p[11]}, U16(p + 2)});
    }
  }

  // A text entry: up to `count` bytes and no further than `room` allows, ending at the first
  // zero byte. Up to 4 bytes stand in the value field itself; longer texts at base + offset.
  // A text that runs into the end of the file, or `end`, before any of these stops is empty.
  std::string Text(const TiffEntry& e, std::uint64_t base, const TextRoom& room,
                   std::uint64_t end = kNoEnd);

  // How many reads of the file this reader has made, for the benchmarks.
  int reads() const { return reads_; }
  // Whether an access asked for bytes past the end of the file (or of the block in memory):
  // a block decoded in part tells so that it needs more.
  bool ranShort() const { return ranShort_; }

  bool bigEndian = false;

 private:
  void Load(std::vector<unsigned char>& buffer, std::uint64_t& bufferAt, std::uint64_t offset,
            std::size_t n);

  ReadOnlyFile* file_ = nullptr;
  std::span<const unsigned char> memory_;
  std::uint64_t size_ = 0;
  std::vector<unsigned char> head_, window_;
  std::uint64_t headAt_ = 0, windowAt_ = 0;
  int reads_ = 0;
  bool ranShort_ = false;
};

}  // namespace fotarel::platform
