// SPDX-License-Identifier: GPL-3.0-or-later
// The main window at the desktop's text size: the layout table's sizes while the desktop's
// text is no larger than 13 pixels, and every size and font larger by the same measure when
// it is, with every text still whole.
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include "TextChecks.h"
#include "WindowFixture.h"

namespace fotarel {

class TextScaleTest : public QObject {
  Q_OBJECT

 private slots:
  void FollowsALargerDesktopText_data() {
    QTest::addColumn<int>("desktopPixels");
    QTest::addColumn<double>("scale");
    QTest::newRow("smaller than 13 pixels") << 11 << 1.0;
    QTest::newRow("13 pixels") << 13 << 1.0;
    QTest::newRow("half as large again") << 20 << 20 / 13.0;
    QTest::newRow("twice as large") << 26 << 2.0;
  }
  void FollowsALargerDesktopText() {
    QFETCH(int, desktopPixels);
    QFETCH(double, scale);
    const QFont desktop = QApplication::font();
    QFont larger = desktop;
    larger.setPixelSize(desktopPixels);
    QApplication::setFont(larger);
    test::WindowFixture window;
    window.Start();
    QApplication::setFont(desktop);
    TForm1& form = window.form();
    const auto scaled = [scale](int pixels) { return qRound(pixels * scale); };
    QCOMPARE(form.centralWidget()->size(), QSize(scaled(701), scaled(644)));
    QCOMPARE(form.centralWidget()->font().pixelSize(), scaled(10));
    QCOMPARE(form.Button3->font().pixelSize(), scaled(11));
    QCOMPARE(form.Memo1->font().pixelSize(), scaled(10));
    QCOMPARE(form.GroupBox8->geometry(), QRect(scaled(176), scaled(88), scaled(281), scaled(481)));
    QCOMPARE(form.FN->geometry(), QRect(scaled(16), scaled(127), scaled(121), scaled(17)));
    QCOMPARE(form.SpeedButton1->iconSize(), QSize(scaled(25), scaled(25)));
    const QStringList cut = test::NotFitting(&form);
    QVERIFY2(cut.isEmpty(), qPrintable("cut off: " + cut.join(", ")));
    window.Finish();
  }
};

}  // namespace fotarel

QTEST_MAIN(fotarel::TextScaleTest)
#include "text_scale_test.moc"
