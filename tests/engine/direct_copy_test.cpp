// SPDX-License-Identifier: GPL-3.0-or-later
// Large files copied past the page cache, on the file systems of the tests' temporary folders
// (those that take direct I/O) and on memory's, which says nothing of direct I/O and gets the
// copy through the page cache.
#include "DirectCopy.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CopySwitches.h"
#include "Files.h"
#include "RunProgram.h"
#include "ScopedEnv.h"
#include "System.h"
#include "TempDir.h"

namespace fotarel::platform {
namespace {

// Bytes that differ from block to block, so that a block copied twice or dropped shows.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
  return bytes;
}

// The pages of a file in the page cache (cachestat, Linux 6.5), or nothing where the kernel
// cannot tell.
std::optional<std::uint64_t> CachedPages(const std::string& path) {
  struct {
    std::uint64_t offset, length;
  } range{0, 0};
  struct {
    std::uint64_t cache, dirty, writeback, evicted, recentlyEvicted;
  } stat{};
  constexpr long kCachestat = 451;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const long result = fd < 0 ? -1 : ::syscall(kCachestat, fd, &range, &stat, 0);
  if (fd >= 0) ::close(fd);
  if (result != 0) return std::nullopt;
  return stat.cache;
}

// Writes the file and lets its pages go, so that it is read from the disk; false where the
// page cache keeps them (or cannot tell).
bool WrittenToDisk(const std::string& path, const std::string& bytes) {
  test::WriteFile(path, bytes);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ::fdatasync(fd);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
  return CachedPages(path) == 0u;
}

// Whether the file system of `path` says how it aligns direct I/O, and so takes it.
bool TakesDirectIo(const std::string& path) {
  struct statx sx {};
  return ::statx(AT_FDCWD, path.c_str(), 0, STATX_DIOALIGN, &sx) == 0 &&
         (sx.stx_mask & STATX_DIOALIGN) && sx.stx_dio_offset_align > 0;
}

struct Opened {
  int in, out;
  ~Opened() {
    ::close(in);
    ::close(out);
  }
};

Opened Open(const std::string& source, const std::string& target) {
  return {::open(source.c_str(), O_RDONLY | O_CLOEXEC),
          ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644)};
}

// Every size ends up whole, read from the disk and written to it past the page cache but for
// the last part of a block; both descriptors keep their flags. The bytes that pass through
// make the whole file's hash, as a read of it would.
TEST(CopyDirectly, EverySizeWholeAndPastThePageCache) {
  test::TempDir dir;
  struct Case {
    std::string_view name;
    std::size_t size;
  } cases[] = {
      {"less than a block", 100},
      {"whole blocks", 64 * 1024},
      {"blocks and a part", 1000 * 1000 + 7},
      {"more than one buffer, and a part", (std::size_t{8} << 20) * 2 + 4096 + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = Pattern(c.size);
    const std::string source = dir / (std::string(c.name) + ".in");
    const std::string target = dir / (std::string(c.name) + ".out");
    if (!WrittenToDisk(source, bytes))
      GTEST_SKIP() << "no page cache to let go of in " << dir.path();
    {
      const Opened files = Open(source, target);
      const int flags[] = {::fcntl(files.in, F_GETFL), ::fcntl(files.out, F_GETFL)};
      WholeFileHash whole;
      const int result = CopyDirectly(files.in, c.size, files.out, &whole);
      if (result == -1) GTEST_SKIP() << dir.path() << " takes no direct I/O";
      ASSERT_EQ(result, 0) << ErrorText(result);
      WholeFileHash read;
      read.Add(bytes.data(), bytes.size());
      EXPECT_EQ(whole.Value(), read.Value());
      EXPECT_EQ(::fcntl(files.in, F_GETFL), flags[0]);
      EXPECT_EQ(::fcntl(files.out, F_GETFL), flags[1]);
    }
    EXPECT_EQ(CachedPages(source), 0u);
    EXPECT_LE(*CachedPages(target), 1u);  // the last part of a block
    EXPECT_TRUE(test::ReadFile(target) == bytes);
  }
}

// A file system that does not say how it aligns direct I/O (memory's), on either side, and a
// source that is in the page cache already, are left to the other copies: nothing is written
// and the flags stay.
TEST(CopyDirectly, LeftToTheOtherCopies) {
  test::TempDir dir;
  std::unique_ptr<test::TempDir> memory;
  if (::access("/dev/shm", W_OK) == 0) {
    const test::ScopedEnv tmp("TMPDIR", "/dev/shm");
    memory = std::make_unique<test::TempDir>();
  }
  struct Case {
    std::string_view name;
    const test::TempDir* from;
    const test::TempDir* to;
    bool cached;  // the source just written; else read from the disk, where it can be
  } cases[] = {{"a file system that takes no direct I/O", memory.get(), memory.get(), true},
               {"a target on a file system that takes no direct I/O", &dir, memory.get(), false},
               {"a source in the page cache", &dir, &dir, true}};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    if (!c.from || !c.to) continue;
    SCOPED_TRACE(c.name);
    const std::string source = *c.from / ("in" + std::to_string(i));
    if (c.cached)
      test::WriteFile(source, Pattern(100000));
    else if (!WrittenToDisk(source, Pattern(100000)))
      continue;  // its pages stay: the case above is this one then
    const Opened files = Open(source, *c.to / ("out" + std::to_string(i)));
    const int flags = ::fcntl(files.out, F_GETFL);
    EXPECT_EQ(CopyDirectly(files.in, 100000, files.out), -1);
    EXPECT_EQ(::fcntl(files.out, F_GETFL), flags);
    struct stat st;
    ASSERT_EQ(::fstat(files.out, &st), 0);
    EXPECT_EQ(st.st_size, 0);
  }
}

