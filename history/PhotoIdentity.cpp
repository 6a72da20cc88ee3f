// SPDX-License-Identifier: GPL-3.0-or-later
#include "PhotoIdentity.h"

#include <vector>

namespace fotarel::history {

std::uint64_t HashBytes(const void* bytes, std::size_t n) {
  std::uint64_t h = 14695981039346656037ull;
  const auto* p = static_cast<const unsigned char*>(bytes);
  for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

std::optional<std::uint64_t> HeadHash(platform::ReadOnlyFile& file) {
  std::vector<unsigned char> head(kHeadBytes);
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
