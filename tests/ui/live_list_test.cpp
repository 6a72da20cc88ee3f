// SPDX-License-Identifier: GPL-3.0-or-later
// The list that follows its folder, the card it never holds, and the folders it takes only
// when chosen: the real window on real folders and a real loop-mounted volume.
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

#include "JpegBuilder.h"
#include "LoopVolume.h"
#include "Options.h"
#include "RunProgram.h"
#include "Settings.h"
#include "WebLinks.h"
#include "WindowFixture.h"

using fotarel::TForm1;
using fotarel::test::Call;
using fotarel::test::TempDir;
using fotarel::test::WindowFixture;
namespace platform = fotarel::platform;

namespace {

const char* const kKey = "Software\\Brenlow\\Fotarel";

std::string Photo() {
  return fotarel::test::CameraJpeg("2006:08:30 18:42:11");
}

std::vector<std::string> Log(TForm1& form) {
  return fotarel::test::Lines(form.Memo1->toPlainText());
}

}  // namespace

class LiveListTest : public QObject {
  Q_OBJECT
  WindowFixture fixture;
  TForm1& form() { return fixture.form(); }
  auto& seams() { return fixture.seams; }
  std::vector<std::string> Items() { return form().FileListBox1->Items(); }

  void Choose(QPushButton* button, const std::string& folder) {
    seams().Pick(folder);
    QTest::mouseClick(button, Qt::LeftButton);
  }

 private slots:
  void cleanup() { fixture.Finish(); }

  void listFollowsTheFolder_data();
  void listFollowsTheFolder();
  void runListsAfresh_data();
  void runListsAfresh();
  void idleWindowLetsTheCardGo();
  void noChosenInputDoesNothing_data();
  void noChosenInputDoesNothing();
  void sameFolderRefused_data();
  void sameFolderRefused();
  void damagedSettingsSaid();
};

void LiveListTest::listFollowsTheFolder_data() {
  QTest::addColumn<QString>("change");
  QTest::addColumn<bool>("subfolders");
  QTest::addColumn<QStringList>("listed");
  QTest::newRow("a photo added") << "add b.jpg" << false << QStringList{"a.jpg", "b.jpg", "c.jpg"};
  QTest::newRow("a photo removed") << "remove a.jpg" << false << QStringList{"c.jpg"};
  QTest::newRow("a photo renamed") << "rename a.jpg" << false << QStringList{"c.jpg", "d.jpg"};
  QTest::newRow("a photo added in a subfolder")
      << "add DCIM/b.jpg" << true << QStringList{"a.jpg", "c.jpg", "DCIM/b.jpg", "DCIM/e.jpg"};
  QTest::newRow("a subfolder made") << "mkdir NEW" << true
                                    << QStringList{"a.jpg", "c.jpg", "DCIM/e.jpg", "NEW/f.jpg"};
}

// Each change is in the list without a refresh, and the entry in hand stays the current one.
void LiveListTest::listFollowsTheFolder() {
  QFETCH(QString, change);
  QFETCH(bool, subfolders);
  QFETCH(QStringList, listed);
  fixture.Start();
  TempDir card;
  card.Write("a.jpg", Photo());
  card.Write("c.jpg", Photo());
  card.Mkdir("DCIM");
  card.Write("DCIM/e.jpg", Photo());
  if (subfolders) {
    const fotarel::OptionItem& item = fotarel::OptionItems()[0];
    form().Options->Action(item)->trigger();
  }
  Choose(form().Button1, card.path());
  form().FileListBox1->SetItemIndex(form().FileListBox1->Count() - 1);
  const std::string current = form().FileListBox1->Item(form().FileListBox1->ItemIndex());

  const QStringList what = change.split(' ');
  const std::string name = what[1].toStdString();
  if (what[0] == "add") card.Write(name, Photo());
  if (what[0] == "remove") QVERIFY(std::remove((card / name).c_str()) == 0);
  if (what[0] == "rename") QVERIFY(std::rename((card / name).c_str(), (card / "d.jpg").c_str()) == 0);
  if (what[0] == "mkdir") {
    card.Mkdir(name);
    card.Write(name + "/f.jpg", Photo());
  }
  std::vector<std::string> expected;
  for (const QString& entry : listed) expected.push_back(entry.toStdString());
  QTRY_COMPARE(Items(), expected);
  QVERIFY(form().FileListBox1->ItemIndex() >= 0);
  QCOMPARE(form().FileListBox1->Item(form().FileListBox1->ItemIndex()), current);
}

