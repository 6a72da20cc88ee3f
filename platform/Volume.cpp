// SPDX-License-Identifier: GPL-3.0-or-later
#include "Volume.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "Folders.h"

namespace fotarel::platform {

namespace {

std::string LinkTarget(const std::string& path) {
  char target[PATH_MAX];
  const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
  return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

std::string LastPart(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
}

// The UUID under which udev lists the block device `device`, or empty (a tmpfs, a FUSE
// mount, a machine without udev).
std::string UuidOf(dev_t device) {
  const std::string block = LastPart(LinkTarget("/sys/dev/block/" + std::to_string(major(device)) +
                                                ":" + std::to_string(minor(device))));
  if (block.empty()) return {};
  const std::unique_ptr<DIR, int (*)(DIR*)> uuids(::opendir("/dev/disk/by-uuid"), ::closedir);
  if (!uuids) return {};
  while (const dirent* entry = ::readdir(uuids.get())) {
    const std::string name = entry->d_name;
    if (name[0] != '.' && LastPart(LinkTarget("/dev/disk/by-uuid/" + name)) == block)
      return name;
  }
  return {};
}

std::string VolumeId(const std::string& path, dev_t device) {
  if (std::string uuid = UuidOf(device); !uuid.empty()) return "uuid:" + uuid;
  struct statfs fs;
  if (::statfs(path.c_str(), &fs) == 0) {
    int words[2];
    static_assert(sizeof words == sizeof fs.f_fsid);
    __builtin_memcpy(words, &fs.f_fsid, sizeof words);
    if (words[0] != 0 || words[1] != 0) {
      char text[40];
      std::snprintf(text, sizeof text, "fsid:%08x%08x", static_cast<unsigned>(words[0]),
                    static_cast<unsigned>(words[1]));
      return text;
    }
  }
  return "dev:" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
}

}  // namespace

VolumePlace PlaceOnVolume(const std::string& folder) {
  VolumePlace place;
  const std::unique_ptr<char, void (*)(void*)> real(::realpath(folder.c_str(), nullptr), std::free);
  struct stat st;
  if (!real || ::stat(real.get(), &st) != 0) {
    place.error = errno;
    return place;
  }
  // The root of its file system: the last folder up the path on the same device.
  std::string path = real.get(), root = path;
  while (root != "/") {
    const std::string up = FolderOf(root);
    struct stat above;
    if (::stat(up.c_str(), &above) != 0 || above.st_dev != st.st_dev) break;
    root = up;
  }
  place.folder = root == "/" ? path : path.substr(root.size());
  if (place.folder.empty()) place.folder = "/";
  place.volume = VolumeId(path, st.st_dev);
  return place;
}

// A relative XDG_DATA_HOME is to be ignored, as the base-directory convention says.
std::string DataFolder() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/')
    return std::string(data) + "/fotarel";
  return HomeFolder() + ".local/share/fotarel";
}

int MakeFolders(const std::string& folder) {
  for (std::size_t at = 1; at <= folder.size(); ++at) {
    if (at != folder.size() && folder[at] != '/') continue;
    const std::string part = folder.substr(0, at);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  }
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0) return errno;
  return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

int RenameAside(const std::string& path, const std::string& aside) {
  return ::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0
             ? 0
             : errno;
}

}  // namespace fotarel::platform
