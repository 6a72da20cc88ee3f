// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeadHash.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace fotarel::platform {

namespace {

// Four lanes of 64-bit words, each a multiply and a rotation as in xxHash's rounds: the
// 16 KiB head of every listed photo then costs about a microsecond, where a byte-wise chain
// of multiplies took twenty and was a quarter of a dry run's time.
constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ull, kPrime2 = 0xC2B2AE3D27D4EB4Full;

}  // namespace

std::uint64_t HashBytes(const void* bytes, std::size_t n) {
  ByteHash hash;
  hash.Add(bytes, n);
  return hash.Value();
}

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
  if (n > 0) std::memcpy(stripe_, p, n);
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

std::uint64_t WholeHash(const std::uint64_t* pieces, std::size_t n) {
  const std::uint64_t hash = n == 1 ? pieces[0] : HashBytes(pieces, n * sizeof *pieces);
  return hash == 0 ? 1 : hash;
}

void WholeFileHash::Add(const void* bytes, std::size_t n) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  while (n > 0) {
    const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(n, kWholePiece - inPiece_));
    piece_.Add(p, take);
    inPiece_ += take;
    p += take;
    n -= take;
    if (inPiece_ < kWholePiece) continue;
    pieces_.push_back(piece_.Value());
    piece_ = ByteHash();
    inPiece_ = 0;
  }
}

std::uint64_t WholeFileHash::Value() {
  // The last piece, unless the file ended with a whole one (an empty file is one piece).
  if (inPiece_ > 0 || pieces_.empty()) pieces_.push_back(piece_.Value());
  piece_ = ByteHash();
  inPiece_ = 0;
  return WholeHash(pieces_.data(), pieces_.size());
}

}  // namespace fotarel::platform
