// SPDX-License-Identifier: GPL-3.0-or-later
// The Options menu of the real window with the real settings store: what it reads at the
// first activation, what it stores when clicked, the subfolders it lists, and its two
// dialogs, driven as a user drives them.
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>

#include "Cards.h"
#include "JpegBuilder.h"
#include "OptionDialogs.h"
#include "Options.h"
#include "RunProgram.h"
#include "ScopedTz.h"
#include "Settings.h"
#include "WindowFixture.h"

using fotarel::test::OptionNamed;

using fotarel::OptionItem;
using fotarel::TForm1;
using fotarel::test::TempDir;
using fotarel::test::WindowFixture;
namespace platform = fotarel::platform;

namespace {

const char* const kKey = "Software\\Brenlow\\Fotarel";


std::string Stored(const char* name) {
  const auto value = platform::GetSetting(kKey, name);
  return value ? value->data.substr(0, value->data.find('\0')) : "(none)";
}

// Runs `act` on the next modal window of type Dialog as soon as it shows.
template <class Dialog>
void OnModal(std::function<void(Dialog*)> act, int triesLeft = 500) {
  QTimer::singleShot(10, qApp, [act, triesLeft] {
    if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
      act(dialog);
    } else if (triesLeft > 0) {
      OnModal<Dialog>(act, triesLeft - 1);
    } else {
      QFAIL("the dialog did not show");
    }
  });
}

void Press(QDialog* dialog, QDialogButtonBox::StandardButton which) {
  QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(which), Qt::LeftButton);
}

// OK as the last press: a dialog that stays open (a fault) is closed, so that the test goes
// on to fail rather than wait for it.
void Conclude(QDialog* dialog) {
  Press(dialog, QDialogButtonBox::Ok);
  if (dialog->isVisible()) dialog->reject();
}

}  // namespace

class OptionsTest : public QObject {
  Q_OBJECT
  WindowFixture fixture;
  TForm1& form() { return fixture.form(); }

  // The card, listed with all files and its subfolders.
  void ListCard(const std::string& card) {
    fotarel::test::MakeCard(card);
    QTest::mouseClick(form().RadioGroup2->Item(TForm1::AllFiles), Qt::LeftButton);
    form().Options->Action(OptionNamed("subfolders"))->trigger();
    fixture.seams.Pick(card);
    QTest::mouseClick(form().Button1, Qt::LeftButton);
  }

 private slots:
  void cleanup() { fixture.Finish(); }
  void readAtTheFirstActivation_data();
  void readAtTheFirstActivation();
  void clicksAreStoredAndComeBack();
  void subfoldersListed();
  void timeZoneDialog();
  void cameraClocksDialog();
  void clocksDialogShowsNamesAndPhotos();
  void zoneWithoutACameraZone();
  void verifiedCopiesIntoABackupFolder();
  void morePiecesAndAnEvent();
};

