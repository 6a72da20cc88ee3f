// SPDX-License-Identifier: GPL-3.0-or-later
// The copies that a run made into one folder, in the order they were made, for what the run
// does with them after the last file: flush each one alone when the flush of all of them
// failed, read each one back from the disk.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Folders.h"

namespace fotarel {

// For each copy: the listed file's number, its date folder, and its new name. The name is
// kept as the part before the listed name's last part where it ends with it (the date pieces,
// mostly): about 20 bytes a copy, in one block, where a path in a string took 60.
class MadeCopies {
 public:
  // `lastPart`: the listed name's last part, which the caller gives back to Each.
  void Add(std::uint32_t file, std::string_view folder, std::string_view name,
           std::string_view lastPart);
  std::size_t size() const { return count_; }

  struct Copy {
    std::uint32_t file;
    std::string path;  // below the folder the copies went to: "2006/08/20060830-IMG_0001.JPG"
  };
  // Each copy in turn; `lastPartOf(file)` gives back what Add was given for it.
  void Each(const std::function<std::string_view(std::uint32_t file)>& lastPartOf,
            const std::function<void(const Copy&)>& each) const;

 private:
  std::map<std::string, std::uint32_t, std::less<>> numbers_;  // date folder -> number
  std::vector<std::string_view> folders_;                      // number -> date folder
  // For each copy: the file's number and the folder's (4 bytes each), the head of the name
  // ended by a NUL, then 1 when the last part follows it, else 0.
  platform::GrowingBlock<char> entries_;
  std::size_t count_ = 0;
};

}  // namespace fotarel
