// SPDX-License-Identifier: GPL-3.0-or-later
// The folder handlers, the file list and the batch run, on real temporary folders through
// the real window; only the picker, the message boxes and the shell's open are stand-ins.
#include <QApplication>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <sys/stat.h>

#include <filesystem>
#include <regex>

#include "BatchRun.h"
#include "Disk.h"
#include "JpegBuilder.h"
#include "Plan.h"
#include "RunDisplay.h"
#include "Summary.h"
#include "TextChecks.h"
#include "WindowFixture.h"

using fotarel::TForm1;
using fotarel::test::Call;
using fotarel::test::TempDir;

namespace {

const std::string kInputPrompt = "Please select the input folder";
const std::string kOutputPrompt = "Please select the output folder";
const std::string kQuestion =
    "There are no JPEG images in the selected folder. Do you want to change to all files?";

const QString kOneCopied = "1 copied, 0 already there, 0 without a date (skipped), 0 refused";

std::vector<std::string> Entries(TForm1& form) {
  return form.FileListBox1->Items();
}

std::vector<std::string> Names(std::initializer_list<const char*> names) {
  return {names.begin(), names.end()};
}

std::vector<std::string> Log(TForm1& form) {
  return fotarel::test::Lines(form.Memo1->toPlainText());
}

}  // namespace

class FoldersRunTest : public QObject {
  Q_OBJECT
  fotarel::test::WindowFixture fixture;
  std::unique_ptr<TempDir> input, output;
  TForm1& form() { return fixture.form(); }
  auto& seams() { return fixture.seams; }

  // The input folder chosen with the picker, no question expected.
  void ChooseInput(const std::string& folder) {
    seams().Pick(folder);
    QTest::mouseClick(form().Button1, Qt::LeftButton);
  }
  void ChooseOutput(const std::string& folder) {
    seams().Pick(folder);
    QTest::mouseClick(form().Button2, Qt::LeftButton);
  }
  void WritePhoto(const std::string& name, const char* date) {
    input->Write(name, fotarel::test::CameraJpeg(date));
  }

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

  void listsTheFolderItStartedIn();
  void pickedInputFolder_data();
  void pickedInputFolder();
  void listingFollowsInputFileType();
  void emptyFolderQuestion_data();
  void emptyFolderQuestion();
  void cancelWhileEmptyAsksAgain();
  void yesWhenAllFilesAlreadySelected();
  void sameFolderIsNotReread();
  void folderThatCannotBeEntered_data();
  void folderThatCannotBeEntered();
  void refreshOfVanishedFolder_data();
  void refreshOfVanishedFolder();
  void doubleClick_data();
  void doubleClick();
  void outputPicker_data();
  void outputPicker();
  void openFolderButtons();
  void nameBytesKept();
  void run_data();
  void run();
  void secondRunFindsItsCopies();
  void runReadsOptions_data();
  void runReadsOptions();
  void runOfEmptyList();
  void windowTakesNoInputDuringTheRun();
  void stop_data();
  void stop();
  void progressText_data();
  void progressText();
  void checkWritesNothing();
};

// Until another folder is chosen, the list shows the one chosen before (the fixture's: the
// folder the program started in).
void FoldersRunTest::listsTheFolderItStartedIn() {
  QCOMPARE(form().FileListBox1->Directory(), fixture.start().path());
  QCOMPARE(form().FileListBox1->Mask(), std::string("*.jpg;*.jpeg;*.jpe"));
  QCOMPARE(form().FileListBox1->Count(), 0);
}

void FoldersRunTest::pickedInputFolder_data() {
  QTest::addColumn<bool>("root");
  QTest::newRow("the root is stored as it is") << true;
  QTest::newRow("a folder gets a final slash") << false;
}

void FoldersRunTest::pickedInputFolder() {
  QFETCH(bool, root);
  WritePhoto("a.jpg", "2006:08:30 18:42:11");
  const std::string picked = root ? "/" : input->path();
  const std::string stored = root ? "/" : input->path() + "/";
  seams().Pick(picked);
  if (fotarel::platform::ListFolder("/", fotarel::TFileListBox::kJpegMask).names.empty() && root) {
    seams().Answer(false);
  }
  QTest::mouseClick(form().Button1, Qt::LeftButton);

  QCOMPARE(seams().calls.front(), (Call{"SelectFolder", kInputPrompt}));
  QCOMPARE(form().Edit1->Path(), stored);
  QCOMPARE(form().Label7->text().toStdString(), stored);
  QCOMPARE(form().FileListBox1->Directory(), picked);
  // Never entered: a working folder inside a card keeps it from being unmounted.
  QCOMPARE(fotarel::platform::CurrentDirectory(), fixture.start().path());
  if (!root) QCOMPARE(Entries(form()), Names({"a.jpg"}));
}

