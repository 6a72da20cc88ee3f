// SPDX-License-Identifier: GPL-3.0-or-later
// A temporary folder for one test, removed with everything in it at the end.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace fotarel::test {

class TempDir {
 public:
  TempDir();
  // In `base` instead of $TMPDIR or /tmp.
  explicit TempDir(const std::string& base);
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();

  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

  // Writes (or replaces) the file `name` below the folder; returns its path.
  std::string Write(std::string_view name, std::string_view bytes) const;
  std::string Mkdir(std::string_view name) const;

 private:
  std::string path_;
};

// A folder for temporary folders on another file system than TempDir()'s (/dev/shm, mostly),
// as a card is another disk than the archive; empty when there is none.
std::string AnotherDisk();

// Whole-file helpers on real files.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, std::string_view bytes);
bool Exists(const std::string& path);
// Sets the last-write time (seconds since the epoch, plus nanoseconds).
void SetLastWrite(const std::string& path, std::int64_t seconds, long nanoseconds = 0);
std::int64_t LastWriteSeconds(const std::string& path);
// The names in a folder, sorted by bytes.
std::string ListNames(const std::string& folder);
// Every file of a folder and below: its path below the folder, and its bytes.
std::map<std::string, std::string> FilesBelow(const std::string& folder);
// The address space this process uses now, in bytes.
std::uint64_t AddressSpace();
// A count of /proc/self/io, e.g. "read_bytes:" (read from disks) or "wchar:" (written, the
// kernel's own copies included), for this process and its threads so far; 0 when missing.
std::uint64_t ProcessIo(std::string_view key);
// The id of a process that has just ended and been reaped, so that no process has it.
int GoneProcessId();
// The hidden temporary that a copy of `processId` on this machine makes first, as a killed
// run leaves it behind.
std::string TemporaryOf(int processId);
// Seconds since the epoch of a local wall-clock time, in the current TZ.
std::int64_t LocalToEpoch(int year, int month, int day, int hour, int minute, int second);
// The corpus of real camera photos, and one file in it.
std::string CorpusDir();
std::string CorpusFile(std::string_view relative);

}  // namespace fotarel::test
