// SPDX-License-Identifier: GPL-3.0-or-later
#include "Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <utility>

#include "CopyWays.h"
#include "Folders.h"
#include "HeadHash.h"
#include "System.h"

namespace fotarel::platform {

FileStatus StatFile(const std::string& path) {
  FileStatus status;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    status.error = errno;
    return status;
  }
  status.exists = true;
  status.regular = S_ISREG(st.st_mode);
  status.size = static_cast<std::uint64_t>(st.st_size);
  status.lastWriteSeconds = st.st_mtim.tv_sec;
  status.lastWriteNanoseconds = static_cast<std::int32_t>(st.st_mtim.tv_nsec);
  status.changeNanoseconds = st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec;
  status.inode = st.st_ino;
  return status;
}

Folder::Folder(const std::string& path) : path_(path) {
  // O_PATH: a folder that may be searched but not listed serves as well.
  if (!path.empty()) fd_.Reset(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

int Folder::at() const {
  return fd_.ok() ? fd_.get() : AT_FDCWD;
}

std::string Folder::Name(const std::string& name) const {
  return fd_.ok() ? name : JoinPath(path_, name);
}

// O_NONBLOCK: a FIFO put under the name must not hold the run; it is refused in Opened.
constexpr int kReadOnly = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

ReadOnlyFile::OpenResult ReadOnlyFile::Open(const std::string& path) {
  Close();
  return Opened(::open(path.c_str(), kReadOnly));
}

ReadOnlyFile::OpenResult ReadOnlyFile::Open(const Folder& folder, const std::string& name) {
  Close();
  return Opened(::openat(folder.at(), folder.Name(name).c_str(), kReadOnly));
}

ReadOnlyFile::OpenResult ReadOnlyFile::Opened(int fd) {
  fd_.Reset(fd);
  headHash_.reset();
  if (!fd_.ok()) {
    error_ = errno;
    return IsGone(error_) ? OpenResult::Missing : OpenResult::Failed;
  }
  struct stat st;
  if (::fstat(fd_.get(), &st) != 0) {
    error_ = errno;
    Close();
    return OpenResult::Failed;
  }
  if (!S_ISREG(st.st_mode)) {
    error_ = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    Close();
    return OpenResult::NotRegular;
  }
  size_ = static_cast<std::uint64_t>(st.st_size);
  mode_ = st.st_mode;
  lastWriteSeconds_ = st.st_mtim.tv_sec;
  lastWriteNanoseconds_ = static_cast<std::int32_t>(st.st_mtim.tv_nsec);
  return OpenResult::Opened;
}

std::ptrdiff_t ReadOnlyFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t length) {
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < length) {
    ssize_t n = ::pread(fd_.get(), out + done, length - done, static_cast<off_t>(offset + done));
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      return -1;
    }
    done += static_cast<std::size_t>(n);
  }
  // Its size when opened: a file that grew since is hashed as it was then, as a later read
  // of its head alone would be.
  const std::size_t head = static_cast<std::size_t>(std::min<std::uint64_t>(kHeadBytes, size_));
  if (hashHead_ && offset == 0 && done >= head && !headHash_) headHash_ = HashBytes(out, head);
  return static_cast<std::ptrdiff_t>(done);
}

namespace {

// A file no larger than the first read of a header has nothing past it to read ahead: the
// kernel reads ahead no further than a file's end, so it needs no hint either way.
bool ReadsAhead(const Descriptor& fd, std::uint64_t size) {
  return fd.ok() && size > kHeadBytes;
}

}  // namespace

void ReadOnlyFile::ReadOnlyWhatIsAsked() {
  // Only a hint: a file system that takes none reads as before.
  if (ReadsAhead(fd_, size_)) ::posix_fadvise(fd_.get(), 0, 0, POSIX_FADV_RANDOM);
}

void ReadOnlyFile::ReadAheadAgain() {
  if (ReadsAhead(fd_, size_)) ::posix_fadvise(fd_.get(), 0, 0, POSIX_FADV_NORMAL);
}

void ReadOnlyFile::Close() {
  fd_.Close();  // a read-only file has nothing to report on its close
}

}  // namespace fotarel::platform
