// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own start: the check for a display, how it names itself to Qt, and the real
// dialogs it passes to the windows (Qt's message boxes and folder dialog), driven on the
// offscreen platform.
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Application.h"
#include "QtSeams.h"
#include "TempDir.h"
#include "Translations.h"

namespace {

// Sets environment variables for one case and puts the old values back afterwards.
class Environment {
 public:
  void Set(const char* name, const QByteArray& value) {
    saved_.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
    if (value.isNull())
      qunsetenv(name);
    else
      qputenv(name, value);
  }
  ~Environment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->wasSet)
        qputenv(it->name, it->value);
      else
        qunsetenv(it->name);
    }
  }

 private:
  struct Saved {
    const char* name;
    QByteArray value;
    bool wasSet;
  };
  std::vector<Saved> saved_;
};

// Runs `act` on the next modal window as soon as it shows; fails the test if none comes.
void OnNextModal(const std::function<void(QWidget*)>& act, int triesLeft = 500) {
  QTimer::singleShot(10, qApp, [act, triesLeft] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      act(modal);
    } else if (triesLeft > 0) {
      OnNextModal(act, triesLeft - 1);
    } else {
      QFAIL("no modal window showed");
    }
  });
}

struct BoxSeen {
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
  QString defaultButton, escapeButton;
};

// Reads the box, then presses the button captioned `press`.
void ReadAndPress(QWidget* modal, BoxSeen& seen, const QString& press) {
  auto* box = qobject_cast<QMessageBox*>(modal);
  QVERIFY(box);
  seen.title = box->windowTitle();
  seen.text = box->text();
  seen.icon = box->icon();
  for (QAbstractButton* button : box->buttons()) seen.buttons << button->text();
  seen.buttons.sort();
  if (box->defaultButton()) seen.defaultButton = box->defaultButton()->text();
  if (box->escapeButton()) seen.escapeButton = box->escapeButton()->text();
  for (QAbstractButton* button : box->buttons()) {
    if (button->text() == press) {
      button->click();
      return;
    }
  }
  QFAIL(qPrintable("no button " + press));
}

}  // namespace

class ProgramTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { fotarel::NameTheApplication(); }

  void displayCheck_data();
  void displayCheck();
  void namesItselfWithoutADisplayName();
  void messageBoxes_data();
  void messageBoxes();
  void messageBoxesInGerman();
  void folderPicker_data();
  void folderPicker();
};

void ProgramTest::displayCheck_data() {
  QTest::addColumn<QStringList>("arguments");  // after the program's name
  QTest::addColumn<QByteArray>("platform");    // QT_QPA_PLATFORM; null: unset
  QTest::addColumn<QByteArray>("x11");         // DISPLAY
  QTest::addColumn<QByteArray>("wayland");     // WAYLAND_DISPLAY
  QTest::addColumn<bool>("refused");
  const QByteArray unset;
  QTest::newRow("nothing at all") << QStringList() << unset << unset << unset << true;
  QTest::newRow("empty variables")
      << QStringList() << QByteArray("") << QByteArray("") << QByteArray("") << true;
  QTest::newRow("an X display") << QStringList() << unset << QByteArray(":0") << unset << false;
  QTest::newRow("a Wayland display")
      << QStringList() << unset << unset << QByteArray("wayland-0") << false;
  QTest::newRow("-platform offscreen")
      << QStringList{"-platform", "offscreen"} << unset << unset << unset << false;
  QTest::newRow("--platform offscreen")
      << QStringList{"--platform", "offscreen"} << unset << unset << unset << false;
  QTest::newRow("QT_QPA_PLATFORM")
      << QStringList() << QByteArray("offscreen") << unset << unset << false;
  QTest::newRow("xcb asked for, no X display")
      << QStringList() << QByteArray("xcb") << unset << QByteArray("wayland-0") << true;
  QTest::newRow("-platform xcb, no X display")
      << QStringList{"-platform", "xcb"} << unset << unset << unset << true;
  QTest::newRow("xcb with options, an X display")
      << QStringList() << QByteArray("xcb:nograb") << QByteArray(":1") << unset << false;
  QTest::newRow("the argument wins over the variable")
      << QStringList{"-platform", "offscreen"} << QByteArray("xcb") << unset << unset << false;
  QTest::newRow("-platform without a name")
      << QStringList{"-platform"} << unset << unset << unset << true;
  QTest::newRow("other arguments only")
      << QStringList{"-style", "fusion"} << unset << unset << unset << true;
}

// Without any display the program says so in one line, naming the way to run it anyway;
// with one, or with a platform named, it leaves the start to Qt.
void ProgramTest::displayCheck() {
  QFETCH(QStringList, arguments);
  QFETCH(QByteArray, platform);
  QFETCH(QByteArray, x11);
  QFETCH(QByteArray, wayland);
  QFETCH(bool, refused);
  Environment environment;
  environment.Set("QT_QPA_PLATFORM", platform);
  environment.Set("DISPLAY", x11);
  environment.Set("WAYLAND_DISPLAY", wayland);
  std::vector<std::string> storage{"/usr/bin/fotarel"};
  for (const QString& argument : arguments) storage.push_back(argument.toStdString());
  std::vector<char*> argv;
  for (std::string& argument : storage) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const std::string message = fotarel::NoDisplayMessage(int(storage.size()), argv.data());
  QCOMPARE(message, std::string(refused ? "fotarel: no display found; start it in a desktop "
                                          "session, or add -platform offscreen to run it "
                                          "without one"
                                        : ""));
}

