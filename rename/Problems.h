// SPDX-License-Identifier: GPL-3.0-or-later
// What a run could not do, file by file, for a window that lists it: the file, why, and what
// the user can do about it. The lines come from the run's log as it goes, unchanged.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "LogSink.h"

namespace fotarel {

// What helps, by the kind of refusal.
enum class Remedy {
  ReadAgain,     // the photo could not be read: the card or its reader
  FreeSpace,     // the disk is full
  NameTaken,     // another file has the new name
  OutputFolder,  // the output folder, or a date folder in it, cannot take copies
  Permission,    // the folder may not be written
  FailingDisk,   // a copy read back differs, or could not be read back
  RunAgain,      // anything else
};

struct Problem {
  std::string file;    // the listed name; empty for a refusal of the whole run
  std::string reason;  // the run's own words
  Remedy remedy = Remedy::RunAgain;
};

// The remedy for a reason as the run words it.
Remedy RemedyFor(std::string_view reason);

// Passes every line to `next` and keeps the refusals: each with the file its record names,
// and those that name no record (a flush that failed, a run that did not start) as they are.
class ProblemList : public LogSink {
 public:
  explicit ProblemList(LogSink& next) : next_(next) {}

  void Line(std::string_view line) override { next_.Line(line); }
  void Refusal(std::string_view line) override;
  void File(const FileRecord& record) override;

  // The problems of the run, in the order they came; `verdict` (the run's last line, which
  // says what the refusals mean for the card) is none of them.
  std::vector<Problem> Take(const std::string& verdict);

 private:
  LogSink& next_;
  std::vector<Problem> problems_;
  std::vector<std::string> loose_;  // refusal lines that no record has taken yet
  std::vector<std::size_t> order_;  // where each loose line stood among the problems
};

}  // namespace fotarel
