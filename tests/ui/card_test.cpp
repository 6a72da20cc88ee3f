// SPDX-License-Identifier: GPL-3.0-or-later
// The card in the real window, on a real loop-mounted volume: offered in the status bar as it
// is mounted, taken with a click, and ejected from the File menu only after a run whose
// verdict says it can be formatted. UDisks2 is kept out of reach (a bus address that leads
// nowhere), so the eject is the window's own unmount.
#include <QAction>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>

#include "JpegBuilder.h"
#include "LoopVolume.h"
#include "Mounts.h"
#include "Options.h"
#include "RunProgram.h"
#include "ScopedEnv.h"
#include "WindowFixture.h"

using fotarel::test::OptionNamed;

using fotarel::TForm1;
using fotarel::test::TempDir;
using fotarel::test::WindowFixture;
namespace platform = fotarel::platform;

namespace {


bool Mounted(const std::string& folder) {
  const auto mount = platform::MountOfFolder(folder);
  return mount && mount->folder == folder;
}

}  // namespace

class CardTest : public QObject {
  Q_OBJECT
  WindowFixture fixture;
  TForm1& form() { return fixture.form(); }

 private slots:
  void cleanup() { fixture.Finish(); }
  void offeredTakenAndEjected();
  void offerStaysUntilTheCardGoes();
};

void CardTest::offeredTakenAndEjected() {
  if (const std::string why = fotarel::test::WhyNoLoopVolume("ext4"); !why.empty())
    QSKIP(why.c_str());
  const fotarel::test::ScopedEnv bus("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/bus");
  fixture.Start();
  if (!WindowFixture::OwnMounts())
    QSKIP("no mount table of the test's own here (a chroot): other tests' cards would be offered");
  TempDir dir, out;
  fotarel::test::LoopVolume card("ext4", dir.path(), std::uint64_t{16} << 20);
  QCOMPARE(card.why(), std::string());
  // Mounted in the test's own mount table (see WindowFixture): no other process sees it.
  QVERIFY(fotarel::test::ReadFile("/proc/1/mounts").find(card.mount()) == std::string::npos);
  QTest::qWait(200);
  QVERIFY(!form().StatusBar1->PanelText(1).contains("use as input folder"));  // no DCIM yet
  // A camera's card: taken out, its photos written, put back in.
  const std::string dcim = card.mount() + "/DCIM";
  std::filesystem::create_directories(dcim + "/100CANON");
  fotarel::test::WriteFile(dcim + "/100CANON/IMG_0001.JPG",
                           fotarel::test::CameraJpeg("2006:08:30 18:42:11"));
  fotarel::test::WriteFile(dcim + "/100CANON/IMG_0002.JPG",
                           fotarel::test::CameraJpeg("2006:08:30 18:43:00"));
  QCOMPARE(card.Remount(), std::string());
  const QString label = QString::fromStdString(std::filesystem::path(card.mount()).filename());
  QTRY_COMPARE(form().StatusBar1->PanelText(1), "Card " + label + ": use as input folder?");

  form().Options->Action(OptionNamed("subfolders"))->trigger();
  form().Options->Action(OptionNamed("verify"))->trigger();
  QTest::mouseClick(form().StatusBar1, Qt::LeftButton);
  QCOMPARE(form().FileListBox1->Directory(), dcim);
  QCOMPARE(form().FileListBox1->Count(), 2);
  fixture.seams.Pick(out.path());
  QTest::mouseClick(form().Button2, Qt::LeftButton);

  // A refusal: the verdict says do not format, and the card cannot be ejected.
  out.Write("20060830-IMG_0002.JPG", "another photo");
  QVERIFY(!form().Eject1->isEnabled());
  QTest::mouseClick(form().Button3, Qt::LeftButton);
  QVERIFY(!form().Eject1->isEnabled());
  QVERIFY(std::filesystem::remove(out / "20060830-IMG_0002.JPG"));
  // A check verifies nothing.
  form().Check1->trigger();
  QVERIFY(!form().Eject1->isEnabled());

  QTest::mouseClick(form().Button3, Qt::LeftButton);
  QVERIFY2(form().Memo1->toPlainText().contains("the card can be formatted"),
           qPrintable(form().Memo1->toPlainText()));
  QVERIFY(form().Eject1->isEnabled());
  form().Eject1->trigger();
  QCOMPARE(form().StatusBar1->PanelText(1), "The card " + label + " is unmounted.");
  QVERIFY(!Mounted(card.mount()));
  // The input folder's watch, which looks once a second, finds nothing new to say.
  QTest::qWait(2500);
  QCOMPARE(form().StatusBar1->PanelText(1), "The card " + label + " is unmounted.");
  QVERIFY(!form().Eject1->isEnabled());
  QCOMPARE(fotarel::test::ListNames(out.path()),
           std::string("20060830-IMG_0001.JPG 20060830-IMG_0002.JPG"));
}

// Whatever the user changes while a card is on offer, the status bar goes on offering it, since
// a click on the bar takes it; once the card is unmounted untaken, the offer is withdrawn.
void CardTest::offerStaysUntilTheCardGoes() {
  if (const std::string why = fotarel::test::WhyNoLoopVolume("ext4"); !why.empty())
    QSKIP(why.c_str());
  fixture.Start();
  if (!WindowFixture::OwnMounts())
    QSKIP("no mount table of the test's own here (a chroot): other tests' cards would be offered");
  TempDir dir;
  fotarel::test::LoopVolume card("ext4", dir.path(), std::uint64_t{16} << 20);
  QCOMPARE(card.why(), std::string());
  std::filesystem::create_directories(card.mount() + "/DCIM/100CANON");
  QCOMPARE(card.Remount(), std::string());
  const QString offer = "Card " +
                        QString::fromStdString(std::filesystem::path(card.mount()).filename()) +
                        ": use as input folder?";
  QTRY_COMPARE(form().StatusBar1->PanelText(1), offer);

  const std::pair<const char*, std::function<void()>> changes[] = {
      {"an Options item", [&] { form().Options->Action(OptionNamed("subfolders"))->trigger(); }},
      {"a date folders choice",
       [&] { form().Options->ChoiceAction(OptionNamed("folders"), 1)->trigger(); }},
      {"thumbnails on", [&] { form().Options->Action(OptionNamed("thumbnails"))->trigger(); }},
      {"the file types", [&] { QTest::mouseClick(form().RadioGroup2->Item(1), Qt::LeftButton); }},
      {"a name piece", [&] { QTest::mouseClick(form().FN, Qt::LeftButton); }},
      {"the list refreshed", [&] { form().Refresh1->trigger(); }},
      {"the input folder's watch", [&] { QTest::qWait(1500); }},
  };
  for (const auto& [what, change] : changes) {
    change();
    QVERIFY2(form().StatusBar1->PanelText(1) == offer,
             qPrintable(QString(what) + ": " + form().StatusBar1->PanelText(1)));
  }

  const auto unmounted = fotarel::test::RunProgram("/bin/umount", {card.mount()}, dir.path());
  QVERIFY2(unmounted.status == 0, unmounted.err.c_str());
  QTRY_VERIFY(form().StatusBar1->PanelText(1) != offer);
  form().Options->Action(OptionNamed("subfolders"))->trigger();
  QVERIFY(form().StatusBar1->PanelText(1) != offer);
  // The bar's click is the home page's again, not the card's.
  fixture.seams.Expect("Open");
  QTest::mouseClick(form().StatusBar1, Qt::LeftButton);
  QCOMPARE(form().FileListBox1->Directory(), fixture.start().path());
}

QTEST_MAIN(CardTest)
#include "card_test.moc"
