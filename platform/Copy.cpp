// SPDX-License-Identifier: GPL-3.0-or-later
// Copying that never replaces a file. The ways, tried in this order, each one only when the
// file system has said that it cannot do the ones before it:
//  1. An unnamed file (O_TMPFILE) in the output folder, given the target name by a link once
//     it is complete: no partial copy ever has a name.
//  2. A hidden temporary (.fotarel-HOST-PID-N.part), renamed to the target with RENAME_NOREPLACE.
//  3. The same temporary, linked to the target name and then unlinked (NFS has links but no
//     RENAME_NOREPLACE).
//  4. The target name taken first with O_CREAT | O_EXCL, as an empty file, and the temporary
//     renamed over that file of its own (FAT and exFAT through FUSE have neither O_TMPFILE,
//     nor RENAME_NOREPLACE, nor links).
// The link, the no-replace rename and O_EXCL all fail on a name that exists, so no way ever
// replaces a file, and a copy that fails removes what it wrote. In every way the data are on
// the disk before the copy takes its name, so that a power cut at any moment leaves under the
// name the whole copy or nothing of it; only in way 4, the empty file. A run killed in the
// middle of a copy leaves nothing in way 1 and the hidden temporary in the others, which a
// later run removes.
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Copy.h"
#include "CopySwitches.h"
#include "CopyWays.h"
#include "DirectCopy.h"
#include "Files.h"
#include "Flush.h"
#include "Folders.h"
#include "HeadHash.h"
#include "OutputFolder.h"
#include "System.h"

