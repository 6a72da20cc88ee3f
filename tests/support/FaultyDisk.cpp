// SPDX-License-Identifier: GPL-3.0-or-later
#include "FaultyDisk.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "TempDir.h"

extern char** environ;

namespace fotarel::test {

namespace {

constexpr long kFuseMagic = 0x65735546;

bool IsFuseMount(const std::string& folder) {
  struct statfs fs;
  return ::statfs(folder.c_str(), &fs) == 0 && fs.f_type == kFuseMagic;
}

}  // namespace

FaultyDisk::FaultyDisk(const std::string& folder)
    : store_(folder + "/store"), mount_(folder + "/disk") {
#ifndef FOTAREL_FAULTY_DISK_FS
  why_ = "built without libfuse3 (Debian: libfuse3-dev)";
#else
  if (::geteuid() != 0)
    why_ = "mounting needs root";
  else if (::access("/dev/fuse", R_OK | W_OK) != 0)
    why_ = "/dev/fuse is missing";
  if (!why_.empty()) return;
  ::mkdir(store_.c_str(), 0755);
  ::mkdir(mount_.c_str(), 0755);
  std::vector<std::string> args = {FOTAREL_FAULTY_DISK_FS, store_, mount_, "-f", "-o",
                                   "allow_other"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string log = folder + "/fs.log";
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  pid_t pid = -1;
  if (posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  pid_ = pid;
  for (int attempt = 0; attempt < 100 && pid_ > 0 && !IsFuseMount(mount_); ++attempt)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (!IsFuseMount(mount_)) why_ = "fotarel-faulty-disk-fs did not mount: " + ReadFile(log);
#endif
}

FaultyDisk::~FaultyDisk() {
  if (pid_ <= 0) return;
  // A loop device may hold the image a moment after its detach.
  for (int attempt = 0; attempt < 50 && IsFuseMount(mount_); ++attempt) {
    if (::umount2(mount_.c_str(), 0) == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (IsFuseMount(mount_)) {
    // Still held (a loop device over an image): the daemon goes, and the image's users get
    // errors from then on.
    ::umount2(mount_.c_str(), MNT_DETACH);
    ::kill(pid_, SIGKILL);
  }
  int status = 0;
  ::waitpid(pid_, &status, 0);
}

std::string FaultyDisk::Set(const std::string& faults) {
  const int fd = ::open((mount_ + "/.faults").c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return "cannot open .faults";
  const std::string text = faults.empty() ? "\n" : faults;
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return written ? std::string() : "fotarel-faulty-disk-fs refused: " + faults;
}

std::string FaultyDisk::State() const {
  return ReadFile(mount_ + "/.faults");
}

std::uint64_t FaultyDisk::EndOfData(const std::string& image, std::uint64_t block) {
  const int fd = ::open(image.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  std::uint64_t end = 0;
  std::vector<char> buffer(block);
  for (std::uint64_t at = 0;; at += block) {
    const ssize_t n = ::pread(fd, buffer.data(), block, static_cast<off_t>(at));
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      if (buffer[i] != 0) {
        end = at + block;
        break;
      }
    }
  }
  ::close(fd);
  return end;
}

}  // namespace fotarel::test
