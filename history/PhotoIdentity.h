// SPDX-License-Identifier: GPL-3.0-or-later
// What tells one photo from every other across runs, when its name does not: a counter that
// rolled over and a reformatted card give new photos the names of old ones, and a renamed
// archive copy no longer carries the photo's name at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "Files.h"
#include "HeadHash.h"

namespace fotarel::history {

using platform::HashBytes;
using platform::kHeadBytes;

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
  // The whole file's hash (platform::WholeHash), where the run read it whole anyway: the
  // verification reads the photo again from the card. 0 when it is not known. Two photos of
  // one head and size whose whole differs are two (KnownCopies::SameWhole).
  std::uint64_t whole = 0;

  friend bool operator==(const PhotoIdentity&, const PhotoIdentity&) = default;
};

// The hash of the first kHeadBytes of `file` (all of a smaller one): the one its header read
// made, else read now; nullopt when they cannot be read.
std::optional<std::uint64_t> HeadHash(platform::ReadOnlyFile& file);

// The whole file's hash (platform::WholeHash) of the open `file`, read to its size; nullopt
// when it cannot be read.
std::optional<std::uint64_t> WholeHashOf(platform::ReadOnlyFile& file);

// The identity of the open `file`, with the capture time and the camera model its reader
// found; nullopt when its head cannot be read.
std::optional<PhotoIdentity> IdentityOf(platform::ReadOnlyFile& file, std::string capture,
                                        std::string model);

}  // namespace fotarel::history
