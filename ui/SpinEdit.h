// SPDX-License-Identifier: GPL-3.0-or-later
// An edit field for a whole number with two small arrow buttons.
//
// Qt's spin box corrects and rejects text while it is typed; this one lets the user type
// freely (digits, signs and the decimal separator), reads the text as the value, and holds
// a typed value within the bounds only once the field loses the focus. A field whose minimum
// equals its maximum has no bounds.
#pragma once

#include <QLineEdit>

#include <cstdint>

class QToolButton;

namespace fotarel {

class TSpinEdit : public QLineEdit {
  Q_OBJECT
 public:
  TSpinEdit();

  int MinValue() const { return min_; }
  int MaxValue() const { return max_; }
  void SetBounds(int min, int max);

  // The text read as a whole number; a text that is not one reads as the minimum.
  int Value() const;
  void SetValue(int value);  // held within the bounds, if there are any

  // One step up or down, as the arrow keys and buttons do.
  void Step(int delta);

  QToolButton* UpButton() const { return up_; }
  QToolButton* DownButton() const { return down_; }

 signals:
  // A key was refused (the field beeps too); for tests, which cannot hear.
  void KeyRefused();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool Bounded() const { return min_ != max_; }
  std::int64_t Held(std::int64_t value) const;
  bool Accepts(const QString& typed) const;

  int min_ = 0;
  int max_ = 0;
  QToolButton* up_;
  QToolButton* down_;
};

}  // namespace fotarel
