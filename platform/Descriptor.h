// SPDX-License-Identifier: GPL-3.0-or-later
// An open file descriptor, owned: closed when its owner goes, handed on when moved. Every
// file, folder, lock and flush of the program holds its descriptor in one of these.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace fotarel::platform {

class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  ~Descriptor() { Close(); }

  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  // The descriptor, now the caller's to close.
  int Release() { return std::exchange(fd_, -1); }
  // Closes the one held and holds `fd` instead.
  void Reset(int fd = -1) {
    Close();
    fd_ = fd;
  }
  // 0 or the errno. NFS and FUSE can report a failed write only here. Never retried: on
  // Linux the descriptor is gone whatever close returns, and another thread may already
  // have been given its number.
  int Close() {
    if (fd_ < 0) return 0;
    return ::close(std::exchange(fd_, -1)) == 0 ? 0 : errno;
  }

 private:
  int fd_ = -1;
};

}  // namespace fotarel::platform
