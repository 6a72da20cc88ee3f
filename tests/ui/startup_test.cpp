// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up, activation and shut-down of the real main window with the real settings store,
// and the Help menu's links and About window.
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <filesystem>

#include "JpegBuilder.h"
#include "Settings.h"
#include "WebLinks.h"
#include "WindowFixture.h"
#include "about.h"

using fotarel::TForm1;
using fotarel::test::Call;
using fotarel::test::TempDir;
using fotarel::test::WindowFixture;
namespace platform = fotarel::platform;

namespace {

const char* const kKey = "Software\\Brenlow\\Fotarel";

void Store(const char* name, const std::string& data,
           platform::ValueType type = platform::kTextValue) {
  platform::SetSetting(kKey, name, {type, data});
}

std::optional<platform::StoredValue> Stored(const char* name) {
  return platform::GetSetting(kKey, name);
}

std::string Text(const std::string& text) {
  return text + std::string(2, '\0');
}

std::string Caption(QLabel* label) {
  return label->text().toStdString();
}

}  // namespace

class StartupTest : public QObject {
  Q_OBJECT
  WindowFixture fixture;
  TForm1& form() { return fixture.form(); }
  auto& seams() { return fixture.seams; }

 private slots:
  void cleanup() { fixture.Finish(); }

  void firstStart();
  void savedFolders_data();
  void savedFolders();
  void missingInputFolderIsAwaited();
  void laterActivationDoesNotLoad();
  void closeSavesAndRestartLoads();
  void failingStoreCancelsTheCloseOnce_data();
  void failingStoreCancelsTheCloseOnce();
  void links_data();
  void links();
  void aboutWindow();
};

// Presence and version are written at creation; with nothing saved, no folder is taken for
// one the user chose: not the home folder, nor the one the program started in, photos and all.
void StartupTest::firstStart() {
  fixture.Prepare();
  fixture.home().Write("IMG_0001.JPG", fotarel::test::CameraJpeg("2006:08:30 18:42:11"));
  fixture.start().Write("IMG_0002.JPG", fotarel::test::CameraJpeg("2006:08:30 18:42:11"));
  fixture.Start(WindowFixture::Store::AsGiven);
  QCOMPARE(*Stored("prisoten"), (platform::StoredValue{platform::kTextValue, Text("ja")}));
  QCOMPARE(Stored("prisoten")->data.size(), std::size_t{4});
  QCOMPARE(*Stored("verzija"), (platform::StoredValue{platform::kTextValue, Text("3.0")}));
  QCOMPARE(fotarel::ProgramVersion, std::string("3.0"));
  QCOMPARE(form().Edit1->Path(), std::string());
  QCOMPARE(form().Edit2->Path(), std::string());
  QCOMPARE(Caption(form().Label7), std::string());
  QCOMPARE(Caption(form().Label8), std::string());
  QCOMPARE(form().FileListBox1->Directory(), std::string());
  QCOMPARE(form().FileListBox1->Count(), 0);
  QCOMPARE(fixture.Status(), QString("Please select the input folder"));
  QCOMPARE(Caption(form().Label1), std::string("20060830-IMAGE.JPG"));
}

void StartupTest::savedFolders_data() {
  // clang-format off
  QTest::addColumn<QString>("input");   // "<photos>" stands for a folder with one photo
  QTest::addColumn<QString>("output");  // empty: no value
  QTest::addColumn<bool>("inputIsNumber");
  QTest::addColumn<QString>("edit1");  // "<home>" the home folder, "<photos>" as above
  QTest::addColumn<QString>("edit2");
  QTest::addColumn<QString>("label7");
  QTest::addColumn<QString>("label8");
  QTest::addColumn<QString>("listed");  // "<start>" the folder the program started in
  QTest::newRow("both saved") << "<photos>/" << "/srv/out/\xc3\xa9t\xc3\xa9/" << false
                              << "<photos>/" << "/srv/out/\xc3\xa9t\xc3\xa9/" << "<photos>/"
                              << "/srv/out/\xc3\xa9t\xc3\xa9/" << "<photos>";
  QTest::newRow("output missing") << "<photos>/" << "" << false << "<photos>/" << ""
                                  << "<photos>/" << "" << "<photos>";
  QTest::newRow("input of a number type") << "" << "/srv/out/" << true << "" << "/srv/out/"
                                          << "" << "/srv/out/" << "";
  QTest::newRow("input relative") << "photos/" << "/srv/out/" << false << "" << "/srv/out/"
                                  << "" << "/srv/out/" << "";
  QTest::newRow("input folder gone") << "/no/such/folder/" << "/srv/out/" << false
                                     << "/no/such/folder/" << "/srv/out/" << "/no/such/folder/"
                                     << "/srv/out/" << "/no/such/folder";
  QTest::newRow("input empty") << "\x01" << "/srv/out/" << false << "" << "/srv/out/" << ""
                               << "/srv/out/" << "";
  // clang-format on
}

