// SPDX-License-Identifier: GPL-3.0-or-later
// A file whose reads the kernel refuses, as a failing disk does: every read of it, by any
// process, fails with EIO while an object of this class lives. It is a fanotify listener that
// denies each read (with EPERM where the kernel cannot give another errno), so it needs
// CAP_SYS_ADMIN; a test without it skips with why().
#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace fotarel::test {

class RefusedReads {
 public:
  explicit RefusedReads(const std::string& path);
  RefusedReads(const RefusedReads&) = delete;
  RefusedReads& operator=(const RefusedReads&) = delete;
  ~RefusedReads();

  bool available() const { return fanotify_ >= 0; }
  const std::string& why() const { return why_; }
  // The errno that the refused reads got (EIO, or EPERM on older kernels).
  int error() const { return error_; }

 private:
  void Serve();

  int fanotify_ = -1;
  int stop_ = -1;
  std::string why_;
  std::atomic<int> error_;
  std::thread listener_;
};

}  // namespace fotarel::test
