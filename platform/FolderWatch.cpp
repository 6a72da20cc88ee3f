// SPDX-License-Identifier: GPL-3.0-or-later
#include "FolderWatch.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace fotarel::platform {

namespace {

// Names of the folder, and the folder itself; file contents (IN_MODIFY) are left out: a
// photo being written onto the card would otherwise wake the list for every block.
constexpr std::uint32_t kNames = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                 IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_ATTRIB |
                                 IN_ONLYDIR;

}  // namespace

FolderWatch::FolderWatch() : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  if (!fd_.ok()) error_ = errno;
}

int FolderWatch::Add(const std::string& folder) {
  if (!fd_.ok()) return error_;
  const int watch = ::inotify_add_watch(fd_.get(), folder.c_str(), kNames);
  if (watch < 0) return errno;
  watches_.push_back(watch);
  return 0;
}

void FolderWatch::Clear() {
  // A watch the kernel dropped already (its folder gone) gives EINVAL, which changes nothing.
  for (int watch : watches_) ::inotify_rm_watch(fd_.get(), watch);
  watches_.clear();
  TakeChanges();
}

bool FolderWatch::TakeChanges() {
  if (!fd_.ok()) return false;
  // Room for at least one notice with the longest name, as inotify(7) asks.
  alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
  bool changed = false;
  for (;;) {
    const ssize_t n = ::read(fd_.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      inotify_event event;
      std::memcpy(&event, buffer + at, sizeof event);
      // IN_IGNORED alone follows a watch that was removed on purpose: no change.
      if (event.mask & (kNames | IN_Q_OVERFLOW)) changed = true;
      at += static_cast<ssize_t>(sizeof event + event.len);
    }
  }
  return changed;
}

int FolderError(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return errno;
  if (!S_ISDIR(status.st_mode)) return ENOTDIR;
  return ::access(path.c_str(), X_OK) == 0 ? 0 : errno;
}

std::string ResolvedFolder(const std::string& path) {
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                             &std::free);
  return resolved ? std::string(resolved.get()) : std::string();
}

}  // namespace fotarel::platform
