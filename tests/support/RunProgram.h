// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a real program with its standard output and error caught in files.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace fotarel::test {

struct ProgramResult {
  int status = -1;  // the exit status, -1 when it did not exit
  std::string out, err;
};

// A program started in the background; Finish waits for it.
class Started {
 public:
  Started(const std::string& program, const std::vector<std::string>& args,
          const std::string& scratchFolder);
  ProgramResult Finish();
  // Whether it has ended, without waiting; the file its standard output goes to.
  bool Ended() const;
  const std::string& OutputPath() const { return outPath_; }
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  std::string outPath_, errPath_;
};

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& scratchFolder);

}  // namespace fotarel::test