void OptionsTest::readAtTheFirstActivation_data() {
  QTest::addColumn<QString>("value");
  QTest::addColumn<QString>("stored");  // "(number)": a value of a number type
  QTest::addColumn<QString>("taken");
  const char* const shifts = "Canon EOS R6=+0:01:00:00\nNIKON D70=-0:00:00:30\n";
  QTest::newRow("subfolders yes") << "subfolders"
                                  << "yes"
                                  << "yes";
  QTest::newRow("subfolders unknown") << "subfolders"
                                      << "maybe"
                                      << "no";
  QTest::newRow("subfolders of a number type") << "subfolders"
                                               << "(number)"
                                               << "no";
  QTest::newRow("date folders") << "folders"
                                << "year/month"
                                << "year/month";
  QTest::newRow("date folders unknown") << "folders"
                                        << "month/year"
                                        << "";
  QTest::newRow("counter") << "clash"
                           << "counter"
                           << "counter";
  QTest::newRow("counter in other letters") << "clash"
                                            << "Counter"
                                            << "skip";
  QTest::newRow("file time") << "setfiletime"
                             << "yes"
                             << "yes";
  QTest::newRow("zone") << "zone"
                        << "Europe/Ljubljana"
                        << "Europe/Ljubljana";
  QTest::newRow("zone as an offset") << "zone"
                                     << "+05:30"
                                     << "+05:30";
  QTest::newRow("zone unknown") << "zone"
                                << "Mars/Olympus_Mons"
                                << "";
  QTest::newRow("camera zone") << "camerazone"
                               << "America/New_York"
                               << "America/New_York";
  QTest::newRow("camera shifts") << "cameras" << shifts << shifts;
  QTest::newRow("verify") << "verify"
                          << "yes"
                          << "yes";
  QTest::newRow("verify unknown") << "verify"
                                  << "YES"
                                  << "no";
  QTest::newRow("backup folder") << "backup"
                                 << "/media/backup"
                                 << "/media/backup";
  QTest::newRow("sub-seconds piece") << "hundredths"
                                     << "yes"
                                     << "yes";
  QTest::newRow("model piece unknown") << "modelpiece"
                                       << "on"
                                       << "no";
  QTest::newRow("event") << "event"
                         << "2024-07-14 Wedding"
                         << "2024-07-14 Wedding";
  QTest::newRow("event of two lines") << "event"
                                      << "a\nb"
                                      << "";
  QTest::newRow("camera shift that does not read") << "cameras"
                                                   << "Canon EOS R6=+0:01:00:00\nNIKON D70=soon\n"
                                                   << "";
}

// A stored text the item knows is taken and shown; any other leaves the default.
void OptionsTest::readAtTheFirstActivation() {
  QFETCH(QString, value);
  QFETCH(QString, stored);
  QFETCH(QString, taken);
  fixture.Prepare();
  const std::string name = value.toStdString();
  if (stored == "(number)") {
    platform::SetSetting(kKey, name, {platform::kNumberValue, std::string("\x01\0\0\0", 4)});
  } else {
    platform::SetSetting(kKey, name, {platform::kTextValue, stored.toStdString() + '\0'});
  }
  fixture.Start(WindowFixture::Store::AsGiven);
  QCOMPARE(form().Options->Text(name), taken.toStdString());
  const OptionItem& item = OptionNamed(name.c_str());
  if (item.kind == OptionItem::Kind::Check)
    QCOMPARE(form().Options->Action(item)->isChecked(), taken == "yes");
  for (std::size_t i = 0; item.kind == OptionItem::Kind::Choice && i < item.choices.size(); ++i)
    QCOMPARE(form().Options->ChoiceAction(item, i)->isChecked(), taken == item.choices[i].second);
  for (std::size_t i = 0; item.kind == OptionItem::Kind::Checks && i < item.values.size(); ++i)
    if (name == item.values[i])
      QCOMPARE(form().Options->ChoiceAction(item, i)->isChecked(), taken == "yes");
}

// Each click is stored at once, as the text of its value, and a restart shows it again.
void OptionsTest::clicksAreStoredAndComeBack() {
  fixture.Start(WindowFixture::Store::AsGiven);
  fotarel::TOptionsMenu& options = *form().Options;
  QCOMPARE(Stored("subfolders"), std::string("(none)"));
  options.Action(OptionNamed("subfolders"))->trigger();
  options.ChoiceAction(OptionNamed("folders"), 3)->trigger();
  options.ChoiceAction(OptionNamed("folders"), 2)->trigger();
  options.ChoiceAction(OptionNamed("clash"), 1)->trigger();
  options.Action(OptionNamed("setfiletime"))->trigger();
  options.Action(OptionNamed("setfiletime"))->trigger();
  QCOMPARE(Stored("subfolders"), std::string("yes"));
  QCOMPARE(Stored("folders"), std::string("year/month"));
  QCOMPARE(Stored("clash"), std::string("counter"));
  QCOMPARE(Stored("setfiletime"), std::string("no"));

  fixture.Restart();
  QVERIFY(form().Options->Action(OptionNamed("subfolders"))->isChecked());
  QVERIFY(form().Options->ChoiceAction(OptionNamed("folders"), 2)->isChecked());
  QVERIFY(!form().Options->ChoiceAction(OptionNamed("folders"), 0)->isChecked());
  QVERIFY(form().Options->ChoiceAction(OptionNamed("clash"), 1)->isChecked());
  QVERIFY(!form().Options->Action(OptionNamed("setfiletime"))->isChecked());
}

