// SPDX-License-Identifier: GPL-3.0-or-later
#include "Copy.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "CopyWays.h"
#include "Disk.h"
#include "Files.h"
#include "Folders.h"
#include "System.h"

namespace fotarel::platform {

namespace {

// What CanTakeFiles's `error` and a target name too long make of a copy.
CopyOutcome FolderOutcome(int error, bool tooLong) {
  if (IsGone(error)) return {CopyResult::NoFolder, error};
  if (error != 0) return {CopyResult::SystemError, error};
  if (tooLong) return {CopyResult::BadName, ENAMETOOLONG};
  return {};
}

}  // namespace

CopyOutcome CheckCopy(const std::string& source, const std::string& target) {
  struct stat st;
  if (::lstat(target.c_str(), &st) == 0) return {CopyResult::Exists, EEXIST};
  const bool tooLong = errno == ENAMETOOLONG;
  ReadOnlyFile file;
  if (file.Open(source) != ReadOnlyFile::OpenResult::Opened)
    return {CopyResult::SystemError, file.error()};
  return FolderOutcome(CanTakeFiles(FolderOf(target)), tooLong);
}

// The longest name that `folder` takes when it holds no entries at all, else 0.
long EmptyFolderNameMax(const Folder& folder) {
  const int fd =
      ::openat(folder.at(), folder.Name(".").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return 0;
  }
  bool empty = true;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") empty = false;
  }
  const long nameMax = empty ? ::fpathconf(fd, _PC_NAME_MAX) : 0;
  ::closedir(dir);
  return nameMax > 0 ? nameMax : 0;
}

CopyOutcome CopyTarget::Check(const std::string& name) {
  // A dry run writes nothing, so a folder empty at its start holds none of its targets: a
  // name that the folder takes needs no look of its own.
  if (emptyNameMax_ < 0) emptyNameMax_ = EmptyFolderNameMax(folder_);
  const bool direct = name.find('/') == std::string::npos;
  bool tooLong = false;
  if (!direct || name.size() > static_cast<std::size_t>(emptyNameMax_)) {
    struct stat st;
    if (::fstatat(folder_.at(), folder_.Name(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
      return {CopyResult::Exists, EEXIST};
    tooLong = errno == ENAMETOOLONG;
  }
  // The output folder is asked once a run; a folder inside it, each time.
  const std::string target = JoinPath(folder_.path(), name);
  if (!direct || folderError_ < 0) {
    const int error = CanTakeFiles(FolderOf(target));
    if (!direct) return FolderOutcome(error, tooLong);
    folderError_ = error;
  }
  return FolderOutcome(folderError_, tooLong);
}

}  // namespace fotarel::platform
