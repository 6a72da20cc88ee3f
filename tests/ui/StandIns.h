// SPDX-License-Identifier: GPL-3.0-or-later
// One stand-in for the three seams: a queue of scripted calls with their answers, and a log
// of the calls made. A call that was not scripted, or one of another kind than the next
// scripted one, is a fault; so is a scripted call that never came.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "Seams.h"

namespace fotarel::test {

struct Call {
  std::string kind;  // "SelectFolder", "Information", "Confirm", "Error", "Open"
  std::string text;  // the prompt, message or target
  friend bool operator==(const Call&, const Call&) = default;
};

class StandIns : public FolderPicker, public MessageBoxes, public ShellOpen {
 public:
  void Pick(std::string path) { script_.push_back({"SelectFolder", false, std::move(path)}); }
  void Cancel() { script_.push_back({"SelectFolder", false, std::nullopt}); }
  void Answer(bool yes) { script_.push_back({"Confirm", yes, std::nullopt}); }
  // A call that returns nothing: "Information", "Error" or "Open".
  void Expect(std::string kind) { script_.push_back({std::move(kind), false, std::nullopt}); }

  bool SelectFolder(const std::string& prompt, std::string& path) override {
    path.clear();
    const Scripted* answer = Next("SelectFolder", prompt);
    if (!answer || !answer->path) return false;
    path = *answer->path;
    return true;
  }
  void Information(const std::string& text) override { Next("Information", text); }
  bool Confirm(const std::string& text) override {
    const Scripted* answer = Next("Confirm", text);
    return answer && answer->yes;
  }
  void Error(const std::string& text) override { Next("Error", text); }
  void Open(const std::string& target) override { Next("Open", target); }

  // Faults and unused answers, one per line; empty when the script was followed exactly.
  std::string Unfinished() const {
    std::string report;
    for (const std::string& fault : faults_) report += fault + "\n";
    for (const Scripted& left : script_) report += "scripted " + left.kind + " never came\n";
    return report;
  }
  void Reset() {
    script_.clear();
    faults_.clear();
    calls.clear();
  }

  std::vector<Call> calls;

 private:
  struct Scripted {
    std::string kind;
    bool yes;
    std::optional<std::string> path;
  };
  const Scripted* Next(const std::string& kind, const std::string& text) {
    calls.push_back({kind, text});
    if (script_.empty() || script_.front().kind != kind) {
      faults_.push_back("unscripted " + kind + ": " + text);
      return nullptr;
    }
    current_ = script_.front();
    script_.pop_front();
    return &current_;
  }
  std::deque<Scripted> script_;
  std::vector<std::string> faults_;
  Scripted current_;
};

}  // namespace fotarel::test
