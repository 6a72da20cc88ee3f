// SPDX-License-Identifier: GPL-3.0-or-later
// The names of a run's copies, kept small for the whole run: each as what it adds before the
// end it shares with its listed file's name ("2006/08/20060830-" before "IMG_0001.JPG"), in
// one block. 300,000 copies then take about twenty bytes each, not a string of sixty.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Folders.h"

namespace fotarel {

class CopyNames {
 public:
  // `listed`: the run's listed paths, which outlive this; none: each name kept whole.
  // `findable`: a name can be found again (Find), at four bytes or so a name more.
  explicit CopyNames(const platform::NameList* listed = nullptr, bool findable = false)
      : listed_(listed), findable_(findable) {}

  // The copy of listed file `file` as `name` in the caller's folder number `folder`. A name
  // is added to a folder once.
  void Add(std::uint32_t file, std::string_view name, std::uint32_t folder = 0);
  std::size_t size() const { return entries_.size() / kWords; }
  std::uint32_t File(std::size_t i) const { return entries_.data()[i * kWords]; }
  std::string Name(std::size_t i) const;
  // The copy named `name` in `folder`; none when there is none or the names are not findable.
  std::optional<std::size_t> Find(std::string_view name, std::uint32_t folder = 0) const;

 private:
  // Each copy is three words: its file, its folder, where its head starts in `heads_`. A head
  // is a byte with the length of the end it shares, its characters, a NUL.
  static constexpr std::size_t kWords = 3;
  std::uint32_t Word(std::size_t i, std::size_t k) const { return entries_.data()[i * kWords + k]; }
  std::string_view Head(std::size_t i) const;
  std::string_view Tail(std::size_t i) const;
  bool Holds(std::size_t i, std::string_view name, std::uint32_t folder) const;
  std::size_t Slot(std::string_view name, std::uint32_t folder) const;
  void Index(std::size_t i);

  const platform::NameList* listed_;
  bool findable_;
  platform::GrowingBlock<std::uint32_t> entries_;
  platform::GrowingBlock<char> heads_;
  // Open addressing over the copies: each slot holds a copy's number + 1, or 0; a power of
  // two of them, at most three quarters used.
  std::vector<std::uint32_t> slots_;
};

}  // namespace fotarel
