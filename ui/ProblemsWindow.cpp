// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProblemsWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "Text.h"

namespace fotarel {

QString RemedyText(Remedy remedy) {
  switch (remedy) {
    case Remedy::ReadAgain:
      return TProblemsForm::tr("Check the card and its reader, then run again.");
    case Remedy::FreeSpace:
      return TProblemsForm::tr("Make room on the disk, or choose another output folder.");
    case Remedy::NameTaken:
      return TProblemsForm::tr(
          "Another file has the name: choose Options > When the name is taken > Add a counter.");
    case Remedy::OutputFolder:
      return TProblemsForm::tr("Check the output folder and its date folders, then run again.");
    case Remedy::Permission:
      return TProblemsForm::tr("The folder may not be written: choose one you may write to.");
    case Remedy::FailingDisk:
      return TProblemsForm::tr(
          "The disk may be failing: keep the card and copy onto another disk.");
    case Remedy::RunAgain:
      break;
  }
  return TProblemsForm::tr("Run again; if it stays, copy the file by hand.");
}

TProblemsForm::TProblemsForm(QWidget* parent) : QDialog(parent) {
  setObjectName("ProblemsForm");
  setWindowTitle(tr("Problems"));
  Table = new QTableWidget(0, 3, this);
  Table->setObjectName("ProblemsTable");
  Table->setHorizontalHeaderLabels({tr("File"), tr("Reason"), tr("What to do")});
  Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Table->setSelectionBehavior(QAbstractItemView::SelectRows);
  Table->verticalHeader()->hide();
  Table->horizontalHeader()->setStretchLastSection(true);
  Table->setWordWrap(false);
  CopyButton = new QPushButton(tr("&Copy as text"), this);
  CopyButton->setObjectName("CopyProblems");
  CloseButton = new QPushButton(tr("C&lose"), this);
  CloseButton->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(CopyButton);
  buttons->addWidget(CloseButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Table);
  layout->addLayout(buttons);
  connect(CopyButton, &QPushButton::clicked, this, [this] { CopyClick(); });
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);
  resize(720, 320);
}

void TProblemsForm::SetProblems(const std::vector<Problem>& problems) {
  Table->setRowCount(static_cast<int>(problems.size()));
  for (int row = 0; row < Table->rowCount(); ++row) {
    const Problem& p = problems[static_cast<std::size_t>(row)];
    const QString texts[] = {Readable(p.file), Readable(p.reason), RemedyText(p.remedy)};
    for (int column = 0; column < 3; ++column) {
      auto* item = new QTableWidgetItem(texts[column]);
      item->setToolTip(texts[column]);
      Table->setItem(row, column, item);
    }
  }
  Table->resizeColumnsToContents();
}

QString TProblemsForm::Text() const {
  QStringList lines;
  QStringList captions;
  for (int column = 0; column < Table->columnCount(); ++column)
    captions << Table->horizontalHeaderItem(column)->text();
  lines << captions.join('\t');
  for (int row = 0; row < Table->rowCount(); ++row) {
    QStringList cells;
    for (int column = 0; column < Table->columnCount(); ++column)
      cells << Table->item(row, column)->text();
    lines << cells.join('\t');
  }
  return lines.join('\n') + '\n';
}

void TProblemsForm::CopyClick() {
  QApplication::clipboard()->setText(Text());
}

}  // namespace fotarel
