// SPDX-License-Identifier: GPL-3.0-or-later
#include "MadeCopies.h"

#include <cstring>
#include <stdexcept>

namespace fotarel {

namespace {

std::uint32_t ReadNumber(const char* at) {
  std::uint32_t n;
  std::memcpy(&n, at, sizeof n);
  return n;
}

}  // namespace

void MadeCopies::Add(std::uint32_t file, std::string_view folder, std::string_view name,
                     std::string_view lastPart) {
  if (name.find('\0') != name.npos) throw std::invalid_argument("a name with a NUL byte");
  auto it = numbers_.find(folder);
  if (it == numbers_.end()) {
    it = numbers_.emplace(std::string(folder), static_cast<std::uint32_t>(folders_.size())).first;
    folders_.push_back(it->first);
  }
  const bool tail = !lastPart.empty() && name.ends_with(lastPart);
  const std::string_view head = tail ? name.substr(0, name.size() - lastPart.size()) : name;
  const std::uint32_t numbers[2] = {file, it->second};
  entries_.Append(reinterpret_cast<const char*>(numbers), sizeof numbers);
  entries_.Append(head.data(), head.size());
  const char end[2] = {'\0', tail ? '\1' : '\0'};
  entries_.Append(end, 2);
  ++count_;
}

void MadeCopies::Each(const std::function<std::string_view(std::uint32_t file)>& lastPartOf,
                      const std::function<void(const Copy&)>& each) const {
  const char* at = entries_.data();
  for (std::size_t i = 0; i < count_; ++i) {
    Copy copy{ReadNumber(at), {}};
    const std::string_view folder = folders_[ReadNumber(at + 4)];
    const char* head = at + 8;
    const std::size_t length = std::strlen(head);
    copy.path.assign(folder);
    if (!folder.empty()) copy.path += '/';
    copy.path.append(head, length);
    if (head[length + 1] == '\1') copy.path += lastPartOf(copy.file);
    at = head + length + 2;
    each(copy);
  }
}

}  // namespace fotarel