// The files below the input folder by their paths: not in hidden folders, not through links
// to folders, not in the output folder or the backup folder when they lie inside.
void OptionsTest::subfoldersListed() {
  fixture.Start();
  TempDir dir;
  const std::string card = dir / "card";
  std::filesystem::create_directories(card + "/sorted");
  std::filesystem::create_directories(card + "/spare");
  dir.Write("card/sorted/20060830-IMG_0001.JPG", "an earlier copy");
  dir.Write("card/spare/20060830-IMG_0001.JPG", "an earlier backup");
  std::filesystem::create_directory_symlink(card + "/DCIM", card + "/DCIM link");
  fixture.seams.Pick(card + "/sorted");
  QTest::mouseClick(form().Button2, Qt::LeftButton);
  fixture.seams.Pick(card + "/spare");
  form().Options->Action(OptionNamed("backup"))->trigger();
  ListCard(card);
  QCOMPARE(form().FileListBox1->Items(),
           (std::vector<std::string>{"DCIM/100CANON/IMG_0001.CR3", "DCIM/100CANON/IMG_0002.JPG",
                                     "DCIM/101APPLE/IMG_3579.HEIC", "DCIM/101APPLE/IMG_3580.JPG",
                                     "DCIM/101APPLE/IMG_3581.JPG", "DCIM/101APPLE/IMG_3589.MOV"}));
  form().Options->Action(OptionNamed("subfolders"))->trigger();
  QCOMPARE(form().FileListBox1->Count(), 0);
}

// Known zones only; the one chosen and the camera's are stored.
void OptionsTest::timeZoneDialog() {
  fixture.Start(WindowFixture::Store::AsGiven);
  bool refused = false, offered = false;
  OnModal<fotarel::TZoneDialog>([&](fotarel::TZoneDialog* dialog) {
    // The system's zones are offered, and none to begin with.
    auto* names = dialog->findChild<QComboBox*>("NamesZone");
    offered = names->currentText().isEmpty() && names->findText("Europe/Ljubljana") > 0 &&
              names->findText("America/Argentina/Buenos_Aires") > 0;
    names->setCurrentText("Europe/Ljubljana");
    dialog->findChild<QComboBox*>("CameraZone")->setCurrentText("Mars");
    Press(dialog, QDialogButtonBox::Ok);
    auto* problem = dialog->findChild<QLabel*>("Problem");
    refused = dialog->isVisible() && problem->isVisible() && problem->text().startsWith("Mars");
    dialog->findChild<QComboBox*>("CameraZone")->setCurrentText("+01:00");
    Conclude(dialog);
  });
  form().Options->Action(OptionNamed("zone"))->trigger();
  QVERIFY(offered);
  QVERIFY(refused);
  QCOMPARE(Stored("zone"), std::string("Europe/Ljubljana"));
  QCOMPARE(Stored("camerazone"), std::string("+01:00"));

  // A cancel changes nothing.
  OnModal<fotarel::TZoneDialog>([&](fotarel::TZoneDialog* dialog) {
    dialog->findChild<QComboBox*>("NamesZone")->setCurrentText("UTC");
    Press(dialog, QDialogButtonBox::Cancel);
  });
  form().Options->Action(OptionNamed("zone"))->trigger();
  QCOMPARE(Stored("zone"), std::string("Europe/Ljubljana"));
}

