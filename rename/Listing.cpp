// SPDX-License-Identifier: GPL-3.0-or-later
#include "Listing.h"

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

InputListing ListInput(const std::string& folder, const ListingChoices& choices,
                       const std::vector<std::string>& leaveOut) {
  platform::TreeListing tree =
      platform::ListTree(folder, choices.mask, leaveOut, choices.subfolders);
  InputListing listing;
  listing.error = tree.error;
  listing.files.reserve(tree.names.size());
  for (std::size_t i = 0; i < tree.names.size(); ++i) {
    if (IsCameraSystemFile(tree.names[i])) {
      listing.cameraFiles.push_back(std::move(tree.names[i]));
      continue;
    }
    if (choices.selection && !choices.selection->contains(tree.names[i])) {
      listing.leftOutBySelection.push_back(std::move(tree.names[i]));
      continue;
    }
    const auto index = static_cast<std::uint32_t>(listing.files.size());
    listing.files.push_back({index, std::move(tree.names[i]), tree.sizes[i]});
  }
  listing.leftOutByMask = std::move(tree.leftOut);
  listing.hidden = std::move(tree.hidden);
  listing.notEntered = std::move(tree.notEntered);
  for (auto& [unread, error] : tree.unread) listing.unread.push_back({std::move(unread), error});
  return listing;
}

}  // namespace fotarel