// Patterns and order ignore letter case; hidden files, folders and FIFOs are never listed.
void FoldersRunTest::listingFollowsInputFileType() {
  for (const char* name : {"B.JPG", "a.jpe", "notes.txt", "x.JPEG", ".hidden.jpg", "c.png"}) {
    input->Write(name, "x");
  }
  input->Mkdir("folder.jpg");
  QVERIFY(::mkfifo((*input / "pipe.jpg").c_str(), 0600) == 0);
  ChooseInput(input->path());
  const auto jpeg = Names({"a.jpe", "B.JPG", "x.JPEG"});
  QCOMPARE(Entries(form()), jpeg);

  QTest::mouseClick(form().RadioGroup2->Item(TForm1::AllFiles), Qt::LeftButton);
  QCOMPARE(form().FileListBox1->Mask(), std::string("*.*"));
  QCOMPARE(Entries(form()), Names({"a.jpe", "B.JPG", "c.png", "notes.txt", "x.JPEG"}));

  QTest::mouseClick(form().RadioGroup2->Item(TForm1::OnlyJpeg), Qt::LeftButton);
  QCOMPARE(Entries(form()), jpeg);
}

void FoldersRunTest::emptyFolderQuestion_data() {
  QTest::addColumn<bool>("yes");
  QTest::newRow("yes lists all files") << true;
  QTest::newRow("no keeps only JPEG") << false;
}

void FoldersRunTest::emptyFolderQuestion() {
  QFETCH(bool, yes);
  input->Write("b.png", "x");
  input->Write("a.PNG", "x");
  seams().Pick(input->path());
  seams().Answer(yes);
  QTest::mouseClick(form().Button1, Qt::LeftButton);

  QCOMPARE(seams().calls.back(), (Call{"Confirm", kQuestion}));
  QCOMPARE(form().RadioGroup2->ItemIndex(), yes ? TForm1::AllFiles : TForm1::OnlyJpeg);
  QCOMPARE(Entries(form()), yes ? Names({"a.PNG", "b.png"}) : Names({}));
  QCOMPARE(form().Label7->text().toStdString(), input->path() + "/");
}

// A cancel keeps the path, lists it (the folder chosen before, empty) and asks again.
void FoldersRunTest::cancelWhileEmptyAsksAgain() {
  for (int i = 0; i < 2; ++i) {
    seams().Cancel();
    seams().Answer(false);
    QTest::mouseClick(form().Button1, Qt::LeftButton);
  }
  QCOMPARE(seams().calls.size(), std::size_t{4});
  QCOMPARE(seams().calls[3], (Call{"Confirm", kQuestion}));
  QCOMPARE(form().Edit1->Path(), fixture.StartText());
  QCOMPARE(form().Label7->text().toStdString(), fixture.StartText());
  QCOMPARE(form().FileListBox1->Directory(), fixture.start().path());
}

void FoldersRunTest::yesWhenAllFilesAlreadySelected() {
  QTest::mouseClick(form().RadioGroup2->Item(TForm1::AllFiles), Qt::LeftButton);
  seams().Pick(input->path());
  seams().Answer(true);
  QTest::mouseClick(form().Button1, Qt::LeftButton);
  QCOMPARE(form().RadioGroup2->ItemIndex(), TForm1::AllFiles);
  QCOMPARE(form().FileListBox1->Count(), 0);
}

// Choosing the listed folder again does not re-read it; "Refresh file list..." does.
void FoldersRunTest::sameFolderIsNotReread() {
  WritePhoto("a.jpg", "2006:08:30 18:42:11");
  ChooseInput(input->path());
  WritePhoto("b.jpg", "2006:08:30 18:42:11");
  ChooseInput(input->path());
  QCOMPARE(Entries(form()), Names({"a.jpg"}));
  form().Refresh1->trigger();
  QCOMPARE(Entries(form()), Names({"a.jpg", "b.jpg"}));
}

void FoldersRunTest::folderThatCannotBeEntered_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("reason");
  QTest::newRow("vanished") << "gone"
                            << "No such file or directory";
  QTest::newRow("a file") << "file"
                          << "Not a directory";
}