// A row for each camera of the listed files; a shift measured from a photo of a clock is the
// one fotarel-cli measures from it; shifts that do not read are refused.
void OptionsTest::cameraClocksDialog() {
  fixture.Start();
  TempDir dir;
  const std::string card = dir / "card";
  ListCard(card);
  const std::string photo = "DCIM/100CANON/IMG_0002.JPG", shown = "2008:05:30 16:57:31";
  const auto cli = fotarel::test::RunProgram(
      FOTAREL_CLI,
      {card, dir.Mkdir("out"), "--recursive", "--all-files", "--dry-run", "--camera-zone=UTC",
       "--zone=UTC", "--sync-photo=" + photo + "=" + shown},
      dir.path());
  const std::string measured = cli.out.substr(0, cli.out.find(" (from the photo"));
  QCOMPARE(measured, std::string("Canon EOS 40D: +0:01:01:30"));

  QStringList cameras;
  bool refused = false;
  OnModal<fotarel::TCameraClocksDialog>([&](fotarel::TCameraClocksDialog* dialog) {
    auto* table = dialog->findChild<QTableWidget*>("Cameras");
    for (int row = 0; row < table->rowCount(); ++row) cameras << table->item(row, 0)->text();
    OnModal<fotarel::TSyncPhotoDialog>([&](fotarel::TSyncPhotoDialog* sync) {
      sync->findChild<QComboBox*>("Photo")->setCurrentText(QString::fromStdString(photo));
      sync->findChild<QDateTimeEdit*>("TrueTime")
          ->setDateTime(
              QDateTime::fromString(QString::fromStdString(shown), "yyyy:MM:dd HH:mm:ss"));
      Conclude(sync);
    });
    QTest::mouseClick(dialog->findChild<QPushButton*>("SetFromPhoto"), Qt::LeftButton);
    table->item(1, 1)->setText("soon");
    Press(dialog, QDialogButtonBox::Ok);
    refused = dialog->isVisible() && dialog->findChild<QLabel*>("Problem")->isVisible();
    table->item(1, 1)->setText("-0:00:30:00");
    Conclude(dialog);
  });
  form().Options->Action(OptionNamed("cameras"))->trigger();
  QCOMPARE(cameras, (QStringList{"Canon EOS 40D", "Canon EOS R6", "iPhone XR"}));
  QVERIFY(refused);
  QCOMPARE(Stored("cameras"), std::string("Canon EOS 40D=+0:01:01:30\nCanon EOS R6=-0:00:30:00\n"));
}

// A long model name shows whole; "Set from a photo…" offers the photos alone (no sidecar,
// thumbnail or video) and shows the one chosen.
void OptionsTest::clocksDialogShowsNamesAndPhotos() {
  fixture.Start();
  TempDir dir;
  const std::string card = dir / "card";
  ListCard(card);
  dir.Write("card/DCIM/100CANON/IMG_0002.XMP", "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>");
  dir.Write("card/DCIM/100CANON/MVI_0003.THM", fotarel::test::CameraJpeg("2008:05:30 16:57:31"));
  QTRY_VERIFY(form().FileListBox1->Count() == 8);
  const QString model = "Canon EOS-1Ds Mark III";
  form().Options->Set(OptionNamed("cameras"), 0, model.toStdString() + "=+0:01:00:00\n");
  bool whole = false;
  QStringList offered;
  bool pictured = false;
  OnModal<fotarel::TCameraClocksDialog>([&](fotarel::TCameraClocksDialog* dialog) {
    auto* table = dialog->findChild<QTableWidget*>("Cameras");
    const QRect cell = table->visualItemRect(table->item(0, 0));
    whole = table->item(0, 0)->text() == model &&
            cell.width() > table->fontMetrics().horizontalAdvance(model) &&
            cell.right() < table->viewport()->width();
    OnModal<fotarel::TSyncPhotoDialog>([&](fotarel::TSyncPhotoDialog* sync) {
      auto* photos = sync->findChild<QComboBox*>("Photo");
      for (int i = 0; i < photos->count(); ++i) offered << photos->itemText(i);
      const QLabel* picture = sync->findChild<QLabel*>("Picture");
      photos->setCurrentText("DCIM/100CANON/IMG_0002.JPG");
      const QImage canon = picture->pixmap().toImage();
      photos->setCurrentText("DCIM/101APPLE/IMG_3580.JPG");
      const QImage apple = picture->pixmap().toImage();
      pictured = picture->isVisible() && !canon.isNull() && !apple.isNull() && canon != apple;
      sync->reject();
    });
    QTest::mouseClick(dialog->findChild<QPushButton*>("SetFromPhoto"), Qt::LeftButton);
    dialog->reject();
  });
  form().Options->Action(OptionNamed("cameras"))->trigger();
  QVERIFY(whole);
  QCOMPARE(offered, (QStringList{"DCIM/100CANON/IMG_0001.CR3", "DCIM/100CANON/IMG_0002.JPG",
                                 "DCIM/101APPLE/IMG_3579.HEIC", "DCIM/101APPLE/IMG_3580.JPG",
                                 "DCIM/101APPLE/IMG_3581.JPG"}));
  QVERIFY(pictured);
}

