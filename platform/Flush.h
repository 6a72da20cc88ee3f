// SPDX-License-Identifier: GPL-3.0-or-later
// Copies brought to the disk: their file system flushed, once at the end of a run and in
// groups for the copies written ahead.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <string>

#include "Descriptor.h"

namespace fotarel::platform {

// The file system of a folder, flushed to disk in one call (syncfs), so that a power cut
// after a run loses none of its copies. Open it before writing into the folder: syncfs
// reports the write-back errors of the file system since the folder was opened.
//
// It also flushes for the copies written ahead and named later, a group at a time: a flush
// that began after a copy's data were written has them on the disk. Such flushes are made
// on a thread of their own (FlushWhileWritten) while the copies go on, or else when a copy
// waits for one. A flush costs about the same for one copy as for hundreds, so a copy that
// waits for one does not start it: the flush waits for a group of copies written, for the
// writing to stop (the last copies of the run, or the readers ahead as far as they may go),
// or for a copy to have waited long (the readers are slow).
class FolderSync {
 public:
  explicit FolderSync(const std::string& folder);

  // 0, or the errno of the flush (or of opening the folder); once a flush has failed, that
  // failure's errno from then on, as the data it lost are not on the disk after later flushes.
  int Sync();

  // After a copy's data were written: the moment, by the flushes begun so far.
  std::uint64_t Written();
  // Whether what was written by `moment` is on the disk, once a flush that began after it has
  // ended. False once a flush has failed: which data it lost, only each file's own flush can
  // tell.
  bool Covered(std::uint64_t moment);
  // The moment now, for what was written or named before it, without counting it as a copy
  // written: the flushes of the copies' groups carry it to the disk in time.
  std::uint64_t Moment();
  // Whether a flush that began after `moment` has ended well, without waiting for one.
  bool CoveredNow(std::uint64_t moment);
  // No more copies will be written into it (`idle`), or none until a copy that waits has been
  // named: the copies that wait need not wait for more. False: copies are written again.
  void ReadersIdle(bool idle);
  // Flushes each time something was written since the last flush began and a group is due,
  // until `stop`. Told before its thread starts (`Flusher(true)`), so that the copies that
  // wait meanwhile leave their flush to it; and when it could not be started.
  void Flusher(bool coming);
  void FlushWhileWritten(std::stop_token stop);
  std::uint64_t device() const { return device_; }

 private:
  Descriptor fd_;
  int error_ = 0;
  std::uint64_t device_ = 0;
  std::mutex mutex_;
  std::condition_variable_any changed_;
  std::uint64_t begun_ = 0;
  std::uint64_t ended_ = 0;  // every flush that began before this one ended well
  bool failed_ = false;
  int failedWith_ = 0;                // the errno of the first flush that failed
  using Clock = std::chrono::steady_clock;
  // Whether a flush is due, for the copies that wait, at `now`; else when it will be.
  bool Due(Clock::time_point now, Clock::time_point& next) const;

  static constexpr int kGroup = 256;  // copies written that are worth a flush of their own
  // The longest a copy waits for its group: a name shown that much after its data were read
  // from a slow card, and a stop heeded within it.
  static constexpr auto kLongest = std::chrono::seconds(2);
  int written_ = 0;  // copies written since the latest flush began
  int waiting_ = 0;  // copies waiting for a flush to name them
  Clock::time_point waitSince_;  // the first of the copies that wait began to wait
  bool idle_ = false;            // nothing is written until a copy that waits is named
  bool flusher_ = false;  // a thread runs FlushWhileWritten
};

// The flushes this process has made so far: of whole file systems, and of single files' data.
// For the tests, which count them for a run.
struct FlushCount {
  std::uint64_t fileSystems = 0;
  std::uint64_t files = 0;
};
FlushCount Flushes();
// fdatasync of `fd`, counted: 0 or the errno.
int FlushFileData(int fd);
// fsync of `fd`, counted: 0 or the errno.
int FlushFileWhole(int fd);

}  // namespace fotarel::platform
