// SPDX-License-Identifier: GPL-3.0-or-later
#include "SpinEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QToolButton>

#include <algorithm>
#include <limits>

#include "Text.h"
#include "TimeShift.h"

namespace fotarel {

namespace {

// The arrow buttons' column at the field's right end.
constexpr int kButtonWidth = 15;

QToolButton* ArrowButton(QWidget* parent, Qt::ArrowType arrow) {
  auto* button = new QToolButton(parent);
  button->setArrowType(arrow);
  button->setAutoRepeat(true);
  button->setFocusPolicy(Qt::NoFocus);
  button->setCursor(Qt::ArrowCursor);
  return button;
}

}  // namespace

TSpinEdit::TSpinEdit()
    : up_(ArrowButton(this, Qt::UpArrow)), down_(ArrowButton(this, Qt::DownArrow)) {
  setTextMargins(0, 0, kButtonWidth, 0);
  setText(QString::number(0));
  connect(up_, &QToolButton::clicked, this, [this] { Step(1); });
  connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
}

void TSpinEdit::SetBounds(int min, int max) {
  min_ = min;
  max_ = max;
}

int TSpinEdit::Value() const { return ParseWholeNumber(Bytes(text())).value_or(min_); }

void TSpinEdit::SetValue(int value) { setText(QString::number(Held(value))); }

void TSpinEdit::Step(int delta) {
  setText(QString::number(Held(std::int64_t{Value()} + delta)));
}

// Within the bounds when there are any; within 32 bits always, so that stepping past the
// largest number stops there instead of wrapping round.
std::int64_t TSpinEdit::Held(std::int64_t value) const {
  if (Bounded()) return std::clamp<std::int64_t>(value, min_, max_);
  return std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                  std::numeric_limits<std::int32_t>::max());
}

// Digits, "+", "-" and the locale's decimal separator; control characters (Backspace, Delete,
// the Ctrl shortcuts) other than Enter.
bool TSpinEdit::Accepts(const QString& typed) const {
  const QString separator = locale().decimalPoint();
  for (QChar c : typed) {
    const bool control = (c.unicode() < 0x20 || c == u'\x7f') && c != u'\r' && c != u'\n';
    const bool number = (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || separator == c;
    if (!control && !number) return false;
  }
  return true;
}

void TSpinEdit::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Up:
      Step(1);
      return;
    case Qt::Key_Down:
      Step(-1);
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      break;
    default:
      if (Accepts(event->text())) {
        QLineEdit::keyPressEvent(event);
        return;
      }
  }
  event->accept();
  QApplication::beep();
  emit KeyRefused();
}

void TSpinEdit::focusOutEvent(QFocusEvent* event) {
  if (Bounded()) {
    const int value = Value();
    if (Held(value) != value) SetValue(value);
  }
  QLineEdit::focusOutEvent(event);
}

void TSpinEdit::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  const int half = height() / 2;
  up_->setGeometry(width() - kButtonWidth, 0, kButtonWidth, half);
  down_->setGeometry(width() - kButtonWidth, half, kButtonWidth, height() - half);
}

}  // namespace fotarel
