// Files as the rest of the program needs them: status, reading, time stamps and copying.
// Paths and names are byte strings, passed to the kernel exactly as they are.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace fotarel::platform {

struct FileStatus {
  bool exists = false;
  bool regular = false;  // a regular file, after following symbolic links
  std::uint64_t size = 0;
  std::int64_t lastWriteSeconds = 0;  // since the Unix epoch
  std::int32_t lastWriteNanoseconds = 0;
  int error = 0;  // errno when the status could not be read
};

FileStatus StatFile(const std::string& path);

// The calendar fields of a moment in the local time zone, with the zone's offset and
// daylight-saving state in force at that moment (not at the moment of the call).
struct LocalTime {
  int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
};
std::optional<LocalTime> ToLocalTime(std::int64_t secondsSinceEpoch);

// A folder opened once, so that the files in it are opened and made by name relative to it
// (openat, linkat) instead of the kernel walking the folder's path again for each file. When
// the folder cannot be opened, the names are joined to its path, and each use says why not.
class Folder {
 public:
  explicit Folder(const std::string& path);
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  ~Folder();

  // For the *at calls: the folder's descriptor, or AT_FDCWD when it could not be opened.
  int at() const;
  // `name` as the *at calls take it beside at(): itself, or joined to the path.
  std::string Name(const std::string& name) const;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int fd_ = -1;
};

// A file opened read-only for random reads. It opens only regular files, without blocking
// on anything else that may sit under the name (a FIFO, a device). The one open serves the
// file's status, its header and its copy.
class ReadOnlyFile {
 public:
  ReadOnlyFile() = default;
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  ReadOnlyFile(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;
  ~ReadOnlyFile();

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
  int descriptor() const { return fd_; }

  // Reads up to `length` bytes at `offset`; returns the number read (short at the end of
  // the file), or -1 with error() set.
  std::ptrdiff_t ReadAt(std::uint64_t offset, void* buffer, std::size_t length);
  // Only the bytes asked for are to be read from the disk, with no read-ahead: for a file of
  // which only the header is wanted. The kernel's first read-ahead is four times the first
  // read, up to the device's limit, which on a card is most of its time for a header.
  void ReadOnlyWhatIsAsked();
  // Its data go to more than one copy (backups): read through the page cache, so that the
  // later copies find them in memory, never past it (direct I/O) to be read from the disk again.
  void CopiedMoreThanOnce() { copiedAgain_ = true; }
  bool copiedMoreThanOnce() const { return copiedAgain_; }
  void Close();

 private:
  OpenResult Opened(int fd);

  int fd_ = -1;
  std::uint64_t size_ = 0;
  std::uint32_t mode_ = 0;
  std::int64_t lastWriteSeconds_ = 0;
  std::int32_t lastWriteNanoseconds_ = 0;
  int error_ = 0;
  bool copiedAgain_ = false;
};

enum class CopyResult { Copied, Exists, NoFolder, BadName, SystemError };
struct CopyOutcome {
  CopyResult result = CopyResult::Copied;
  int error = 0;  // errno, for SystemError
};

// Copies `source` to `target` without ever replacing a file of the target name, even one
// that appears during the copy. A copy that fails removes what it wrote; one killed in the
// middle leaves no partial file under the target name, except on file systems that have no
// way to name a complete file without replacing (FAT and exFAT through FUSE; see Copy.cpp).
// The copy keeps the source's last-write time and permission bits, as far as the file system
// holds them.
CopyOutcome CopyNoReplace(const std::string& source, const std::string& target);

// Removes from `folder` the hidden temporaries that copies of a process of this machine which
// no longer exists left behind when it was killed, and nothing else: another machine's, on a
// folder both share, may be in the middle of its copy. A folder that cannot be read is left
// alone.
void RemoveStaleTemporaries(const std::string& folder);

// What CopyNoReplace would refuse, found without writing anything, in the same order and
// with the same results: a target name that is taken or too long, a source that does not
// open for reading, a target folder that is missing, no folder, or takes no new files.
CopyOutcome CheckCopy(const std::string& source, const std::string& target);

// The file system of a folder, flushed to disk in one call (syncfs), so that a power cut
// after a run loses none of its copies. Open it before writing into the folder: syncfs
// reports the write-back errors of the file system since the folder was opened.
//
// It also flushes for the copies written ahead and named later, a group at a time: a flush
// that began after a copy's data were written has them on the disk. Such flushes are made
// on a thread of their own (FlushWhileWritten) while the copies go on, or else when a copy
// waits for one.
class FolderSync {
 public:
  explicit FolderSync(const std::string& folder);
  FolderSync(const FolderSync&) = delete;
  FolderSync& operator=(const FolderSync&) = delete;
  ~FolderSync();

  // 0, or the errno of the flush (or of opening the folder).
  int Sync();

  // After a copy's data were written: the moment, by the flushes begun so far.
  std::uint64_t Written();
  // Whether what was written by `moment` is on the disk, once a flush that began after it has
  // ended. False once a flush has failed: which data it lost, only each file's own flush can
  // tell.
  bool Covered(std::uint64_t moment);
  // Flushes each time something was written since the last flush began, until `stop`.
  void FlushWhileWritten(std::stop_token stop);
  std::uint64_t device() const { return device_; }

 private:
  int fd_ = -1;
  int error_ = 0;
  std::uint64_t device_ = 0;
  std::mutex mutex_;
  std::condition_variable_any changed_;
  std::uint64_t begun_ = 0;
  std::uint64_t ended_ = 0;  // every flush that began before this one ended well
  bool failed_ = false;
  static constexpr int kGroup = 256;  // copies written that are worth a flush of their own
  int written_ = 0;                   // copies written since the latest flush began
  int waiting_ = 0;                   // copies waiting for a flush to name them
  bool flusher_ = false;              // a thread runs FlushWhileWritten
};

// Lets this process have up to `wanted` files open, as far as the hard limit allows (the soft
// one is often 1,024); returns how many it may have now.
std::size_t AllowOpenFiles(std::size_t wanted);

// The processors this process may run on (its affinity, as taskset or a container sets it).
int UsableProcessors();

// The system's text for an errno value.
std::string ErrorText(int error);

}  // namespace fotarel::platform
