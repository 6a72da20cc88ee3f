// SPDX-License-Identifier: GPL-3.0-or-later
// A FUSE file system for disk images that fail as real disks and cards do: it passes a flat
// folder of image files through, with direct I/O (no page cache of its own), so that a loop
// device over one of its images sees every fault on every read and write. The faults are
// written into its file ".faults" as lines, which replace the ones before:
//   drop-writes AT [LENGTH]   writes of those bytes of an image (to its end without a length)
//                             are taken and forgotten
//   flip-writes AT [LENGTH]   ... are stored with every bit flipped
//   fail-writes AT [LENGTH]   ... fail with EIO
//   fail-reads AT LENGTH    reads of those bytes fail with EIO
//   wrong-reads-once AT LENGTH   the next read of those bytes gets them flipped, without an error
// Reading ".faults" gives the faults now in force and how many reads and writes each changed.
//
// Usage: fotarel-faulty-disk-fs BACKING-FOLDER MOUNTPOINT [FUSE options], e.g. -f.
#define FUSE_USE_VERSION 31
#include <fcntl.h>
#include <fuse.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kFaults = "/.faults";

enum class Kind { DropWrites, FlipWrites, FailWrites, FailReads, WrongReadsOnce };

struct Fault {
  Kind kind;
  std::uint64_t at = 0;
  std::uint64_t length = UINT64_MAX;  // to the end, for the writes
  bool spent = false;
  long long hits = 0;
};

std::string backing;
std::mutex mutex;
std::vector<Fault> faults;

const char* NameOf(Kind kind) {
  switch (kind) {
    case Kind::DropWrites:
      return "drop-writes";
    case Kind::FlipWrites:
      return "flip-writes";
    case Kind::FailWrites:
      return "fail-writes";
    case Kind::FailReads:
      return "fail-reads";
    case Kind::WrongReadsOnce:
      return "wrong-reads-once";
  }
  return "";
}

std::string FaultsText() {
  std::ostringstream out;
  for (const Fault& f : faults) {
    out << NameOf(f.kind) << ' ' << f.at;
    if (f.length != UINT64_MAX) out << ' ' << f.length;
    out << " hits " << f.hits << (f.spent ? " spent" : "") << '\n';
  }
  return out.str();
}

// Empty, or the line that made no sense.
std::string SetFaults(const std::string& text) {
  std::vector<Fault> parsed;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string name;
    if (!(words >> name)) continue;
    Fault f{Kind::DropWrites};
    bool known = false;
    for (Kind k : {Kind::DropWrites, Kind::FlipWrites, Kind::FailWrites, Kind::FailReads,
                   Kind::WrongReadsOnce}) {
      if (name == NameOf(k)) {
        f.kind = k;
        known = true;
      }
    }
    if (!known || !(words >> f.at)) return line;
    const bool reads = f.kind == Kind::FailReads || f.kind == Kind::WrongReadsOnce;
    if (!(words >> f.length)) {
      if (reads) return line;
      f.length = UINT64_MAX;
    }
    parsed.push_back(f);
  }
  const std::lock_guard lock(mutex);
  faults = std::move(parsed);
  return {};
}

bool Overlaps(const Fault& f, std::uint64_t at, std::size_t size) {
  return at < f.at + std::min(f.length, UINT64_MAX - f.at) && f.at < at + size;
}

std::string Backing(const char* path) {
  return backing + path;
}

int GetAttr(const char* path, struct stat* st, fuse_file_info*) {
  if (std::strcmp(path, kFaults) == 0) {
    std::memset(st, 0, sizeof *st);
    st->st_mode = S_IFREG | 0600;
    st->st_nlink = 1;
    st->st_size = 4096;  // read with direct I/O, the real length does not matter
    return 0;
  }
  return ::lstat(Backing(path).c_str(), st) == 0 ? 0 : -errno;
}

int ReadDir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
            fuse_readdir_flags) {
  if (std::strcmp(path, "/") != 0) return -ENOTDIR;
  DIR* dir = ::opendir(backing.c_str());
  if (!dir) return -errno;
  while (const dirent* entry = ::readdir(dir)) fill(buffer, entry->d_name, nullptr, 0, {});
  ::closedir(dir);
  return 0;
}

int Open(const char* path, fuse_file_info* fi) {
  // Every read and write comes here, none is answered from the kernel's memory.
  fi->direct_io = 1;
  if (std::strcmp(path, kFaults) == 0) return 0;
  const int fd = ::open(Backing(path).c_str(), fi->flags & ~(O_DIRECT | O_CREAT | O_EXCL));
  if (fd < 0) return -errno;
  fi->fh = static_cast<std::uint64_t>(fd);
  return 0;
}

int Create(const char* path, mode_t mode, fuse_file_info* fi) {
  fi->direct_io = 1;
  const int fd = ::open(Backing(path).c_str(), (fi->flags & ~O_DIRECT) | O_CREAT, mode);
  if (fd < 0) return -errno;
  fi->fh = static_cast<std::uint64_t>(fd);
  return 0;
}

int Release(const char* path, fuse_file_info* fi) {
  if (std::strcmp(path, kFaults) != 0) ::close(static_cast<int>(fi->fh));
  return 0;
}

