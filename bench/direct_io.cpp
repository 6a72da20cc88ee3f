// SPDX-License-Identifier: GPL-3.0-or-later
// The floors that bench/compare holds fotarel-cli against on cold and slow disks, each done
// with direct I/O so that no page cache or read-ahead of the kernel's is in them:
//   direct_io heads DIR           one 16 KiB read of each file of DIR (the dates-only floor)
//   direct_io reads DIR           every file of DIR read whole
//   direct_io copy DIR OUT        each file of DIR copied into OUT, read and written directly
//   direct_io write DIR OUT       as many bytes as each file of DIR has, written directly into
//                                 a file of OUT, without reading DIR (the floor of a big copy)
// Files are taken in name order. The tails that are not a whole block are written through the
// page cache, and OUT's file system is flushed at the end, as fotarel-cli flushes its copies.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kAlign = 4096;
constexpr std::size_t kHead = 16 * 1024;
constexpr std::size_t kChunk = 8 << 20;

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "direct_io: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

struct Freed {
  void operator()(void* p) const { std::free(p); }
};

std::unique_ptr<char, Freed> Aligned(std::size_t size) {
  void* p = nullptr;
  if (posix_memalign(&p, kAlign, size) != 0) Die("posix_memalign");
  std::memset(p, 0x5a, size);
  return std::unique_ptr<char, Freed>(static_cast<char*>(p));
}

std::vector<std::string> Files(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) Die(folder);
  while (const dirent* e = ::readdir(dir)) {
    if (e->d_name[0] != '.') names.emplace_back(e->d_name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

// Reads the first `length` bytes of each file of `folder` (all of them, for -1).
void Read(const std::string& folder, off_t length) {
  const std::size_t chunk = length < 0 ? kChunk : static_cast<std::size_t>(length);
  auto buffer = Aligned(chunk);
  for (const std::string& name : Files(folder)) {
    const std::string path = folder + "/" + name;
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECT | O_CLOEXEC);
    if (fd < 0) Die(path);
    // Direct reads of pages memory holds may be answered from memory (ext4 mounted
    // read-only): the clean ones are let go of first, so that every read reaches the disk.
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    for (off_t at = 0; length < 0 || at < length; at += static_cast<off_t>(chunk)) {
      const ssize_t n = ::pread(fd, buffer.get(), chunk, at);
      if (n < 0) Die(path);
      if (n < static_cast<ssize_t>(chunk)) break;
    }
    ::close(fd);
  }
}

// Writes `n` bytes of `buffer` to `fd`, whose O_DIRECT is dropped for a tail that is not a
// whole number of blocks.
void Write(int fd, const char* buffer, std::size_t n, const std::string& path) {
  const std::size_t whole = n / kAlign * kAlign;
  if (whole > 0 && ::write(fd, buffer, whole) != static_cast<ssize_t>(whole)) Die(path);
  if (whole == n) return;
  if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_DIRECT) != 0) Die(path);
  if (::write(fd, buffer + whole, n - whole) != static_cast<ssize_t>(n - whole)) Die(path);
}

void Transfer(const std::string& in, const std::string& out, bool read) {
  auto buffer = Aligned(kChunk);
  for (const std::string& name : Files(in)) {
    const std::string from = in + "/" + name, to = out + "/" + name;
    struct stat st;
    if (::stat(from.c_str(), &st) != 0) Die(from);
    const int src = read ? ::open(from.c_str(), O_RDONLY | O_DIRECT | O_CLOEXEC) : -1;
    if (read && src < 0) Die(from);
    const int dst = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_DIRECT | O_CLOEXEC, 0644);
    if (dst < 0) Die(to);
    for (off_t at = 0; at < st.st_size;) {
      const std::size_t n =
          static_cast<std::size_t>(std::min<off_t>(static_cast<off_t>(kChunk), st.st_size - at));
      // A direct read asks for whole blocks; the last one comes back short.
      if (read && ::pread(src, buffer.get(), (n + kAlign - 1) / kAlign * kAlign, at) <
                      static_cast<ssize_t>(n)) {
        Die(from);
      }
      Write(dst, buffer.get(), n, to);
      at += static_cast<off_t>(n);
    }
    if (src >= 0) ::close(src);
    if (::close(dst) != 0) Die(to);
  }
  const int fd = ::open(out.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || ::syncfs(fd) != 0) Die(out);
  ::close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if ((mode == "heads" || mode == "reads") && argc == 3) {
    Read(argv[2], mode == "heads" ? static_cast<off_t>(kHead) : -1);
  } else if ((mode == "copy" || mode == "write") && argc == 4) {
    Transfer(argv[2], argv[3], mode == "copy");
  } else {
    std::fprintf(stderr, "usage: direct_io heads DIR | reads DIR | copy DIR OUT | write DIR OUT\n");
    return 2;
  }
  return 0;
}
