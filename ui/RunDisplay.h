// How a batch run shows in the window: log lines in the log pane, progress in the bar.
//
// The run goes on the window's thread and does not return to the event loop until it ends,
// so now and then it lets the window repaint (user input excluded). Lines wait in a buffer
// until then: appending them one by one would lay out the pane once per file.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>

#include "LogSink.h"

class QPlainTextEdit;

namespace fotarel {

class TProgressBar;

class RunDisplay : public LogSink, public ProgressSink {
 public:
  RunDisplay(QPlainTextEdit& log, TProgressBar& bar);
  ~RunDisplay() override;  // shows the lines still buffered, also after an error

  void Line(std::string_view line) override;
  void Begin(int maximum) override;
  void Position(int position) override;
  void End() override;

  void Flush();

 private:
  void Repaint(bool now = false);

  QPlainTextEdit& log_;
  TProgressBar& bar_;
  QStringList pending_;
  QElapsedTimer sinceRepaint_;
};

// While one exists, `window` takes no input: the clicks and keys that arrive meanwhile are
// dropped at the end, not delivered late (a second click on "Rename!" must not start a
// second run once the first is done).
class InputBlocker : public QObject {
 public:
  explicit InputBlocker(QWidget& window);
  ~InputBlocker() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& window_;
};

}  // namespace fotarel