// The error box; the new path is in Edit1, but the list, its folder and Label7 stay as they
// were, and no question is asked.
void FoldersRunTest::folderThatCannotBeEntered() {
  QFETCH(QString, name);
  QFETCH(QString, reason);
  WritePhoto("a.jpg", "2006:08:30 18:42:11");
  ChooseInput(input->path());
  TempDir other;
  other.Write("file", "x");
  const std::string bad = other / name.toStdString();
  seams().Pick(bad);
  seams().Expect("Error");
  QTest::mouseClick(form().Button1, Qt::LeftButton);

  QCOMPARE(seams().calls.back(),
           (Call{"Error", "Cannot open the folder \"" + bad + "/\": " + reason.toStdString()}));
  QCOMPARE(form().Edit1->Path(), bad + "/");
  QCOMPARE(form().Label7->text().toStdString(), input->path() + "/");
  QCOMPARE(form().FileListBox1->Directory(), input->path());
  QCOMPARE(Entries(form()), Names({"a.jpg"}));
}

void FoldersRunTest::refreshOfVanishedFolder_data() {
  QTest::addColumn<bool>("fileOnTheWay");
  QTest::newRow("removed") << false;
  // ENOTDIR: the card's folder is a file by now.
  QTest::newRow("a file where a folder on its way was") << true;
}

void FoldersRunTest::refreshOfVanishedFolder() {
  QFETCH(bool, fileOnTheWay);
  TempDir doomed;
  doomed.Mkdir("card");
  doomed.Mkdir("card/DCIM");
  doomed.Write("card/DCIM/a.jpg", "x");
  const std::string path = doomed / "card/DCIM";
  ChooseInput(path);
  QVERIFY(std::remove((path + "/a.jpg").c_str()) == 0 && ::rmdir(path.c_str()) == 0);
  if (fileOnTheWay) {
    QVERIFY(::rmdir((doomed / "card").c_str()) == 0);
    doomed.Write("card", "x");
  }
  seams().Expect("Error");
  form().Refresh1->trigger();
  QCOMPARE(seams().calls.back().kind, std::string("Error"));
  QVERIFY(seams().calls.back().text.starts_with("Cannot open the folder \"" + path + "\""));
  // Its old entries would name files that are gone.
  QCOMPARE(Entries(form()), Names({}));
  QCOMPARE(fixture.Status().toStdString(),
           "The input folder " + path + " is not there");
}

void FoldersRunTest::doubleClick_data() {
  QTest::addColumn<bool>("empty");
  QTest::newRow("on an entry opens it by its path") << false;
  QTest::newRow("on an empty list is an error") << true;
}

void FoldersRunTest::doubleClick() {
  QFETCH(bool, empty);
  if (!empty) {
    input->Write("a.jpg", "x");
    input->Write("b.jpg", "x");
  }
  seams().Pick(input->path());
  if (empty) seams().Answer(false);
  QTest::mouseClick(form().Button1, Qt::LeftButton);

  QListView* list = form().FileListBox1;
  const QPoint at = empty ? QPoint(10, 10) : list->visualRect(list->model()->index(1, 0)).center();
  seams().Expect(empty ? "Error" : "Open");
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
  QCOMPARE(seams().calls.back(), empty ? (Call{"Error", "List index out of bounds (-1)"})
                                       : (Call{"Open", input->path() + "/b.jpg"}));
  QCOMPARE(fotarel::platform::CurrentDirectory(), fixture.start().path());
}

void FoldersRunTest::outputPicker_data() {
  QTest::addColumn<bool>("confirmed");
  QTest::newRow("picked") << true;
  QTest::newRow("cancelled") << false;
}

// No question, and the list is not touched.
void FoldersRunTest::outputPicker() {
  QFETCH(bool, confirmed);
  confirmed ? seams().Pick(output->path()) : seams().Cancel();
  QTest::mouseClick(form().Button2, Qt::LeftButton);
  const std::string expected = confirmed ? output->path() + "/" : fixture.HomeText();
  QCOMPARE(seams().calls, (std::vector<Call>{{"SelectFolder", kOutputPrompt}}));
  QCOMPARE(form().Edit2->Path(), expected);
  QCOMPARE(form().Label8->text().toStdString(), expected);
  QCOMPARE(form().FileListBox1->Directory(), fixture.start().path());
}