// Qt appends an application display name, once one is set, to every window title on X11
// ("Confirm — Fotarel"). While none is set, the display name follows the application name.
void ProgramTest::namesItselfWithoutADisplayName() {
  QCOMPARE(QApplication::applicationName(), QString("Fotarel"));
  QCOMPARE(QApplication::desktopFileName(), QString("example.brenlow.fotarel"));
  QApplication::setApplicationName("probe");
  const QString display = QApplication::applicationDisplayName();
  QApplication::setApplicationName("Fotarel");
  QCOMPARE(display, QString("probe"));
}

void ProgramTest::messageBoxes_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("press");
  QTest::addColumn<QString>("title");
  QTest::addColumn<QString>("shown");
  QTest::addColumn<int>("icon");
  QTest::addColumn<QStringList>("buttons");
  QTest::addColumn<QString>("defaultButton");  // empty: left to Qt
  QTest::addColumn<QString>("escapeButton");
  QTest::addColumn<bool>("yes");
  const QString question =
      "There are no JPEG images in the selected folder. Do you want to "
      "change to all files?";
  QTest::newRow("information") << "Information"
                               << "No valid files"
                               << "&OK"
                               << "Information"
                               << "No valid files" << int(QMessageBox::Information)
                               << QStringList{"&OK"} << ""
                               << "" << false;
  QTest::newRow("confirm, yes") << "Confirm" << question << "&Yes"
                                << "Confirm" << question << int(QMessageBox::Question)
                                << QStringList{"&No", "&Yes"} << "&Yes"
                                << "&No" << true;
  QTest::newRow("confirm, no") << "Confirm" << question << "&No"
                               << "Confirm" << question << int(QMessageBox::Question)
                               << QStringList{"&No", "&Yes"} << "&Yes"
                               << "&No" << false;
  QTest::newRow("error, a full stop added") << "Error"
                                            << "Failed to set data for 'input': Is a directory"
                                            << "&OK"
                                            << "Fotarel"
                                            << "Failed to set data for 'input': Is a directory."
                                            << int(QMessageBox::Critical) << QStringList{"&OK"} << ""
                                            << "" << false;
}

// The boxes the program shows, with their exact titles, icons and buttons.
void ProgramTest::messageBoxes() {
  QFETCH(QString, kind);
  QFETCH(QString, text);
  QFETCH(QString, press);
  fotarel::QtMessageBoxes boxes;
  BoxSeen seen;
  OnNextModal([&](QWidget* modal) { ReadAndPress(modal, seen, press); });
  bool answer = false;
  if (kind == "Information") boxes.Information(text.toStdString());
  if (kind == "Confirm") answer = boxes.Confirm(text.toStdString());
  if (kind == "Error") boxes.Error(text.toStdString());

  QFETCH(QString, title);
  QFETCH(QString, shown);
  QFETCH(int, icon);
  QFETCH(QStringList, buttons);
  QFETCH(QString, defaultButton);
  QFETCH(QString, escapeButton);
  QFETCH(bool, yes);
  QCOMPARE(seen.title, title);
  QCOMPARE(seen.text, shown);
  QCOMPARE(int(seen.icon), icon);
  QCOMPARE(seen.buttons, buttons);
  if (!defaultButton.isEmpty()) QCOMPARE(seen.defaultButton, defaultButton);
  if (!escapeButton.isEmpty()) QCOMPARE(seen.escapeButton, escapeButton);
  QCOMPARE(answer, yes);
}

// The boxes' own words follow the translation; the message is the window's to translate.
void ProgramTest::messageBoxesInGerman() {
  QVERIFY(!fotarel::InstallTranslations({"de-DE"}).isEmpty());
  fotarel::QtMessageBoxes boxes;
  BoxSeen seen;
  OnNextModal([&](QWidget* modal) { ReadAndPress(modal, seen, "&Ja"); });
  const bool answer = boxes.Confirm("Weiter?");
  for (QTranslator* translator : QCoreApplication::instance()->findChildren<QTranslator*>()) {
    QCoreApplication::removeTranslator(translator);
    delete translator;
  }
  QCOMPARE(seen.title, QString::fromUtf8("Bestätigen"));
  QCOMPARE(seen.buttons, (QStringList{"&Ja", "&Nein"}));
  QCOMPARE(seen.defaultButton, "&Ja");
  QCOMPARE(seen.escapeButton, "&Nein");
  QVERIFY(answer);
}

void ProgramTest::folderPicker_data() {
  QTest::addColumn<QString>("prompt");
  QTest::addColumn<bool>("confirm");
  QTest::newRow("input, confirmed") << "Please select the input folder" << true;
  QTest::newRow("output, cancelled") << "Please select the output folder" << false;
}

// The folder dialog is titled with its prompt alone, and gives the chosen folder's path
// without a final "/", or nothing after a cancel.
void ProgramTest::folderPicker() {
  QFETCH(QString, prompt);
  QFETCH(bool, confirm);
  fotarel::test::TempDir dir;
  const std::string chosen = dir.Mkdir("Fotos 2024");
  QString title;
  OnNextModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    QVERIFY(dialog);
    title = dialog->windowTitle();
    if (!confirm) {
      dialog->reject();
      return;
    }
    dialog->setDirectory(QString::fromStdString(chosen));
    static_cast<QDialog*>(dialog)->accept();  // as the dialog's own button does
  });
  fotarel::QtFolderPicker picker;
  std::string path = "left over";
  const bool confirmed = picker.SelectFolder(prompt.toStdString(), path);
  QCOMPARE(title, prompt);
  QCOMPARE(confirmed, confirm);
  QCOMPARE(path, confirm ? chosen : std::string());
}

QTEST_MAIN(ProgramTest)
#include "program_test.moc"
