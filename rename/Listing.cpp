// SPDX-License-Identifier: GPL-3.0-or-later
#include "Listing.h"

#include <stdexcept>
#include <utility>

#include "CameraSystemFiles.h"
#include "Tree.h"

namespace fotarel {

std::string MaskOf(FileKinds kinds) {
  switch (kinds) {
    case FileKinds::Jpeg:
      return kJpegFilesMask;
    case FileKinds::Known:
      return KnownFilesMask();
    case FileKinds::All:
      break;
  }
  return "*.*";
}

std::vector<std::string> CopiedInto(const std::string& outputFolder,
                                    const std::vector<std::string>& backups) {
  std::vector<std::string> folders{outputFolder};
  folders.insert(folders.end(), backups.begin(), backups.end());
  return folders;
}

ListedFiles::ListedFiles(platform::NameList paths, platform::GrowingBlock<std::uint64_t> sizes)
    : paths_(std::move(paths)), sizes_(std::move(sizes)) {
  if (sizes_.size() != 0 && sizes_.size() != paths_.size())
    throw std::invalid_argument("a size for each listed path");
}

InputListing ListInput(const std::string& folder, const ListingChoices& choices,
                       const std::vector<std::string>& leaveOut) {
  platform::TreeListing tree =
      platform::ListTree(folder, choices.mask, leaveOut, choices.subfolders, choices.sizes);
  InputListing listing;
  listing.error = tree.error;
  const auto listed = [&](std::size_t i) {
    const std::string_view path = tree.names.View(i);
    if (IsCameraSystemFile(path)) return false;
    return !choices.selection || choices.selection->contains(std::string(path));
  };
  std::size_t kept = 0;
  while (kept < tree.names.size() && listed(kept)) ++kept;
  if (kept == tree.names.size()) {
    // Every file listed, as mostly: the tree's block is the listing's, never copied.
    listing.files = ListedFiles(std::move(tree.names), std::move(tree.sizes));
  } else {
    platform::NameList paths;
    platform::GrowingBlock<std::uint64_t> sizes;
    for (std::size_t i = 0; i < tree.names.size(); ++i) {
      const std::string_view path = tree.names.View(i);
      if (listed(i)) {
        paths.Add(path);
        if (tree.sizes.size() != 0) sizes.Append(tree.sizes.data() + i, 1);
      } else if (IsCameraSystemFile(path)) {
        listing.cameraFiles.emplace_back(path);
      } else {
        listing.leftOutBySelection.emplace_back(path);
      }
    }
    listing.files = ListedFiles(std::move(paths), std::move(sizes));
  }
  listing.leftOutByMask = std::move(tree.leftOut);
  listing.hidden = std::move(tree.hidden);
  listing.notEntered = std::move(tree.notEntered);
  for (auto& [unread, error] : tree.unread) listing.unread.push_back({std::move(unread), error});
  return listing;
}

}  // namespace fotarel
