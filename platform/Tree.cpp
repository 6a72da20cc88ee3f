// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <set>
#include <utility>

#include "Folders.h"

namespace fotarel::platform {

namespace {

using FolderId = std::pair<dev_t, ino_t>;

struct Walk {
  std::vector<std::string_view> patterns;
  std::set<FolderId> seen;
  TreeListing& listing;
};

bool Less(const std::string& a, const std::string& b) {
  return LessIgnoringCase(a, b);
}

// What an entry is, without following a link for folders (a link to a file counts as a file,
// as in ListFolder).
enum class Kind { File, Folder, Other };
Kind KindOf(int folder, const struct dirent& entry) {
  if (entry.d_type == DT_REG) return Kind::File;
  if (entry.d_type == DT_DIR) return Kind::Folder;
  if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK) return Kind::Other;
  struct stat st;
  if (::fstatat(folder, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return Kind::Other;
  if (S_ISDIR(st.st_mode)) return Kind::Folder;
  if (S_ISLNK(st.st_mode))
    return ::fstatat(folder, entry.d_name, &st, 0) == 0 && S_ISREG(st.st_mode) ? Kind::File
                                                                               : Kind::Other;
  return S_ISREG(st.st_mode) ? Kind::File : Kind::Other;
}

// Lists the folder open at `fd` (which this takes over) under `prefix`; returns 0 or the errno
// of reading it. Only the folders on the way down are open at any time.
int List(int fd, const std::string& prefix, Walk& walk) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(fd), &::closedir);
  if (!dir) {
    const int error = errno;
    ::close(fd);
    return error;
  }
  std::vector<std::string> files, folders;
  for (;;) {
    errno = 0;
    const struct dirent* entry = ::readdir(dir.get());
    if (!entry) break;
    const std::string_view name = entry->d_name;
    if (name.empty() || name[0] == '.') continue;
    const Kind kind = KindOf(fd, *entry);
    if (kind == Kind::Folder) folders.emplace_back(name);
    if (kind != Kind::File) continue;
    for (std::string_view pattern : walk.patterns) {
      if (MatchesPattern(pattern, name)) files.emplace_back(name);
    }
  }
  if (errno != 0) return errno;
  std::stable_sort(files.begin(), files.end(), Less);
  std::stable_sort(folders.begin(), folders.end(), Less);
  for (const std::string& file : files) walk.listing.names.push_back(prefix + file);
  for (const std::string& name : folders) {
    const std::string relative = prefix + name;
    // O_NOFOLLOW: a folder that became a link since it was read is not entered either.
    const int sub = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    if (sub < 0 || ::fstat(sub, &st) != 0) {
      const int error = errno;
      if (sub >= 0) ::close(sub);
      // ELOOP or ENOTDIR: it is a link or a file by now, and a link is not followed.
      if (error != ELOOP && error != ENOTDIR) walk.listing.unread.push_back({relative, error});
      continue;
    }
    if (!walk.seen.insert({st.st_dev, st.st_ino}).second) {
      ::close(sub);
      continue;
    }
    if (const int error = List(sub, relative + "/", walk))
      walk.listing.unread.push_back({relative, error});
  }
  return 0;
}

}  // namespace

TreeListing ListTree(const std::string& folder, std::string_view mask,
                     const std::string& leaveOut) {
  return ListTree(folder, mask, std::vector<std::string>{leaveOut});
}

TreeListing ListTree(const std::string& folder, std::string_view mask,
                     const std::vector<std::string>& leaveOut) {
  TreeListing listing;
  Walk walk{SplitMask(mask), {}, listing};
  struct stat st;
  for (const std::string& out : leaveOut) {
    if (!out.empty() && ::stat(out.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      walk.seen.insert({st.st_dev, st.st_ino});
  }
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    listing.error = errno;
    if (fd >= 0) ::close(fd);
    return listing;
  }
  walk.seen.insert({st.st_dev, st.st_ino});
  if (const int error = List(fd, {}, walk)) {
    listing.error = error;
    listing.names.clear();
    listing.unread.clear();
  }
  return listing;
}

}  // namespace fotarel::platform
