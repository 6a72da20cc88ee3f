// SPDX-License-Identifier: GPL-3.0-or-later
// A fast hash of a file's first bytes, taken from the read that the header readers make
// anyway: a photo's identity then costs no read of its own.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fotarel::platform {

// The bytes hashed at the start of a file: the head that the header readers read first
// (BoundedReader::kHeadSize).
inline constexpr std::size_t kHeadBytes = 16 * 1024;

// A fast 64-bit hash of the bytes (not a cryptographic one: no file's content is chosen
// against it here), of the words as this machine stores them.
std::uint64_t HashBytes(const void* bytes, std::size_t n);

}  // namespace fotarel::platform
