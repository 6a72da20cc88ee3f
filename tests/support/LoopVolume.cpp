// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoopVolume.h"

#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "RunProgram.h"
#include "TempDir.h"

#ifndef FS_IOC_SHUTDOWN
#define FS_IOC_SHUTDOWN _IOR('X', 125, __u32)
#endif

namespace fotarel::test {

namespace {

// The same flags on XFS and ext4.
constexpr __u32 kLogFlush = 0x1, kNoLogFlush = 0x2;

// A tool by name in PATH or in the sbin folders, which a non-login PATH may leave out.
std::string Locate(const std::string& tool) {
  const char* path = std::getenv("PATH");
  const std::string folders = std::string(path ? path : "") + ":/usr/sbin:/sbin:/usr/bin:/bin";
  for (std::size_t start = 0; start <= folders.size();) {
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    const std::string candidate = folders.substr(start, end - start) + "/" + tool;
    if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

bool ThroughFuse(const std::string& type) {
  return type == "exfat-fuse";
}

std::string MkfsOf(const std::string& type) {
  return ThroughFuse(type) ? "mkfs.exfat" : "mkfs." + type;
}

}  // namespace

std::string WhyNoLoopVolume(const std::string& type) {
  if (::geteuid() != 0) return "mounting needs root";
  if (::access("/dev/loop-control", R_OK | W_OK) != 0) return "no loop devices here";
  if (ThroughFuse(type) && ::access("/dev/fuse", R_OK | W_OK) != 0) return "/dev/fuse is missing";
  for (const std::string& tool :
       {MkfsOf(type), std::string(ThroughFuse(type) ? "mount.exfat-fuse" : "mount"),
        std::string("losetup"), std::string("umount")}) {
    if (Locate(tool).empty())
      return tool + " is not installed" +
             (type == "xfs"       ? " (Debian: xfsprogs)"
              : ThroughFuse(type) ? " (Debian: exfat-fuse)"
                                  : "");
  }
  return {};
}

LoopVolume::LoopVolume(std::string type, const std::string& folder, std::uint64_t bytes,
                       std::string options, const std::string& imageFolder)
    : type_(std::move(type)),
      scratch_(folder),
      image_((imageFolder.empty() ? folder : imageFolder) + "/" + type_ + ".img"),
      mount_(folder + "/" + type_),
      options_(std::move(options)) {
  why_ = WhyNoLoopVolume(type_);
  if (!why_.empty()) return;
  WriteFile(image_, "");
  if (::truncate(image_.c_str(), static_cast<off_t>(bytes)) != 0) {
    why_ = "cannot size the image";
    return;
  }
  // ext4 writes its tables and journal now, not later in the background.
  const std::vector<std::string> mkfs =
      type_ == "ext4"      ? std::vector<std::string>{"-q", "-F", "-E",
                                                      "lazy_itable_init=0,lazy_journal_init=0", image_}
      : ThroughFuse(type_) ? std::vector<std::string>{image_}
                           : std::vector<std::string>{"-q", "-f", image_};
  why_ = Run(MkfsOf(type_), mkfs);
  ::mkdir(mount_.c_str(), 0755);
  // One device for the volume's life, so that a mount again finds the image as it was left.
  if (why_.empty()) why_ = Run("losetup", {"--find", "--show", image_}, &device_);
  while (!device_.empty() && device_.back() == '\n') device_.pop_back();
  if (why_.empty()) why_ = Mount();
}

std::string LoopVolume::Mount() {
  if (ThroughFuse(type_)) {
    const std::string failed = Run("mount.exfat-fuse", {device_, mount_});
    // The daemon mounts a moment after it starts.
    for (int attempt = 0; attempt < 100 && failed.empty() && !Mounted(); ++attempt)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return failed;
  }
  if (options_.empty()) return Run("mount", {device_, mount_});
  return Run("mount", {"-o", options_, device_, mount_});
}

LoopVolume::~LoopVolume() {
  if (Mounted() && !Run("umount", {mount_}).empty()) Run("umount", {"-l", mount_});
  if (!device_.empty()) Run("losetup", {"--detach", device_});
}

std::string LoopVolume::Run(const std::string& tool, const std::vector<std::string>& args,
                            std::string* out) {
  const ProgramResult r = RunProgram(Locate(tool), args, scratch_);
  if (out) *out = r.out;
  if (r.status == 0) return {};
  return tool + " failed (" + std::to_string(r.status) + "): " + r.err;
}

bool LoopVolume::Mounted() const {
  // From the kernel's table: a file system that is shut down answers no stat.
  std::istringstream mounts(ReadFile("/proc/self/mounts"));
  for (std::string line; std::getline(mounts, line);) {
    std::istringstream fields(line);
    std::string device, at;
    if (fields >> device >> at && at == mount_) return true;
  }
  return false;
}

bool LoopVolume::Shutdown(bool logFlushed) {
  const int fd = ::open(mount_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  __u32 flags = logFlushed ? kLogFlush : kNoLogFlush;
  const bool done = ::ioctl(fd, FS_IOC_SHUTDOWN, &flags) == 0;
  ::close(fd);
  return done;
}

std::string LoopVolume::Remount() {
  // A process that took a mount table of its own while the volume was mounted keeps the file
  // system alive until it lets go of its copy (OwnMountTable does at once, but not before
  // the copy is made), and a mount meanwhile gets that one back, shut down. Such a mount is
  // undone and made again.
  for (int round = 0; round < 50; ++round) {
    if (round > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // A program that still had files open on it may take a moment to let go.
    std::string failed;
    for (int attempt = 0; attempt < 50 && Mounted(); ++attempt) {
      failed = Run("umount", {mount_});
      if (failed.empty()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (Mounted()) return failed;
    failed = Mount();
    if (!failed.empty() || TakesWrites()) return failed;
  }
  return "the volume is still shut down after it was mounted again";
}

bool LoopVolume::TakesWrites() const {
  // Every change to a file system that was shut down fails with EIO; a listing of its top
  // may still come from memory, so a file is made and removed instead.
  const std::string probe = mount_ + "/.fotarel-remounted";
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return ::unlink(probe.c_str()) == 0;
}

namespace {

// The extents of the file `path`: (where in the file, where on the disk, how long).
std::vector<fiemap_extent> Extents(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  constexpr unsigned kExtents = 1024;
  // The request is followed by room for its answer.
  std::vector<char> buffer(sizeof(fiemap) + kExtents * sizeof(fiemap_extent));
  auto* map = reinterpret_cast<fiemap*>(buffer.data());
  map->fm_start = 0;
  map->fm_length = FIEMAP_MAX_OFFSET;
  map->fm_flags = FIEMAP_FLAG_SYNC;
  map->fm_extent_count = kExtents;
  const bool mapped = ::ioctl(fd, FS_IOC_FIEMAP, map) == 0;
  ::close(fd);
  if (!mapped) return {};
  return {map->fm_extents, map->fm_extents + map->fm_mapped_extents};
}

}  // namespace

std::int64_t LoopVolume::ImageOffset(const std::string& path, std::uint64_t offset) const {
  for (const fiemap_extent& e : Extents(path)) {
    if (offset >= e.fe_logical && offset < e.fe_logical + e.fe_length)
      return static_cast<std::int64_t>(e.fe_physical + (offset - e.fe_logical));
  }
  return -1;
}

std::string LoopVolume::FailWritesPast(std::uint64_t keep) {
  // Every block of the image held by its store, then the free space found as the extents of a
  // file that takes all of it.
  const int image = ::open(image_.c_str(), O_RDWR | O_CLOEXEC);
  struct stat st;
  if (image < 0 || ::fstat(image, &st) != 0 || ::fallocate(image, 0, 0, st.st_size) != 0)
    return "cannot fill the image: " + std::string(std::strerror(errno));
  struct statvfs fs;
  const std::string free = mount_ + "/.free";
  const int filler = ::open(free.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (::statvfs(mount_.c_str(), &fs) != 0 || filler < 0) return "cannot look at the free space";
  const off_t all = static_cast<off_t>(fs.f_bavail * fs.f_frsize) - (4 << 20);
  const bool taken = ::fallocate(filler, 0, 0, all) == 0;
  ::close(filler);
  const std::vector<fiemap_extent> extents = Extents(free);
  ::unlink(free.c_str());
  ::sync();
  if (!taken || extents.empty()) return "cannot take the free space";
  // Past `keep`, its store lets go of the free space, and something else takes the store.
  std::uint64_t kept = 0;
  for (const fiemap_extent& e : extents) {
    const std::uint64_t skip = std::min<std::uint64_t>(keep - kept, e.fe_length);
    kept += skip;
    if (skip < e.fe_length && ::fallocate(image, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE,
                                          static_cast<off_t>(e.fe_physical + skip),
                                          static_cast<off_t>(e.fe_length - skip)) != 0)
      return "cannot free the store: " + std::string(std::strerror(errno));
  }
  ::close(image);
  const int store =
      ::open((scratch_ + "/store-filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  const std::string zeros(1 << 20, '\0');
  while (::write(store, zeros.data(), zeros.size()) > 0) {
  }
  ::close(store);
  return {};
}

std::int64_t LoopVolume::FindInImage(const std::string& bytes) const {
  const std::string image = ReadFile(image_);
  const std::size_t at = image.find(bytes);
  return at == std::string::npos ? -1 : static_cast<std::int64_t>(at);
}

std::string LoopVolume::WriteImage(std::uint64_t at, const std::string& bytes) const {
  const int fd = ::open(image_.c_str(), O_WRONLY | O_CLOEXEC);
  const bool written =
      fd >= 0 && ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(at)) ==
                     static_cast<ssize_t>(bytes.size());
  if (fd >= 0) ::close(fd);
  return written ? std::string() : "cannot write the image: " + std::string(std::strerror(errno));
}

void LetGoOfPages(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
}

std::string ReadFromDisk(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECT | O_CLOEXEC);
  if (fd < 0) return "(not opened for direct reading)";
  constexpr std::size_t kChunk = 1 << 20;
  void* buffer = nullptr;
  std::string bytes;
  if (::posix_memalign(&buffer, 4096, kChunk) == 0) {
    for (ssize_t n; (n = ::read(fd, buffer, kChunk)) > 0;)
      bytes.append(static_cast<const char*>(buffer), static_cast<std::size_t>(n));
    std::free(buffer);
  }
  ::close(fd);
  return bytes;
}

namespace {

// Whether the process's root is a mount point: in a chroot it is a folder of another mount,
// and a table of its own could not be made private, only kept.
bool RootIsAMount() {
  std::ifstream table("/proc/self/mountinfo");
  for (std::string line; std::getline(table, line);) {
    std::istringstream fields(line);
    std::string field, point;
    for (int i = 0; i < 5 && fields >> field; ++i) point = field;
    if (point == "/") return true;
  }
  return false;
}

}  // namespace

bool OwnMountTable() {
  if (!RootIsAMount() || ::unshare(CLONE_NEWNS) != 0 ||
      ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return false;
  // The mount points are the fifth field of mountinfo; every test's volumes lie below a
  // temporary folder of TempDir's naming. Deepest first, so that none is left under another.
  std::vector<std::string> others;
  std::ifstream table("/proc/self/mountinfo");
  for (std::string line; std::getline(table, line);) {
    std::istringstream fields(line);
    std::string field, point;
    for (int i = 0; i < 5 && fields >> field; ++i) point = field;
    if (point.find("/fotarel-test-") != std::string::npos) others.push_back(point);
  }
  std::sort(others.rbegin(), others.rend());
  for (const std::string& point : others) ::umount2(point.c_str(), MNT_DETACH);
  return true;
}

}  // namespace fotarel::test
