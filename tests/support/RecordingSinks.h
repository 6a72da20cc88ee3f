// SPDX-License-Identifier: GPL-3.0-or-later
// Sinks that keep what a run reports, for comparing whole line lists.
#pragma once

#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "LogSink.h"
#include "TempDir.h"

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

// Another writer that fills a folder's disk once the run has found room there, leaving
// `leave` bytes free.
class FillAtBegin : public RecordingProgress {
 public:
  FillAtBegin(std::string folder, std::uint64_t leave)
      : folder_(std::move(folder)), leave_(leave) {}
  void Begin(int maximum) override {
    if (begins == 0) {
      struct statvfs fs;
      ASSERT_EQ(::statvfs(folder_.c_str(), &fs), 0);
      WriteFile(folder_ + "/filler", std::string(fs.f_bavail * fs.f_frsize - leave_, 'f'));
    }
    RecordingProgress::Begin(maximum);
  }

 private:
  std::string folder_;
  std::uint64_t leave_;
};

}  // namespace fotarel::test