namespace fotarel::platform {

namespace {

// The source of a copy, open, with its status as it was when opened.
using Source = ReadOnlyFile;

// Where a copy goes: `name` relative to the folder descriptor `at` (AT_FDCWD for a path).
struct Target {
  int at;
  std::string name;
};

// linkat with AT_EMPTY_PATH links an unnamed file by its descriptor; kernels before 6.10 want a
// privilege for it and refuse with ENOENT. From the first refusal on, the file is linked
// through its /proc/self/fd name, which needs none.
std::atomic<bool> linkByProcName{false};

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

CopyOutcome MapTargetError(int error, const Target& target) {
  if (error == EEXIST) return {CopyResult::Exists, error};
  if (IsGone(error)) {
    // exfat-fuse says ENOENT for a name it refuses (one with a colon, say) in a folder that
    // is there.
    struct stat folder;
    if (error == ENOENT && ::fstatat(target.at, FolderOf(target.name).c_str(), &folder, 0) == 0 &&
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

// Plain read/write, for file systems that cannot copy in the kernel. Reads from the start,
// wherever the source's offset is.
int CopyByBuffer(int in, int out, WholeFileHash* whole) {
  std::vector<char> buffer(1 << 20);
  for (off_t at = 0;;) {
    ssize_t n = ::pread(in, buffer.data(), buffer.size(), at);
    if (n == 0) return 0;
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    at += n;
    whole->Add(buffer.data(), static_cast<std::size_t>(n));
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

// Copies the first `size` bytes of `in` into the new, empty `out` in the kernel, between any
// two files, where copy_file_range refuses files of two file systems (a card's and the
// output's): no buffer of the process's, and the data copied once instead of twice. Returns
// 0, the errno, or -1 when sendfile cannot do these two files and nothing was copied.
int CopyBySendfile(int in, std::uint64_t size, int out) {
  off_t at = 0;
  while (static_cast<std::uint64_t>(at) < size) {
    const std::uint64_t left = size - static_cast<std::uint64_t>(at);
    const ssize_t n = ::sendfile(out, in, &at, std::min(left, std::uint64_t{1} << 30));
    if (n == 0) return 0;  // the file got shorter since its status was read
    if (n < 0) {
      if (errno == EINTR) continue;
      if (at == 0 && (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) return -1;
      return errno;
    }
  }
  return 0;
}

// Whether `out` now shares all of `in`'s blocks (a reflink), which moves no data at all: only
// a file system that can (XFS, Btrfs) and only within one.
bool Clone(int in, int out) {
  struct stat a, b;
  return ::fstat(in, &a) == 0 && ::fstat(out, &b) == 0 && a.st_dev == b.st_dev &&
         ::ioctl(out, FICLONE, in) == 0;
}

// Returns 0 or the errno. Copies the `size` bytes that the source's status gave, from its
// start into the new, empty `out`: asking for more only to be told 0 costs a call per file.
// `direct`: a large file may go past the page cache. `whole`: set to the data's hash where
// they passed through a buffer of ours.
int CopyData(int in, std::uint64_t size, int out, bool direct, std::optional<std::uint64_t>& whole) {
  WholeFileHash hash;
  const auto hashed = [&](int error) {
    if (error == 0) whole = hash.Value();
    return error;
  };
  if (size >= kDirectCopyFrom) {
    if (Clone(in, out)) return 0;
    if (const int error = direct ? CopyDirectly(in, size, out, &hash) : -1; error >= 0)
      return hashed(error);
  }
  loff_t at = 0;
  while (static_cast<std::uint64_t>(at) < size) {
    const std::uint64_t left = size - static_cast<std::uint64_t>(at);
    ssize_t n = ::copy_file_range(in, &at, out, nullptr, std::min(left, std::uint64_t{1} << 30), 0);
    if (n == 0) return 0;  // the file got shorter since its status was read
    if (n < 0) {
      if (errno == EINTR) continue;
      // Not supported between these two files: nothing was copied yet, fall back.
      if (at == 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
                      errno == EPERM || errno == EBADF)) {
        const int sent = CopyBySendfile(in, size, out);
        return sent >= 0 ? sent : hashed(CopyByBuffer(in, out, &hash));
      }
      return errno;
    }
  }
  return 0;
}

// The source's last-write time, for a copy. Both times, because file systems on libfuse 2
// (exfat-fuse, fusefat) silently drop a change of the last-write time alone.
struct CopyTimes {
  explicit CopyTimes(const Source& in)
      : times{{0, UTIME_NOW}, {in.lastWriteSeconds(), in.lastWriteNanoseconds()}} {}
  struct timespec times[2];
};

// The data and the source's last-write time into `out`.
int Fill(const Source& in, int out) {
  std::optional<std::uint64_t> whole;
  if (int error = CopyData(in.descriptor(), in.size(), out, !in.copiedMoreThanOnce(), whole))
    return error;
  if (whole) in.KeepWholeHash(*whole);
  const CopyTimes times(in);
  if (::futimens(out, times.times) != 0) return errno;
  return 0;
}

// The data of `out` on the disk, not only in memory, before any name is given to it: a name
// that reaches the disk ahead of its data holds nothing, or zeros, after a power cut.
int FlushData(int out) {
  return FlushFileData(out);
}

// Returns 0 or the errno.
int OpenSource(const std::string& path, Source& in) {
  return in.Open(path) == ReadOnlyFile::OpenResult::Opened ? 0 : in.error();
}

constexpr std::string_view kTemporaryPrefix = ".fotarel-";
constexpr std::string_view kTemporarySuffix = ".part";
// A claim: the record beside the temporaries of the empty file that a copy put under its
// target's name first (way 4), so that a later run knows it as a dead run's own.
constexpr std::string_view kClaimSuffix = ".name";

// This machine's name, as its temporaries carry it: a folder on a network share holds the
// temporaries of other machines too, whose process ids say nothing here. A slash, which no
// host name should hold, would make the name a path.
const std::string& HostName() {
  static const std::string name = [] {
    char buffer[256] = {};
    if (::gethostname(buffer, sizeof buffer - 1) != 0 || buffer[0] == '\0') return std::string("-");
    std::string host = buffer;
    std::replace(host.begin(), host.end(), '/', '_');
    return host;
  }();
  return name;
}

std::string TemporaryName(const std::string& folder) {
  static std::atomic<unsigned> counter{0};
  return folder + "/" + std::string(kTemporaryPrefix) + HostName() + "-" +
         std::to_string(::getpid()) + "-" + std::to_string(counter++) +
         std::string(kTemporarySuffix);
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

// The process of this machine whose TemporaryName `name` is, or 0 when it is no such name
// or another machine's. The host name may hold dashes: the id and the counter are the last
// two parts.
pid_t TemporaryOwner(std::string_view name) {
  const std::string_view suffix = name.ends_with(kClaimSuffix) ? kClaimSuffix : kTemporarySuffix;
  if (name.size() <= kTemporaryPrefix.size() + suffix.size() ||
      !name.starts_with(kTemporaryPrefix) || !name.ends_with(suffix)) {
    return 0;
  }
  name.remove_prefix(kTemporaryPrefix.size());
  name.remove_suffix(suffix.size());
  const auto last = name.rfind('-');
  if (last == std::string_view::npos || last == 0) return 0;
  const auto middle = name.rfind('-', last - 1);
  if (middle == std::string_view::npos || name.substr(0, middle) != HostName()) return 0;
  const long long pid = Decimal(name.substr(middle + 1, last - middle - 1));
  const long long counter = Decimal(name.substr(last + 1));
  if (pid <= 0 || pid > INT_MAX || counter < 0 || counter > UINT_MAX) return 0;
  return static_cast<pid_t>(pid);
}

// Creates a new temporary in `folder` (relative to `at`); returns its descriptor, or -1 with
// errno set.
int CreateTemporary(int at, const std::string& folder, mode_t mode, std::string& path) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    path = TemporaryName(folder);
    const int fd = ::openat(at, path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 0777);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Gives the file `from` the name `to` as `way` does, never replacing a file of that name.
// Returns 0 or the errno.
// Both names are relative to `at`.
int GiveName(CopyWay way, int at, const std::string& from, const std::string& to) {
  if (way == CopyWay::RenamedTemporary) {
    const int renamed = ::renameat2(at, from.c_str(), at, to.c_str(), RENAME_NOREPLACE);
    return renamed == 0 ? 0 : errno;
  }
  if (::linkat(at, from.c_str(), at, to.c_str(), 0) != 0) return errno;
  ::unlinkat(at, from.c_str(), 0);
  return 0;
}

// Tries the way's naming step on the still empty temporary `path`, towards a fresh hidden
// name, so that a file system which cannot do it says so before any data is written. The
// rename moves the temporary there; the trial link is removed again, keeping the name that the
// open descriptor came through (NFS would otherwise rename it aside until the close).
int TryNaming(CopyWay way, int at, const std::string& folder, std::string& path) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string fresh = TemporaryName(folder);
    int error = 0;
    if (way == CopyWay::RenamedTemporary) {
      error = GiveName(way, at, path, fresh);
      if (error == 0) path = fresh;
    } else {
      error = ::linkat(at, path.c_str(), at, fresh.c_str(), 0) == 0 ? 0 : errno;
      if (error == 0) ::unlinkat(at, fresh.c_str(), 0);
    }
    if (error != EEXIST) return error;
  }
  return EEXIST;
}

// Links the complete unnamed file `fd` to the target name; returns 0 or the errno.
int LinkUnnamed(int fd, const Target& target) {
  if (!linkByProcName) {
    if (::linkat(fd, "", target.at, target.name.c_str(), AT_EMPTY_PATH) == 0) return 0;
    if (errno != ENOENT) return errno;
  }
  // Refused by the kernel, or the target folder is gone: the /proc name tells which.
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), target.at, target.name.c_str(), AT_SYMLINK_FOLLOW) != 0)
    return errno;
  linkByProcName = true;
  return 0;
}

// `clonesInOrder`: see CopyPolicy.
Attempt CopyViaUnnamedFile(const Source& in, const Target& target, bool clonesInOrder) {
  Descriptor out(::openat(target.at, FolderOf(target.name).c_str(),
                          O_TMPFILE | O_WRONLY | O_CLOEXEC, in.mode() & 0777));
  if (!out.ok()) {
    const int error = errno;
    return CannotDo(CopyWay::UnnamedFile, error) ? Unsupported(error)
                                                 : Attempt{MapTargetError(error, target)};
  }
  int error = 0;
  // One file system, as the policy found: a clone across two would only be refused.
  if (clonesInOrder && ::ioctl(out.get(), FICLONE, in.descriptor()) == 0) {
    // The clone writes back what of the source is still in memory first; the clone itself
    // and the times are in the log ahead of the link.
    if (::futimens(out.get(), CopyTimes(in).times) != 0) error = errno;
  } else {
    error = Fill(in, out.get());
    if (error == 0) error = FlushData(out.get());
  }
  if (error != 0) return {Fail(error)};
  if (int error = LinkUnnamed(out.get(), target)) {
    if (error == ENOENT && ::access("/proc/self/fd", F_OK) != 0) return Unsupported(ENOENT);
    return {MapTargetError(error, target)};
  }
  // An unnamed file can be linked only while it is open, so a close that fails takes the
  // name away again.
  if (int error = out.Close()) {
    ::unlinkat(target.at, target.name.c_str(), 0);
    return {Fail(error)};
  }
  return {};
}

Attempt CopyViaTemporary(CopyWay way, const Source& in, const Target& target) {
  const std::string folder = FolderOf(target.name);
  std::string temporary;
  Descriptor out(CreateTemporary(target.at, folder, in.mode(), temporary));
  if (!out.ok()) return {errno == EEXIST ? Fail(EEXIST) : MapTargetError(errno, target)};
  if (int error = TryNaming(way, target.at, folder, temporary)) {
    // Closed first: libfuse keeps a file removed while open as .fuse_hidden* until its close.
    out.Close();
    ::unlinkat(target.at, temporary.c_str(), 0);
    return {Fail(error), CannotDo(way, error)};
  }
  int error = Fill(in, out.get());
  if (error == 0) error = FlushData(out.get());
  if (error == 0) error = out.Close();
  if (error != 0) {
    out.Close();
    ::unlinkat(target.at, temporary.c_str(), 0);
    return {Fail(error)};
  }
  if (int refused = GiveName(way, target.at, temporary, target.name)) {
    ::unlinkat(target.at, temporary.c_str(), 0);
    return {MapTargetError(refused, target)};
  }
  return {};
}

// Whether `name` is still the empty file `own` that this copy made there.
bool StillOwn(const Target& target, const struct stat& own) {
  struct stat now;
  return ::fstatat(target.at, target.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
         now.st_dev == own.st_dev && now.st_ino == own.st_ino;
}

// The claim of the empty file `target` that a copy put there, with the last-write second
// fstat gave it then: written and flushed before any data, so that a run killed while it
// copies leaves the claim with its placeholder. -1 when there is none.
int Claim(const Target& target, const struct stat& own, std::string& path) {
  path = TemporaryName(FolderOf(target.name));
  path.replace(path.size() - kTemporarySuffix.size(), kTemporarySuffix.size(), kClaimSuffix);
  const int fd = ::openat(target.at, path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    path.clear();
    return -1;
  }
  const std::string text =
      std::string(LastPart(target.name)) + "\n" + std::to_string(own.st_mtim.tv_sec) + "\n";
  if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
      ::fdatasync(fd) != 0) {
    ::close(fd);
    ::unlinkat(target.at, path.c_str(), 0);
    path.clear();
    return -1;
  }
  return fd;
}

// The name is this copy's from the O_EXCL on, so the rename replaces only the empty file that
// the copy itself put there, and only once the data are on the disk.
Attempt CopyViaExclusiveTarget(const Source& in, const Target& target) {
  Descriptor name(::openat(target.at, target.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                           in.mode() & 0777));
  if (!name.ok()) return {MapTargetError(errno, target)};
  struct stat own {};
  int error = ::fstat(name.get(), &own) == 0 ? 0 : errno;
  std::string claimed;
  const Descriptor claim(error == 0 ? Claim(target, own, claimed) : -1);
  // Gone when this copy ends, whichever way: its placeholder is then a photo or no more.
  struct Unclaim {
    int at;
    const std::string& path;
    ~Unclaim() {
      if (!path.empty()) ::unlinkat(at, path.c_str(), 0);
    }
  } unclaim{target.at, claimed};
  std::string temporary;
  Descriptor out(
      error == 0 ? CreateTemporary(target.at, FolderOf(target.name), in.mode(), temporary) : -1);
  if (error == 0 && !out.ok()) {
    error = errno;
    temporary.clear();  // the name of a try that failed, not a file of this copy's
  }
  if (error == 0) error = Fill(in, out.get());
  if (error == 0) error = FlushData(out.get());
  if (error == 0) error = out.Close();
  if (error == 0) error = name.Close();
  // Someone else's file by now, which the copy leaves as it is.
  const bool taken = error == 0 && !StillOwn(target, own);
  if (error == 0 && !taken &&
      ::renameat(target.at, temporary.c_str(), target.at, target.name.c_str()) != 0)
    error = errno;
  // fusefat gives a file that it renames the time of the rename.
  if (error == 0 && !taken &&
      ::utimensat(target.at, target.name.c_str(), CopyTimes(in).times, AT_SYMLINK_NOFOLLOW) != 0)
    error = errno;
  if (error == 0 && !taken) return {};
  out.Close();
  name.Close();
  if (!temporary.empty()) ::unlinkat(target.at, temporary.c_str(), 0);
  if (taken) return {{CopyResult::Exists, EEXIST}};
  if (StillOwn(target, own)) ::unlinkat(target.at, target.name.c_str(), 0);
  return {Fail(error)};
}

Attempt CopyVia(CopyWay way, const Source& in, const Target& target, bool clonesInOrder = false) {
  switch (way) {
    case CopyWay::UnnamedFile:
      return CopyViaUnnamedFile(in, target, clonesInOrder);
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

// Moves `policy` past `way`, which the file system cannot do, unless it is past it already.
void GiveUp(CopyPolicy& policy, CopyWay way) {
  const CopyWay next = static_cast<CopyWay>(static_cast<int>(way) + 1);
  CopyWay first = policy.firstWay;
  while (first <= way && !policy.firstWay.compare_exchange_weak(first, next)) {
  }
}

// Tries the ways from the policy's first on; a way that the file system cannot do moves the
// policy past it, so that the next copies into the folder do not ask again. Each way reads
// the source from its start, whatever a way before it did.
CopyOutcome CopyByTheWays(const Source& in, const Target& target, CopyPolicy& policy) {
  Attempt attempt;
  for (const CopyWay way : kWays) {
    if (way < policy.firstWay) continue;
    attempt = CopyVia(way, in, target, policy.clonesInOrder);
    if (!attempt.unsupported) break;
    if (way != CopyWay::ExclusiveTarget) GiveUp(policy, way);
  }
  return attempt.outcome;
}

bool Exists(const Target& target) {
  struct stat existing;
  return ::fstatat(target.at, target.name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
}

// Whether the file of the name `to` may hold the copy of `in`: alike in its size and last
// bytes, or not to be looked at. Anything else there is another file.
bool MayHoldItsCopy(const Source& in, const Target& to) {
  struct stat st;
  if (::fstatat(to.at, to.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return true;
  if (!S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) != in.size()) return false;
  const Descriptor there(
      ::openat(to.at, to.name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW));
  const Likeness theirs = LikenessOf(there.get());
  return !theirs.regular || theirs == LikenessOf(in.descriptor());
}

}  // namespace

CopyOutcome CopyNoReplace(const std::string& source, const std::string& target,
                          CopyPolicy* policy) {
  CopyPolicy alone;
  // A target that exists already is refused before any data moves; each way still refuses one
  // that appears meanwhile.
  const Target to{AT_FDCWD, target};
  if (Exists(to)) return {CopyResult::Exists, EEXIST};
  Source in;
  if (int error = OpenSource(source, in)) return Fail(error);
  return CopyByTheWays(in, to, policy ? *policy : alone);
}

int PreparedCopy::Release() {
  return fd_.Release();
}

void PreparedCopy::Prepare(const Folder& folder, const std::string& name,
                           const ReadOnlyFile& source, CopyPolicy& policy, FolderSync* flush) {
  if (policy.firstWay != CopyWay::UnnamedFile) return;
  const Target to{folder.at(), folder.Name(name)};
  if (policy.lookFirst && Exists(to) && (!policy.elsewhereIfTaken || MayHoldItsCopy(source, to)))
    return;
  const auto unnamed = [&](const std::string& in) {
    return ::openat(to.at, in.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, source.mode() & 0777);
  };
  Descriptor out(unnamed(FolderOf(to.name)));
  // A date folder is made at the turn of its first copy, after the copies ahead of it were
  // made: they are made in the folder itself, on the same file system, and linked into their
  // date folder as well.
  if (!out.ok() && errno == ENOENT && to.name.find('/') != std::string::npos)
    out = Descriptor(unnamed(folder.Name(".")));
  if (!out.ok()) {
    if (CannotDo(CopyWay::UnnamedFile, errno)) GiveUp(policy, CopyWay::UnnamedFile);
    return;
  }
  // A fill that fails leaves nothing: the copy at its turn meets the failure again and
  // reports it as it comes then.
  if (Fill(source, out.get()) != 0) return;
  // Read after the data were written: a flush that began after it has them.
  if (flush) written_ = flush->Written();
  durable_ = false;
  fd_ = std::move(out);
}

int PreparedCopy::MakeDurable(FolderSync* flush) {
  if (!durable_ && (!flush || !flush->Covered(written_))) {
    if (int error = FlushData(fd_.get())) return error;
  }
  durable_ = true;
  return 0;
}

CopyOutcome CopyTarget::Copy(const ReadOnlyFile& source, const std::string& name,
                             PreparedCopy* prepared) {
  const Target to{folder_.at(), folder_.Name(name)};
  if (prepared && prepared->ready() && policy_->firstWay == CopyWay::UnnamedFile) {
    // The link refuses a name that exists, so no look first. The data stay ready for the
    // next name the caller tries.
    if (int error = prepared->MakeDurable(flush_)) {
      ::close(prepared->Release());
      return Fail(error);
    }
    const int error = LinkUnnamed(prepared->fd_.get(), to);
    if (error == 0) {
      // As in CopyViaUnnamedFile: a close that fails takes the name away again.
      Descriptor out(prepared->Release());
      if (int closed = out.Close()) {
        ::unlinkat(to.at, to.name.c_str(), 0);
        return Fail(closed);
      }
      return {};
    }
    if (error == EEXIST) {
      policy_->lookFirst = true;
      return {CopyResult::Exists, EEXIST};
    }
    // Another file system (a date folder mounted there), or the folder went: the copy is
    // made at this turn instead, and reports what it meets.
    ::close(prepared->Release());
  }
  const bool lookFirst = policy_->lookFirst;
  if (lookFirst && Exists(to)) return {CopyResult::Exists, EEXIST};
  CopyOutcome outcome = CopyByTheWays(source, to, *policy_);
  // A copy that failed before its name was asked for (a full disk) may have had a target that
  // exists: that one is what the run reports, as the look first would have found it.
  if (outcome.result == CopyResult::SystemError && !lookFirst && Exists(to))
    outcome = {CopyResult::Exists, EEXIST};
  if (outcome.result == CopyResult::Exists) policy_->lookFirst = true;
  return outcome;
}

CopyOutcome CopyNoReplaceVia(CopyWay way, const std::string& source, const std::string& target) {
  Source in;
  if (int error = OpenSource(source, in)) return Fail(error);
  return CopyVia(way, in, {AT_FDCWD, target}).outcome;
}

void LinkUnnamedFilesByProcName(bool on) {
  linkByProcName = on;
}

bool LinksUnnamedFilesByProcName() {
  return linkByProcName;
}

namespace {

// A dead run's claim in the folder open at `at`: the empty file it names, still empty and of
// the second it had when claimed, was that run's placeholder and goes. A user's empty file is
// never claimed: the claim is written only once the run's own O_EXCL made the file.
void RemoveClaimed(int at, const char* claim) {
  const Descriptor fd(::openat(at, claim, O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  char text[4096];
  const ssize_t n = fd.ok() ? ReadFull(fd.get(), text, sizeof text) : -1;
  if (n <= 0) return;
  const std::string_view record(text, static_cast<std::size_t>(n));
  const auto newline = record.find('\n');
  if (newline == std::string_view::npos || newline == 0) return;
  const std::string name(record.substr(0, newline));
  const long long second = Decimal(record.substr(newline + 1, record.size() - newline - 2));
  struct stat st;
  if (name.find('/') == std::string::npos && record.back() == '\n' && second >= 0 &&
      ::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
      st.st_size == 0 && st.st_mtim.tv_sec == second)
    ::unlinkat(at, name.c_str(), 0);
}

}  // namespace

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
      if (std::string_view(entry->d_name).ends_with(kClaimSuffix))
        RemoveClaimed(::dirfd(dir), entry->d_name);
      ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
  }
  ::closedir(dir);
}

}  // namespace fotarel::platform
