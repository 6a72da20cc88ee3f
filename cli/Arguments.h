// The command line of fotarel-cli, parsed into the options of one run.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "BatchRun.h"

namespace fotarel::cli {

struct Arguments {
  std::string inputFolder;
  std::string outputFolder;
  bool allFiles = false;
  RunOptions run;
  bool help = false;
};

// Throws UsageError with a short message naming the wrong argument.
Arguments ParseArguments(const std::vector<std::string>& args);

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

extern const char* const kUsage;

}  // namespace fotarel::cli
