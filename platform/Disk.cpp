// SPDX-License-Identifier: GPL-3.0-or-later
#include "Disk.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "Descriptor.h"
#include "Flush.h"
#include "PastCache.h"

namespace fotarel::platform {

namespace {

// The type of the file system mounted from the device `device`, as /proc/self/mountinfo
// names it ("ext4", "vfat", "fuse.fusefat"); empty when it is not found.
std::string FileSystemType(std::uint64_t device) {
  std::ifstream mounts("/proc/self/mountinfo");
  const std::string wanted = std::to_string(major(device)) + ":" + std::to_string(minor(device));
  for (std::string line; std::getline(mounts, line);) {
    std::istringstream fields(line);
    std::string id, parent, numbers;
    if (!(fields >> id >> parent >> numbers) || numbers != wanted) continue;
    const auto dash = line.find(" - ");
    if (dash == std::string::npos) return {};
    std::istringstream rest(line.substr(dash + 3));
    std::string type;
    rest >> type;
    return type;
  }
  return {};
}

// The file systems whose largest file a photo or a video can outgrow: FAT's sizes are 32-bit,
// and fusefat writes no byte at 2 GiB or past it.
std::optional<std::uint64_t> LargestFileOf(const std::string& type) {
  if (type == "vfat" || type == "msdos") return 0xFFFFFFFFull;
  if (type == "fuse.fusefat") return std::uint64_t{1} << 31;
  return std::nullopt;
}

// Direct I/O wants its buffer, and the lengths it reads, aligned to the disk's blocks.
constexpr std::size_t kAlign = kDiskAlign;
constexpr std::size_t kChunk = std::size_t{1} << 20;
// Files from this size are read in chunks of kBigChunk: a video of 1.9 GB in 1 MiB reads
// waits for the disk 1,800 times.
constexpr std::size_t kBigFile = std::size_t{16} << 20;
constexpr std::size_t kBigChunk = std::size_t{8} << 20;

// Reads a chunk at `at`; a short read is the end of the file, past which direct I/O may not
// read again (its offset is no longer aligned). The count, or -1.
ssize_t ReadChunk(int fd, char* buffer, std::size_t size, std::uint64_t at) {
  for (;;) {
    const ssize_t n = ::pread(fd, buffer, size, static_cast<off_t>(at));
    if (n >= 0 || errno != EINTR) return n;
  }
}

struct FreeAligned {
  void operator()(char* p) const { std::free(p); }
};

}  // namespace

DiskRoom RoomOf(const std::string& folder) {
  DiskRoom room;
  struct stat st;
  struct statvfs fs;
  const std::string path = folder.empty() ? "." : folder;
  if (::stat(path.c_str(), &st) != 0 || ::statvfs(path.c_str(), &fs) != 0) {
    room.error = errno;
    return room;
  }
  room.device = st.st_dev;
  room.free = static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
  room.block = fs.f_frsize > 0 ? fs.f_frsize : 1;
  room.largestFile = LargestFileOf(FileSystemType(st.st_dev));
  return room;
}

int CanTakeFiles(const std::string& folder) {
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  // As the effective user, so that root passes where root could write.
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return errno;
  return 0;
}

bool SameFolder(const std::string& a, const std::string& b) {
  struct stat x, y;
  return ::stat(a.empty() ? "." : a.c_str(), &x) == 0 &&
         ::stat(b.empty() ? "." : b.c_str(), &y) == 0 && x.st_dev == y.st_dev &&
         x.st_ino == y.st_ino;
}

bool ClonesInto(const std::string& source, const std::string& folder) {
  const Descriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  struct stat a, b;
  if (in.get() < 0 || ::fstat(in.get(), &a) != 0 || !S_ISREG(a.st_mode) ||
      ::stat(folder.empty() ? "." : folder.c_str(), &b) != 0 || a.st_dev != b.st_dev)
    return false;
  const Descriptor out(
      ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
  return out.get() >= 0 && ::ioctl(out.get(), FICLONE, in.get()) == 0;
}

bool LogsClonesInOrder(const std::string& folder) {
  constexpr long kXfs = 0x58465342;  // XFS_SUPER_MAGIC
  struct statfs fs;
  return ::statfs(folder.empty() ? "." : folder.c_str(), &fs) == 0 && fs.f_type == kXfs;
}

int FlushFile(const std::string& path) {
  const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (fd.get() < 0) return errno;
  return FlushFileWhole(fd.get());
}

int RemoveFile(const std::string& path) {
  return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

ReadBackResult CompareWithDisk(const std::string& source, const std::string& copy) {
  std::vector<ReadBackResult> results;
  CompareWithDisk(source, {copy}, results);
  return results.front();
}

void CompareWithDisk(const std::string& source, const std::vector<std::string>& copies,
                     std::vector<ReadBackResult>& results, const SeenBytes& seen,
                     ByteRange range) {
  results.assign(copies.size(), ReadBackResult{});
  const auto all = [&](ReadBack result, int error) {
    for (ReadBackResult& r : results)
      if (r.result == ReadBack::Same) r = {result, error};
  };
  const Descriptor in(OpenFromDisk(source));
  struct stat a;
  int error = in.get() < 0 ? errno : LetGoOfFuseDevice(in.get(), source);
  if (error == 0 && ::fstat(in.get(), &a) != 0) error = errno;
  if (error != 0) return all(ReadBack::SourceUnread, error);
  // The copies still alike the photo, each open from its disk.
  std::vector<Descriptor> backs;
  std::vector<std::size_t> open;
  for (std::size_t k = 0; k < copies.size(); ++k) {
    Descriptor back(OpenFromDisk(copies[k]));
    struct stat b;
    int failed = back.get() < 0 ? errno : LetGoOfFuseDevice(back.get(), copies[k]);
    if (failed == 0 && ::fstat(back.get(), &b) != 0) failed = errno;
    if (failed != 0) {
      results[k] = {ReadBack::CopyUnread, failed};
    } else if (a.st_size != b.st_size) {
      results[k] = {ReadBack::Different, 0};
    } else {
      backs.push_back(std::move(back));
      open.push_back(k);
    }
  }
  if (open.empty()) return;
  // As much as the file holds, up to a chunk: small files cost small buffers, and a big one
  // is read in few requests, each of which direct I/O makes the disk answer before the next.
  const std::uint64_t size = static_cast<std::uint64_t>(a.st_size);
  const std::uint64_t end =
      range.at >= size ? range.at : range.at + std::min(range.length, size - range.at);
  const std::size_t chunk = static_cast<std::size_t>(
      std::min<std::uint64_t>(size >= kBigFile ? kBigChunk : kChunk,
                              std::max<std::uint64_t>(kAlign, (end - range.at + kAlign - 1) /
                                                                  kAlign * kAlign)));
  const std::unique_ptr<char, FreeAligned> photo(
      static_cast<char*>(std::aligned_alloc(kAlign, chunk)));
  const std::unique_ptr<char, FreeAligned> disk(
      static_cast<char*>(std::aligned_alloc(kAlign, chunk)));
  if (!disk || !photo) return all(ReadBack::CopyUnread, ENOMEM);
  // Each is read a whole chunk at a time, as direct I/O asks; only the last comes back short.
  std::size_t alike = open.size();
  for (std::uint64_t done = range.at; done < end && alike > 0;) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(chunk, (end - done + kAlign - 1) /
                                                                    kAlign * kAlign));
    const ssize_t m = ReadChunk(in.get(), photo.get(), want, done);
    if (m < 0) return all(ReadBack::SourceUnread, errno);
    // Shorter on the card than it says.
    if (m == 0 || (static_cast<std::size_t>(m) < want && done + static_cast<std::uint64_t>(m) < end))
      return all(ReadBack::Different, 0);
    // A range that ends before the file does is read to a whole block: only its own bytes
    // count.
    const ssize_t own = static_cast<ssize_t>(std::min<std::uint64_t>(m, end - done));
    if (seen) seen(photo.get(), static_cast<std::size_t>(own));
    for (std::size_t j = 0; j < open.size(); ++j) {
      ReadBackResult& r = results[open[j]];
      if (r.result != ReadBack::Same) continue;
      ssize_t n = ReadChunk(backs[j].get(), disk.get(), want, done);
      if (n > own) n = own;
      if (n < 0)
        r = {ReadBack::CopyUnread, errno};
      else if (n != own ||
               std::memcmp(disk.get(), photo.get(), static_cast<std::size_t>(n)) != 0)
        r = {ReadBack::Different, 0};
      alike -= r.result != ReadBack::Same;
    }
    done += static_cast<std::uint64_t>(own);
  }
}

}  // namespace fotarel::platform
