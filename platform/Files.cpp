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
  return status;
}

std::optional<LocalTime> ToLocalTime(std::int64_t secondsSinceEpoch) {
  // localtime_r applies the zone's rules at the given moment, summer time included.
  const time_t t = static_cast<time_t>(secondsSinceEpoch);
  std::tm tm{};
  if (!::localtime_r(&t, &tm)) return std::nullopt;
  return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

Folder::Folder(const std::string& path) : path_(path) {
  // O_PATH: a folder that may be searched but not listed serves as well.
  if (!path.empty()) fd_ = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

Folder::~Folder() {
  if (fd_ >= 0) ::close(fd_);
}

int Folder::at() const {
  return fd_ >= 0 ? fd_ : AT_FDCWD;
}

std::string Folder::Name(const std::string& name) const {
  return fd_ >= 0 ? name : JoinPath(path_, name);
}

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept {
  *this = std::move(other);
}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    size_ = other.size_;
    mode_ = other.mode_;
    lastWriteSeconds_ = other.lastWriteSeconds_;
    lastWriteNanoseconds_ = other.lastWriteNanoseconds_;
    error_ = other.error_;
    copiedAgain_ = other.copiedAgain_;
  }
  return *this;
}

ReadOnlyFile::~ReadOnlyFile() {
  Close();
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
  fd_ = fd;
  if (fd_ < 0) {
    error_ = errno;
    return error_ == ENOENT || error_ == ENOTDIR ? OpenResult::Missing : OpenResult::Failed;
  }
  struct stat st;
  if (::fstat(fd_, &st) != 0) {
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
    ssize_t n = ::pread(fd_, out + done, length - done, static_cast<off_t>(offset + done));
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      return -1;
    }
    done += static_cast<std::size_t>(n);
  }
  return static_cast<std::ptrdiff_t>(done);
}

void ReadOnlyFile::ReadOnlyWhatIsAsked() {
  // Only a hint: a file system that takes none reads as before.
  if (fd_ >= 0) ::posix_fadvise(fd_, 0, 0, POSIX_FADV_RANDOM);
}

void ReadOnlyFile::Close() {
  // Not retried on EINTR: on Linux the descriptor is gone either way.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

namespace {

// 0 when new files can be made in `folder`, else the errno that making one would give.
int CheckFolder(const std::string& folder) {
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  // As the effective user, so that root passes where root could write.
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return errno;
  return 0;
}

// What CheckFolder's `error` and a target name too long make of a copy.
CopyOutcome FolderOutcome(int error, bool tooLong) {
  if (error == ENOENT || error == ENOTDIR) return {CopyResult::NoFolder, error};
  if (error != 0) return {CopyResult::SystemError, error};
  if (tooLong) return {CopyResult::BadName, ENAMETOOLONG};
  return {};
}

}  // namespace

CopyOutcome CheckCopy(const std::string& source, const std::string& target) {
  struct stat st;
  if (::lstat(target.c_str(), &st) == 0) return {CopyResult::Exists, EEXIST};
  const bool tooLong = errno == ENAMETOOLONG;
  ReadOnlyFile file;
  if (file.Open(source) != ReadOnlyFile::OpenResult::Opened)
    return {CopyResult::SystemError, file.error()};
  return FolderOutcome(CheckFolder(FolderOf(target)), tooLong);
}

// The longest name that `folder` takes when it holds no entries at all, else 0.
long EmptyFolderNameMax(const Folder& folder) {
  const int fd =
      ::openat(folder.at(), folder.Name(".").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return 0;
  }
  bool empty = true;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") empty = false;
  }
  const long nameMax = empty ? ::fpathconf(fd, _PC_NAME_MAX) : 0;
  ::closedir(dir);
  return nameMax > 0 ? nameMax : 0;
}