void FoldersRunTest::openFolderButtons() {
  ChooseOutput(output->path());
  seams().Expect("Open");
  seams().Expect("Open");
  QTest::mouseClick(form().SpeedButton1, Qt::LeftButton);
  QTest::mouseClick(form().SpeedButton2, Qt::LeftButton);
  QCOMPARE(seams().calls[1], (Call{"Open", fixture.StartText()}));
  QCOMPARE(seams().calls[2], (Call{"Open", output->path() + "/"}));
}

// A name that is not valid UTF-8 is listed, opened, copied and logged with its bytes; the
// list and the log show a readable form.
void FoldersRunTest::nameBytesKept() {
  const std::string name = "caf\xE9.jpg";
  WritePhoto(name, "2006:08:30 18:42:11");
  ChooseInput(input->path());
  ChooseOutput(output->path());
  QCOMPARE(Entries(form()), std::vector<std::string>{name});
  QCOMPARE(form().FileListBox1->model()->index(0, 0).data().toString(),
           QString::fromUtf8("caf\u00e9.jpg"));

  seams().Expect("Open");
  form().FileListBox1->SetItemIndex(0);
  emit form().FileListBox1->DblClick();
  QCOMPARE(seams().calls.back(), (Call{"Open", input->path() + "/" + name}));

  QTest::mouseClick(form().Button3, Qt::LeftButton);
  QCOMPARE(fotarel::test::ReadFile(*output / ("20060830-" + name)),
           fotarel::test::ReadFile(*input / name));
  QCOMPARE(form().Memo1->toPlainText(),
           QString::fromUtf8("caf\u00e9.jpg-->20060830-caf\u00e9.jpg\nFinished.\n") + kOneCopied);
}

void FoldersRunTest::run_data() {
  QTest::addColumn<bool>("fromMenu");
  QTest::newRow("Rename! button") << false;
  QTest::newRow("File, Rename") << true;
}

// The last listed file is skipped, so the bar ends one short of its maximum.
void FoldersRunTest::run() {
  QFETCH(bool, fromMenu);
  WritePhoto("IMG_0001.JPG", "2006:08:30 18:42:11");
  WritePhoto("IMG_0002.JPG", "2007:01:02 03:04:05");
  input->Write("IMG_0003.JPG", "");
  ChooseInput(input->path());
  ChooseOutput(output->path());
  form().Memo1->setPlainText("from before");

  fromMenu ? form().Rename1->trigger() : QTest::mouseClick(form().Button3, Qt::LeftButton);

  QCOMPARE(Log(form()),
           Names({"IMG_0001.JPG-->20060830-IMG_0001.JPG", "IMG_0002.JPG-->20070102-IMG_0002.JPG",
                  "IMG_0003.JPG--> Zero file size, skipping", "Finished.",
                  "2 copied, 0 already there, 0 without a date (skipped), "
                  "1 empty or gone (skipped), 0 refused"}));
  QCOMPARE(fixture.Status(),
           "2 copied, 0 already there, 0 without a date (skipped), 1 empty or gone (skipped), "
           "0 refused");
  QCOMPARE(fotarel::test::ListNames(output->path()),
           std::string("20060830-IMG_0001.JPG 20070102-IMG_0002.JPG"));
  QCOMPARE(fotarel::test::ReadFile(*output / "20060830-IMG_0001.JPG"),
           fotarel::test::ReadFile(*input / "IMG_0001.JPG"));
  QCOMPARE(fotarel::test::ReadFile(*output / "20070102-IMG_0002.JPG"),
           fotarel::test::ReadFile(*input / "IMG_0002.JPG"));
  QCOMPARE(form().ProgressBar1->Max(), 2);
  QCOMPARE(form().ProgressBar1->Position(), 1);
  QVERIFY(form().ProgressBar1->isHidden());
}

// A copy already there with the same bytes is no refusal; another file under the name is.
void FoldersRunTest::secondRunFindsItsCopies() {
  WritePhoto("IMG_0001.JPG", "2006:08:30 18:42:11");
  WritePhoto("IMG_0002.JPG", "2007:01:02 03:04:05");
  ChooseInput(input->path());
  ChooseOutput(output->path());
  QTest::mouseClick(form().Button3, Qt::LeftButton);
  output->Write("20070102-IMG_0002.JPG", "another photo");
  QTest::mouseClick(form().Button3, Qt::LeftButton);
  QCOMPARE(Log(form()),
           Names({"IMG_0001.JPG-->20060830-IMG_0001.JPG (already there, identical)",
                  "IMG_0002.JPG-->20070102-IMG_0002.JPG (not copied: a file of that name "
                  "already exists)",
                  "Finished.",
                  "1 refused, see above: 0 copied, 1 already there, 0 without a date "
                  "(skipped), 1 refused"}));
  QCOMPARE(fotarel::test::ReadFile(*output / "20070102-IMG_0002.JPG"), "another photo");
}