// What the first activation makes of the saved folders.
void StartupTest::savedFolders() {
  QFETCH(QString, input);
  QFETCH(QString, output);
  QFETCH(bool, inputIsNumber);
  fixture.Prepare();
  TempDir photos;
  photos.Write("IMG_0001.JPG", fotarel::test::CameraJpeg("2006:08:30 18:42:11"));
  auto expand = [&](QString text) {
    text.replace("<photos>", QString::fromStdString(photos.path()));
    text.replace("<home>", QString::fromStdString(fixture.HomeText()));
    text.replace("<start>", QString::fromStdString(fixture.start().path()));
    return text.toStdString();
  };
  if (inputIsNumber) {
    Store("input", std::string("\x07\0\0\0", 4), platform::kNumberValue);
  } else if (input == "\x01") {
    Store("input", Text(""));
  } else {
    // Written without its terminating zero, as another tool may store it.
    Store("input", expand(input));
  }
  if (!output.isEmpty()) Store("output", Text(expand(output)));
  fixture.Start(WindowFixture::Store::AsGiven);

  QFETCH(QString, edit1);
  QFETCH(QString, edit2);
  QFETCH(QString, label7);
  QFETCH(QString, label8);
  QFETCH(QString, listed);
  QCOMPARE(form().Edit1->Path(), expand(edit1));
  QCOMPARE(form().Edit2->Path(), expand(edit2));
  QCOMPARE(Caption(form().Label7), expand(label7));
  QCOMPARE(Caption(form().Label8), expand(label8));
  QCOMPARE(form().FileListBox1->Directory(), expand(listed));
  if (listed != "<photos>") QCOMPARE(form().FileListBox1->Count(), 0);
  if (listed.isEmpty())
    QCOMPARE(fixture.Status(), QString("Please select the input folder"));
}

// A card that is not in its reader when the window starts: nothing is listed in its place,
// nothing is copied from any folder, and the card is listed once it is there.
void StartupTest::missingInputFolderIsAwaited() {
  fixture.Prepare();
  fixture.start().Write("holiday.jpg", fotarel::test::CameraJpeg("2024:12:25 10:00:00"));
  TempDir media;
  const std::string card = media / "CARD", out = media.Mkdir("sorted");
  Store("input", Text(card + "/"));
  Store("output", Text(out + "/"));
  fixture.Start(WindowFixture::Store::AsGiven);
  const std::string notThere = "The input folder " + card + " is not there";
  QCOMPARE(form().FileListBox1->Count(), 0);
  QCOMPARE(Caption(form().Label7), card + "/");
  QCOMPARE(fixture.Status().toStdString(), notThere);

  // Neither a run nor a change of file type looks anywhere else, or asks anything.
  QTest::mouseClick(form().RadioGroup2->Item(TForm1::AllFiles), Qt::LeftButton);
  QTest::mouseClick(form().Button3, Qt::LeftButton);
  QCOMPARE(fotarel::test::Lines(form().Memo1->toPlainText()),
           std::vector<std::string>{"The input folder " + card + " does not exist"});
  QCOMPARE(fotarel::test::ListNames(out), std::string());
  QVERIFY(seams().calls.empty());

  media.Mkdir("CARD");
  media.Write("CARD/IMG_0001.JPG", fotarel::test::CameraJpeg("2006:08:30 18:42:11"));
  QTRY_COMPARE(form().FileListBox1->Items(), std::vector<std::string>{"IMG_0001.JPG"});
  QCOMPARE(fixture.Status(), QString(fotarel::kHomePage));
  QTest::mouseClick(form().Button3, Qt::LeftButton);
  QCOMPARE(fotarel::test::ListNames(out), std::string("20060830-IMG_0001.JPG"));

  // Taken out again: its files are no longer offered.
  std::filesystem::remove_all(card);
  QTRY_COMPARE(form().FileListBox1->Count(), 0);
  QCOMPARE(fixture.Status().toStdString(), notThere);

  // Back in, and chosen at once: listed at once.
  media.Mkdir("CARD");
  media.Write("CARD/IMG_0002.JPG", fotarel::test::CameraJpeg("2006:08:30 18:42:11"));
  seams().Pick(card);
  QTest::mouseClick(form().Button1, Qt::LeftButton);
  QCOMPARE(form().FileListBox1->Items(), std::vector<std::string>{"IMG_0002.JPG"});
  // The status bar says when the card was imported last, and where to.
  const QString last = fixture.Status();
  QVERIFY2(last.startsWith("Last import of this card: 20") &&
               last.endsWith(" into " + QString::fromStdString(out) + "/, 1 copied"),
           qPrintable(last));
}

