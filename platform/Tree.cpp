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
  bool subfolders = true;
  bool sizes = true;
};

bool Less(const std::string& a, const std::string& b) {
  return LessIgnoringCase(a, b);
}

// What an entry is, without following a link for folders (a link to a file counts as a file,
// as in ListFolder).
enum class Kind { File, Folder, FolderLink, Other };
Kind KindOf(int folder, const struct dirent& entry) {
  if (entry.d_type == DT_REG) return Kind::File;
  if (entry.d_type == DT_DIR) return Kind::Folder;
  if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK) return Kind::Other;
  struct stat st;
  if (::fstatat(folder, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return Kind::Other;
  if (S_ISDIR(st.st_mode)) return Kind::Folder;
  if (S_ISLNK(st.st_mode)) {
    if (::fstatat(folder, entry.d_name, &st, 0) != 0) return Kind::Other;
    return S_ISREG(st.st_mode) ? Kind::File : S_ISDIR(st.st_mode) ? Kind::FolderLink : Kind::Other;
  }
  return S_ISREG(st.st_mode) ? Kind::File : Kind::Other;
}

// One folder's entries by what they are, each in the order of LessIgnoringCase; its files
// go straight into the listing, after `prefix`, from `firstFile` on.
struct Entries {
  NameList& files;
  const std::string& prefix;
  std::size_t firstFile = files.size();
  std::vector<std::string> folders{}, leftOut{}, hidden{}, links{};
};

// Reads the entries of the folder `dir`, open at `fd`; returns 0 or the errno.
int Read(DIR* dir, int fd, const std::vector<std::string_view>& patterns, Entries& entries) {
  std::string path = entries.prefix;
  for (;;) {
    errno = 0;
    const struct dirent* entry = ::readdir(dir);
    if (!entry) break;
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (name.empty() || name[0] == '.') {
      entries.hidden.emplace_back(name);
      continue;
    }
    const Kind kind = KindOf(fd, *entry);
    if (kind == Kind::Folder) entries.folders.emplace_back(name);
    if (kind == Kind::FolderLink) entries.links.emplace_back(name);
    if (kind != Kind::File) continue;
    bool matched = false;
    for (std::string_view pattern : patterns) {
      if (!MatchesPattern(pattern, name)) continue;
      path.resize(entries.prefix.size());
      entries.files.Add(path.append(name));
      matched = true;
    }
    if (!matched) entries.leftOut.emplace_back(name);
  }
  if (errno != 0) {
    const int error = errno;
    entries.files.DropFrom(entries.firstFile);  // a folder not read lists nothing
    return error;
  }
  // The files share their prefix, so that their order is that of their names.
  entries.files.SortIgnoringCase(entries.firstFile);
  for (auto* names : {&entries.folders, &entries.leftOut, &entries.hidden})
    std::stable_sort(names->begin(), names->end(), Less);
  return 0;
}

void Append(std::vector<std::string>& to, const std::string& prefix,
            const std::vector<std::string>& names) {
  for (const std::string& name : names) to.push_back(prefix + name);
}

int List(int fd, const std::string& prefix, Walk& walk);

// Lists the subfolder `name` of the folder open at `fd`, unless it is not to be entered: then
// false.
bool Enter(int fd, const std::string& name, const std::string& relative, Walk& walk) {
  // O_NOFOLLOW: a folder that became a link since it was read is not entered either.
  const int sub = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st;
  if (sub < 0 || ::fstat(sub, &st) != 0) {
    const int error = errno;
    if (sub >= 0) ::close(sub);
    // ELOOP or ENOTDIR: it is a link or a file by now, and a link is not followed.
    if (error == ELOOP || error == ENOTDIR) return false;
    walk.listing.unread.push_back({relative, error});
    return true;
  }
  if (!walk.seen.insert({st.st_dev, st.st_ino}).second) {
    ::close(sub);
    return false;
  }
  if (const int error = List(sub, relative + "/", walk))
    walk.listing.unread.push_back({relative, error});
  return true;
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
  TreeListing& listing = walk.listing;
  Entries entries{.files = listing.names, .prefix = prefix};
  if (const int error = Read(dir.get(), fd, walk.patterns, entries)) return error;
  for (std::size_t i = entries.firstFile; walk.sizes && i < listing.names.size(); ++i) {
    const std::string_view path = listing.names.View(i);
    struct stat st;
    const bool sized = ::fstatat(fd, path.data() + prefix.size(), &st, 0) == 0;
    const std::uint64_t size = sized ? static_cast<std::uint64_t>(st.st_size) : 0;
    listing.sizes.Append(&size, 1);
  }
  Append(listing.leftOut, prefix, entries.leftOut);
  Append(listing.hidden, prefix, entries.hidden);
  std::vector<std::string> notEntered = std::move(entries.links);
  for (const std::string& name : entries.folders) {
    if (!walk.subfolders || !Enter(fd, name, prefix + name, walk)) notEntered.push_back(name);
  }
  std::stable_sort(notEntered.begin(), notEntered.end(), Less);
  Append(listing.notEntered, prefix, notEntered);
  return 0;
}

}  // namespace

TreeListing ListTree(const std::string& folder, std::string_view mask,
                     const std::string& leaveOut) {
  return ListTree(folder, mask, std::vector<std::string>{leaveOut});
}

TreeListing ListTree(const std::string& folder, std::string_view mask,
                     const std::vector<std::string>& leaveOut) {
  return ListTree(folder, mask, leaveOut, true);
}

TreeListing ListTree(const std::string& folder, std::string_view mask,
                     const std::vector<std::string>& leaveOut, bool subfolders, bool sizes) {
  TreeListing listing;
  Walk walk{SplitMask(mask), {}, listing, subfolders, sizes};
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
    listing = TreeListing{};
    listing.error = error;
  }
  return listing;
}

}  // namespace fotarel::platform
