// SPDX-License-Identifier: GPL-3.0-or-later
// Where a run's log lines and progress go: the window's log pane and bar, the CLI's output,
// or a test's recording.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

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

// A sink that passes everything on to another, or, between Hold and Release, keeps each
// line under a slot and passes them on in the slots' order: so that files taken in another
// order than their list's still log in the list's.
class HeldLog : public LogSink {
 public:
  explicit HeldLog(LogSink& to) : to_(to) {}
  void Hold(std::size_t count) { held_.assign(count, std::vector<Entry>()); }
  void Into(std::size_t slot) { slot_ = slot; }
  void Release() {
    std::vector<std::vector<Entry>> held;
    held.swap(held_);
    for (const auto& entries : held) {
      for (const Entry& e : entries) {
        if (e.kind == Entry::Kind::Line) to_.Line(e.text);
        if (e.kind == Entry::Kind::Refusal) to_.Refusal(e.text);
        if (e.kind == Entry::Kind::File) to_.File({e.outcome, e.text, e.target, e.note});
      }
    }
  }

  void Line(std::string_view line) override {
    if (held_.empty()) return to_.Line(line);
    held_[slot_].push_back({Entry::Kind::Line, std::string(line), {}, {}});
  }
  void Refusal(std::string_view line) override {
    if (held_.empty()) return to_.Refusal(line);
    held_[slot_].push_back({Entry::Kind::Refusal, std::string(line), {}, {}});
  }
  void File(const FileRecord& record) override {
    if (held_.empty()) return to_.File(record);
    held_[slot_].push_back({Entry::Kind::File, std::string(record.name), std::string(record.target),
                            std::string(record.note), record.outcome});
  }

 private:
  struct Entry {
    enum class Kind { Line, Refusal, File } kind;
    std::string text, target, note;  // text: the line, or the record's name
    FileRecord::Outcome outcome = FileRecord::Outcome::Copied;
  };
  LogSink& to_;
  std::vector<std::vector<Entry>> held_;
  std::size_t slot_ = 0;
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
