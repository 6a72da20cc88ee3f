// SPDX-License-Identifier: GPL-3.0-or-later
// Copies brought to the disk: their file system flushed, once at the end of a run and in
// groups for the copies written ahead.
#pragma once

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
// waits for one.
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
  // Flushes each time something was written since the last flush began, until `stop`.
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
  static constexpr int kGroup = 256;  // copies written that are worth a flush of their own
  int written_ = 0;                   // copies written since the latest flush began
  int waiting_ = 0;                   // copies waiting for a flush to name them
  bool flusher_ = false;              // a thread runs FlushWhileWritten
};

}  // namespace fotarel::platform
