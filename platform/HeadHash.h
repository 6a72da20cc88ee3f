// SPDX-License-Identifier: GPL-3.0-or-later
// A fast hash of a file's first bytes, taken from the read that the header readers make
// anyway: a photo's identity then costs no read of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fotarel::platform {

// The bytes hashed at the start of a file: the head that the header readers read first
// (BoundedReader::kHeadSize).
inline constexpr std::size_t kHeadBytes = 16 * 1024;

// A fast 64-bit hash of the bytes (not a cryptographic one: no file's content is chosen
// against it here), of the words as this machine stores them.
std::uint64_t HashBytes(const void* bytes, std::size_t n);

// HashBytes of bytes that come in pieces of any size, such as a file read a chunk at a time:
// Value() after the pieces is HashBytes of all of them in a row.
class ByteHash {
 public:
  ByteHash();
  void Add(const void* bytes, std::size_t n);
  std::uint64_t Value() const;

 private:
  static constexpr std::size_t kStripe = 32;  // one word for each of the four lanes
  void Round(const unsigned char* stripe);

  std::uint64_t lanes_[4];
  std::uint64_t total_ = 0;
  unsigned char stripe_[kStripe] = {};  // the bytes of a stripe not yet whole
  std::size_t pending_ = 0;
};

// A whole file's hash, kept where its bytes pass through the program anyway (a copy made by
// reading and writing, the verification's read of the card): HashBytes of a file of up to
// kWholePiece bytes; of a bigger one, HashBytes of the hashes of its pieces of kWholePiece
// bytes in their order, so that the pieces of a video can be read at once. Never 0, which
// stands for none.
inline constexpr std::uint64_t kWholePiece = std::uint64_t{64} << 20;
std::uint64_t WholeHash(const std::uint64_t* pieces, std::size_t n);

// WholeHash of a file whose bytes come in order, in reads of any size.
class WholeFileHash {
 public:
  void Add(const void* bytes, std::size_t n);
  std::uint64_t Value();

 private:
  ByteHash piece_;
  std::uint64_t inPiece_ = 0;
  std::vector<std::uint64_t> pieces_;
};

}  // namespace fotarel::platform
