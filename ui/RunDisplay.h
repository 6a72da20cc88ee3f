// SPDX-License-Identifier: GPL-3.0-or-later
// How a batch run shows in the window. The run goes on a thread of its own, so that the
// window keeps painting and can be told to stop even while a large video is copied; the
// window's thread takes the run's lines in batches and follows its count.
//
// Lines wait in a buffer until the next look: appending them one by one would lay out the
// log pane once per file.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "LogSink.h"

class QPlainTextEdit;

namespace fotarel {

class TProgressBar;

// What the status bar says while a run goes: "120 of 3,400", and once the pace of the first
// two seconds is known ", about 2 min 10 s left".
QString ProgressText(int done, int total, qint64 elapsedMilliseconds);

class RunDisplay : public LogSink, public ProgressSink {
 public:
  // `status` shows the count and the time left while the run goes.
  RunDisplay(QPlainTextEdit& log, TProgressBar& bar, std::function<void(const QString&)> status);

  // Runs `run` with this display as its sinks on a thread of its own, while the window's
  // events go on, and returns once it has ended. An error that ends the run is thrown here,
  // after the lines before it are shown.
  void Run(const std::function<void(LogSink&, ProgressSink&)>& run);

  // From the window's thread: the run ends after the file in hand.
  void RequestStop() { stop_ = true; }

  // The run's side, on its thread.
  void Line(std::string_view line) override;
  void Begin(int maximum) override;
  void Position(int position) override;
  void End() override;
  void Done(int files) override;
  bool StopRequested() override { return stop_; }

 private:
  // The window's side: what the run did since the last look.
  void Show();

  QPlainTextEdit& log_;
  TProgressBar& bar_;
  std::function<void(const QString&)> status_;
  QElapsedTimer clock_;

  std::mutex lock_;  // guards pending_
  std::vector<std::string> pending_;
  std::atomic<int> maximum_{-1};   // -1 until Begin
  std::atomic<int> position_{-1};  // -1 until the first Position
  std::atomic<int> done_{0};
  std::atomic<bool> ended_{false};
  std::atomic<bool> stop_{false};
  int shownMaximum_ = -1, shownPosition_ = -1, shownDone_ = -1;
  bool shownEnd_ = false;
};

}  // namespace fotarel
