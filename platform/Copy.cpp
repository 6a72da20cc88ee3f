// Copying that never replaces a file. The data goes into a file without a name (or with a
// hidden temporary one) in the output folder first; only the complete copy is given the
// target name, by a link or rename that fails when the name exists.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "Files.h"

namespace fotarel::platform {

namespace {

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_;
};

CopyOutcome Fail(int error) { return {CopyResult::SystemError, error}; }

// Errors that say the target name itself is refused by the file system.
bool IsNameError(int error) {
  return error == EINVAL || error == ENAMETOOLONG || error == EILSEQ;
}

CopyOutcome MapTargetError(int error) {
  if (error == EEXIST) return {CopyResult::Exists, error};
  if (error == ENOENT || error == ENOTDIR) return {CopyResult::NoFolder, error};
  if (IsNameError(error)) return {CopyResult::BadName, error};
  return Fail(error);
}

// Plain read/write, for file systems that cannot copy in the kernel.
int CopyByBuffer(int in, int out) {
  std::vector<char> buffer(1 << 20);
  for (;;) {
    ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n == 0) return 0;
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(out, buffer.data() + done, static_cast<std::size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      done += w;
    }
  }
}

// Returns 0 or the errno. Both descriptors are at offset 0.
int CopyData(int in, int out) {
  bool first = true;
  for (;;) {
    ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, std::size_t{1} << 30, 0);
    if (n == 0) return 0;
    if (n < 0) {
      if (errno == EINTR) continue;
      // Not supported between these two files: nothing was copied yet, fall back.
      if (first && (errno == EXDEV || errno == EINVAL || errno == ENOSYS ||
                    errno == EOPNOTSUPP || errno == EPERM || errno == EBADF)) {
        return CopyByBuffer(in, out);
      }
      return errno;
    }
    first = false;
  }
}

// The data and the source's last-write time into `out`.
int Fill(int in, const struct stat& source, int out) {
  if (int error = CopyData(in, out)) return error;
  const struct timespec times[2] = {{0, UTIME_OMIT}, source.st_mtim};
  if (::futimens(out, times) != 0) return errno;
  return 0;
}

std::string FolderOf(const std::string& target) {
  const auto slash = target.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : target.substr(0, slash);
}

std::string TemporaryName(const std::string& folder) {
  static std::atomic<unsigned> counter{0};
  return folder + "/.fotarel-" + std::to_string(::getpid()) + "-" +
         std::to_string(counter++) + ".part";
}

// Gives a complete temporary file the target name, never replacing a file.
CopyOutcome Publish(const std::string& temporary, const std::string& target) {
  if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
    return {};
  int error = errno;
  if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP) {
    // The file system has no no-replace rename; a hard link fails on an existing name too.
    error = ::link(temporary.c_str(), target.c_str()) == 0 ? 0 : errno;
  }
  ::unlink(temporary.c_str());
  return error == 0 ? CopyOutcome{} : MapTargetError(error);
}

CopyOutcome CopyViaTemporaryName(int in, const struct stat& source, const std::string& target) {
  const std::string folder = FolderOf(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temporary = TemporaryName(folder);
    Fd out(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                  source.st_mode & 0777));
    if (!out.ok()) {
      if (errno == EEXIST) continue;
      return MapTargetError(errno);
    }
    if (int error = Fill(in, source, out.get())) {
      ::unlink(temporary.c_str());
      return Fail(error);
    }
    return Publish(temporary, target);
  }
  return Fail(EEXIST);
}

CopyOutcome CopyViaUnnamedFile(int in, const struct stat& source, const std::string& target,
                               bool& unsupported) {
  Fd out(::open(FolderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC,
                source.st_mode & 0777));
  if (!out.ok()) {
    unsupported = errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL;
    return MapTargetError(errno);
  }
  if (int error = Fill(in, source, out.get())) return Fail(error);
  // linkat with AT_EMPTY_PATH needs a privilege; the /proc name of the descriptor does not.
  const std::string self = "/proc/self/fd/" + std::to_string(out.get());
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0)
    return {};
  if (errno == ENOENT && ::access("/proc/self/fd", F_OK) != 0) {
    unsupported = true;
    return Fail(ENOENT);
  }
  return MapTargetError(errno);
}

}  // namespace

CopyOutcome CopyNoReplace(const std::string& source, const std::string& target) {
  // A target that exists already is refused before any data moves; the link or rename at
  // the end still refuses one that appears meanwhile.
  struct stat existing;
  if (::lstat(target.c_str(), &existing) == 0) return {CopyResult::Exists, EEXIST};

  Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!in.ok()) return Fail(errno);
  struct stat st;
  if (::fstat(in.get(), &st) != 0) return Fail(errno);
  if (!S_ISREG(st.st_mode)) return Fail(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);

  bool unsupported = false;
  CopyOutcome outcome = CopyViaUnnamedFile(in.get(), st, target, unsupported);
  if (!unsupported) return outcome;
  if (::lseek(in.get(), 0, SEEK_SET) != 0) return Fail(errno);
  return CopyViaTemporaryName(in.get(), st, target);
}

}  // namespace fotarel::platform