// Another activation refreshes the example but loads nothing again.
void StartupTest::laterActivationDoesNotLoad() {
  fixture.Start(WindowFixture::Store::AsGiven);
  TempDir other;
  Store("input", Text(other.path() + "/"));
  {
    // A suffix the example does not show yet: only a refresh brings it in.
    const QSignalBlocker quietBox(form().SUF), quietText(form().Edit4);
    form().SUF->setChecked(true);
    form().Edit4->setText("_v2");
  }
  QCOMPARE(Caption(form().Label1), std::string("20060830-IMAGE.JPG"));
  QWidget elsewhere;
  elsewhere.show();
  elsewhere.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
  form().activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&form()));
  QCOMPARE(form().Edit1->Path(), std::string());
  QCOMPARE(form().FileListBox1->Directory(), std::string());
  QCOMPARE(Caption(form().Label1), std::string("20060830-IMAGE_v2.JPG"));
  form().Edit4->setText("_x");  // and the example follows the suffix from here on
  QCOMPARE(Caption(form().Label1), std::string("20060830-IMAGE_x.JPG"));
}

// "Exit" writes both folders, character for character; the next start gives them back.
void StartupTest::closeSavesAndRestartLoads() {
  fixture.Start(WindowFixture::Store::AsGiven);
  TempDir in, out;
  const std::string outName = out.Mkdir("Fotos \xe9t\xe9");  // not UTF-8
  seams().Pick(in.path());
  seams().Answer(false);  // no JPEG images there
  QTest::mouseClick(form().Button1, Qt::LeftButton);
  seams().Pick(outName);
  QTest::mouseClick(form().Button2, Qt::LeftButton);
  form().Ext1->trigger();
  QVERIFY(!form().isVisible());
  QCOMPARE(*Stored("input"), (platform::StoredValue{platform::kTextValue, Text(in.path() + "/")}));
  QCOMPARE(*Stored("output"), (platform::StoredValue{platform::kTextValue, Text(outName + "/")}));

  fixture.Restart();
  QCOMPARE(form().Edit1->Path(), in.path() + "/");
  QCOMPARE(form().Edit2->Path(), outName + "/");
  QCOMPARE(form().FileListBox1->Directory(), in.path());
}

void StartupTest::failingStoreCancelsTheCloseOnce_data() {
  QTest::addColumn<QString>("way");
  QTest::addColumn<bool>("repaired");  // before the second close
  for (const char* way : {"caption button", "File, Exit", "task bar"}) {
    QTest::addRow("%s, store still failing", way) << way << false;
    QTest::addRow("%s, store repaired", way) << way << true;
  }
}

