// SPDX-License-Identifier: GPL-3.0-or-later
// Options > "Show thumbnails" in the real window: each row's picture from the photo's own
// thumbnail, read on the side, its capture time as a tool tip, and a check box that decides
// what a run copies, a RAW and its JPEG together.
#include <QAbstractItemModel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>

#include "Cards.h"
#include "FileListBox.h"
#include "FormatsCorpus.h"
#include "JpegBuilder.h"
#include "Options.h"
#include "Thumbnails.h"
#include "WindowFixture.h"

using fotarel::test::OptionNamed;

using fotarel::OptionItem;
using fotarel::TForm1;
using fotarel::test::TempDir;
using fotarel::test::WindowFixture;

namespace {


std::string Corpus(const char* name) {
  return std::string(FOTAREL_CORPUS_DIR) + "/" + name;
}

}  // namespace

class ChoosingTest : public QObject {
  Q_OBJECT
  WindowFixture fixture;
  TForm1& form() { return fixture.form(); }
  QAbstractItemModel& model() { return *form().FileListBox1->model(); }
  QVariant At(int row, int role) { return model().index(row, 0).data(role); }

  void List(const TempDir& card) {
    QTest::mouseClick(form().RadioGroup2->Item(TForm1::AllFiles), Qt::LeftButton);
    fixture.seams.Pick(card.path());
    QTest::mouseClick(form().Button1, Qt::LeftButton);
  }
  // Until every row has its picture: the first look asks, the worker answers.
  void WaitForPictures() {
    const int rows = model().rowCount();
    for (int row = 0; row < rows; ++row) At(row, Qt::DecorationRole);
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
          for (int row = 0; row < rows; ++row)
            if (!At(row, Qt::ToolTipRole).toString().contains(": ")) return false;
          return true;
        }(),
        10000);
  }
  // Space on the row, as a user checks a box from the keyboard.
  void Toggle(int row) {
    form().FileListBox1->setFocus();
    form().FileListBox1->SetItemIndex(row);
    QTest::keyClick(form().FileListBox1, Qt::Key_Space);
  }

 private slots:
  void cleanup() { fixture.Finish(); }
  void offByDefault();
  void picturesAndTimes();
  void picturesOfHeifAndCr3();
  void namesStandUnderPictures();
  void uncheckedStayOnTheCard();
};