CopyOutcome CopyTarget::Check(const std::string& name) {
  // A dry run writes nothing, so a folder empty at its start holds none of its targets: a
  // name that the folder takes needs no look of its own.
  if (emptyNameMax_ < 0) emptyNameMax_ = EmptyFolderNameMax(folder_);
  const bool direct = name.find('/') == std::string::npos;
  bool tooLong = false;
  if (!direct || name.size() > static_cast<std::size_t>(emptyNameMax_)) {
    struct stat st;
    if (::fstatat(folder_.at(), folder_.Name(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
      return {CopyResult::Exists, EEXIST};
    tooLong = errno == ENAMETOOLONG;
  }
  // The output folder is asked once a run; a folder inside it, each time.
  const std::string target = JoinPath(folder_.path(), name);
  if (!direct || folderError_ < 0) {
    const int error = CheckFolder(FolderOf(target));
    if (!direct) return FolderOutcome(error, tooLong);
    folderError_ = error;
  }
  return FolderOutcome(folderError_, tooLong);
}

FolderSync::FolderSync(const std::string& folder) {
  fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) error_ = errno;
  struct stat st;
  if (fd_ >= 0 ? ::fstat(fd_, &st) == 0 : ::stat(folder.c_str(), &st) == 0) device_ = st.st_dev;
}

FolderSync::~FolderSync() {
  if (fd_ >= 0) ::close(fd_);
}

int FolderSync::Sync() {
  std::uint64_t flush;
  {
    const std::lock_guard lock(mutex_);
    flush = begun_++;
    written_ = 0;
  }
  int error = 0;
  if (fd_ >= 0) {
    error = ::syncfs(fd_) == 0 ? 0 : errno;
  } else if (error_ == EACCES) {
    // A folder that takes files but may not be listed (a drop box): no descriptor of its
    // file system for syncfs, so every file system is flushed.
    ::sync();
  } else {
    error = error_;
  }
  const std::lock_guard lock(mutex_);
  if (error != 0) failed_ = true;
  if (!failed_) ended_ = std::max(ended_, flush + 1);
  changed_.notify_all();
  return error;
}

std::uint64_t FolderSync::Written() {
  const std::lock_guard lock(mutex_);
  // A flush costs about the same for a few files as for many: the flusher waits for a group.
  if (++written_ >= kGroup) changed_.notify_all();
  return begun_;
}

bool FolderSync::Covered(std::uint64_t moment) {
  std::unique_lock lock(mutex_);
  ++waiting_;
  changed_.notify_all();
  changed_.wait(lock, [&] { return failed_ || ended_ > moment || !flusher_; });
  --waiting_;
  if (!failed_ && ended_ <= moment) {
    // No thread flushes: this one does.
    lock.unlock();
    Sync();
    lock.lock();
  }
  return !failed_ && ended_ > moment;
}

void FolderSync::FlushWhileWritten(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  flusher_ = true;
  // A failed flush ends the flushing: from then on each copy is flushed alone.
  const auto due = [&] { return written_ >= kGroup || (written_ > 0 && waiting_ > 0) || failed_; };
  while (changed_.wait(lock, stop, due) && !failed_) {
    lock.unlock();
    Sync();
    lock.lock();
  }
  flusher_ = false;
  changed_.notify_all();
}

std::string ErrorText(int error) {
  char buffer[256];
  // The GNU strerror_r returns the text, which may or may not be in the buffer.
  const char* text = ::strerror_r(error, buffer, sizeof buffer);
  return text ? text : "error " + std::to_string(error);
}

std::size_t AllowOpenFiles(std::size_t wanted) {
  rlimit limit;
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
    rlimit raised = limit;
    raised.rlim_cur =
        limit.rlim_max == RLIM_INFINITY ? wanted : std::min<rlim_t>(wanted, limit.rlim_max);
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  return limit.rlim_cur == RLIM_INFINITY ? wanted : static_cast<std::size_t>(limit.rlim_cur);
}

int UsableProcessors() {
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return CPU_COUNT(&set);
}

}  // namespace fotarel::platform
