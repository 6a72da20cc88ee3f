// Copying that never replaces a file. The ways, tried in this order, each one only when the
// file system has said that it cannot do the ones before it:
//  1. An unnamed file (O_TMPFILE) in the output folder, given the target name by a link once
//     it is complete: no partial copy ever has a name.
//  2. A hidden temporary (.fotarel-PID-N.part), renamed to the target with RENAME_NOREPLACE.
//  3. The same temporary, linked to the target name and then unlinked (NFS has links but no
//     RENAME_NOREPLACE).
//  4. The target name itself, taken with O_CREAT | O_EXCL (FAT and exFAT through FUSE have
//     neither O_TMPFILE, nor RENAME_NOREPLACE, nor links).
// The link, the no-replace rename and O_EXCL all fail on a name that exists, so no way ever
// replaces a file, and a copy that fails removes what it wrote. A run killed in the middle of
// a copy leaves nothing in way 1 and the hidden temporary in ways 2 and 3, which a later run
// removes. In way 4 it leaves a partial file under the target name: that is the promise which
// weakens on such file systems.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CopyWays.h"
#include "Files.h"

namespace fotarel::platform {

namespace {

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { Close(); }
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  void Reset(int fd) {
    Close();
    fd_ = fd;
  }
  // Returns 0 or the errno. NFS and FUSE can report a failed write only here. Never retried:
  // the descriptor is released whatever close returns.
  int Close() {
    if (fd_ < 0) return 0;
    return ::close(std::exchange(fd_, -1)) == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

struct Source {
  Fd fd;
  struct stat st {};
};

// What one way made of a copy. `unsupported`: the file system cannot do this way at all and
// nothing was left behind, so the next way may try.
struct Attempt {
  CopyOutcome outcome;
  bool unsupported = false;
};

CopyOutcome Fail(int error) {
  return {CopyResult::SystemError, error};
}
Attempt Unsupported(int error) {
  return {Fail(error), true};
}

// Errors that say the target name itself is refused by the file system.
bool IsNameError(int error) {
  return error == EINVAL || error == ENAMETOOLONG || error == EILSEQ;
}

std::string FolderOf(const std::string& target) {
  const auto slash = target.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : target.substr(0, slash);
}

CopyOutcome MapTargetError(int error, const std::string& target) {
  if (error == EEXIST) return {CopyResult::Exists, error};
  if (error == ENOENT || error == ENOTDIR) {
    // exfat-fuse says ENOENT for a name it refuses (one with a colon, say) in a folder that
    // is there.
    struct stat folder;
    if (error == ENOENT && ::stat(FolderOf(target).c_str(), &folder) == 0 &&
        S_ISDIR(folder.st_mode)) {
      return {CopyResult::BadName, error};
    }
    return {CopyResult::NoFolder, error};
  }
  if (IsNameError(error)) return {CopyResult::BadName, error};
  return Fail(error);
}

// The errors by which Linux and FUSE say that a file system cannot do a way's naming step at
// all. Any other error, above all EEXIST, is the copy's own outcome.
bool CannotDo(CopyWay way, int error) {
  switch (way) {
    case CopyWay::UnnamedFile:  // EISDIR: a kernel older than O_TMPFILE
      return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
    case CopyWay::RenamedTemporary:  // FUSE and NFS refuse any rename flag with EINVAL
      return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
    case CopyWay::LinkedTemporary:  // FAT, kernel or FUSE: EPERM
      return error == EPERM || error == EOPNOTSUPP || error == ENOSYS;
    case CopyWay::ExclusiveTarget:
      return false;
  }
  return false;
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
      if (first && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
                    errno == EPERM || errno == EBADF)) {
        return CopyByBuffer(in, out);
      }
      return errno;
    }
    first = false;
  }
}

// The data and the source's last-write time into `out`.
int Fill(const Source& in, int out) {
  if (int error = CopyData(in.fd.get(), out)) return error;
  // Both times, because file systems on libfuse 2 (exfat-fuse, fusefat) silently drop a
  // change of the last-write time alone.
  const struct timespec times[2] = {{0, UTIME_NOW}, in.st.st_mtim};
  if (::futimens(out, times) != 0) return errno;
  return 0;
}

