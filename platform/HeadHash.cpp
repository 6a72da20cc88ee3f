// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeadHash.h"

#include <bit>
#include <cstring>

namespace fotarel::platform {

std::uint64_t HashBytes(const void* bytes, std::size_t n) {
  // Four lanes of 64-bit words, each a multiply and a rotation as in xxHash's rounds: the
  // 16 KiB head of every listed photo then costs about a microsecond, where a byte-wise chain
  // of multiplies took twenty and was a quarter of a dry run's time.
  constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ull, kPrime2 = 0xC2B2AE3D27D4EB4Full;
  const auto* p = static_cast<const unsigned char*>(bytes);
  std::uint64_t lanes[4] = {kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1};
  std::size_t i = 0;
  for (; n - i >= 32; i += 32) {
    for (int k = 0; k < 4; ++k) {
      std::uint64_t word;
      std::memcpy(&word, p + i + 8 * k, 8);
      lanes[k] = std::rotl(lanes[k] + word * kPrime2, 31) * kPrime1;
    }
  }
  std::uint64_t h = n * kPrime1;
  for (const std::uint64_t lane : lanes) h = std::rotl(h ^ lane * kPrime2, 27) * kPrime1;
  for (; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  h ^= h >> 33;
  h *= kPrime2;
  h ^= h >> 29;
  h *= kPrime1;
  return h ^ (h >> 32);
}

}  // namespace fotarel::platform
