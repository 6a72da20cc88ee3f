// SPDX-License-Identifier: GPL-3.0-or-later
// Where a folder is, told so that it holds when the disk is mounted elsewhere: its file
// system's identity and its path from that file system's root; and the user's data folder,
// where the program keeps what it learns across runs.
#pragma once

#include <cstdint>
#include <string>

namespace fotarel::platform {

struct VolumePlace {
  int error = 0;       // errno when the folder could not be looked at
  std::string volume;  // "uuid:…" of its file system, else "fsid:…", else "dev:MAJOR:MINOR"
  std::string folder;  // from the file system's root: "/" for the root, "/Photos/2024"
};

// The place of `folder`, which exists. A disk's UUID outlives its device number and its
// mount point: the same archive, mounted at another path tomorrow, is the same place.
VolumePlace PlaceOnVolume(const std::string& folder);

// $XDG_DATA_HOME/fotarel when that variable holds an absolute path, else
// ~/.local/share/fotarel.
std::string DataFolder();
// Makes `folder` and the folders above it that are missing (mode 0700): 0 or the errno.
int MakeFolders(const std::string& folder);
// Renames `path` to `aside`, which must not exist yet: 0 or the errno (EEXIST when it does).
int RenameAside(const std::string& path, const std::string& aside);

}  // namespace fotarel::platform
