// SPDX-License-Identifier: GPL-3.0-or-later
// Small things of the main window a user runs into: log lines kept whole, the status bar's
// long texts: the real window on the offscreen platform.
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include "WindowFixture.h"

using fotarel::TForm1;

class MendsTest : public QObject {
  Q_OBJECT
  fotarel::test::WindowFixture fixture;
  TForm1& form() { return fixture.form(); }

 private slots:
  void init() { fixture.Start(); }
  void cleanup() { fixture.Finish(); }

  void logLinesUnbroken_data();
  void logLinesUnbroken();
  void longStatusWhole();
};

void MendsTest::logLinesUnbroken_data() {
  QTest::addColumn<QString>("line");
  QTest::newRow("date folders")
      << "DCIM/100CANON/IMG_0001.CR3-->2021/05/20210512-122121.CR3 (already there, identical)";
  QTest::newRow("a name with blanks") << "Holiday in the mountains, day one.JPG-->2006/08/30/"
                                         "20060830-Holiday in the mountains, day one.JPG";
}

// Wider than the pane, each stays one line: the pane scrolls sideways instead.
void MendsTest::logLinesUnbroken() {
  QFETCH(QString, line);
  form().Memo1->appendPlainText(line);
  QCoreApplication::processEvents();
  QVERIFY(form().Memo1->fontMetrics().horizontalAdvance(line) > form().Memo1->viewport()->width());
  const QTextBlock block = form().Memo1->document()->firstBlock();
  QCOMPARE(block.text(), line);
  QCOMPARE(block.layout()->lineCount(), 1);
}

// A summary longer than the bar: shortened with "…" to what fits, whole as the tool tip and
// for whoever asks; whole once the window is wide enough.
void MendsTest::longStatusWhole() {
  const QString summary =
      "1 refused, see above: 1,234 copied, 5,678 already there, 12 renamed with a counter, "
      "3 without a date (skipped), 2 empty or gone (skipped), 1 refused";
  form().StatusBar1->SetPanelText(1, summary);
  QLabel* panel = form().StatusBar1->findChildren<QLabel*>().last();
  QCOMPARE(fixture.Status(), summary);
  QCOMPARE(panel->toolTip(), summary);
  QVERIFY2(panel->text().endsWith(QChar(0x2026)), qPrintable(panel->text()));
  QVERIFY(summary.startsWith(panel->text().chopped(1)));
  QVERIFY(panel->fontMetrics().horizontalAdvance(panel->text()) <= panel->contentsRect().width());

  form().resize(form().width() + panel->fontMetrics().horizontalAdvance(summary), form().height());
  QTRY_COMPARE(panel->text(), summary);
}

QTEST_MAIN(MendsTest)
#include "mends_test.moc"
