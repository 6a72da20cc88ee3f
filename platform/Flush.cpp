// SPDX-License-Identifier: GPL-3.0-or-later
#include "Flush.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace fotarel::platform {

namespace {

std::atomic<std::uint64_t> fileSystemFlushes{0};
std::atomic<std::uint64_t> fileFlushes{0};

}  // namespace

FlushCount Flushes() {
  return {fileSystemFlushes.load(), fileFlushes.load()};
}

int FlushFileData(int fd) {
  ++fileFlushes;
  return ::fdatasync(fd) == 0 ? 0 : errno;
}

int FlushFileWhole(int fd) {
  ++fileFlushes;
  return ::fsync(fd) == 0 ? 0 : errno;
}

FolderSync::FolderSync(const std::string& folder)
    : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (!fd_.ok()) error_ = errno;
  struct stat st;
  if (fd_.ok() ? ::fstat(fd_.get(), &st) == 0 : ::stat(folder.c_str(), &st) == 0)
    device_ = st.st_dev;
}

int FolderSync::Sync() {
  std::uint64_t flush;
  {
    const std::lock_guard lock(mutex_);
    flush = begun_++;
    written_ = 0;
  }
  int error = 0;
  if (fd_.ok()) {
    ++fileSystemFlushes;
    error = ::syncfs(fd_.get()) == 0 ? 0 : errno;
  } else if (error_ == EACCES) {
    // A folder that takes files but may not be listed (a drop box): no descriptor of its
    // file system for syncfs, so every file system is flushed.
    ++fileSystemFlushes;
    ::sync();
  } else {
    error = error_;
  }
  const std::lock_guard lock(mutex_);
  if (error != 0 && failedWith_ == 0) failedWith_ = error;
  if (error != 0) failed_ = true;
  if (!failed_) ended_ = std::max(ended_, flush + 1);
  changed_.notify_all();
  // syncfs reports a failure once to each descriptor: a flush that failed in the middle of a
  // run, on the flusher's thread, is told to the run's last flush too, so that its copies are
  // each flushed alone.
  return failedWith_;
}

std::uint64_t FolderSync::Written() {
  const std::lock_guard lock(mutex_);
  if (++written_ >= kGroup) changed_.notify_all();
  return begun_;
}

std::uint64_t FolderSync::Moment() {
  const std::lock_guard lock(mutex_);
  return begun_;
}

bool FolderSync::CoveredNow(std::uint64_t moment) {
  const std::lock_guard lock(mutex_);
  return !failed_ && ended_ > moment;
}

void FolderSync::ReadersIdle(bool idle) {
  const std::lock_guard lock(mutex_);
  idle_ = idle;
  if (idle) changed_.notify_all();
}

bool FolderSync::Due(Clock::time_point now, Clock::time_point& next) const {
  if (written_ >= kGroup) return true;
  if (written_ == 0 || waiting_ == 0) {
    next = Clock::time_point::max();
    return false;
  }
  if (idle_) return true;
  next = waitSince_ + kLongest;
  return now >= next;
}

bool FolderSync::Covered(std::uint64_t moment) {
  std::unique_lock lock(mutex_);
  // Mostly a flush has covered the copy by its turn: then the flusher is not woken for it.
  if (failed_ || ended_ > moment) return !failed_;
  if (waiting_++ == 0) waitSince_ = Clock::now();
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

void FolderSync::Flusher(bool coming) {
  const std::lock_guard lock(mutex_);
  flusher_ = coming;
  changed_.notify_all();
}

void FolderSync::FlushWhileWritten(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  flusher_ = true;
  // A failed flush ends the flushing: from then on each copy is flushed alone.
  while (!stop.stop_requested() && !failed_) {
    Clock::time_point next;
    if (Due(Clock::now(), next)) {
      lock.unlock();
      Sync();
      lock.lock();
      continue;
    }
    // Woken by a write, a copy that waits, the end of the writing, or the moment it is due.
    const auto woken = [&] {
      Clock::time_point later;
      return failed_ || Due(Clock::now(), later) || later < next;
    };
    if (next == Clock::time_point::max())
      changed_.wait(lock, stop, woken);
    else
      changed_.wait_until(lock, stop, next, woken);
  }
  flusher_ = false;
  changed_.notify_all();
}

}  // namespace fotarel::platform
