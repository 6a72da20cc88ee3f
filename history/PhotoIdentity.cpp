// SPDX-License-Identifier: GPL-3.0-or-later
#include "PhotoIdentity.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace fotarel::history {

namespace {

// Four lanes of 64-bit words, each a multiply and a rotation as in xxHash's rounds: the
// 16 KiB head of every listed photo then costs about a microsecond, where a byte-wise chain
// of multiplies took twenty and was a quarter of a dry run's time.
constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ull, kPrime2 = 0xC2B2AE3D27D4EB4Full;

}  // namespace

ByteHash::ByteHash() : lanes_{kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1} {}

void ByteHash::Round(const unsigned char* stripe) {
  for (int k = 0; k < 4; ++k) {
    std::uint64_t word;
    std::memcpy(&word, stripe + 8 * k, 8);
    lanes_[k] = std::rotl(lanes_[k] + word * kPrime2, 31) * kPrime1;
  }
}

void ByteHash::Add(const void* bytes, std::size_t n) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  total_ += n;
  if (pending_ > 0) {
    const std::size_t take = std::min(n, kStripe - pending_);
    std::memcpy(stripe_ + pending_, p, take);
    pending_ += take;
    p += take;
    n -= take;
    if (pending_ < kStripe) return;
    Round(stripe_);
    pending_ = 0;
  }
  for (; n >= kStripe; p += kStripe, n -= kStripe) Round(p);
  std::memcpy(stripe_, p, n);
  pending_ = n;
}

std::uint64_t ByteHash::Value() const {
  std::uint64_t h = total_ * kPrime1;
  for (const std::uint64_t lane : lanes_) h = std::rotl(h ^ lane * kPrime2, 27) * kPrime1;
  for (std::size_t i = 0; i < pending_; ++i) h = (h ^ stripe_[i]) * 1099511628211ull;
  h ^= h >> 33;
  h *= kPrime2;
  h ^= h >> 29;
  h *= kPrime1;
  return h ^ (h >> 32);
}

std::uint64_t HashBytes(const void* bytes, std::size_t n) {
  ByteHash hash;
  hash.Add(bytes, n);
  return hash.Value();
}

std::uint64_t WholeHash(const std::vector<std::uint64_t>& pieces) {
  const std::uint64_t hash =
      pieces.size() == 1 ? pieces.front() : HashBytes(pieces.data(), pieces.size() * 8);
  return hash == 0 ? 1 : hash;  // 0 says that there is none
}

std::optional<std::uint64_t> HeadHash(platform::ReadOnlyFile& file) {
  // No more than the size it was opened with: a read past its end would only say so.
  std::vector<unsigned char> head(std::min<std::uint64_t>(kHeadBytes, file.size()));
  std::size_t got = 0;
  while (got < head.size()) {
    const std::ptrdiff_t n = file.ReadAt(got, head.data() + got, head.size() - got);
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return HashBytes(head.data(), got);
}

std::optional<PhotoIdentity> IdentityOf(platform::ReadOnlyFile& file, std::string capture,
                                        std::string model) {
  const std::optional<std::uint64_t> head = HeadHash(file);
  if (!head) return std::nullopt;
  return PhotoIdentity{file.size(), std::move(capture), std::move(model), *head};
}

}  // namespace fotarel::history