// Returns 0 or the errno.
int OpenSource(const std::string& path, Source& in) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return errno;
  in.fd.Reset(fd);
  if (::fstat(fd, &in.st) != 0) return errno;
  if (!S_ISREG(in.st.st_mode)) return S_ISDIR(in.st.st_mode) ? EISDIR : EINVAL;
  return 0;
}

constexpr std::string_view kTemporaryPrefix = ".fotarel-";
constexpr std::string_view kTemporarySuffix = ".part";

std::string TemporaryName(const std::string& folder) {
  static std::atomic<unsigned> counter{0};
  return folder + "/" + std::string(kTemporaryPrefix) + std::to_string(::getpid()) + "-" +
         std::to_string(counter++) + std::string(kTemporarySuffix);
}

// The number as std::to_string writes it (digits only, no leading zero), or -1.
long long Decimal(std::string_view digits) {
  if (digits.empty() || digits.size() > 18 || (digits[0] == '0' && digits.size() > 1)) return -1;
  long long value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The process whose TemporaryName `name` is, or 0 when it is no such name.
pid_t TemporaryOwner(std::string_view name) {
  if (name.size() <= kTemporaryPrefix.size() + kTemporarySuffix.size() ||
      !name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix)) {
    return 0;
  }
  name.remove_prefix(kTemporaryPrefix.size());
  name.remove_suffix(kTemporarySuffix.size());
  const auto dash = name.find('-');
  if (dash == std::string_view::npos) return 0;
  const long long pid = Decimal(name.substr(0, dash));
  const long long counter = Decimal(name.substr(dash + 1));
  if (pid <= 0 || pid > INT_MAX || counter < 0 || counter > UINT_MAX) return 0;
  return static_cast<pid_t>(pid);
}

// Creates a new temporary in `folder`; returns its descriptor, or -1 with errno set.
int CreateTemporary(const std::string& folder, mode_t mode, std::string& path) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    path = TemporaryName(folder);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 0777);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Gives the file `from` the name `to` as `way` does, never replacing a file of that name.
// Returns 0 or the errno.
int GiveName(CopyWay way, const std::string& from, const std::string& to) {
  if (way == CopyWay::RenamedTemporary) {
    const int renamed = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    return renamed == 0 ? 0 : errno;
  }
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

// Tries the way's naming step on the still empty temporary `path`, towards a fresh hidden
// name, so that a file system which cannot do it says so before any data is written. The
// rename moves the temporary there; the trial link is removed again, keeping the name that the
// open descriptor came through (NFS would otherwise rename it aside until the close).
int TryNaming(CopyWay way, const std::string& folder, std::string& path) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string fresh = TemporaryName(folder);
    int error = 0;
    if (way == CopyWay::RenamedTemporary) {
      error = GiveName(way, path, fresh);
      if (error == 0) path = fresh;
    } else {
      error = ::link(path.c_str(), fresh.c_str()) == 0 ? 0 : errno;
      if (error == 0) ::unlink(fresh.c_str());
    }
    if (error != EEXIST) return error;
  }
  return EEXIST;
}

Attempt CopyViaUnnamedFile(const Source& in, const std::string& target) {
  Fd out(::open(FolderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, in.st.st_mode & 0777));
  if (!out.ok()) {
    const int error = errno;
    return CannotDo(CopyWay::UnnamedFile, error) ? Unsupported(error)
                                                 : Attempt{MapTargetError(error, target)};
  }
  if (int error = Fill(in, out.get())) return {Fail(error)};
  // linkat with AT_EMPTY_PATH needs a privilege; the /proc name of the descriptor does not.
  const std::string self = "/proc/self/fd/" + std::to_string(out.get());
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) != 0) {
    const int error = errno;
    if (error == ENOENT && ::access("/proc/self/fd", F_OK) != 0) return Unsupported(ENOENT);
    return {MapTargetError(error, target)};
  }
  // An unnamed file can be linked only while it is open, so a close that fails takes the
  // name away again.
  if (int error = out.Close()) {
    ::unlink(target.c_str());
    return {Fail(error)};
  }
  return {};
}

