// SPDX-License-Identifier: GPL-3.0-or-later
// What tells one photo from every other across runs, when its name does not: a counter that
// rolled over and a reformatted card give new photos the names of old ones, and a renamed
// archive copy no longer carries the photo's name at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Files.h"

namespace fotarel::history {

// The bytes hashed at the start of a file: the head that the header readers read first
// (BoundedReader::kHeadSize), so that hashing it reads nothing more from the card.
inline constexpr std::size_t kHeadBytes = 16 * 1024;

struct PhotoIdentity {
  std::uint64_t size = 0;
  // The camera's clock as the photo stores it, with its sub-seconds ("2006:08:30
  // 18:42:11.04"), never turned into another zone: the machine's zone, or the shift chosen
  // for this run, leaves it as it is. Empty for a file without one.
  std::string capture;
  std::string model;  // the camera's, as stored; empty when none
  // The first kHeadBytes hashed: the Exif block of a JPEG, the maker notes' serial and shot
  // numbers, the first pixels; two frames of one burst differ there.
  std::uint64_t head = 0;

  friend bool operator==(const PhotoIdentity&, const PhotoIdentity&) = default;
};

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

// A whole file's hash, kept where its bytes passed through the program anyway (a copy made
// by reading and writing, the verification's read of the card): HashBytes of a file of up to
// kWholePiece bytes; of a bigger one, HashBytes of the hashes of its pieces of kWholePiece
// bytes in their order, so that the pieces of a video can be read at once. 0 stands for none.
inline constexpr std::uint64_t kWholePiece = std::uint64_t{64} << 20;
std::uint64_t WholeHash(const std::vector<std::uint64_t>& pieces);

// The hash of the first kHeadBytes of `file` (all of a smaller one), or nullopt when they
// cannot be read.
std::optional<std::uint64_t> HeadHash(platform::ReadOnlyFile& file);

// The identity of the open `file`, with the capture time and the camera model its reader
// found; nullopt when its head cannot be read.
std::optional<PhotoIdentity> IdentityOf(platform::ReadOnlyFile& file, std::string capture,
                                        std::string model);

}  // namespace fotarel::history
