// SPDX-License-Identifier: GPL-3.0-or-later
#include "PhotoIdentity.h"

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

std::optional<PhotoIdentity> IdentityOf(platform::ReadOnlyFile& file, std::string capture,
                                        std::string model) {
  const std::optional<std::uint64_t> head = HeadHash(file);
  if (!head) return std::nullopt;
  return PhotoIdentity{file.size(), std::move(capture), std::move(model), *head};
}

}  // namespace fotarel::history