// A video of the size that goes past the page cache, by every way of naming a copy, into a
// folder that takes direct I/O and into one that does not: whole, its time kept, nothing
// replaced, and a write that fails half-way leaves nothing.
TEST(CopyNoReplace, LargeFilesByEveryWay) {
  const CopyWay ways[] = {CopyWay::UnnamedFile, CopyWay::RenamedTemporary, CopyWay::LinkedTemporary,
                          CopyWay::ExclusiveTarget};
  test::TempDir dir;
  std::unique_ptr<test::TempDir> memory;
  if (::access("/dev/shm", W_OK) == 0) {
    const test::ScopedEnv tmp("TMPDIR", "/dev/shm");
    memory = std::make_unique<test::TempDir>();
  }
  const std::string bytes = Pattern(kDirectCopyFrom + 12345);
  const std::string source = dir / "VIDEO.MP4";
  WrittenToDisk(source, bytes);
  test::SetLastWrite(source, 1156963331, 250000000);
  for (const test::TempDir* place : {&dir, memory.get()}) {
    if (!place) continue;
    SCOPED_TRACE(place->path());
    for (const CopyWay way : ways) {
      SCOPED_TRACE(static_cast<int>(way));
      const std::string out = place->Mkdir("out" + std::to_string(static_cast<int>(way)));
      ASSERT_EQ(CopyNoReplaceVia(way, source, out + "/new.mp4").result, CopyResult::Copied);
      if (place == &dir && TakesDirectIo(source)) {
        EXPECT_LE(*CachedPages(out + "/new.mp4"), 1u);
      }
      EXPECT_TRUE(test::ReadFile(out + "/new.mp4") == bytes);
      struct stat st;
      ASSERT_EQ(::stat((out + "/new.mp4").c_str(), &st), 0);
      EXPECT_EQ(st.st_mtim.tv_sec, 1156963331);
      EXPECT_EQ(st.st_mtim.tv_nsec, 250000000);
      EXPECT_EQ(CopyNoReplaceVia(way, source, out + "/new.mp4").result, CopyResult::Exists);
      EXPECT_EQ(test::ListNames(out), "new.mp4");
      ::unlink((out + "/new.mp4").c_str());
      const pid_t child = ::fork();
      if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{16 << 20, 16 << 20};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const CopyOutcome outcome = CopyNoReplaceVia(way, source, out + "/new.mp4");
        ::_exit(outcome.result == CopyResult::SystemError && outcome.error == EFBIG ? 0 : 1);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      EXPECT_EQ(test::ListNames(out), "");
    }
  }
}

// Whether every extent of the file at `path` is shared with another file (FIEMAP).
bool SharesAllItsBlocks(const std::string& path) {
  constexpr unsigned kExtents = 64;
  std::vector<char> buffer(sizeof(fiemap) + kExtents * sizeof(fiemap_extent));
  auto* map = reinterpret_cast<fiemap*>(buffer.data());
  map->fm_length = FIEMAP_MAX_OFFSET;
  map->fm_flags = FIEMAP_FLAG_SYNC;
  map->fm_extent_count = kExtents;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const bool mapped = fd >= 0 && ::ioctl(fd, FS_IOC_FIEMAP, map) == 0;
  if (fd >= 0) ::close(fd);
  if (!mapped || map->fm_mapped_extents == 0) return false;
  for (unsigned i = 0; i < map->fm_mapped_extents; ++i) {
    if (!(map->fm_extents[i].fe_flags & FIEMAP_EXTENT_SHARED)) return false;
  }
  return true;
}

// Where the file system can share blocks between files (XFS with reflinks), a large copy
// within it shares all of its source's, moving no data, as the copies of small files do.
TEST(CopyNoReplace, LargeFilesShareTheirBlocksWhereTheFileSystemCan) {
  std::string mkfs;
  for (const char* at : {"/usr/sbin/mkfs.xfs", "/sbin/mkfs.xfs"}) {
    if (::access(at, X_OK) == 0) mkfs = at;
  }
  if (::geteuid() != 0 || mkfs.empty()) GTEST_SKIP() << "needs root and mkfs.xfs (xfsprogs)";
  test::TempDir dir;
  const std::string image = dir / "xfs.img", mounted = dir.Mkdir("xfs");
  test::WriteFile(image, "");
  ASSERT_EQ(::truncate(image.c_str(), 512 << 20), 0);
  const test::ProgramResult made =
      test::RunProgram(mkfs, {"-q", "-m", "reflink=1", image}, dir.path());
  ASSERT_EQ(made.status, 0) << made.err;
  const test::ProgramResult mount =
      test::RunProgram("/bin/mount", {"-o", "loop", image, mounted}, dir.path());
  if (mount.status != 0) GTEST_SKIP() << "no loop device to be had: " << mount.err;
  struct Unmount {
    std::string at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{mounted};
  const std::string bytes = Pattern(kDirectCopyFrom + 12345);
  const std::string source = mounted + "/VIDEO.MP4";
  // Read from the disk, as a card's video is: a copy that moved its data would go past the
  // page cache and share nothing.
  WrittenToDisk(source, bytes);
  ASSERT_EQ(CopyNoReplace(source, mounted + "/new.mp4").result, CopyResult::Copied);
  EXPECT_TRUE(SharesAllItsBlocks(mounted + "/new.mp4"));
  EXPECT_TRUE(test::ReadFile(mounted + "/new.mp4") == bytes);
}

}  // namespace
}  // namespace fotarel::platform
