// SPDX-License-Identifier: GPL-3.0-or-later
// A FUSE file system whose close of a written file fails with EIO, as the close of a file on
// a full or lost NFS server does: every write succeeds, and the error comes only when the data
// would be flushed. With --fsync, the close succeeds and the flush to disk (fsync) fails
// instead, as on a disk that fails its writes. One flat folder of files held in memory; enough
// for a copy to get as far as its close (create, write, set times, rename with
// RENAME_NOREPLACE, link, unlink).
//
// Usage: fotarel-failing-close-fs [--fsync] MOUNTPOINT [FUSE options], e.g. -f to stay in the
// foreground.
#define FUSE_USE_VERSION 31
#include <fuse.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>

namespace {

struct Node {
  std::string data;
  mode_t mode = 0;
  timespec mtime{};
  bool written = false;  // since the last flush
};

// A name maps to a node; links share it.
std::map<std::string, std::shared_ptr<Node>> files;

std::shared_ptr<Node> Find(const char* path) {
  const auto it = files.find(path);
  return it == files.end() ? nullptr : it->second;
}

int GetAttr(const char* path, struct stat* st, fuse_file_info*) {
  std::memset(st, 0, sizeof *st);
  if (std::strcmp(path, "/") == 0) {
    st->st_mode = S_IFDIR | 0755;
    st->st_nlink = 2;
    return 0;
  }
  const auto node = Find(path);
  if (!node) return -ENOENT;
  st->st_mode = S_IFREG | (node->mode & 07777);
  st->st_nlink = static_cast<nlink_t>(node.use_count() - 1);
  st->st_size = static_cast<off_t>(node->data.size());
  st->st_mtim = node->mtime;
  return 0;
}

int ReadDir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
            fuse_readdir_flags) {
  if (std::strcmp(path, "/") != 0) return -ENOTDIR;
  fill(buffer, ".", nullptr, 0, fuse_fill_dir_flags{});
  fill(buffer, "..", nullptr, 0, fuse_fill_dir_flags{});
  for (const auto& [name, node] : files)
    fill(buffer, name.c_str() + 1, nullptr, 0, fuse_fill_dir_flags{});
  return 0;
}

int Create(const char* path, mode_t mode, fuse_file_info*) {
  if (Find(path)) return -EEXIST;
  auto node = std::make_shared<Node>();
  node->mode = mode;
  clock_gettime(CLOCK_REALTIME, &node->mtime);
  files[path] = node;
  return 0;
}

int Open(const char* path, fuse_file_info*) {
  return Find(path) ? 0 : -ENOENT;
}

int Read(const char* path, char* buffer, size_t size, off_t offset, fuse_file_info*) {
  const auto node = Find(path);
  if (!node) return -ENOENT;
  if (static_cast<size_t>(offset) >= node->data.size()) return 0;
  const size_t n = std::min(size, node->data.size() - static_cast<size_t>(offset));
  std::memcpy(buffer, node->data.data() + offset, n);
  return static_cast<int>(n);
}

int Write(const char* path, const char* buffer, size_t size, off_t offset, fuse_file_info*) {
  const auto node = Find(path);
  if (!node) return -ENOENT;
  if (node->data.size() < offset + size) node->data.resize(offset + size);
  std::memcpy(node->data.data() + offset, buffer, size);
  node->written = true;
  return static_cast<int>(size);
}

bool failFsync = false;  // else the close fails

// The point of this file system.
int FailWritten(const char* path) {
  const auto node = Find(path);
  if (!node || !node->written) return 0;
  node->written = false;
  return -EIO;
}

int Flush(const char* path, fuse_file_info*) {
  return failFsync ? 0 : FailWritten(path);
}

int Fsync(const char* path, int, fuse_file_info*) {
  return failFsync ? FailWritten(path) : 0;
}

int Utimens(const char* path, const timespec times[2], fuse_file_info*) {
  const auto node = Find(path);
  if (!node) return -ENOENT;
  if (times[1].tv_nsec != UTIME_OMIT) node->mtime = times[1];
  return 0;
}

int Unlink(const char* path) {
  return files.erase(path) ? 0 : -ENOENT;
}

int Rename(const char* from, const char* to, unsigned int flags) {
  if (flags & ~RENAME_NOREPLACE) return -EINVAL;
  const auto node = Find(from);
  if (!node) return -ENOENT;
  if ((flags & RENAME_NOREPLACE) && Find(to)) return -EEXIST;
  files.erase(from);
  files[to] = node;
  return 0;
}

int Link(const char* from, const char* to) {
  const auto node = Find(from);
  if (!node) return -ENOENT;
  if (Find(to)) return -EEXIST;
  files[to] = node;
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc > 1 && std::strcmp(argv[1], "--fsync") == 0) {
    failFsync = true;
    argv[1] = argv[0];
    ++argv;
    --argc;
  }
  fuse_operations operations{};
  operations.getattr = GetAttr;
  operations.readdir = ReadDir;
  operations.create = Create;
  operations.open = Open;
  operations.read = Read;
  operations.write = Write;
  operations.flush = Flush;
  operations.fsync = Fsync;
  operations.utimens = Utimens;
  operations.unlink = Unlink;
  operations.rename = Rename;
  operations.link = Link;
  return fuse_main(argc, argv, &operations, nullptr);
}
