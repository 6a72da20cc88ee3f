// SPDX-License-Identifier: GPL-3.0-or-later
// File > "Problems…" after real runs: enabled only after one with refusals, a row for each
// (the file, the reason, what to do), and the rows copied as text.
#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "JpegBuilder.h"
#include "ProblemsWindow.h"
#include "WindowFixture.h"

using fotarel::TForm1;
using fotarel::test::TempDir;
using fotarel::test::WindowFixture;

class ProblemsWindowTest : public QObject {
  Q_OBJECT
  WindowFixture fixture;
  TForm1& form() { return fixture.form(); }

  void Run(const TempDir& in, const TempDir& out) {
    fixture.seams.Pick(in.path());
    QTest::mouseClick(form().Button1, Qt::LeftButton);
    fixture.seams.Pick(out.path());
    QTest::mouseClick(form().Button2, Qt::LeftButton);
    QTest::mouseClick(form().Button3, Qt::LeftButton);
  }

 private slots:
  void cleanup() { fixture.Finish(); }
  void listsTheRefusals();
  void checkEndsWithThePlan();
};

void ProblemsWindowTest::listsTheRefusals() {
  fixture.Start();
  TempDir in, out;
  in.Write("IMG_0001.JPG", fotarel::test::CameraJpeg("2006:08:30 18:42:11"));
  in.Write("IMG_0002.JPG", fotarel::test::CameraJpeg("2006:08:30 18:43:00"));
  in.Write("IMG_0003.JPG", fotarel::test::CameraJpeg("2006:08:30 18:44:00"));
  QVERIFY(!form().Problems1->isEnabled());
  Run(in, out);
  QVERIFY(!form().Problems1->isEnabled());  // all copied

  // Two of the names now hold other photos.
  out.Write("20060830-IMG_0002.JPG", "another photo");
  out.Write("20060830-IMG_0003.JPG", "another photo too");
  QTest::mouseClick(form().Button3, Qt::LeftButton);
  QVERIFY(form().Problems1->isEnabled());
  form().Problems1->trigger();
  fotarel::TProblemsForm* problems = form().ProblemsForm;
  QVERIFY(problems && problems->isVisible());
  QTableWidget& table = *problems->Table;
  QCOMPARE(table.rowCount(), 2);
  const QString remedy = fotarel::RemedyText(fotarel::Remedy::NameTaken);
  const QStringList rows[] = {{"IMG_0002.JPG", "a file of that name already exists", remedy},
                              {"IMG_0003.JPG", "a file of that name already exists", remedy}};
  for (int row = 0; row < 2; ++row)
    for (int column = 0; column < 3; ++column)
      QCOMPARE(table.item(row, column)->text(), rows[row][column]);

  QTest::mouseClick(problems->CopyButton, Qt::LeftButton);
  QCOMPARE(QApplication::clipboard()->text(),
           "File\tReason\tWhat to do\n" + rows[0].join('\t') + '\n' + rows[1].join('\t') + '\n');

  // A run without refusals leaves nothing to list, the open window too.
  QVERIFY(std::remove((out / "20060830-IMG_0002.JPG").c_str()) == 0);
  QVERIFY(std::remove((out / "20060830-IMG_0003.JPG").c_str()) == 0);
  QTest::mouseClick(form().Button3, Qt::LeftButton);
  QVERIFY(!form().Problems1->isEnabled());
  QCOMPARE(table.rowCount(), 0);
}

// File > "Check (nothing is copied)" ends with the session's plan: the output folder's files
// and bytes against its free room.
void ProblemsWindowTest::checkEndsWithThePlan() {
  fixture.Start();
  TempDir in, out;
  in.Write("IMG_0001.JPG", fotarel::test::CameraJpeg("2006:08:30 18:42:11"));
  fixture.seams.Pick(in.path());
  QTest::mouseClick(form().Button1, Qt::LeftButton);
  fixture.seams.Pick(out.path());
  QTest::mouseClick(form().Button2, Qt::LeftButton);
  form().Check1->trigger();
  const QStringList lines = form().Memo1->toPlainText().split('\n');
  QVERIFY2(lines.last().startsWith(QString::fromStdString(out.path()) + ": 1 file, "),
           qPrintable(lines.join('\n')));
  QVERIFY(lines.last().endsWith(" free"));
  QCOMPARE(fotarel::test::ListNames(out.path()), std::string());
}

QTEST_MAIN(ProblemsWindowTest)
#include "problems_window_test.moc"
