// SPDX-License-Identifier: GPL-3.0-or-later
#include "DirectCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <memory>

namespace fotarel::platform {

namespace {

// Large enough that a read or a write waits on the disk rarely: 1 MiB was measured slower
// on the videos, 16 MiB no faster.
constexpr std::size_t kChunk = std::size_t{8} << 20;

// The alignment that direct I/O on `fd`'s file system asks of the buffer and of the offsets
// and lengths, or 0 when it does not say (it may not take direct I/O at all).
std::size_t DirectAlignment(int fd) {
  struct statx sx {};
  if (::statx(fd, "", AT_EMPTY_PATH, STATX_DIOALIGN, &sx) != 0 || !(sx.stx_mask & STATX_DIOALIGN))
    return 0;
  if (sx.stx_dio_mem_align == 0 || sx.stx_dio_offset_align == 0) return 0;
  return std::max(sx.stx_dio_mem_align, sx.stx_dio_offset_align);
}

// O_DIRECT on a descriptor for the length of a copy; the flags as they were after it.
class DirectFlag {
 public:
  explicit DirectFlag(int fd) : fd_(fd), flags_(::fcntl(fd, F_GETFL)) {
    on_ = flags_ >= 0 && ::fcntl(fd, F_SETFL, flags_ | O_DIRECT) == 0;
  }
  DirectFlag(const DirectFlag&) = delete;
  DirectFlag& operator=(const DirectFlag&) = delete;
  ~DirectFlag() { Off(); }
  bool on() const { return on_; }
  void Off() {
    if (on_) ::fcntl(fd_, F_SETFL, flags_);
    on_ = false;
  }

 private:
  int fd_;
  int flags_;
  bool on_ = false;
};

// Whether most of the first `size` bytes of `fd` are in the page cache (cachestat, Linux
// 6.5): a file read or written a moment ago, which is copied faster from memory than from the
// disk. Where the kernel cannot tell, the file is taken as cold, as a card's files are.
bool MostlyCached(int fd, std::uint64_t size) {
  struct {
    std::uint64_t offset, length;
  } range{0, size};
  struct {
    std::uint64_t cache, dirty, writeback, evicted, recentlyEvicted;
  } pages{};
  constexpr long kCachestat = 451;
  if (::syscall(kCachestat, fd, &range, &pages, 0) != 0) return false;
  return pages.cache * 2 * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE)) > size;
}

struct Freed {
  void operator()(void* p) const { std::free(p); }
};

// Writes the `n` bytes at `p`; 0 or the errno. A direct write cut short leaves the rest out
// of alignment, so the rest goes through the page cache, which then reports what the disk
// says (a full disk, say).
int WriteAll(int fd, const char* p, std::size_t n, DirectFlag& direct) {
  while (n > 0) {
    const ssize_t written = ::write(fd, p, n);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    p += written;
    n -= static_cast<std::size_t>(written);
    if (n > 0) direct.Off();
  }
  return 0;
}

// Reads up to `n` bytes at `at` into `buffer`; the count, or -1 with errno set.
ssize_t ReadAt(int fd, char* buffer, std::size_t n, off_t at) {
  for (;;) {
    const ssize_t got = ::pread(fd, buffer, n, at);
    if (got >= 0 || errno != EINTR) return got;
  }
}

}  // namespace

int CopyDirectly(int in, std::uint64_t size, int out, WholeFileHash* whole) {
  const std::size_t from = DirectAlignment(in), to = DirectAlignment(out);
  const std::size_t align = std::max(from, to);
  if (from == 0 || to == 0 || kChunk % align != 0 || MostlyCached(in, size)) return -1;
  DirectFlag reading(in);
  DirectFlag writing(out);
  if (!reading.on() || !writing.on()) return -1;
  void* memory = nullptr;
  if (::posix_memalign(&memory, std::max<std::size_t>(align, 4096), kChunk) != 0) return ENOMEM;
  const std::unique_ptr<char, Freed> buffer(static_cast<char*>(memory));
  for (std::uint64_t at = 0; at < size;) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, size - at));
    // Whole blocks are asked for; the last comes back short at the end of the file.
    const ssize_t got =
        ReadAt(in, buffer.get(), (n + align - 1) / align * align, static_cast<off_t>(at));
    if (got < 0) return at == 0 && errno == EINVAL ? -1 : errno;
    const std::size_t have = std::min(static_cast<std::size_t>(got), n);
    if (whole) whole->Add(buffer.get(), have);
    const std::size_t blocks = have / align * align;
    if (int error = WriteAll(out, buffer.get(), blocks, writing)) return error;
    if (have > blocks) {
      writing.Off();  // the last part of a block, which direct I/O cannot write
      if (int error = WriteAll(out, buffer.get() + blocks, have - blocks, writing)) return error;
    }
    if (have < n) return 0;  // the file got shorter since its status was read
    at += n;
  }
  return 0;
}

}  // namespace fotarel::platform