// Names in another zone need the zone of photos that store none: with the machine's not one
// of the database's and none chosen, the run says so and copies nothing.
void OptionsTest::zoneWithoutACameraZone() {
  fotarel::test::ScopedTz rule("CET-1CEST,M3.5.0,M10.5.0/3");
  fixture.Prepare();
  platform::SetSetting(kKey, "zone", {platform::kTextValue, std::string("Asia/Tokyo\0", 11)});
  fixture.Start(WindowFixture::Store::AsGiven);
  TempDir in, out;
  in.Write("IMG_0001.JPG", fotarel::test::CameraJpeg("2006:08:30 18:42:11"));
  fixture.seams.Pick(in.path());
  QTest::mouseClick(form().Button1, Qt::LeftButton);
  fixture.seams.Pick(out.path());
  QTest::mouseClick(form().Button2, Qt::LeftButton);
  QTest::mouseClick(form().Button3, Qt::LeftButton);
  QCOMPARE(form().Memo1->toPlainText(),
           QString("The machine's time zone is not one of the system's zones: choose the "
                   "camera's zone in Options, Time zone…"));
  QCOMPARE(fotarel::test::ListNames(out.path()), std::string());
}

// "Also copy to…" picks the folder, "Verify the copies" reads them back:
// each is stored, and the run copies into both folders, says each folder's counts and ends
// with the verdict.
void OptionsTest::verifiedCopiesIntoABackupFolder() {
  const std::string another = fotarel::test::AnotherDisk();
  if (another.empty()) QSKIP("no second file system for the card");
  fixture.Start(WindowFixture::Store::AsGiven);
  TempDir in(another), out, backup;
  in.Write("IMG_0001.JPG", fotarel::test::CameraJpeg("2006:08:30 18:42:11"));
  fotarel::TOptionsMenu& options = *form().Options;
  fixture.seams.Pick(backup.path());
  options.Action(OptionNamed("backup"))->trigger();
  QCOMPARE(Stored("backup"), backup.path());
  options.Action(OptionNamed("verify"))->trigger();
  QCOMPARE(Stored("verify"), std::string("yes"));
  fixture.seams.Pick(in.path());
  QTest::mouseClick(form().Button1, Qt::LeftButton);
  fixture.seams.Pick(out.path());
  QTest::mouseClick(form().Button2, Qt::LeftButton);
  QTest::mouseClick(form().Button3, Qt::LeftButton);
  const QStringList lines = form().Memo1->toPlainText().split('\n');
  QCOMPARE(lines.mid(0, 2), (QStringList{"IMG_0001.JPG-->20060830-IMG_0001.JPG", "Finished."}));
  QCOMPARE(lines.size(), 5);
  QVERIFY2(lines[3].startsWith(QString::fromStdString(backup.path()) + ": 1 copied"),
           qPrintable(lines[3]));
  QCOMPARE(lines[4], QString("All 2 copies verified: the card can be formatted."));
  QCOMPARE(fotarel::test::ListNames(backup.path()), std::string("20060830-IMG_0001.JPG"));
  QCOMPARE(fotarel::test::ListNames(out.path()), std::string("20060830-IMG_0001.JPG"));

  // The output folder is refused when chosen; a cancel keeps the folder, unless the user
  // says to copy into no other.
  fixture.seams.Pick(out.path());
  fixture.seams.Expect("Error");
  options.Action(OptionNamed("backup"))->trigger();
  QCOMPARE(fixture.seams.calls.back().text,
           out.path() + " is the output folder, which gets its copies anyway: choose another "
                        "folder for the second copy.");
  QCOMPARE(Stored("backup"), backup.path());
  fixture.seams.Cancel();
  fixture.seams.Answer(true);
  options.Action(OptionNamed("backup"))->trigger();
  QCOMPARE(fixture.seams.calls.back(),
           (fotarel::test::Call{"Confirm",
                                "Go on copying each photo into " + backup.path() + " too?"}));
  QCOMPARE(Stored("backup"), backup.path());
  fixture.seams.Cancel();
  fixture.seams.Answer(false);
  options.Action(OptionNamed("backup"))->trigger();
  QCOMPARE(Stored("backup"), std::string());
  fixture.seams.Cancel();  // with none, nothing to ask
  options.Action(OptionNamed("backup"))->trigger();
  QCOMPARE(fixture.seams.calls.back().kind, std::string("SelectFolder"));
}

