// SPDX-License-Identifier: GPL-3.0-or-later
// File > "Problems…": what the last run could not do, one row a file (the file, the reason
// and what to do), to be copied as text into a message or a note.
#pragma once

#include <QDialog>
#include <QString>

#include <vector>

#include "Problems.h"

class QTableWidget;
class QPushButton;

namespace fotarel {

// What to do about a problem, in the user's language.
QString RemedyText(Remedy remedy);

class TProblemsForm : public QDialog {
  Q_OBJECT
 public:
  explicit TProblemsForm(QWidget* parent);

  void SetProblems(const std::vector<Problem>& problems);
  // The rows as lines of tab-separated columns under a line of the captions.
  QString Text() const;

  QTableWidget* Table;
  QPushButton* CopyButton;
  QPushButton* CloseButton;

 private:
  void CopyClick();
};

}  // namespace fotarel
