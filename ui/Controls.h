// SPDX-License-Identifier: GPL-3.0-or-later
// Small controls of the main window that Qt has no exact match for.
#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QStatusBar>

#include <string>
#include <vector>

class QButtonGroup;

namespace fotarel {

// An edit field that holds a path's bytes exactly, even where they are not valid UTF-8, and
// shows their readable form. Text typed or set as a QString counts as UTF-8.
class TPathEdit : public QLineEdit {
  Q_OBJECT
 public:
  std::string Path() const;
  void SetPath(std::string path);

 private:
  std::string path_;
  QString shown_;  // what SetPath put in the field; a different text was set since
};

// Check boxes and radio items take a click anywhere on them, not only on the mark and the
// caption: CheckBox1 lies over its radio group, and a short caption such as "-" would leave
// most of the control dead.
class TCheckBox : public QCheckBox {
  Q_OBJECT
 protected:
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

class TRadioButton : public QRadioButton {
  Q_OBJECT
 public:
  using QRadioButton::QRadioButton;

 protected:
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

// A label that takes the width of its caption (the layout table gives it a width of 0); its
// height stays.
// Q_OBJECT, here as on every control class, lets findChildren and qobject_cast tell it from
// a plain QLabel such as a status bar panel.
class TLabel : public QLabel {
  Q_OBJECT
 public:
  void SetCaption(const QString& caption);
  void Fit() { SetCaption(text()); }
};

// A group box with one column of radio buttons sharing its height below the caption.
// Click is raised when the selected item changes, by the user or by SetItemIndex; choosing
// the item that is already selected raises nothing.
class TRadioGroup : public QGroupBox {
  Q_OBJECT
 public:
  TRadioGroup();
  void SetItems(const QStringList& items);
  int ItemIndex() const;  // -1 when none is selected
  void SetItemIndex(int index);
  QRadioButton* Item(int index) const { return items_.at(static_cast<std::size_t>(index)); }

 signals:
  void Click();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Arrange();
  QButtonGroup* group_;
  std::vector<QRadioButton*> items_;
};

// A status bar with fixed-width panels and a last one that takes the rest. A click anywhere
// on it (outside the size grip) raises Click.
class TStatusBar : public QStatusBar {
  Q_OBJECT
 public:
  // One width per panel but the last.
  explicit TStatusBar(const std::vector<int>& panelWidths);
  QString PanelText(int panel) const;
  void SetPanelText(int panel, const QString& text);

 signals:
  void Click();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Fit();
  std::vector<QLabel*> panels_;
  std::vector<QString> texts_;  // whole, as set
  bool pressed_ = false;
};

// A progress bar whose maximum may equal its minimum (one file to go) without turning into
// Qt's busy indicator.
class TProgressBar : public QProgressBar {
  Q_OBJECT
 public:
  TProgressBar();
  int Max() const { return max_; }
  void SetMax(int max);
  int Position() const { return value(); }
  void SetPosition(int position) { setValue(position); }

 private:
  int max_;
};

}  // namespace fotarel