// Each option as the controls hold it when the run starts.
void FoldersRunTest::runReadsOptions_data() {
  QTest::addColumn<QStringList>("clicks");
  QTest::addColumn<QString>("prefix");
  QTest::addColumn<QString>("hours");
  QTest::addColumn<bool>("exif");
  QTest::addColumn<QStringList>("log");
  QTest::newRow("pieces, prefix and an hour added")
      << QStringList{"HH", "MIN", "SS", "PRE", "RadioGroup1:1"} << "P"
      << "1" << true << QStringList{"IMG.JPG-->P20060830-194211IMG.JPG", "Finished.", kOneCopied};
  QTest::newRow("an hour subtracted")
      << QStringList{"HH", "RadioGroup1:2"} << ""
      << "1" << true << QStringList{"IMG.JPG-->20060830-17IMG.JPG", "Finished.", kOneCopied};
  QTest::newRow("file time") << QStringList{"RadioGroup3:1"} << ""
                             << "" << true
                             << QStringList{"IMG.JPG-->20010203-IMG.JPG", "Finished.", kOneCopied};
  QTest::newRow("no Exif, no fallback") << QStringList{} << ""
                                        << "" << false
                                        << QStringList{"IMG.JPG--> No EXIF found", "Finished.",
                                                       "0 copied, 0 already there, 1 without a "
                                                       "date (skipped), 0 refused"};
  QTest::newRow("no Exif, fallback to the file time")
      << QStringList{"CheckBox1"} << ""
      << "" << false
      << QStringList{"IMG.JPG--> No EXIF found", "IMG.JPG-->20010203-IMG.JPG", "Finished.",
                     kOneCopied};
}

void FoldersRunTest::runReadsOptions() {
  QFETCH(QStringList, clicks);
  QFETCH(QString, prefix);
  QFETCH(QString, hours);
  QFETCH(bool, exif);
  QFETCH(QStringList, log);
  const std::string photo = *input / "IMG.JPG";
  fotarel::test::WriteFile(photo, exif ? fotarel::test::CameraJpeg("2006:08:30 18:42:11")
                                       : fotarel::test::JpegBuilder().WithoutExif().Build());
  fotarel::test::SetLastWrite(photo, fotarel::test::LocalToEpoch(2001, 2, 3, 4, 5, 6));
  ChooseInput(input->path());
  ChooseOutput(output->path());
  for (const QString& click : clicks) {
    const QStringList parts = click.split(':');
    if (parts.size() == 2) {
      auto* group = form().findChild<fotarel::TRadioGroup*>(parts[0]);
      QTest::mouseClick(group->Item(parts[1].toInt()), Qt::LeftButton);
    } else {
      QTest::mouseClick(form().findChild<QCheckBox*>(click), Qt::LeftButton);
    }
  }
  QTest::keyClicks(form().Edit3, prefix);
  QTest::keyClicks(form().SpinEdit1, hours);

  QTest::mouseClick(form().Button3, Qt::LeftButton);
  QStringList lines = form().Memo1->toPlainText().split('\n');
  QCOMPARE(lines, log);
}

// The information box; the log is cleared and nothing else happens.
void FoldersRunTest::runOfEmptyList() {
  form().Memo1->setPlainText("from before");
  seams().Expect("Information");
  QTest::mouseClick(form().Button3, Qt::LeftButton);
  QCOMPARE(seams().calls, (std::vector<Call>{{"Information", fotarel::kNoValidFilesText}}));
  QCOMPARE(form().Memo1->toPlainText(), QString());
  QCOMPARE(form().ProgressBar1->Max(), 100);
  QVERIFY(form().ProgressBar1->isHidden());
}

