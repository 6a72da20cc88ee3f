// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunDisplay.h"

#include <QEventLoop>
#include <QPlainTextEdit>
#include <QTimer>

#include <algorithm>

#include <exception>
#include <thread>

#include "Controls.h"
#include "EngineTexts.h"
#include "Summary.h"
#include "Text.h"

namespace fotarel {

namespace {

// Often enough for the bar and the log to follow the run smoothly.
constexpr int kRepaintMilliseconds = 50;
// Before this, too few files have gone through for their pace to say much.
constexpr qint64 kEstimateAfterMilliseconds = 2000;

}  // namespace

RunDisplay::RunDisplay(QPlainTextEdit& log, TProgressBar& bar,
                       std::function<void(const QString&)> status)
    : log_(log), bar_(bar), status_(std::move(status)) {}

void RunDisplay::Run(const std::function<void(LogSink&, ProgressSink&)>& run) {
  clock_.start();
  std::exception_ptr failure;
  QEventLoop loop;
  std::thread worker([&] {
    try {
      run(*this, *this);
    } catch (...) {
      failure = std::current_exception();
    }
    // Posted, so that it arrives however soon the run ends: the loop below always waits
    // for it.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, &loop, [this] { Show(); });
  tick.start(kRepaintMilliseconds);
  loop.exec();
  worker.join();
  Show();
  if (failure) std::rethrow_exception(failure);
}

void RunDisplay::Line(std::string_view line) {
  const std::lock_guard guard(lock_);
  pending_.emplace_back(line);
}

void RunDisplay::Begin(int maximum) {
  maximum_ = maximum;
}

void RunDisplay::Position(int position) {
  position_ = position;
}

void RunDisplay::End() {
  ended_ = true;
}

void RunDisplay::Done(int files) {
  done_ = files;
}

// The lines first: End comes after the last of them, which the next look then shows.
void RunDisplay::Show() {
  std::vector<std::string> lines;
  {
    const std::lock_guard guard(lock_);
    lines.swap(pending_);
  }
  if (!lines.empty()) {
    QStringList shown;
    shown.reserve(static_cast<qsizetype>(lines.size()));
    for (const std::string& line : lines) shown.push_back(TranslatedLine(line));
    log_.appendPlainText(shown.join(u'\n'));
  }
  if (const int maximum = maximum_; maximum != shownMaximum_ && maximum >= 0) {
    shownMaximum_ = maximum;
    bar_.SetMax(maximum);
    bar_.show();
  }
  if (const int position = position_; position != shownPosition_ && position >= 0) {
    shownPosition_ = position;
    bar_.SetPosition(position);
  }
  if (const int done = done_; done != shownDone_ && shownMaximum_ >= 0) {
    shownDone_ = done;
    status_(ProgressText(done, shownMaximum_ + 1, clock_.elapsed()));
  }
  if (ended_ && !shownEnd_) {
    shownEnd_ = true;
    bar_.hide();
  }
}

namespace {

class Texts {
  Q_DECLARE_TR_FUNCTIONS(fotarel::RunDisplay)

 public:
  static QString Count(int done, int total) {
    return tr("%1 of %2")
        .arg(QString::fromStdString(WithThousands(done)),
             QString::fromStdString(WithThousands(total)));
  }
  static QString Left(qint64 seconds) { return tr(", about %1 left").arg(Duration(seconds)); }

 private:
  static QString Duration(qint64 seconds) {
    if (seconds < 60) return tr("%1 s").arg(std::max<qint64>(seconds, 1));
    if (seconds < 3600) return tr("%1 min %2 s").arg(seconds / 60).arg(seconds % 60);
    return tr("%1 h %2 min").arg(seconds / 3600).arg(seconds % 3600 / 60);
  }
};

}  // namespace

QString ProgressText(int done, int total, qint64 elapsedMilliseconds) {
  QString text = Texts::Count(done, total);
  if (done > 0 && done < total && elapsedMilliseconds >= kEstimateAfterMilliseconds)
    text += Texts::Left(elapsedMilliseconds * (total - done) / done / 1000);
  return text;
}

}  // namespace fotarel
