// SPDX-License-Identifier: GPL-3.0-or-later
// Unit about: the About window, TAboutForm, with the product's name and version, the maker's
// logo and web addresses and a short description.
#pragma once

#include <QDialog>
#include <string>

#include "Seams.h"

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTextEdit;

namespace fotarel {

// Created hidden at start-up, after the main window has set ProgramVersion, and shown
// modally by the Help menu's "About..."; the same window serves every showing. Fixed size,
// laid out in pixels for 96 pixels per inch at any desktop text size, with no close button
// in its caption bar.
class TAboutForm : public QDialog {
  Q_OBJECT

 public:
  TAboutForm(ShellOpen& shell, const std::string& ProgramVersion, QWidget* parent = nullptr);

  QPushButton* Button1 = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QPlainTextEdit* Memo2 = nullptr;
  QLabel* Image2 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QTextEdit* RichEdit1 = nullptr;

  void Button1Click(QObject* Sender);
  void FormCreate(QObject* Sender);
  void Image2Click(QObject* Sender);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void BuildControls();
  void FillTexts();

  ShellOpen& shell_;
  std::string programVersion_;
  bool placed_ = false;
};

}  // namespace fotarel
