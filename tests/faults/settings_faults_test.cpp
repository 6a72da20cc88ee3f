// SPDX-License-Identifier: GPL-3.0-or-later
// The settings store under faults that a desktop sees: a program killed in the middle of a
// write, several copies writing at once while they are killed, and a settings folder that
// cannot be written. Each case checks the file afterwards: whole, every acknowledged write
// in it, nothing left beside it.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ScopedEnv.h"
#include "Settings.h"
#include "TempDir.h"
#include "reg.h"

namespace fotarel {
namespace {

using test::ListNames;
using test::ReadFile;
using test::TempDir;

const std::string kKey = "Software\\Brenlow\\Fotarel";

class SettingsFaults : public ::testing::Test {
 protected:
  std::string Folder() const { return config_ + "/fotarel"; }
  std::string File() const { return Folder() + "/settings"; }

  TempDir dir_;
  std::string config_ = dir_ / "config";
  test::ScopedEnv configHome_{"XDG_CONFIG_HOME", config_};
};

// A writer that stores 1, 2, 3, ... as its value and reports each number on `ack` once the
// store has returned, until it is killed.
pid_t StartWriter(const std::string& name, int from, int ack) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  for (int n = from;; ++n) {
    WriteRegString(kKey, name, std::to_string(n));
    if (::write(ack, &n, sizeof n) != sizeof n) ::_exit(1);
  }
}

// The last number a killed writer reported, or `none`.
int LastReported(int ack, int none) {
  int n = none, got = 0;
  while (::read(ack, &got, sizeof got) == sizeof got) n = got;
  return n;
}

struct KillCase {
  const char* name;
  int writers;
};

// A large value makes each write of the file long enough to be killed inside it.
TEST_F(SettingsFaults, KilledWritersLeaveAWholeFileWithEveryAcknowledgedWrite) {
  const KillCase cases[] = {{"one writer killed again and again", 1},
                            {"four writers at once, all killed", 4}};
  const std::string ballast(300 * 1024, 'b');
  std::mt19937 random(8);
  for (const KillCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    config_ = dir / "config";
    ::setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
    WriteRegString(kKey, "ballast", ballast);
    std::vector<int> stored(c.writers, 0);
    for (int round = 0; round < 12; ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      std::vector<pid_t> pids;
      std::vector<int> acks;
      for (int w = 0; w < c.writers; ++w) {
        int pipe[2];
        ASSERT_EQ(::pipe(pipe), 0);
        pids.push_back(StartWriter("w" + std::to_string(w), stored[w] + 1, pipe[1]));
        ::close(pipe[1]);
        acks.push_back(pipe[0]);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5 + random() % 60));
      for (pid_t pid : pids) ::kill(pid, SIGKILL);
      for (pid_t pid : pids) ::waitpid(pid, nullptr, 0);

      // The file reads whole, and each writer's value is the last one it saw stored, or the
      // one it was storing when it was killed.
      EXPECT_EQ(ReadRegString(kKey, "ballast", "lost"), ballast);
      for (int w = 0; w < c.writers; ++w) {
        const int acknowledged = LastReported(acks[w], stored[w]);
        ::close(acks[w]);
        const int now = std::stoi(ReadRegString(kKey, "w" + std::to_string(w), "0"));
        EXPECT_GE(now, acknowledged) << "an acknowledged write was lost";
        EXPECT_LE(now, acknowledged + 1);
        stored[w] = now;
      }
      const std::string names = ListNames(Folder());
      EXPECT_EQ(names.find("damaged"), std::string::npos) << names;
      // The next write finds the lock free and removes what a killed writer left.
      WriteRegString(kKey, "round", std::to_string(round));
      EXPECT_EQ(ListNames(Folder()), "settings settings.lock");
    }
  }
}

struct Unmount {
  std::string folder;
  ~Unmount() {
    if (!folder.empty()) ::umount2(folder.c_str(), MNT_DETACH);
  }
};

struct ReadOnlyCase {
  const char* name;
  bool mount;  // a read-only file system rather than a folder without write permission
};

// Runs `body` in a child; as root, a folder's permissions bind only another user, so the
// child becomes one. True when the child returns true.
template <class Body>
bool InChild(bool asOtherUser, Body body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (asOtherUser && ::geteuid() == 0) {
      const passwd* nobody = ::getpwnam("nobody");
      if (!nobody || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) ::_exit(2);
    }
    ::_exit(body() ? 0 : 1);
  }
  int status = 0;
  return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(SettingsFaults, ReadOnlyFolderRefusesTheWriteAndKeepsTheStore) {
  const ReadOnlyCase cases[] = {{"folder without write permission", false},
                                {"read-only file system", true}};
  for (const ReadOnlyCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    config_ = dir / "config";
    ::setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);  // another user reaches the folder
    ASSERT_EQ(::mkdir(config_.c_str(), 0755), 0);
    if (c.mount &&
        (::geteuid() != 0 || ::mount("fotarel-ro", config_.c_str(), "tmpfs", 0, "mode=755"))) {
      std::printf("[ SKIPPED  ] %s: mounting a file system needs root\n", c.name);
      continue;
    }
    const Unmount unmount{c.mount ? config_ : std::string()};
    WriteRegString(kKey, "input", "/photos/card/");
    WriteRegString(kKey, "output", "/photos/sorted/");
    const std::string before = ReadFile(File());
    if (c.mount) {
      ASSERT_EQ(::mount(nullptr, config_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    } else {
      ASSERT_EQ(::chmod(Folder().c_str(), 0555), 0);
      ASSERT_EQ(::chmod(File().c_str(), 0644), 0);
    }
    const std::string reason = c.mount ? "Read-only file system" : "Permission denied";
    EXPECT_TRUE(InChild(!c.mount, [&] {
      try {
        WriteRegString(kKey, "input", "/photos/new/");
        return false;
      } catch (const RegError& e) {
        // The user is told which value and why; the folders read as they were.
        return std::string(e.what()).starts_with("Failed to set data for 'input'") &&
               std::string(e.what()).find(reason) != std::string::npos &&
               ReadRegString(kKey, "input", "lost") == "/photos/card/" &&
               ReadRegString(kKey, "output", "lost") == "/photos/sorted/";
      }
    }));
    EXPECT_EQ(ReadFile(File()), before);
    EXPECT_EQ(ListNames(Folder()), "settings settings.lock");
    if (!c.mount) ::chmod(Folder().c_str(), 0700);
  }
}

}  // namespace
}  // namespace fotarel
