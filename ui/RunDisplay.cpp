#include "RunDisplay.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPlainTextEdit>
#include <QWidget>

#include "Controls.h"
#include "Text.h"

namespace fotarel {

namespace {

// Often enough for the bar and the log to follow the run smoothly.
constexpr int kRepaintMilliseconds = 50;

}  // namespace

RunDisplay::RunDisplay(QPlainTextEdit& log, TProgressBar& bar) : log_(log), bar_(bar) {
  sinceRepaint_.start();
}

RunDisplay::~RunDisplay() { Flush(); }

void RunDisplay::Line(std::string_view line) {
  pending_.push_back(Readable(line));
  Repaint();
}

void RunDisplay::Begin(int maximum) {
  bar_.SetMax(maximum);
  bar_.show();
  Repaint(true);
}

void RunDisplay::Position(int position) {
  bar_.SetPosition(position);
  Repaint();
}

void RunDisplay::End() {
  Flush();
  bar_.hide();
}

void RunDisplay::Flush() {
  if (pending_.isEmpty()) return;
  log_.appendPlainText(pending_.join(u'\n'));
  pending_.clear();
}

void RunDisplay::Repaint(bool now) {
  if (!now && sinceRepaint_.elapsed() < kRepaintMilliseconds) return;
  Flush();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  sinceRepaint_.restart();
}

InputBlocker::InputBlocker(QWidget& window) : window_(window) {
  QCoreApplication::instance()->installEventFilter(this);
}

InputBlocker::~InputBlocker() {
  // Input held back while the run repainted arrives now, and is dropped.
  QCoreApplication::processEvents();
  QCoreApplication::instance()->removeEventFilter(this);
}

bool InputBlocker::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
      return true;
    case QEvent::Close:
      // The window's close box; the program's own close requests do not come during a run.
      if (watched != &window_ || !event->spontaneous()) return false;
      event->ignore();  // a close event left accepted would still close the window
      return true;
    default:
      return false;
  }
}

}  // namespace fotarel