// "More name pieces" and "Event…": stored as clicked and typed, shown in the example, taken by
// the run; the event's dialog offers the last ones used, the latest first.
void OptionsTest::morePiecesAndAnEvent() {
  fixture.Start(WindowFixture::Store::AsGiven);
  fotarel::TOptionsMenu& options = *form().Options;
  const OptionItem& pieces = OptionNamed("modelpiece");
  options.ChoiceAction(pieces, 1)->trigger();  // the camera's model
  options.ChoiceAction(pieces, 3)->trigger();  // the event
  QCOMPARE(Stored("modelpiece"), std::string("yes"));
  QCOMPARE(Stored("eventpiece"), std::string("yes"));
  QCOMPARE(Stored("hundredths"), std::string("no"));
  const auto typeEvent = [&](const char* text, QStringList* offered) {
    OnModal<fotarel::TEventDialog>([=](fotarel::TEventDialog* dialog) {
      auto* field = dialog->findChild<QComboBox*>("Event");
      for (int i = 0; offered && i < field->count(); ++i) *offered << field->itemText(i);
      field->setCurrentText(text);
      Conclude(dialog);
    });
    options.Action(OptionNamed("event"))->trigger();
  };
  typeEvent("Wedding", nullptr);
  QCOMPARE(form().Label1->text(), QString("20060830-IMAGE_Canon EOS 40D_Wedding.JPG"));
  QStringList offered;
  typeEvent("Trip", &offered);
  QCOMPARE(offered, QStringList{"Wedding"});
  QCOMPARE(Stored("event"), std::string("Trip"));
  QCOMPARE(Stored("events"), std::string("Trip\nWedding"));
  offered.clear();
  typeEvent("Wedding", &offered);
  QCOMPARE(offered, (QStringList{"Trip", "Wedding"}));
  QCOMPARE(Stored("events"), std::string("Wedding\nTrip"));
  // Ten are kept: a new one goes first and the oldest goes.
  QCOMPARE(fotarel::RecentEvents("k", "a\nb\nc\nd\ne\nf\ng\nh\ni\nj"),
           std::string("k\na\nb\nc\nd\ne\nf\ng\nh\ni"));

  TempDir in, out;
  in.Write("IMG_0001.JPG", fotarel::test::CameraJpeg("2006:08:30 18:42:11", "NIKON D70"));
  fixture.seams.Pick(in.path());
  QTest::mouseClick(form().Button1, Qt::LeftButton);
  fixture.seams.Pick(out.path());
  QTest::mouseClick(form().Button2, Qt::LeftButton);
  QTest::mouseClick(form().Button3, Qt::LeftButton);
  QCOMPARE(form().Memo1->toPlainText().split('\n').first(),
           QString("IMG_0001.JPG-->20060830-IMG_0001_NIKON D70_Wedding.JPG"));
  fixture.Restart();
  QVERIFY(form().Options->ChoiceAction(OptionNamed("modelpiece"), 1)->isChecked());
  QVERIFY(!form().Options->ChoiceAction(OptionNamed("modelpiece"), 0)->isChecked());
  QCOMPARE(form().Label1->text(), QString("20060830-IMAGE_Canon EOS 40D_Wedding.JPG"));
}

QTEST_MAIN(OptionsTest)
#include "options_test.moc"
