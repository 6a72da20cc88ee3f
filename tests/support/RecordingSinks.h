// SPDX-License-Identifier: GPL-3.0-or-later
// Sinks that keep what a run reports, for comparing whole line lists.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "LogSink.h"

namespace fotarel::test {

class RecordingLog : public LogSink {
 public:
  void Line(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

class RecordingProgress : public ProgressSink {
 public:
  void Begin(int max) override {
    maximum = max;
    visible = true;
    ++begins;
  }
  void Position(int position) override { positions.push_back(position); }
  void End() override { visible = false; }
  void Done(int files) override { done.push_back(files); }

  int maximum = -1;
  int begins = 0;
  bool visible = false;
  std::vector<int> positions;
  std::vector<int> done;
};

}  // namespace fotarel::test