// While the run goes, every control but Stop is disabled: a click on "Rename!" that arrives
// meanwhile does nothing (a second run would log refused copies), and no option changes.
// Once it ends, each control is as it was.
void FoldersRunTest::windowTakesNoInputDuringTheRun() {
  WritePhoto("IMG_0001.JPG", "2006:08:30 18:42:11");
  WritePhoto("IMG_0002.JPG", "2006:08:30 18:42:12");
  ChooseInput(input->path());
  ChooseOutput(output->path());
  QTest::mouseClick(form().PRE, Qt::LeftButton);  // Edit3 enabled, Edit4 not
  QStringList enabledDuring;
  bool readOnly = false;
  QTimer::singleShot(0, this, [&] {
    for (QWidget* control : form().findChildren<QWidget*>())
      if (control->isEnabledTo(&form()) && !control->isHidden() &&
          !control->objectName().isEmpty() && !control->objectName().startsWith("qt_") &&
          control != static_cast<QWidget*>(form().menuBar()))
        enabledDuring << control->objectName();
    for (QAction* item : form().File1->actions())
      if (item->isEnabled() && !item->isSeparator())
        enabledDuring << fotarel::test::Shown(item->text());
    for (QAction* menu : form().menuBar()->actions())
      if (menu->isEnabled()) enabledDuring << fotarel::test::Shown(menu->text());
    readOnly = form().Memo1->isReadOnly();
    const QPoint centre = form().Button3->rect().center();
    const QPointF global = form().Button3->mapToGlobal(centre);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QCoreApplication::postEvent(
          form().Button3,
          new QMouseEvent(type, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    }
  });
  QTest::mouseClick(form().Button3, Qt::LeftButton);
  QCoreApplication::processEvents();
  QCOMPARE(enabledDuring,
           (QStringList{"StatusBar1", "GroupBox6", "Memo1", "GroupBox9", "Stop", "File"}));
  QVERIFY(readOnly);
  QCOMPARE(
      Log(form()),
      Names({"IMG_0001.JPG-->20060830-IMG_0001.JPG", "IMG_0002.JPG-->20060830-IMG_0002.JPG",
             "Finished.", "2 copied, 0 already there, 0 without a date (skipped), 0 refused"}));
  QVERIFY(form().Button3->isEnabled() && form().Edit3->isEnabled() && !form().Edit4->isEnabled());
  QVERIFY(form().Rename1->isEnabled() && form().Help1->menuAction()->isEnabled());
  QVERIFY(!form().Stop1->isEnabled() && !form().Memo1->isReadOnly());
}

void FoldersRunTest::stop_data() {
  QTest::addColumn<QString>("how");
  QTest::newRow("Escape") << "Escape";
  QTest::newRow("Escape after a menu closed with Escape") << "menu, Escape";
  QTest::newRow("File, Stop") << "File, Stop";
  QTest::newRow("the window closed") << "close";
}

// A stop ends a long run between two files, as soon as the log shows that it is under way:
// every copy named in the log is whole, no other file is there, not even half a one, and the
// log ends "Stopped." and the summary. A close during the run stops it, then closes.
void FoldersRunTest::stop() {
  QFETCH(QString, how);
  // Far more than go through before the first lines show.
  constexpr int kPhotos = 10000;
  const std::string padding(1000, 'p');
  for (int i = 0; i < kPhotos; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "IMG_%04d.JPG", i);
    input->Write(name, fotarel::test::CameraJpeg("2006:08:30 18:42:11") + padding + name);
  }
  ChooseInput(input->path());
  ChooseOutput(output->path());
  // At the second look at the run, the status bar shows the count of the first.
  QMetaObject::Connection looks;
  int looked = 0;
  QString status;
  looks = connect(form().Memo1, &QPlainTextEdit::textChanged, this, [&] {
    if (form().Memo1->toPlainText().isEmpty()) return;  // cleared as the run starts
    if (++looked < 2) return;
    disconnect(looks);
    status = fixture.Status();
    if (how == "Escape") {
      QTest::keyClick(&form(), Qt::Key_Escape);
    } else if (how == "menu, Escape") {
      form().MainMenu1->setActiveAction(form().File1->menuAction());
      QVERIFY(form().File1->isVisible());
      QTest::keyClick(form().File1, Qt::Key_Escape);
      QVERIFY(!form().File1->isVisible());
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    } else if (how == "File, Stop") {
      QVERIFY(form().Stop1->isEnabled());
      form().Stop1->trigger();
    } else {
      form().windowHandle()->close();
    }
  });
  QTest::mouseClick(form().Button3, Qt::LeftButton);

  QVERIFY2(QRegularExpression("^[1-9][0-9,]* of 10,000$").match(status).hasMatch(),
           qPrintable(status));
  const auto log = Log(form());
  QVERIFY(log.size() >= 3);
  QCOMPARE(log[log.size() - 2], std::string("Stopped."));
  const std::size_t copies = log.size() - 2;
  QVERIFY2(copies < kPhotos, "the run went on to its end");
  // The files after the stop are counted too: the counts add up to the listed files.
  QCOMPARE(log.back(), fotarel::WithThousands(static_cast<long long>(copies)) +
                           " copied, 0 already there, 0 without a date (skipped), 0 refused, " +
                           fotarel::WithThousands(static_cast<long long>(kPhotos - copies)) +
                           " not copied");
  QCOMPARE(fixture.Status().toStdString(), log.back());
  for (std::size_t i = 0; i < copies; ++i) {
    const std::string& line = log[i];
    const std::string name = line.substr(0, line.find("-->"));
    QCOMPARE(line, name + "-->20060830-" + name);
    QCOMPARE(fotarel::test::ReadFile(*output / ("20060830-" + name)),
             fotarel::test::ReadFile(*input / name));
  }
  QCOMPARE(std::size_t(std::distance(std::filesystem::directory_iterator(output->path()),
                                     std::filesystem::directory_iterator())),
           copies);
  if (how == "close") {
    QTRY_VERIFY(!form().isVisible());
  } else {
    QVERIFY(form().isVisible() && form().Button3->isEnabled());
  }
}

