// SPDX-License-Identifier: GPL-3.0-or-later
// The About window, built for real on the offscreen platform with a stand-in for the shell.
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>
#include <string>
#include <vector>

#include "WebLinks.h"
#include "about.h"

namespace fotarel {

// Opening a web page leaves the machine: the stand-in only keeps a log of the addresses.
class StandInShell : public ShellOpen {
 public:
  void Open(const std::string& target) override { calls << QString::fromStdString(target); }
  QStringList calls;
};

class AboutTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    shell_.calls.clear();
    expected_.clear();
  }
  // Every test states the addresses it expects; any other call to the shell fails it.
  void cleanup() { QCOMPARE(shell_.calls, expected_); }

  void TitleReadsNameAndVersionWithItsRightEdgeFixed_data() {
    QTest::addColumn<QString>("version");
    QTest::newRow("this version") << "3.0";
    QTest::newRow("a longer version") << "10.25.1 beta";
  }
  void TitleReadsNameAndVersionWithItsRightEdgeFixed() {
    QFETCH(QString, version);
    TAboutForm form(shell_, version.toStdString());
    QCOMPARE(form.Label1->text(), "Fotarel " + version);
    QCOMPARE(form.Label1->geometry().x() + form.Label1->width(), 456);
    QVERIFY(form.Label1->width() >=
            form.Label1->fontMetrics().horizontalAdvance(form.Label1->text()));
    QCOMPARE(form.Label1->palette().color(QPalette::WindowText), QColor(Qt::blue));
    QVERIFY(form.Label1->font().bold());
    QCOMPARE(form.Label1->font().pixelSize(), 20);
    QVERIFY(form.Label1->alignment() & Qt::AlignRight);
  }

  void DescriptionHasSixRightAlignedParagraphs() {
    TAboutForm form(shell_, "3.0");
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QStringList paragraphs = {
        "Fotarel is used to change the name of digital photos so that it ",
        "adds the time of creation to th efile name. That way the images from different ",
        "cameras and different file names can be sorted by the time them were ",
        "taken.",
        "",
        "",
    };
    const QTextDocument* document = form.RichEdit1->document();
    QCOMPARE(document->blockCount(), paragraphs.size());
    for (int i = 0; i < paragraphs.size(); ++i) {
      const QTextBlock block = document->findBlockByNumber(i);
      QCOMPARE(block.text(), paragraphs[i]);
      QVERIFY2(block.blockFormat().alignment() & Qt::AlignRight, qPrintable(QString::number(i)));
    }
    QCOMPARE(form.RichEdit1->verticalScrollBar()->value(), 0);  // the first paragraph shows
    QVERIFY(form.RichEdit1->isReadOnly());
    QVERIFY(!form.RichEdit1->isEnabled());
    QCOMPARE(form.RichEdit1->focusPolicy(), Qt::NoFocus);
  }

  void ShowsTheThreeAddressesAndTheCredit() {
    TAboutForm form(shell_, "3.0");
    QCOMPARE(form.Memo2->toPlainText(),
             QStringList({kProductPage, kHomePage, kForumPage}).join('\n'));
    QVERIFY(form.Memo2->isReadOnly());
    QVERIFY(form.Label2->text().contains("Brenlow"));
    QVERIFY(QRegularExpression("\\d{4}-\\d{4}").match(form.Label2->text()).hasMatch());
    QCOMPARE(form.GroupBox1->title(), "About...");
    QCOMPARE(form.windowTitle(), "About...");
  }

  void CaptionBarHasNoCloseButtonAndTheFrameIsFixed() {
    TAboutForm form(shell_, "3.0");
    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QVERIFY(flags & Qt::WindowTitleHint);
    for (Qt::WindowType absent : {Qt::WindowCloseButtonHint, Qt::WindowSystemMenuHint,
                                  Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint})
      QVERIFY(!(flags & absent));
    QCOMPARE(form.minimumSize(), QSize(488, 352));
    QCOMPARE(form.maximumSize(), QSize(488, 352));
  }

  // Shown modally three times: centred at first, then where the user left it, the same
  // content each time, and OK ends each showing with the cancel result.
  void OkClosesAndTheWindowShowsAgainWhereItWasLeft() {
    TAboutForm form(shell_, "3.0");
    const QPoint screenCentre = form.screen()->geometry().center();
    const QPoint left(40, 30);
    for (int showing = 0; showing < 3; ++showing) {
      QPoint centre, topLeft;
      QString title;
      bool shown = false;
      QTimer::singleShot(0, &form, [&] {
        shown = form.isVisible() && form.isModal();
        centre = form.frameGeometry().center();
        topLeft = form.pos();
        title = form.Label1->text();
        if (showing == 0) form.move(left);  // the user drags it away
        QTest::mouseClick(form.Button1, Qt::LeftButton);
      });
      QCOMPARE(form.exec(), int(QDialog::Rejected));
      QVERIFY(shown);
      QVERIFY(!form.isVisible());
      QCOMPARE(title, "Fotarel 3.0");
      if (showing == 0) {
        QVERIFY2((centre - screenCentre).manhattanLength() <= 2,
                 qPrintable(QString("centre %1,%2").arg(centre.x()).arg(centre.y())));
      } else {
        QCOMPARE(topLeft, left);
      }
    }
  }

  void LogoClickOpensTheHomePageOnce() {
    TAboutForm form(shell_, "3.0");
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.Image2->size(), QSize(152, 80));
    QCOMPARE(form.Image2->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(form.Image2, Qt::LeftButton, {}, QPoint(76, 40));
    expected_ << kHomePage;
  }

  // Laid out for 96 pixels per inch: 488 by 352 pixels and a 13-pixel face whatever the
  // desktop's text size (the main window grows with a larger one; this window does not).
  void KeepsItsSizeAtAnyDesktopText_data() {
    QTest::addColumn<int>("desktopPixels");
    QTest::newRow("smaller than 13 pixels") << 11;
    QTest::newRow("13 pixels") << 13;
    QTest::newRow("half as large again") << 20;
    QTest::newRow("twice as large") << 26;
  }
  void KeepsItsSizeAtAnyDesktopText() {
    QFETCH(int, desktopPixels);
    const QFont desktop = QApplication::font();
    QFont larger = desktop;
    larger.setPixelSize(desktopPixels);
    QApplication::setFont(larger);
    TAboutForm form(shell_, "3.0");
    QApplication::setFont(desktop);
    QCOMPARE(form.size(), QSize(488, 352));
    QCOMPARE(form.font().pixelSize(), 13);
    QCOMPARE(form.Label1->font().pixelSize(), 20);
    QCOMPARE(form.Button1->geometry(), QRect(200, 320, 75, 25));
    QCOMPARE(form.RichEdit1->geometry(), QRect(8, 180, 449, 113));
    QCOMPARE(form.Label1->geometry().right() + 1, 456);
    for (const QLabel* label : {form.Label1, form.Label2})
      QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(),
               qPrintable(label->text()));
  }

 private:
  StandInShell shell_;
  QStringList expected_;
};

}  // namespace fotarel

QTEST_MAIN(fotarel::AboutTest)
#include "about_test.moc"
