// SPDX-License-Identifier: GPL-3.0-or-later
// The window's run names a shot's files together, as fotarel-cli does: the engine is the same.
// Real folders and the real window; only the folder picker is a stand-in.
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <stdexcept>

#include "JpegBuilder.h"
#include "Options.h"
#include "WindowFixture.h"

using fotarel::TForm1;
using fotarel::test::TempDir;

namespace {

std::string Joined(const QStringList& lines) {
  return lines.join(u'\n').toStdString();
}

const fotarel::OptionItem& Item(std::string_view value) {
  for (const fotarel::OptionItem& item : fotarel::OptionItems())
    if (item.values[0] == value) return item;
  throw std::logic_error(std::string(value));
}

}  // namespace

class ShotsWindowTest : public QObject {
  Q_OBJECT
  fotarel::test::WindowFixture fixture;
  std::unique_ptr<TempDir> input, output;
  TForm1& form() { return fixture.form(); }

  void ChooseFolders() {
    fixture.seams.Pick(input->path());
    QTest::mouseClick(form().Button1, Qt::LeftButton);
    fixture.seams.Pick(output->path());
    QTest::mouseClick(form().Button2, Qt::LeftButton);
  }
  std::string Log() { return form().Memo1->toPlainText().toStdString(); }

 private slots:
  void init() {
    fixture.Start();
    input = std::make_unique<TempDir>();
    output = std::make_unique<TempDir>();
  }
  void cleanup() {
    input.reset();
    output.reset();
    fixture.Finish();
  }

  void sidecars_data();
  void sidecars();
  void burstWithTheCounter();
};

void ShotsWindowTest::sidecars_data() {
  QTest::addColumn<int>("files");
  QTest::addColumn<QStringList>("log");
  QTest::newRow("all files: the RAW and the sidecar with their JPEG")
      << int(TForm1::AllFiles)
      << QStringList{"IMG_0002.CR2-->20060830-IMG_0002.CR2",
                     "IMG_0002.JPG-->20060830-IMG_0002.JPG",
                     "IMG_0002.XMP-->20060830-IMG_0002.XMP",
                     "IMG_0009.THM-->20070102-IMG_0009.THM",
                     "notes.txt--> No EXIF found",
                     "Finished.",
                     "4 copied, 0 already there, 1 without a date (skipped), 0 refused"};
  QTest::newRow("only JPEG") << int(TForm1::OnlyJpeg)
                             << QStringList{"IMG_0002.JPG-->20060830-IMG_0002.JPG", "Finished.",
                                            "1 copied, 0 already there, 0 without a date "
                                            "(skipped), 0 refused"};
}

// The RAW is a TIFF block of the JPEG's date, and a sidecar without a photo is a file as any
// other: the THM, a JPEG, is named from its own date.
void ShotsWindowTest::sidecars() {
  QFETCH(int, files);
  QFETCH(QStringList, log);
  const char* second = "2006:08:30 18:42:11";
  input->Write("IMG_0002.CR2", fotarel::test::JpegBuilder().Date(second).Tiff());
  input->Write("IMG_0002.JPG", fotarel::test::CameraJpeg(second));
  input->Write("IMG_0002.XMP", "<x:xmpmeta/>");
  input->Write("IMG_0009.THM", fotarel::test::CameraJpeg("2007:01:02 03:04:05"));
  input->Write("notes.txt", "not a photo");
  ChooseFolders();
  QTest::mouseClick(form().RadioGroup2->Item(files), Qt::LeftButton);

  QTest::mouseClick(form().Button3, Qt::LeftButton);

  QCOMPARE(Log(), Joined(log));
  if (files == TForm1::AllFiles) {
    QCOMPARE(fotarel::test::ReadFile(*output / "20060830-IMG_0002.CR2"),
             fotarel::test::ReadFile(*input / "IMG_0002.CR2"));
    QCOMPARE(fotarel::test::ReadFile(*output / "20060830-IMG_0002.XMP"),
             std::string("<x:xmpmeta/>"));
  }
}

// A lone JPEG, then a RAW and its JPEG in the same second: the shot takes -1 for both, and a
// second run finds every copy.
void ShotsWindowTest::burstWithTheCounter() {
  const char* second = "2006:08:30 18:42:11";
  input->Write("IMG_0001.JPG", fotarel::test::CameraJpeg(second));
  input->Write("IMG_0002.CR2", fotarel::test::JpegBuilder().Date(second).Tiff());
  input->Write("IMG_0002.JPG", fotarel::test::CameraJpeg(second) + "2");
  ChooseFolders();
  QTest::mouseClick(form().RadioGroup2->Item(TForm1::AllFiles), Qt::LeftButton);
  for (QCheckBox* piece : {form().HH, form().MIN, form().SS, form().FN})
    QTest::mouseClick(piece, Qt::LeftButton);
  form().Options->ChoiceAction(Item("clash"), 1)->trigger();

  QTest::mouseClick(form().Button3, Qt::LeftButton);
  QCOMPARE(Log(),
           Joined({"IMG_0001.JPG-->20060830-184211.JPG", "IMG_0002.CR2-->20060830-184211-1.CR2",
                   "IMG_0002.JPG-->20060830-184211-1.JPG", "Finished.",
                   "3 copied, 0 already there, 2 renamed with a counter, 0 without a date "
                   "(skipped), 0 refused"}));
  QCOMPARE(fotarel::test::ReadFile(*output / "20060830-184211-1.JPG"),
           fotarel::test::ReadFile(*input / "IMG_0002.JPG"));

  QTest::mouseClick(form().Button3, Qt::LeftButton);
  QCOMPARE(Log(),
           Joined({"IMG_0001.JPG-->20060830-184211.JPG (already there, identical)",
                   "IMG_0002.CR2-->20060830-184211-1.CR2 (already there, identical)",
                   "IMG_0002.JPG-->20060830-184211-1.JPG (already there, identical)", "Finished.",
                   "0 copied, 3 already there, 0 renamed with a counter, 0 without a date "
                   "(skipped), 0 refused"}));
}

QTEST_MAIN(ShotsWindowTest)
#include "shots_window_test.moc"
