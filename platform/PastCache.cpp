// SPDX-License-Identifier: GPL-3.0-or-later
#include "PastCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "Descriptor.h"

namespace fotarel::platform {

namespace {

constexpr long kFuseMagic = 0x65735546;  // statfs f_type of every FUSE mount

// What /proc/self/mountinfo says of the mount that `folder` is on: its source (the device,
// or whatever name the FUSE daemon gave) and its type ("fuseblk", "fuse.fusefat").
struct MountOf {
  std::string source, type;
};

MountOf MountHolding(const std::string& folder, std::uint64_t device) {
  std::ifstream mounts("/proc/self/mountinfo");
  const std::string wanted = std::to_string(major(device)) + ":" + std::to_string(minor(device));
  MountOf best;
  std::size_t bestPoint = 0;  // the length of its mount point, plus one when it holds the folder
  for (std::string line; std::getline(mounts, line);) {
    std::istringstream fields(line);
    std::string id, parent, numbers, root, at;
    const auto dash = line.find(" - ");
    if (!(fields >> id >> parent >> numbers >> root >> at) || numbers != wanted ||
        dash == std::string::npos)
      continue;
    const bool holds = folder.compare(0, at.size(), at) == 0 &&
                       (folder.size() == at.size() || folder[at.size()] == '/' || at == "/");
    const std::size_t point = holds ? at.size() + 1 : 0;
    if (!best.type.empty() && point <= bestPoint) continue;
    std::istringstream rest(line.substr(dash + 3));
    rest >> best.type >> best.source;
    bestPoint = point;
  }
  return best;
}

std::string Absolute(const std::string& folder) {
  char* real = ::realpath(folder.empty() ? "." : folder.c_str(), nullptr);
  if (!real) return folder;
  std::string path = real;
  std::free(real);
  return path;
}

// The image under the loop device `device`, stated; false when it is no loop device.
bool LoopImage(std::uint64_t device, struct stat& image) {
  std::ifstream file("/sys/dev/block/" + std::to_string(major(device)) + ":" +
                     std::to_string(minor(device)) + "/loop/backing_file");
  std::string path;
  return std::getline(file, path) && !path.empty() && ::stat(path.c_str(), &image) == 0;
}

}  // namespace

DiskReach ReachOf(const std::string& folder) {
  DiskReach reach;
  struct statfs fs;
  struct stat st;
  const std::string path = folder.empty() ? "." : folder;
  if (::statfs(path.c_str(), &fs) != 0 || ::stat(path.c_str(), &st) != 0) {
    reach.error = errno;
    return reach;
  }
  if (fs.f_type != kFuseMagic) return reach;
  reach.way = PastCache::None;
  const MountOf mount = MountHolding(Absolute(path), st.st_dev);
  struct stat source;
  if (mount.source.empty() || mount.source[0] != '/' ||
      ::stat(mount.source.c_str(), &source) != 0 ||
      !(S_ISBLK(source.st_mode) || S_ISREG(source.st_mode)))
    return reach;
  // Its cache can be let go of only by one who may open it.
  const Descriptor device(::open(mount.source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!device.ok()) return reach;
  reach.way = PastCache::Device;
  reach.device = mount.source;
  return reach;
}

int LetGoOfDevice(const DiskReach& reach) {
  if (reach.way != PastCache::Device) return 0;
  const Descriptor device(::open(reach.device.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!device.ok()) return errno;
  // Dirty pages stay in memory: what the daemon wrote is flushed first.
  if (::fsync(device.get()) != 0) return errno;
  return ::posix_fadvise(device.get(), 0, 0, POSIX_FADV_DONTNEED);
}

int LetGoOfFuseDevice(int fd, const std::string& path) {
  struct statfs fs;
  if (::fstatfs(fd, &fs) != 0) return errno;
  if (fs.f_type != kFuseMagic) return 0;
  const std::size_t slash = path.rfind('/');
  return LetGoOfDevice(ReachOf(slash == std::string::npos ? "." : path.substr(0, slash + 1)));
}

int OpenFromDisk(const std::string& path) {
  const int fd =
      ::open(path.c_str(), O_RDONLY | O_DIRECT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
  if (fd >= 0) {
    // Direct reads of a file whose pages memory holds may still be answered from them (ext4
    // mounted read-only, as a locked card is: about half of each photo just copied came from
    // memory). Its clean pages are let go of first.
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    return fd;
  }
  if (errno != EINVAL) return fd;
  // No direct I/O here (tmpfs, some FUSE): the pages that memory holds of the file are let go
  // of, flushed first as they are, so that the reads come from the disk.
  const int plain = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
  if (plain >= 0) {
    ::fdatasync(plain);
    ::posix_fadvise(plain, 0, 0, POSIX_FADV_DONTNEED);
  }
  return plain;
}

bool OnTheDiskOf(const std::string& folder, const std::string& card) {
  struct stat a, b;
  if (::stat(folder.empty() ? "." : folder.c_str(), &a) != 0 ||
      ::stat(card.empty() ? "." : card.c_str(), &b) != 0)
    return false;
  if (a.st_dev == b.st_dev) return true;
  struct stat image, cardImage;
  const bool loop = LoopImage(a.st_dev, image);
  // An image on the card, mounted: formatting the card takes the image.
  if (loop && image.st_dev == b.st_dev) return true;
  // The card's image mounted a second time, through another loop device.
  return loop && LoopImage(b.st_dev, cardImage) && image.st_dev == cardImage.st_dev &&
         image.st_ino == cardImage.st_ino;
}

}  // namespace fotarel::platform
