// SPDX-License-Identifier: GPL-3.0-or-later
#include "CopyNames.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <stdexcept>

namespace fotarel {

namespace {

// The length of the end that `name` shares with `last`, up to what a byte holds.
std::size_t SharedEnd(std::string_view name, std::string_view last) {
  std::size_t n = 0;
  const std::size_t most = std::min({name.size(), last.size(), std::size_t{255}});
  while (n < most && name[name.size() - 1 - n] == last[last.size() - 1 - n]) ++n;
  return n;
}

std::size_t Hash(std::string_view name, std::uint32_t folder) {
  return std::hash<std::string_view>{}(name) ^ (std::size_t{folder} * 0x9E3779B97F4A7C15ull);
}

}  // namespace

std::string_view CopyNames::Tail(std::size_t i) const {
  const auto length = static_cast<unsigned char>(heads_.data()[Word(i, 2)]);
  if (length == 0) return {};
  const std::string_view last = platform::LastPart(listed_->View(File(i)));
  return last.substr(last.size() - length);
}

std::string_view CopyNames::Head(std::size_t i) const {
  return heads_.data() + Word(i, 2) + 1;
}

std::string CopyNames::Name(std::size_t i) const {
  std::string name(Head(i));
  name += Tail(i);
  return name;
}

void CopyNames::Add(std::uint32_t file, std::string_view name, std::uint32_t folder) {
  if (name.find('\0') != name.npos) throw std::invalid_argument("a name with a NUL byte");
  const std::size_t shared = listed_ ? SharedEnd(name, platform::LastPart(listed_->View(file))) : 0;
  const std::size_t at = heads_.size();
  if (at + name.size() + 2 > std::numeric_limits<std::uint32_t>::max() ||
      size() >= std::numeric_limits<std::uint32_t>::max() - 1)
    throw std::length_error("too many copies for one run");
  const char length = static_cast<char>(static_cast<unsigned char>(shared));
  heads_.Append(&length, 1);
  heads_.Append(name.data(), name.size() - shared);
  heads_.Append("", 1);
  const std::uint32_t words[kWords] = {file, folder, static_cast<std::uint32_t>(at)};
  entries_.Append(words, kWords);
  if (!findable_) return;
  if ((size() + 1) * 4 > slots_.size() * 3) {
    // Grown, every copy finds its slot again.
    slots_.assign(std::max<std::size_t>(64, slots_.size() * 2), 0);
    for (std::size_t k = 0; k + 1 < size(); ++k) Index(k);
  }
  Index(size() - 1);
}

std::size_t CopyNames::Slot(std::string_view name, std::uint32_t folder) const {
  return Hash(name, folder) & (slots_.size() - 1);
}

void CopyNames::Index(std::size_t i) {
  std::size_t s = Slot(Name(i), Word(i, 1));
  while (slots_[s] != 0) s = (s + 1) & (slots_.size() - 1);
  slots_[s] = static_cast<std::uint32_t>(i + 1);
}

bool CopyNames::Holds(std::size_t i, std::string_view name, std::uint32_t folder) const {
  if (Word(i, 1) != folder) return false;
  const std::string_view head = Head(i);
  return name.starts_with(head) && name.substr(head.size()) == Tail(i);
}

std::optional<std::size_t> CopyNames::Find(std::string_view name, std::uint32_t folder) const {
  if (slots_.empty()) return std::nullopt;
  for (std::size_t s = Slot(name, folder); slots_[s] != 0; s = (s + 1) & (slots_.size() - 1)) {
    if (Holds(slots_[s] - 1, name, folder)) return slots_[s] - 1;
  }
  return std::nullopt;
}

}  // namespace fotarel
