// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunProgram.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>

#include "TempDir.h"

extern char** environ;

namespace fotarel::test {

Started::Started(const std::string& program, const std::vector<std::string>& args,
                 const std::string& scratchFolder) {
  static std::atomic<int> serial{0};
  const std::string stem = scratchFolder + "/run" + std::to_string(serial++);
  outPath_ = stem + ".out";
  errPath_ = stem + ".err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
}

ProgramResult Started::Finish() {
  ProgramResult r;
  if (pid_ > 0) {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    pid_ = -1;
  }
  r.out = ReadFile(outPath_);
  r.err = ReadFile(errPath_);
  return r;
}

bool Started::Ended() const {
  siginfo_t info{};
  // WNOWAIT: Finish still collects it.
  return pid_ <= 0 ||
         (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
          info.si_pid == pid_);
}

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& scratchFolder) {
  return Started(program, args, scratchFolder).Finish();
}

}  // namespace fotarel::test
