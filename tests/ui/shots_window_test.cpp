// The window's run names a shot's files together, as fotarel-cli does: the engine is the same.
// Real folders and the real window; only the folder picker is a stand-in.
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "JpegBuilder.h"
#include "WindowFixture.h"

using fotarel::TForm1;
using fotarel::test::TempDir;

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  return text;
}

class ShotsWindowTest : public QObject {
  Q_OBJECT
  fotarel::test::WindowFixture fixture;
  TForm1& form() { return fixture.form(); }

 private slots:
  void init() { fixture.Start(); }
  void cleanup() { fixture.Finish(); }

  void run_data();
  void run();
};

void ShotsWindowTest::run_data() {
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
void ShotsWindowTest::run() {
  QFETCH(int, files);
  QFETCH(QStringList, log);
  TempDir input, output;
  const char* second = "2006:08:30 18:42:11";
  input.Write("IMG_0002.CR2", fotarel::test::JpegBuilder().Date(second).Tiff());
  input.Write("IMG_0002.JPG", fotarel::test::CameraJpeg(second));
  input.Write("IMG_0002.XMP", "<x:xmpmeta/>");
  input.Write("IMG_0009.THM", fotarel::test::CameraJpeg("2007:01:02 03:04:05"));
  input.Write("notes.txt", "not a photo");
  fixture.seams.Pick(input.path());
  QTest::mouseClick(form().Button1, Qt::LeftButton);
  fixture.seams.Pick(output.path());
  QTest::mouseClick(form().Button2, Qt::LeftButton);
  QTest::mouseClick(form().RadioGroup2->Item(files), Qt::LeftButton);

  QTest::mouseClick(form().Button3, Qt::LeftButton);

  std::vector<std::string> expected;
  for (const QString& line : log) expected.push_back(line.toStdString());
  QCOMPARE(form().Memo1->toPlainText().toStdString(), Joined(expected));
  if (files == TForm1::AllFiles) {
    QCOMPARE(fotarel::test::ReadFile(output / "20060830-IMG_0002.CR2"),
             fotarel::test::ReadFile(input / "IMG_0002.CR2"));
    QCOMPARE(fotarel::test::ReadFile(output / "20060830-IMG_0002.XMP"),
             std::string("<x:xmpmeta/>"));
  }
}

QTEST_MAIN(ShotsWindowTest)
#include "shots_window_test.moc"
