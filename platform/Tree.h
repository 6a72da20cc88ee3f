// SPDX-License-Identifier: GPL-3.0-or-later
// Listing a folder with its subfolders, for importing a card's DCIM tree in one run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Folders.h"

namespace fotarel::platform {

struct TreeListing {
  int error = 0;  // errno when the top folder could not be read; the rest is then empty
  // Paths relative to the top folder, "/" between folders: each folder's own files first,
  // then its subfolders, both in the order of LessIgnoringCase. In one block: a card of
  // 300,000 photos lists in their bytes, not in a string each.
  NameList names;
  GrowingBlock<std::uint64_t> sizes;  // of each of `names`, as the walk found it; or none
  struct Unread {
    std::string folder;  // relative to the top folder
    int error;
  };
  std::vector<Unread> unread;  // subfolders that could not be opened or read
  // What the walk saw and did not list, by paths relative to the top folder: files that no
  // pattern of the mask matches, names that begin with "." (files and folders), and folders
  // not entered (links to folders, the folders left out, a folder reached a second time, and
  // without subfolders every one).
  std::vector<std::string> leftOut, hidden, notEntered;
};

// The files of `folder` and of every folder below it, each folder listed as ListFolder lists
// one (the mask, hidden names, one entry per matching pattern). Hidden folders are not
// entered, nor symbolic links to folders, nor a folder reached a second time (a bind mount
// of its parent), nor `leaveOut` (the output folder when it lies inside; empty for none).
TreeListing ListTree(const std::string& folder, std::string_view mask,
                     const std::string& leaveOut = {});
// The same, leaving out each of `leaveOut` (the output folder and the backup folders).
TreeListing ListTree(const std::string& folder, std::string_view mask,
                     const std::vector<std::string>& leaveOut);
// With `subfolders` false, the top folder alone, its subfolders said as not entered. With
// `sizes` false, no file is looked at for its size: `sizes` is empty.
TreeListing ListTree(const std::string& folder, std::string_view mask,
                     const std::vector<std::string>& leaveOut, bool subfolders, bool sizes = true);

}  // namespace fotarel::platform