void LiveListTest::runListsAfresh_data() {
  QTest::addColumn<bool>("thumbnails");
  QTest::newRow("names") << false;
  QTest::newRow("thumbnails and check boxes") << true;
}

// Photos written an instant before "Rename!" are copied, though the list has not shown them.
void LiveListTest::runListsAfresh() {
  QFETCH(bool, thumbnails);
  fixture.Start();
  if (thumbnails) {
    for (const fotarel::OptionItem& item : fotarel::OptionItems())
      if (std::string_view(item.values[0]) == "thumbnails") form().Options->Action(item)->trigger();
    QVERIFY(form().FileListBox1->Chosen());
  }
  TempDir card, sorted;
  card.Write("IMG_0001.JPG", Photo());
  Choose(form().Button1, card.path());
  Choose(form().Button2, sorted.path());
  card.Write("IMG_0002.JPG", Photo());
  QTest::mouseClick(form().Button3, Qt::LeftButton);
  QCOMPARE(fotarel::test::ListNames(sorted.path()),
           std::string("20060830-IMG_0001.JPG 20060830-IMG_0002.JPG"));
}

// The window open and idle on a card, its subfolders listed and followed: umount succeeds,
// and the list lets the card's files go. Mounted again at the same folder, which gives no
// notice to a watch of the folder below, the card is listed again.
void LiveListTest::idleWindowLetsTheCardGo() {
  if (const std::string why = fotarel::test::WhyNoLoopVolume("ext4"); !why.empty())
    QSKIP(why.c_str());
  fixture.Start();
  TempDir scratch;
  fotarel::test::LoopVolume card("ext4", scratch.path(), 16 << 20);
  QVERIFY2(card.why().empty(), card.why().c_str());
  std::filesystem::create_directories(card.mount() + "/DCIM/100CANON");
  fotarel::test::WriteFile(card.mount() + "/DCIM/100CANON/IMG_0001.JPG", Photo());
  form().Options->Action(fotarel::OptionItems()[0])->trigger();
  Choose(form().Button1, card.mount());
  QCOMPARE(Items(), std::vector<std::string>{"DCIM/100CANON/IMG_0001.JPG"});
  QTest::qWait(300);  // idle: whatever the window does between the user's actions

  const auto unmounted = fotarel::test::RunProgram("/bin/umount", {card.mount()}, scratch.path());
  QVERIFY2(unmounted.status == 0, unmounted.err.c_str());
  QTRY_COMPARE(Items(), std::vector<std::string>{});
  QCOMPARE(card.Remount(), std::string());
  QTRY_COMPARE(Items(), std::vector<std::string>{"DCIM/100CANON/IMG_0001.JPG"});
}

void LiveListTest::noChosenInputDoesNothing_data() {
  QTest::addColumn<QString>("input");  // "-" no value, "#" a number
  QTest::addColumn<bool>("check");
  QTest::newRow("no value, Rename!") << "-" << false;
  QTest::newRow("empty, Check") << "" << true;
  QTest::newRow("relative, Rename!") << "photos/" << false;
  QTest::newRow("a number, Rename!") << "#" << false;
}

