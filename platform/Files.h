// SPDX-License-Identifier: GPL-3.0-or-later
// Looking at files and reading them: a file's status, a folder opened for the files in it, a
// file opened for reading. Paths and names are byte strings, passed to the kernel exactly as
// they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Descriptor.h"

namespace fotarel::platform {

struct FileStatus {
  bool exists = false;
  bool regular = false;  // a regular file, after following symbolic links
  std::uint64_t size = 0;
  std::int64_t lastWriteSeconds = 0;  // since the Unix epoch
  std::int32_t lastWriteNanoseconds = 0;
  int error = 0;  // errno when the status could not be read
  // The last change of the file itself (ctime), in nanoseconds since the epoch, which no
  // program can set back, and its inode: a file made again under a name is told apart.
  std::int64_t changeNanoseconds = 0;
  std::uint64_t inode = 0;
};

FileStatus StatFile(const std::string& path);

// A folder opened once, so that the files in it are opened and made by name relative to it
// (openat, linkat) instead of the kernel walking the folder's path again for each file. When
// the folder cannot be opened, the names are joined to its path, and each use says why not.
class Folder {
 public:
  explicit Folder(const std::string& path);

  // For the *at calls: the folder's descriptor, or AT_FDCWD when it could not be opened.
  int at() const;
  // `name` as the *at calls take it beside at(): itself, or joined to the path.
  std::string Name(const std::string& name) const;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  Descriptor fd_;
};

// A file opened read-only for random reads. It opens only regular files, without blocking
// on anything else that may sit under the name (a FIFO, a device). The one open serves the
// file's status, its header and its copy.
class ReadOnlyFile {
 public:
  ReadOnlyFile() = default;

  enum class OpenResult { Opened, Missing, NotRegular, Failed };
  // Missing: nothing of that name (or a path component is not a folder).
  OpenResult Open(const std::string& path);
  OpenResult Open(const Folder& folder, const std::string& name);
  int error() const { return error_; }  // errno of the last failure

  // The status when it was opened.
  std::uint64_t size() const { return size_; }
  std::uint32_t mode() const { return mode_; }
  std::int64_t lastWriteSeconds() const { return lastWriteSeconds_; }
  std::int32_t lastWriteNanoseconds() const { return lastWriteNanoseconds_; }
  int descriptor() const { return fd_.get(); }

  // Reads up to `length` bytes at `offset`; returns the number read (short at the end of
  // the file), or -1 with error() set.
  std::ptrdiff_t ReadAt(std::uint64_t offset, void* buffer, std::size_t length);
  // Only the bytes asked for are to be read from the disk, with no read-ahead: for a file of
  // which only the header is wanted. The kernel's first read-ahead is four times the first
  // read, up to the device's limit, which on a card is most of its time for a header.
  void ReadOnlyWhatIsAsked();
  // The kernel's read-ahead again, for a file that turns out to be read whole after all.
  void ReadAheadAgain();
  // Its data go to more than one copy (backups): read through the page cache, so that the
  // later copies find them in memory, never past it (direct I/O) to be read from the disk again.
  void CopiedMoreThanOnce() { copiedAgain_ = true; }
  bool copiedMoreThanOnce() const { return copiedAgain_; }
  // The first kHeadBytes (all of a smaller file) are hashed by the first read from the start
  // that has them: the header readers' own read then serves the photo's identity too.
  void HashHead() { hashHead_ = true; }
  // That hash, once such a read was made.
  std::optional<std::uint64_t> headHash() const { return headHash_; }
  // The hash of the whole file (WholeHash), once a copy of it passed every byte through a
  // buffer of the program's (a copy read and written directly, or by plain reads and writes).
  std::optional<std::uint64_t> wholeHash() const { return wholeHash_; }
  void KeepWholeHash(std::uint64_t hash) const { wholeHash_ = hash; }
  void Close();

 private:
  OpenResult Opened(int fd);

  Descriptor fd_;
  std::uint64_t size_ = 0;
  std::uint32_t mode_ = 0;
  std::int64_t lastWriteSeconds_ = 0;
  std::int32_t lastWriteNanoseconds_ = 0;
  int error_ = 0;
  bool copiedAgain_ = false;
  bool hashHead_ = false;
  std::optional<std::uint64_t> headHash_;
  // Set by a copy, which takes the file as const: the copy of the file is what changes.
  mutable std::optional<std::uint64_t> wholeHash_;
};

}  // namespace fotarel::platform