Attempt CopyViaTemporary(CopyWay way, const Source& in, const std::string& target) {
  const std::string folder = FolderOf(target);
  std::string temporary;
  Fd out(CreateTemporary(folder, in.st.st_mode, temporary));
  if (!out.ok()) return {errno == EEXIST ? Fail(EEXIST) : MapTargetError(errno, target)};
  if (int error = TryNaming(way, folder, temporary)) {
    ::unlink(temporary.c_str());
    return {Fail(error), CannotDo(way, error)};
  }
  int error = Fill(in, out.get());
  if (error == 0) error = out.Close();
  if (error != 0) {
    ::unlink(temporary.c_str());
    return {Fail(error)};
  }
  if (int refused = GiveName(way, temporary, target)) {
    ::unlink(temporary.c_str());
    return {MapTargetError(refused, target)};
  }
  return {};
}

Attempt CopyViaExclusiveTarget(const Source& in, const std::string& target) {
  Fd out(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, in.st.st_mode & 0777));
  if (!out.ok()) return {MapTargetError(errno, target)};
  int error = Fill(in, out.get());
  if (error == 0) error = out.Close();
  if (error == 0) return {};
  // O_EXCL made the name this copy's own, so what is under it is what the copy wrote.
  ::unlink(target.c_str());
  return {Fail(error)};
}

Attempt CopyVia(CopyWay way, const Source& in, const std::string& target) {
  switch (way) {
    case CopyWay::UnnamedFile:
      return CopyViaUnnamedFile(in, target);
    case CopyWay::RenamedTemporary:
    case CopyWay::LinkedTemporary:
      return CopyViaTemporary(way, in, target);
    case CopyWay::ExclusiveTarget:
      return CopyViaExclusiveTarget(in, target);
  }
  return {Fail(EINVAL)};
}

constexpr CopyWay kWays[] = {CopyWay::UnnamedFile, CopyWay::RenamedTemporary,
                             CopyWay::LinkedTemporary, CopyWay::ExclusiveTarget};

}  // namespace

CopyOutcome CopyNoReplace(const std::string& source, const std::string& target) {
  CopyWay first = kWays[0];
  return CopyNoReplace(source, target, first);
}

CopyOutcome CopyNoReplace(const std::string& source, const std::string& target, CopyWay& firstWay) {
  // A target that exists already is refused before any data moves; each way still refuses one
  // that appears meanwhile.
  struct stat existing;
  if (::lstat(target.c_str(), &existing) == 0) return {CopyResult::Exists, EEXIST};

  Source in;
  if (int error = OpenSource(source, in)) return Fail(error);
  Attempt attempt;
  bool tried = false;
  for (const CopyWay way : kWays) {
    if (way < firstWay) continue;
    // A way that turned out impossible may have read some of the source.
    if (tried && ::lseek(in.fd.get(), 0, SEEK_SET) != 0) return Fail(errno);
    tried = true;
    attempt = CopyVia(way, in, target);
    if (!attempt.unsupported) break;
    if (way != CopyWay::ExclusiveTarget) firstWay = static_cast<CopyWay>(static_cast<int>(way) + 1);
  }
  return attempt.outcome;
}

CopyOutcome CopyNoReplaceVia(CopyWay way, const std::string& source, const std::string& target) {
  Source in;
  if (int error = OpenSource(source, in)) return Fail(error);
  return CopyVia(way, in, target).outcome;
}

void RemoveStaleTemporaries(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;  // a missing folder is reported by the copies
  while (const dirent* entry = ::readdir(dir)) {
    const pid_t owner = TemporaryOwner(entry->d_name);
    struct stat st;
    // Signal 0 only asks whether the process exists; EPERM says it does (another user's).
    if (owner > 0 && ::kill(owner, 0) != 0 && errno == ESRCH &&
        ::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(st.st_mode)) {
      ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
  }
  ::closedir(dir);
}

}  // namespace fotarel::platform
