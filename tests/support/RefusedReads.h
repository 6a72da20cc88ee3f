// SPDX-License-Identifier: GPL-3.0-or-later
// Reads of one file that wait for a fanotify listener's answer, by any process, while an
// object of these classes lives: refused, as a failing disk refuses them, or let through once
// the file's name has changed. It needs CAP_SYS_ADMIN; a test without it skips with why().
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace fotarel::test {

// A fanotify listener to the reads of `path`: `answer` is called with each read's event, on
// the listener's thread, and answers it.
class ReadListener {
 public:
  // With `folder`, the openings of the folder `path` instead, so that it cannot be listed.
  ReadListener(const std::string& path, std::function<void(int event)> answer, bool folder = false);
  ReadListener(const ReadListener&) = delete;
  ReadListener& operator=(const ReadListener&) = delete;
  ~ReadListener();

  bool available() const { return fanotify_ >= 0; }
  const std::string& why() const { return why_; }
  // Whether the kernel took `response` for a read; false makes no answer.
  bool Answer(int event, std::uint32_t response);

 private:
  void Serve();

  std::function<void(int event)> answer_;
  int fanotify_ = -1;
  int stop_ = -1;
  std::string why_;
  std::thread listener_;
};

// A file whose reads the kernel refuses: every read of it fails with EIO (EPERM where the
// kernel cannot give another errno).
class RefusedReads {
 public:
  explicit RefusedReads(const std::string& path);

  bool available() const { return listener_.available(); }
  const std::string& why() const { return listener_.why(); }
  // The errno that the refused reads got (EIO, or EPERM on older kernels).
  int error() const { return error_; }

 private:
  std::atomic<int> error_;
  ReadListener listener_;
};

// A folder that the kernel refuses to open, so that no process, root's neither, can list it:
// as a card's folder that cannot be read.
class RefusedFolder {
 public:
  explicit RefusedFolder(const std::string& path);

  bool available() const { return listener_.available(); }
  const std::string& why() const { return listener_.why(); }

 private:
  ReadListener listener_;
};

// A file whose first read waits until `change` has run (on the listener's thread): a change of
// what its name holds between a reader's open and its read, which then reads what the open
// file holds.
class ChangedAtFirstRead {
 public:
  ChangedAtFirstRead(const std::string& path, std::function<void()> change);

  bool available() const { return listener_.available(); }
  const std::string& why() const { return listener_.why(); }
  bool changed() const { return changed_; }

 private:
  std::function<void()> change_;
  std::atomic<bool> changed_{false};
  ReadListener listener_;
};

}  // namespace fotarel::test
