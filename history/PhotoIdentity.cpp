// SPDX-License-Identifier: GPL-3.0-or-later
#include "PhotoIdentity.h"

#include "HeadHash.h"

#include <algorithm>
#include <vector>

namespace fotarel::history {

std::optional<std::uint64_t> HeadHash(platform::ReadOnlyFile& file) {
  if (const std::optional<std::uint64_t> hashed = file.headHash()) return hashed;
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

std::optional<std::uint64_t> WholeHashOf(platform::ReadOnlyFile& file) {
  std::vector<unsigned char> chunk(std::min<std::uint64_t>(std::uint64_t{1} << 20, file.size()));
  platform::WholeFileHash hash;
  for (std::uint64_t at = 0; at < file.size();) {
    const std::ptrdiff_t n = file.ReadAt(at, chunk.data(),
                                         static_cast<std::size_t>(std::min<std::uint64_t>(
                                             chunk.size(), file.size() - at)));
    if (n <= 0) return std::nullopt;  // shorter than it was, or unreadable
    hash.Add(chunk.data(), static_cast<std::size_t>(n));
    at += static_cast<std::uint64_t>(n);
  }
  return hash.Value();
}

std::optional<PhotoIdentity> IdentityOf(platform::ReadOnlyFile& file, std::string capture,
                                        std::string model) {
  const std::optional<std::uint64_t> head = HeadHash(file);
  if (!head) return std::nullopt;
  return PhotoIdentity{file.size(), std::move(capture), std::move(model), *head};
}

}  // namespace fotarel::history
