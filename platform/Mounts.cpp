// SPDX-License-Identifier: GPL-3.0-or-later
#include "Mounts.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "System.h"

namespace fotarel::platform {

namespace {

int Digit(char c, int base) {
  if (c >= '0' && c <= '9' && c - '0' < base) return c - '0';
  if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The mount table writes a space as "\040" (octal), udev's links as "\x20" (hex).
std::string Unescaped(std::string_view field) {
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && field.size() - i >= 4) {
      const bool hex = field[i + 1] == 'x';
      const int a = Digit(field[i + (hex ? 2 : 1)], hex ? 16 : 8);
      const int b = Digit(field[i + (hex ? 3 : 2)], hex ? 16 : 8);
      const int c = hex ? 0 : Digit(field[i + 3], 8);
      if (a >= 0 && b >= 0 && c >= 0) {
        text += static_cast<char>(hex ? a * 16 + b : a * 64 + b * 8 + c);
        i += 3;
        continue;
      }
    }
    text += field[i];
  }
  return text;
}

bool IsFolder(const std::string& path) {
  struct stat s;
  return ::stat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
}

bool Below(const std::string& path, const std::string& folder) {
  if (folder == "/") return !path.empty() && path[0] == '/';
  return path.compare(0, folder.size(), folder) == 0 &&
         (path.size() == folder.size() || path[folder.size()] == '/');
}

}  // namespace

std::vector<Mount> ParseMounts(std::string_view table) {
  std::vector<Mount> mounts;
  std::istringstream lines{std::string(table)};
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string device, folder, type;
    if (!(fields >> device >> folder >> type)) continue;
    mounts.push_back({Unescaped(device), Unescaped(folder), Unescaped(type)});
  }
  return mounts;
}

std::vector<Mount> ReadMounts() {
  const Descriptor fd(::open("/proc/self/mounts", O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return {};
  std::string table;
  char buffer[16384];
  for (ssize_t n; (n = ::read(fd.get(), buffer, sizeof buffer)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      return {};
    }
    table.append(buffer, static_cast<std::size_t>(n));
  }
  return ParseMounts(table);
}

std::optional<Mount> MountOf(const std::vector<Mount>& mounts, const std::string& path) {
  std::optional<Mount> best;
  for (const Mount& m : mounts)
    if (Below(path, m.folder) && (!best || m.folder.size() >= best->folder.size())) best = m;
  return best;
}

std::optional<Mount> MountOfFolder(const std::string& path) {
  char real[PATH_MAX];
  if (!::realpath(path.c_str(), real)) return std::nullopt;
  return MountOf(ReadMounts(), real);
}

std::string VolumeLabel(const std::string& device) {
  char real[PATH_MAX];
  if (!::realpath(device.c_str(), real)) return {};
  const std::string byLabel = "/dev/disk/by-label";
  const std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(byLabel.c_str()), ::closedir);
  if (!folder) return {};
  while (const dirent* entry = ::readdir(folder.get())) {
    if (entry->d_name[0] == '.') continue;
    char target[PATH_MAX];
    const std::string link = byLabel + "/" + entry->d_name;
    if (::realpath(link.c_str(), target) && std::string(target) == real)
      return Unescaped(entry->d_name);
  }
  return {};
}

std::vector<Card> FindCards(const std::vector<Mount>& mounts) {
  std::vector<Card> cards;
  for (const Mount& m : mounts) {
    if (m.device.rfind("/dev/", 0) != 0 || m.folder == "/") continue;
    if (!IsFolder(m.folder + "/DCIM")) continue;
    std::string label = VolumeLabel(m.device);
    if (label.empty()) label = m.folder.substr(m.folder.rfind('/') + 1);
    cards.push_back({m, label});
  }
  return cards;
}

MountWatch::MountWatch() : fd_(::open("/proc/self/mounts", O_RDONLY | O_CLOEXEC)) {
  Changed();  // the first poll reports the table as it is: not a change
}

bool MountWatch::Changed(int milliseconds) {
  if (fd_.get() < 0) return false;
  pollfd p{fd_.get(), POLLPRI, 0};
  return ::poll(&p, 1, milliseconds) > 0 && (p.revents & (POLLPRI | POLLERR));
}

}  // namespace fotarel::platform