int Read(const char* path, char* buffer, size_t size, off_t offset, fuse_file_info* fi) {
  if (std::strcmp(path, kFaults) == 0) {
    const std::lock_guard lock(mutex);
    const std::string text = FaultsText();
    if (static_cast<size_t>(offset) >= text.size()) return 0;
    const size_t n = std::min(size, text.size() - static_cast<size_t>(offset));
    std::memcpy(buffer, text.data() + offset, n);
    return static_cast<int>(n);
  }
  const auto at = static_cast<std::uint64_t>(offset);
  {
    const std::lock_guard lock(mutex);
    for (Fault& f : faults) {
      if (f.kind == Kind::FailReads && Overlaps(f, at, size)) {
        ++f.hits;
        return -EIO;
      }
    }
  }
  const ssize_t got = ::pread(static_cast<int>(fi->fh), buffer, size, offset);
  if (got < 0) return -errno;
  const std::lock_guard lock(mutex);
  for (Fault& f : faults) {
    if (f.kind != Kind::WrongReadsOnce || f.spent || !Overlaps(f, at, static_cast<size_t>(got)))
      continue;
    const std::uint64_t from = std::max(at, f.at), to = std::min(at + got, f.at + f.length);
    for (std::uint64_t i = from; i < to; ++i) buffer[i - at] = static_cast<char>(~buffer[i - at]);
    f.spent = true;
    ++f.hits;
  }
  return static_cast<int>(got);
}

int Write(const char* path, const char* buffer, size_t size, off_t offset, fuse_file_info* fi) {
  if (std::strcmp(path, kFaults) == 0) {
    const std::string wrong = SetFaults(std::string(buffer, size));
    return wrong.empty() ? static_cast<int>(size) : -EINVAL;
  }
  const auto at = static_cast<std::uint64_t>(offset);
  std::string bytes(buffer, size);
  std::vector<bool> dropped(size, false);
  {
    const std::lock_guard lock(mutex);
    for (Fault& f : faults) {
      if (f.kind == Kind::FailReads || f.kind == Kind::WrongReadsOnce || !Overlaps(f, at, size))
        continue;
      ++f.hits;
      if (f.kind == Kind::FailWrites) return -EIO;
      const std::size_t from = f.at > at ? static_cast<std::size_t>(f.at - at) : 0;
      const std::size_t to = static_cast<std::size_t>(
          std::min<std::uint64_t>(size, f.at + std::min(f.length, UINT64_MAX - f.at) - at));
      for (std::size_t i = from; i < to; ++i) {
        if (f.kind == Kind::FlipWrites)
          bytes[i] = static_cast<char>(~bytes[i]);
        else
          dropped[i] = true;
      }
    }
  }
  // The runs of bytes kept are written; the dropped ones keep what the image held.
  for (std::size_t i = 0; i < size;) {
    std::size_t j = i;
    while (j < size && dropped[j] == dropped[i]) ++j;
    if (!dropped[i] && ::pwrite(static_cast<int>(fi->fh), bytes.data() + i, j - i,
                                static_cast<off_t>(at + i)) != static_cast<ssize_t>(j - i))
      return -EIO;
    i = j;
  }
  return static_cast<int>(size);
}

int Truncate(const char* path, off_t size, fuse_file_info*) {
  return ::truncate(Backing(path).c_str(), size) == 0 ? 0 : -errno;
}

int Fsync(const char* path, int, fuse_file_info* fi) {
  if (std::strcmp(path, kFaults) == 0) return 0;
  return ::fdatasync(static_cast<int>(fi->fh)) == 0 ? 0 : -errno;
}

int Unlink(const char* path) {
  return ::unlink(Backing(path).c_str()) == 0 ? 0 : -errno;
}

int Utimens(const char* path, const timespec times[2], fuse_file_info*) {
  return ::utimensat(AT_FDCWD, Backing(path).c_str(), times, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : -errno;
}

int Chmod(const char* path, mode_t mode, fuse_file_info*) {
  return ::chmod(Backing(path).c_str(), mode) == 0 ? 0 : -errno;
}

int Fallocate(const char* path, int mode, off_t offset, off_t length, fuse_file_info* fi) {
  (void)path;
  return ::fallocate(static_cast<int>(fi->fh), mode, offset, length) == 0 ? 0 : -errno;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s BACKING-FOLDER MOUNTPOINT [FUSE options]\n", argv[0]);
    return 2;
  }
  char* resolved = ::realpath(argv[1], nullptr);
  if (!resolved) {
    std::perror(argv[1]);
    return 2;
  }
  backing = resolved;
  std::free(resolved);
  argv[1] = argv[0];
  fuse_operations operations{};
  operations.getattr = GetAttr;
  operations.readdir = ReadDir;
  operations.open = Open;
  operations.create = Create;
  operations.release = Release;
  operations.read = Read;
  operations.write = Write;
  operations.truncate = Truncate;
  operations.fsync = Fsync;
  operations.unlink = Unlink;
  operations.utimens = Utimens;
  operations.chmod = Chmod;
  operations.fallocate = Fallocate;
  return fuse_main(argc - 1, argv + 1, &operations, nullptr);
}