// The home folder and the folder the program started in hold photos; neither is taken.
void LiveListTest::noChosenInputDoesNothing() {
  QFETCH(QString, input);
  QFETCH(bool, check);
  fixture.Prepare();
  fixture.home().Write("IMG_0001.JPG", Photo());
  fixture.start().Write("IMG_0002.JPG", Photo());
  fixture.start().Mkdir("photos");
  fixture.start().Write("photos/IMG_0003.JPG", Photo());
  TempDir sorted;
  if (input == "#") {
    platform::SetSetting(kKey, "input", {platform::kNumberValue, std::string("\x07\0\0\0", 4)});
  } else if (input != "-") {
    platform::SetSetting(kKey, "input", {platform::kTextValue, input.toStdString()});
  }
  platform::SetSetting(kKey, "output", {platform::kTextValue, sorted.path() + "/"});
  fixture.Start(WindowFixture::Store::AsGiven);
  QCOMPARE(form().FileListBox1->Count(), 0);
  QCOMPARE(fixture.Status(), QString("Please select the input folder"));

  check ? form().Check1->trigger() : QTest::mouseClick(form().Button3, Qt::LeftButton);
  QCOMPARE(Log(form()),
           std::vector<std::string>{"Please select the input folder: nothing was copied."});
  QCOMPARE(fixture.Status(), QString("Please select the input folder"));
  QCOMPARE(fotarel::test::ListNames(sorted.path()), std::string());
  QVERIFY(seams().calls.empty());
}

void LiveListTest::sameFolderRefused_data() {
  QTest::addColumn<bool>("output");  // the output chosen equal to the input, or the reverse
  QTest::addColumn<bool>("link");    // by a symbolic link's path to it
  QTest::newRow("output = input") << true << false;
  QTest::newRow("output = input, through a link") << true << true;
  QTest::newRow("input = output") << false << false;
}

// Refused when chosen, with the reason; the folder in place stays.
void LiveListTest::sameFolderRefused() {
  QFETCH(bool, output);
  QFETCH(bool, link);
  fixture.Start();
  TempDir card, sorted;
  card.Write("IMG_0001.JPG", Photo());
  Choose(form().Button1, card.path());
  Choose(form().Button2, sorted.path());
  const std::string same = output ? card.path() : sorted.path();
  const std::string picked = link ? sorted / "link" : same;
  if (link) std::filesystem::create_directory_symlink(same, picked);
  seams().Pick(picked);
  seams().Expect("Error");
  QTest::mouseClick(output ? form().Button2 : form().Button1, Qt::LeftButton);
  QCOMPARE(seams().calls.back(),
           (Call{"Error", output ? picked +
                                       " is the input folder: the output folder must be another "
                                       "one, or the copies would lie among the photos they are "
                                       "made from."
                                 : picked +
                                       " is the output folder: the input folder must be another "
                                       "one, or the copies would lie among the photos they are "
                                       "made from."}));
  QCOMPARE(form().Edit1->Path(), card.path() + "/");
  QCOMPARE(form().Edit2->Path(), sorted.path() + "/");
  QCOMPARE(form().Label8->text().toStdString(), sorted.path() + "/");
}

// Said once, naming the copy kept aside; the values it still held are used.
void LiveListTest::damagedSettingsSaid() {
  fixture.Prepare();
  TempDir card;
  card.Write("IMG_0001.JPG", Photo());
  std::filesystem::create_directories(platform::SettingsFolder());
  fotarel::test::WriteFile(platform::SettingsFile(),
                           "fotarel-settings 1\n[Software\\Brenlow\\Fotarel]\n\"input\" = sz \"" +
                               card.path() + "/\\x00\\x00\"\nthis line is no value\n");
  fixture.Start(WindowFixture::Store::AsGiven);
  std::string aside;
  for (const auto& entry : std::filesystem::directory_iterator(platform::SettingsFolder()))
    if (entry.path().filename().string().starts_with("settings.damaged-")) aside = entry.path();
  QVERIFY(!aside.empty());
  QCOMPARE(fixture.Status().toStdString(),
           "The settings file was damaged; it is kept as " + aside);
  QCOMPARE(Items(), std::vector<std::string>{"IMG_0001.JPG"});

  fixture.Restart();  // rewritten whole: nothing to say again
  QCOMPARE(fixture.Status(), QString(fotarel::kHomePage));
}

QTEST_MAIN(LiveListTest)
#include "live_list_test.moc"
