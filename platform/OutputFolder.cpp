// SPDX-License-Identifier: GPL-3.0-or-later
#include "OutputFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include "Descriptor.h"
#include "Folders.h"

namespace fotarel::platform {

namespace {

// O_PATH: a folder that takes new files but may not be listed (a drop box) still opens.
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

int OpenFolder(int parent, const std::string& name) {
  const int fd = ::openat(parent, name.c_str(), kFolderFlags);
  // The kernel says ENOTDIR for a link under O_DIRECTORY | O_NOFOLLOW; it is told apart here.
  struct stat st;
  if (fd < 0 && errno == ENOTDIR &&
      ::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
    errno = ELOOP;
  return fd;
}

// Opens (making it first when missing) the folder `name` inside the open folder `parent`.
int OpenOrMake(int parent, const std::string& name) {
  int fd = OpenFolder(parent, name);
  if (fd >= 0 || errno != ENOENT) return fd;
  // Another run may make it between the two calls: EEXIST then is as good as made.
  if (::mkdirat(parent, name.c_str(), 0777) != 0 && errno != EEXIST) return -1;
  return OpenFolder(parent, name);
}

}  // namespace

void Subfolder::Close() {
  fd_.Close();
}

int Subfolder::Open(const std::string& outputFolder, std::string_view relative, bool make) {
  Close();
  outputFolder_ = outputFolder;
  relative_ = relative;
  failedAt_.clear();
  // The output folder itself is the user's choice and may well be a link.
  int fd = ::open(outputFolder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  std::string done;
  while (!relative.empty()) {
    const auto slash = relative.find('/');
    const std::string name(relative.substr(0, slash));
    relative.remove_prefix(slash == std::string_view::npos ? relative.size() : slash + 1);
    if (name.empty()) continue;
    done += (done.empty() ? "" : "/") + name;
    if (name == "." || name == "..") {
      ::close(fd);
      failedAt_ = done;
      return EINVAL;
    }
    const int next = make ? OpenOrMake(fd, name) : OpenFolder(fd, name);
    const int error = errno;
    ::close(fd);
    if (next < 0 && !make && error == ENOENT) return 0;
    if (next < 0) {
      failedAt_ = done;
      return error;
    }
    fd = next;
  }
  fd_.Reset(fd);
  return 0;
}

std::string Subfolder::Path() const {
  if (!fd_.ok()) return JoinPath(outputFolder_, relative_);
  // The kernel resolves this to the opened folder itself, never again through its names.
  return "/proc/self/fd/" + std::to_string(fd_.get());
}

Comparison CompareFiles(const std::string& source, const std::string& existing) {
  Descriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (in.get() < 0) return {Sameness::SourceUnread, errno};
  Descriptor there(
      ::open(existing.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW));
  struct stat a, b;
  if (::fstat(in.get(), &a) != 0) return {Sameness::SourceUnread, errno};
  if (there.get() < 0 || ::fstat(there.get(), &b) != 0 || !S_ISREG(b.st_mode) ||
      a.st_size != b.st_size)
    return {};
  if (a.st_dev == b.st_dev && a.st_ino == b.st_ino) return {Sameness::Same};
  // One byte more than a small file holds, so that its end is seen in the first read.
  const std::size_t kChunk =
      std::min<std::size_t>(static_cast<std::size_t>(a.st_size) + 1, 1 << 20);
  std::vector<char> x(kChunk), y(kChunk);
  for (;;) {
    const ssize_t n = ReadFull(in.get(), x.data(), kChunk);
    if (n < 0) return {Sameness::SourceUnread, errno};
    const ssize_t m = ReadFull(there.get(), y.data(), kChunk);
    if (m != n || std::memcmp(x.data(), y.data(), static_cast<std::size_t>(n)) != 0) return {};
    if (n == 0) return {Sameness::Same};
  }
}

Likeness LikenessOf(int fd) {
  Likeness like;
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return like;
  // The photos of a burst mostly share their headers; their image data end apart.
  constexpr off_t kTail = 16384;
  std::uint64_t words[kTail / 8] = {};
  char* buffer = reinterpret_cast<char*>(words);
  const off_t from = std::max<off_t>(0, st.st_size - kTail);
  const std::size_t want = static_cast<std::size_t>(st.st_size - from);
  std::size_t n = 0;
  while (n < want) {
    const ssize_t got = ::pread(fd, buffer + n, want - n, from + static_cast<off_t>(n));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return like;  // an error, or a file cut meanwhile
    n += static_cast<std::size_t>(got);
  }
  // FNV-1a over 64-bit words, the last one padded with zeros: only to tell files apart within
  // one run, never kept.
  std::uint64_t h = 14695981039346656037ull;
  for (std::size_t i = 0; i < (n + 7) / 8; ++i) h = (h ^ words[i]) * 1099511628211ull;
  like.regular = true;
  like.size = static_cast<std::uint64_t>(st.st_size);
  like.tail = h;
  return like;
}

Likeness LikenessOf(const std::string& path) {
  const Descriptor fd(
      ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW));
  return LikenessOf(fd.get());
}

std::uint64_t FolderDevice(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_dev) : 0;
}

bool NameTaken(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

int SetLastWriteLocal(const std::string& path, const LocalTime& t) {
  struct tm fields {};
  fields.tm_year = t.Year - 1900;
  fields.tm_mon = t.Month - 1;
  fields.tm_mday = t.Day;
  fields.tm_hour = t.Hour;
  fields.tm_min = t.Minute;
  fields.tm_sec = t.Second;
  fields.tm_isdst = -1;  // the zone's rule at that moment, not now
  const bool inRange = t.Month >= 1 && t.Month <= 12 && t.Day >= 1 && t.Hour >= 0 && t.Hour <= 23 &&
                       t.Minute >= 0 && t.Minute <= 59 && t.Second >= 0 && t.Second <= 59;
  const time_t moment = ::mktime(&fields);
  // mktime moves a day past the month's end into the next month; such a date is refused. An
  // hour that a change to summer time skips is moved on by it, as a clock would be.
  if (!inRange || moment == -1 || fields.tm_mday != t.Day || fields.tm_mon != t.Month - 1)
    return EINVAL;
  const struct timespec times[2] = {{0, UTIME_OMIT}, {moment, 0}};
  return ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

}  // namespace fotarel::platform