// Without the option the list is the names alone: no picture, no box, rows as they were.
void ChoosingTest::offByDefault() {
  fixture.Start();
  TempDir card;
  std::filesystem::copy_file(Corpus("Canon_40D.jpg"), card / "IMG_0001.JPG");
  List(card);
  QCOMPARE(model().rowCount(), 1);
  const int namesHeight = form().FileListBox1->sizeHintForRow(0);
  QVERIFY(!At(0, Qt::CheckStateRole).isValid());
  QVERIFY(!At(0, Qt::DecorationRole).isValid());
  QVERIFY(!(model().flags(model().index(0, 0)) & Qt::ItemIsUserCheckable));

  QAction* show = form().Options->Action(OptionNamed("thumbnails"));
  show->trigger();
  QCOMPARE(At(0, Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
  QVERIFY(form().FileListBox1->sizeHintForRow(0) > namesHeight);
  show->trigger();
  QVERIFY(!At(0, Qt::CheckStateRole).isValid());
  QCOMPARE(form().FileListBox1->sizeHintForRow(0), namesHeight);
}

// The camera's thumbnail, scaled into the row; the drawn placeholder for a photo without one
// and for a file that is no photo; the capture time, or that there is none, as the tool tip.
void ChoosingTest::picturesAndTimes() {
  fixture.Start();
  TempDir card;
  std::filesystem::copy_file(Corpus("Canon_40D.jpg"), card / "A.JPG");
  std::filesystem::copy_file(Corpus("Fujifilm_FinePix_E500.jpg"), card / "B.JPG");
  card.Write("C.TXT", "no photo");
  form().Options->Action(OptionNamed("thumbnails"))->trigger();
  List(card);
  QCOMPARE(model().rowCount(), 3);
  WaitForPictures();
  const QImage a = At(0, Qt::DecorationRole).value<QImage>();
  const QImage b = At(1, Qt::DecorationRole).value<QImage>();
  const QImage c = At(2, Qt::DecorationRole).value<QImage>();
  QVERIFY(!a.isNull());
  QVERIFY(a != b);
  QCOMPARE(b, c);  // both the placeholder
  // The Canon's thumbnail is 160 by 108: scaled to the row picture's width, its shape kept.
  const QSize room = form().FileListBox1->iconSize();
  QCOMPARE(a.width(), room.width());
  QCOMPARE(a.height(), room.width() * 108 / 160);
  QCOMPARE(At(0, Qt::ToolTipRole).toString(), QString("A.JPG: taken 2008-05-30 15:56:01"));
  QCOMPARE(At(1, Qt::ToolTipRole).toString(), QString("B.JPG: taken 2006-08-17 09:24:48"));
  QCOMPARE(At(2, Qt::ToolTipRole).toString(), QString("C.TXT: no capture time"));
}

// A HEIC's HEVC thumbnail item, decoded, and a CR3's THMB: each a picture of its own shape, no
// placeholder; the HEIC's is the colour chart it shows (its top left patch brown).
void ChoosingTest::picturesOfHeifAndCr3() {
  fixture.Start();
  TempDir card;
  const std::string formats = fotarel::test::FormatsDirs().front() + "/";
  std::filesystem::copy_file(formats + "Apple_iPhoneXR_IMG_3579_burst.heic", card / "A.HEIC");
  std::filesystem::copy_file(formats + "Canon_EOS-R6_pruned.cr3", card / "B.CR3");
  card.Write("C.TXT", "no photo");
  form().Options->Action(OptionNamed("thumbnails"))->trigger();
  List(card);
  QCOMPARE(model().rowCount(), 3);
  WaitForPictures();
  const QImage placeholder = At(2, Qt::DecorationRole).value<QImage>();
  const QSize room = form().FileListBox1->iconSize();
  struct Shape {
    int row, width, height;
  };
  for (const Shape s : {Shape{0, 320, 240}, Shape{1, 160, 120}}) {
    const QImage picture = At(s.row, Qt::DecorationRole).value<QImage>();
    QVERIFY(!picture.isNull());
    QVERIFY(picture != placeholder);
    QCOMPARE(picture.width(), room.width());
    QCOMPARE(picture.height(), room.width() * s.height / s.width);
  }
  const QImage heic = At(0, Qt::DecorationRole).value<QImage>();
  const QColor patch = heic.pixelColor(heic.width() * 45 / 320, heic.height() * 65 / 240);
  QVERIFY2(patch.red() > patch.green() && patch.green() > patch.blue(),
           qPrintable(patch.name()));
  QCOMPARE(At(0, Qt::ToolTipRole).toString(), QString("A.HEIC: taken 2020-04-17 10:03:42"));
  QCOMPARE(At(1, Qt::ToolTipRole).toString(), QString("B.CR3: taken 2021-05-12 12:21:21"));
}

// Unchecking the JPEG of a RAW unchecks the RAW too; a run copies the checked files only,
// and the card keeps every file; a re-read of the folder keeps the marks.
// Beside an 80-pixel picture the list has no room for a name: each stands whole under its
// picture, as the row is drawn.
void ChoosingTest::namesStandUnderPictures() {
  fixture.Start();
  TempDir card;
  std::filesystem::copy_file(Corpus("Canon_40D.jpg"), card / "IMG_0001.JPG");
  form().Options->Action(OptionNamed("thumbnails"))->trigger();
  List(card);
  WaitForPictures();
  fotarel::TFileListBox& list = *form().FileListBox1;
  const QModelIndex row = model().index(0, 0);
  const QSize cell = list.visualRect(row).size();
  QVERIFY(cell.height() >= list.iconSize().height() + list.fontMetrics().height());
  QImage drawn(cell, QImage::Format_RGB32);
  drawn.fill(Qt::white);
  {
    QPainter painter(&drawn);
    QStyleOptionViewItem option;
    option.initFrom(&list);
    option.rect = QRect(QPoint(0, 0), cell);
    option.decorationSize = list.iconSize();
    list.itemDelegateForIndex(row)->paint(&painter, option, row);
  }
  // The ink below the picture spans the whole name; a name cut to "…" is a few pixels.
  int left = cell.width(), right = -1;
  for (int y = list.iconSize().height() + 3; y < cell.height(); ++y)
    for (int x = 0; x < cell.width(); ++x)
      if (qGray(drawn.pixel(x, y)) < 128) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  const int whole = list.fontMetrics().horizontalAdvance(QStringLiteral("IMG_0001.JPG"));
  QVERIFY2(right - left >= whole * 8 / 10,
           qPrintable(QString("name's ink %1 px wide, the name %2").arg(right - left).arg(whole)));
}

void ChoosingTest::uncheckedStayOnTheCard() {
  fixture.Start();
  TempDir card, out;
  const std::string jpeg = fotarel::test::CameraJpeg("2006:08:30 18:42:11");
  card.Write("IMG_0001.CR2", jpeg);
  card.Write("IMG_0001.JPG", jpeg);
  card.Write("IMG_0002.JPG", fotarel::test::CameraJpeg("2006:08:30 18:43:00"));
  form().Options->Action(OptionNamed("thumbnails"))->trigger();
  List(card);
  fixture.seams.Pick(out.path());
  QTest::mouseClick(form().Button2, Qt::LeftButton);
  QCOMPARE(model().rowCount(), 3);
  for (int row = 0; row < 3; ++row)
    QCOMPARE(At(row, Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);

  Toggle(1);
  QCOMPARE(At(0, Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
  QCOMPARE(At(1, Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
  QCOMPARE(At(2, Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
  form().FileListBox1->Reread();
  QCOMPARE(At(0, Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);

  QTest::mouseClick(form().Button3, Qt::LeftButton);
  QCOMPARE(fotarel::test::ListNames(out.path()), std::string("20060830-IMG_0002.JPG"));
  QCOMPARE(fotarel::test::ListNames(card.path()),
           std::string("IMG_0001.CR2 IMG_0001.JPG IMG_0002.JPG"));

  Toggle(0);
  QCOMPARE(At(1, Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
}

QTEST_MAIN(ChoosingTest)
#include "choosing_test.moc"