// A store that cannot be written shows the error, naming the settings folder and the
// system's reason, and keeps the window open, once: by whichever way it is closed, the
// second close tries again and closes whatever comes of it.
void StartupTest::failingStoreCancelsTheCloseOnce() {
  QFETCH(QString, way);
  QFETCH(bool, repaired);
  fixture.Start(WindowFixture::Store::AsGiven);
  const std::string folder = platform::SettingsFolder();
  std::filesystem::rename(folder, folder + ".away");
  fotarel::test::WriteFile(folder, "a file where the settings folder should be");
  auto close = [&] {
    if (way == "File, Exit") {
      form().Ext1->trigger();
    } else if (way == "task bar") {
      // The window system's close request, as the task bar and the window manager send it.
      QVERIFY(form().windowHandle());
      form().windowHandle()->close();
    } else {
      form().close();
    }
  };
  seams().Expect("Error");
  close();
  QVERIFY(form().isVisible());
  QCOMPARE(seams().calls,
           (std::vector<Call>{{"Error", "Failed to set data for 'input': cannot use " + folder +
                                            ": Not a directory"}}));

  if (repaired) {
    std::filesystem::remove(folder);
    std::filesystem::rename(folder + ".away", folder);
  }
  close();
  QVERIFY(!form().isVisible());
  QCOMPARE(seams().calls.size(), std::size_t{1});  // no second box
  if (repaired) {
    QCOMPARE(Stored("input")->data, Text(""));
    QCOMPARE(Stored("output")->data, Text(""));
  } else {
    QVERIFY(std::filesystem::is_regular_file(folder));
  }
}

void StartupTest::links_data() {
  QTest::addColumn<int>("item");  // of the Help menu's links; -1 for the status bar
  QTest::addColumn<int>("x");     // where the status bar is clicked
  QTest::addColumn<QString>("address");
  QTest::newRow("Fotarel on the web") << 0 << 0 << fotarel::kProductPage;
  QTest::newRow("forum") << 1 << 0 << fotarel::kForumPage;
  QTest::newRow("donate") << 2 << 0 << fotarel::kDonationsPage;
  QTest::newRow("status bar, first panel") << -1 << 10 << fotarel::kHomePage;
  QTest::newRow("status bar, second panel") << -1 << 400 << fotarel::kHomePage;
}

// Each link hands exactly one address to the shell.
void StartupTest::links() {
  QFETCH(int, item);
  QFETCH(int, x);
  QFETCH(QString, address);
  fixture.Start();
  seams().Expect("Open");
  if (item < 0) {
    QTest::mouseClick(form().StatusBar1, Qt::LeftButton, {}, QPoint(x, 9));
  } else {
    QAction* const links[] = {form().Fotarelontheweb1, form().Quilosutilitiesforum1,
                              form().Donate1};
    links[item]->trigger();
  }
  QCOMPARE(seams().calls, (std::vector<Call>{{"Open", address.toStdString()}}));
}

// "About..." shows the About window modally; OK closes it, and that is no new activation.
void StartupTest::aboutWindow() {
  fixture.Start();
  fotarel::TAboutForm about(seams(), fotarel::ProgramVersion, &form());
  form().AboutForm = &about;
  {
    const QSignalBlocker quiet(form().SUF);
    form().SUF->setChecked(true);
  }
  for (int showing = 0; showing < 2; ++showing) {
    bool seen = false;
    QTimer::singleShot(0, [&] {
      seen = QApplication::activeModalWidget() == &about && about.Label1->text() == "Fotarel 3.0";
      QTest::mouseClick(about.Button1, Qt::LeftButton);
    });
    {
      // A suffix that only a refresh would bring into the example.
      const QSignalBlocker quiet(form().Edit4);
      form().Edit4->setText("_" + QString::number(showing));
    }
    const QString example = form().Label1->text();
    form().About1->trigger();
    QVERIFY(seen);
    QVERIFY(about.isHidden());
    // The desktop gives the focus back to the main window (the offscreen platform leaves
    // that to the program): no new activation, so no refresh.
    form().activateWindow();
    QTRY_COMPARE(QGuiApplication::focusWindow(), form().windowHandle());
    QCOMPARE(form().Label1->text(), example);
    form().OsveziPrimer(nullptr);
    QVERIFY2(form().Label1->text() != example, "a refresh would have shown");
    QCOMPARE(form().Label1->text(), "20060830-IMAGE_" + QString::number(showing) + ".JPG");
  }
}

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
