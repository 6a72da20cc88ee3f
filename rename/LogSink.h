// SPDX-License-Identifier: GPL-3.0-or-later
// Where a run's log lines and progress go: the window's log pane and bar, the CLI's output,
// or a test's recording.
#pragma once

#include <string_view>

namespace fotarel {

// What became of one listed file, for a program to read: the names exactly as they are.
struct FileRecord {
  enum class Outcome { Copied, AlreadyThere, Skipped, WithoutDate, Refused };
  Outcome outcome = Outcome::Copied;
  std::string_view name;    // the listed name
  std::string_view target;  // below the output folder, date folders included; empty: none
  std::string_view note;    // why skipped or refused, or what else went wrong; may be empty
};

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void Line(std::string_view line) = 0;
  // A line that says a file was not copied, or its copy is not safe: a sink that shows only
  // these overrides it.
  virtual void Refusal(std::string_view line) { Line(line); }
  // After the lines of each listed file, what became of it.
  virtual void File(const FileRecord& /*record*/) {}
};

class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  virtual void Begin(int maximum) = 0;  // the bar is shown, range 0 to maximum
  virtual void Position(int position) = 0;
  virtual void End() = 0;  // the bar is hidden
  // After each turn, the skipped files' too: `files` have had theirs. The files of one shot
  // (a RAW and its JPEG) have one turn together.
  virtual void Done(int /*files*/) {}
  // Asked before each turn, on the thread that gives the turns: true ends the run there,
  // between two files, never between the files of one shot.
  virtual bool StopRequested() { return false; }
};

}  // namespace fotarel