void FoldersRunTest::progressText_data() {
  QTest::addColumn<int>("done");
  QTest::addColumn<int>("total");
  QTest::addColumn<int>("elapsed");  // milliseconds
  QTest::addColumn<QString>("text");
  QTest::newRow("at the start") << 0 << 10 << 0 << "0 of 10";
  QTest::newRow("too early for a pace") << 5 << 10 << 1999 << "5 of 10";
  QTest::newRow("seconds left") << 5 << 10 << 3000 << "5 of 10, about 3 s left";
  QTest::newRow("minutes left") << 1000 << 3400 << 60000 << "1,000 of 3,400, about 2 min 24 s left";
  QTest::newRow("hours left") << 1 << 10000 << 10000 << "1 of 10,000, about 27 h 46 min left";
  QTest::newRow("nearly done") << 9999 << 10000 << 5000 << "9,999 of 10,000, about 1 s left";
  QTest::newRow("done") << 10 << 10 << 5000 << "10 of 10";
}

// The count and the time left from the pace so far.
void FoldersRunTest::progressText() {
  QFETCH(int, done);
  QFETCH(int, total);
  QFETCH(int, elapsed);
  QFETCH(QString, text);
  QCOMPARE(fotarel::ProgressText(done, total, elapsed), text);
}

// File, Check goes through the run's every step and writes nothing.
void FoldersRunTest::checkWritesNothing() {
  WritePhoto("IMG_0001.JPG", "2006:08:30 18:42:11");
  WritePhoto("IMG_0002.JPG", "2006:08:30 18:42:11");
  output->Write("20060830-IMG_0002.JPG", "another photo");
  ChooseInput(input->path());
  ChooseOutput(output->path());
  form().Check1->trigger();
  // It ends with what the copy would take: one block, the photo being smaller.
  std::vector<std::string> log = Log(form());
  QVERIFY(!log.empty());
  log.back() = std::regex_replace(log.back(), std::regex(", [0-9.]+ [kMG]?B free$"), ", FREE");
  std::string folder = output->path();
  while (folder.back() == '/') folder.pop_back();
  QCOMPARE(log.back(), folder + ": 1 file, " +
                           fotarel::SizeText(fotarel::platform::RoomOf(output->path()).block) +
                           " to copy, FREE");
  log.pop_back();
  QCOMPARE(log,
           Names({"IMG_0001.JPG-->20060830-IMG_0001.JPG",
                  "IMG_0002.JPG-->20060830-IMG_0002.JPG (not copied: a file of that name already "
                  "exists)",
                  "Finished.",
                  "1 refused, see above: 1 to copy, 0 already there, 0 without a date (skipped), "
                  "1 refused (dry run, nothing written)"}));
  QCOMPARE(fotarel::test::ListNames(output->path()), std::string("20060830-IMG_0002.JPG"));
}

QTEST_MAIN(FoldersRunTest)
#include "folders_run_test.moc"
