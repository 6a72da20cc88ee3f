// SPDX-License-Identifier: GPL-3.0-or-later
// The kernel's change notices for a few folders (inotify), and what a folder is without
// entering it.
//
// A watch holds no descriptor of the folder and pins nothing of its file system: when the
// volume is unmounted the kernel drops the watch (IN_UNMOUNT, IN_IGNORED) and the umount
// goes through, which a working folder or an open folder inside it would keep "busy".
#pragma once

#include <string>
#include <vector>

#include "Descriptor.h"

namespace fotarel::platform {

class FolderWatch {
 public:
  FolderWatch();

  // For the caller's event loop: readable when a notice has come. -1 when the kernel gave
  // no inotify instance (Error() says why); every Add then fails with that errno.
  int Descriptor() const { return fd_.get(); }
  int Error() const { return error_; }

  // Watches `folder` for names made, removed or renamed in it, and for the folder itself
  // going. 0, or the errno (ENOSPC: the user's watches are used up; the caller then looks
  // for itself).
  int Add(const std::string& folder);
  // Drops every watch.
  void Clear();
  // Reads the notices that have come, without waiting; true when one of them is a change
  // to a watched folder's names or to the folder itself.
  bool TakeChanges();

 private:
  platform::Descriptor fd_;
  int error_ = 0;
  std::vector<int> watches_;
};

// 0 when `path` is a folder that can be entered (as chdir would), else its errno: ENOENT,
// ENOTDIR, EACCES, ...
int FolderError(const std::string& path);

// The folder `path` names, with every symbolic link and "." / ".." resolved and no final
// "/" (but the root's); empty when it cannot be resolved.
std::string ResolvedFolder(const std::string& path);

}  // namespace fotarel::platform
