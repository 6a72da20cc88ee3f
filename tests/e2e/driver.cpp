// SPDX-License-Identifier: GPL-3.0-or-later
// Drives the real fotarel program in a real X server from inside it. Qt loads this file as a
// generic plugin (QT_QPA_GENERIC_PLUGINS=fotarel-e2e), so the program runs unchanged with its
// own seams: Qt's folder dialog, Qt's message boxes and the desktop's open (xdg-open). Each
// step waits until the window it needs is mapped by the X server, checks what the user would
// see (the title the X server holds included), then acts with Qt Test's mouse and keys on
// the controls found by their names. Any broken expectation ends the program at once with
// "FAIL: ..." in the report; a finished script writes "PASS" as the program quits.
//
// The environment gives FOTAREL_E2E_PASS ("first": pick, confirm, rename, Help, About, Exit;
// "again": the folders came back, Exit; "card": a card tree imported twice with options;
// "live": a loop-mounted card that gets photos while listed, and is unmounted while idle;
// "thumbs": a card mounted while the window is open, offered, chosen from with thumbnails,
// and ejected after a verified run; FOTAREL_E2E_IMAGE is its image),
// FOTAREL_E2E_INPUT and FOTAREL_E2E_OUTPUT (folders without a final "/"), FOTAREL_E2E_OPENED (what
// the stand-in xdg-open records), FOTAREL_E2E_MORE (photos to add to the card) and
// FOTAREL_E2E_REPORT.
#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QGenericPlugin>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr int kStepMilliseconds = 15000;

QString Env(const char* name) {
  return QString::fromLocal8Bit(qgetenv(name));
}

// A caption as the user reads it, without the "&" that marks its Alt key ("&&" shows one "&").
QString Plain(QString caption) {
  for (qsizetype i = 0; i < caption.size(); ++i)
    if (caption[i] == u'&') caption.remove(i, 1);
  return caption;
}

class Driver : public QObject {
 public:
  Driver() {
    report_.setFileName(Env("FOTAREL_E2E_REPORT"));
    report_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
    input_ = Env("FOTAREL_E2E_INPUT");
    output_ = Env("FOTAREL_E2E_OUTPUT");
    if (Env("FOTAREL_E2E_PASS") == "again")
      Again();
    else if (Env("FOTAREL_E2E_PASS") == "card")
      Card();
    else if (Env("FOTAREL_E2E_PASS") == "live")
      Live();
    else if (Env("FOTAREL_E2E_PASS") == "thumbs")
      Thumbs();
    else
      First();
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
      if (next_ < steps_.size()) Fail("the program quit before: " + steps_[next_].what);
      Write("PASS");
    });
    connect(&poll_, &QTimer::timeout, this, &Driver::Poll);
    poll_.start(50);
    clock_.start();
  }

 private:
  struct Step {
    QString what;                 // what the step waits for
    std::function<bool()> ready;  // checked every 50 ms
    std::function<void()> act;    // run once, from the event loop: it may open a modal box
  };

  void First() {
    Activate();
    Wait(
        "the first activation", [this] { return Text("Label7") != "Label7"; },
        [this] {
          // No folder that nobody chose: not the home folder, which holds a photo.
          Expect(Text("Label7").isEmpty() && Text("Label8").isEmpty(),
                 "without saved folders: " + Text("Label7") + ", " + Text("Label8"));
          Expect(Control<QListView>("FileListBox1")->model()->rowCount() == 0, "a folder listed");
          Expect(Status() == "Please select the input folder", "the status bar says " + Status());
          Click(Control<QPushButton>("Button3"));
          Expect(LogLines() == QStringList{"Please select the input folder: nothing was copied."},
                 "Rename! without folders logs " + LogLines().join(" | "));
          Click(Control<QPushButton>("Button1"));
        });
    PickFolder("Please select the input folder", input_);
    Wait(
        "the Confirm box", [this] { return Shown(Modal<QMessageBox>()); },
        [this] {
          auto* box = Modal<QMessageBox>();
          Expect(XTitle(box) == "Confirm", "Confirm box title: " + XTitle(box));
          Expect(box->text() ==
                     "There are no JPEG images in the selected folder. Do you want to "
                     "change to all files?",
                 "Confirm box text: " + box->text());
          Expect(box->icon() == QMessageBox::Question, "Confirm box icon");
          Expect(ButtonTexts(box) == QStringList({"&Yes", "&No"}),
                 "Confirm box buttons: " + ButtonTexts(box).join(", "));
          Expect(box->escapeButton() && box->escapeButton()->text() == "&No", "Escape is No");
          QTest::keyClick(box, Qt::Key_Return);  // the default button
        });
    Wait(
        "the input folder listed with all files",
        [this] { return !Modal<QWidget>() && Text("Label7") == input_ + "/"; },
        [this] {
          Expect(Item("RadioGroup2", "all files")->isChecked(), "all files not selected");
          const int listed = Control<QListView>("FileListBox1")->model()->rowCount();
          Expect(listed == Env("FOTAREL_E2E_LISTED").toInt(),
                 QString("%1 files listed").arg(listed));
          Click(Control<QPushButton>("Button2"));
        });
    PickFolder("Please select the output folder", output_);
    Wait(
        "the output folder chosen",
        [this] { return !Modal<QWidget>() && Text("Label8") == output_ + "/"; },
        [this] {
          // The click returns once the run's handler has, and the window takes input again:
          // during the run it drops every click, and the log shows "Finished." before then.
          Click(Control<QPushButton>("Button3"));
          runEnded_ = true;
        });
    Wait(
        "Finished.",
        [this] { return runEnded_ && LogLines().value(LogLines().size() - 2) == "Finished."; },
        [this] {
          Expect(Control<QProgressBar>("ProgressBar1")->isHidden(), "progress bar still shown");
          for (const QString& line : LogLines()) Write("log: " + line);
          Click(Control<QAbstractButton>("SpeedButton1"));
        });
    Wait(
        "the input folder opened", [this] { return Opened() == 1; }, [this] { OpenMenu("Help"); });
    ChooseFromMenu("Help", "Fotarel on the web");
    Wait(
        "the web page opened", [this] { return Opened() == 2; }, [this] { OpenMenu("Help"); });
    ChooseFromMenu("Help", "About...");
    Wait(
        "the About window", [this] { return Shown(Modal<QDialog>()); },
        [this] {
          auto* about = Modal<QDialog>();
          Expect(about->inherits("fotarel::TAboutForm"), "not the About window");
          Expect(XTitle(about) == "About...", "About window title: " + XTitle(about));
          Expect(HasLabel(about, "Fotarel 3.0"), "no label Fotarel 3.0");
          for (auto* button : about->findChildren<QPushButton*>())
            if (Plain(button->text()) == "OK") return Click(button);
          Fail("the About window has no OK button");
        });
    // By the keys alone: Alt+F opens the File menu, and X (E&xit) ends the program. The keys
    // go to the active window, which with no window manager the driver makes it again.
    Wait(
        "the About window closed", [this] { return !Modal<QWidget>(); },
        [this] { Main()->activateWindow(); });
    Wait(
        "the main window active again", [this] { return Main()->isActiveWindow(); },
        [this] { QTest::keyClick(Main(), Qt::Key_F, Qt::AltModifier); });
    Wait(
        "the File menu opened with Alt+F", [this] { return Shown(Menu("File")); },
        [this] {
          Expect(QApplication::activePopupWidget() == Menu("File"), "another menu is open");
          QTest::keyClick(Menu("File"), Qt::Key_X);
        });
  }

  // A second start: the first activation has loaded both folders.
  void Again() {
    Activate();
    Wait(
        "the first activation", [this] { return Text("Label7") != "Label7"; },
        [this] {
          Expect(Text("Label7") == input_ + "/", "input folder: " + Text("Label7"));
          Expect(Text("Label8") == output_ + "/", "output folder: " + Text("Label8"));
          Expect(Control<QLineEdit>("Edit1")->text() == input_ + "/", "Edit1");
          Expect(Control<QLineEdit>("Edit2")->text() == output_ + "/", "Edit2");
          OpenMenu("File");
        });
    ChooseFromMenu("File", "Exit");
  }

  // A card of subfolders, imported with all files, its subfolders, month folders and the
  // counter, each chosen by a click; twice, the second run finding every copy there; closed
  // as the window manager closes a window.
  void Card() {
    Activate();
    Wait(
        "the first activation", [this] { return Text("Label7") != "Label7"; },
        [this] {
          Click(Item("RadioGroup2", "all files"));
          // Names to the second, without the camera's name: a burst then shares one.
          for (const char* piece : {"HH", "MIN", "SS", "FN"})
            Click(Control<QAbstractButton>(piece));
          OpenMenu("Options");
        });
    ChooseFromMenu("Options", "Include subfolders");
    Wait("the menu closed", NoMenu(), [this] { OpenMenu("Options"); });
    ChooseFromMenu("Options", "Date folders");
    ChooseFromMenu("Date folders", "Year/Month");
    Wait("the menus closed", NoMenu(), [this] { OpenMenu("Options"); });
    ChooseFromMenu("Options", "When the name is taken");
    ChooseFromMenu("When the name is taken", "Add a counter (-1, -2, …)");
    Wait("the menus closed", NoMenu(), [this] {
      Expect(Checked("Options", "Include subfolders") && Checked("Date folders", "Year/Month") &&
                 Checked("When the name is taken", "Add a counter (-1, -2, …)"),
             "the options are not checked");
      Click(Control<QPushButton>("Button1"));
    });
    PickFolder("Please select the input folder", input_);
    Wait(
        "the card listed", [this] { return !Modal<QWidget>() && Text("Label7") == input_ + "/"; },
        [this] {
          const int listed = Control<QListView>("FileListBox1")->model()->rowCount();
          Expect(listed == Env("FOTAREL_E2E_LISTED").toInt(),
                 QString("%1 files listed").arg(listed));
          Click(Control<QPushButton>("Button2"));
        });
    PickFolder("Please select the output folder", output_);
    for (int run = 1; run <= 2; ++run) {
      Wait(
          QString("run %1 started").arg(run),
          [this, run] {
            return !Modal<QWidget>() && Text("Label8") == output_ + "/" && runs_ == run - 1;
          },
          [this] {
            Click(Control<QPushButton>("Button3"));  // returns once the run has ended
            ++runs_;
          });
      Wait(
          QString("run %1 summed up").arg(run),
          [this, run] {
            return runs_ == run && LogLines().value(LogLines().size() - 2) == "Finished.";
          },
          [this, run] {
            for (const QString& line : LogLines()) Write(QString("log%1: ").arg(run) + line);
            Write("status: " +
                  Control<QStatusBar>("StatusBar1")->findChildren<QLabel*>().last()->toolTip());
            if (run == 2) CloseAsTheWindowManager();
          });
    }
  }

  // A loop-mounted card: listed, two photos added to it while the window shows it (as a
  // camera on a cable adds them), all four copied, then unmounted while the window is idle.
  void Live() {
    Activate();
    Wait(
        "the first activation", [this] { return Text("Label7") != "Label7"; },
        [this] { Click(Control<QPushButton>("Button1")); });
    PickFolder("Please select the input folder", input_);
    Wait(
        "the card listed",
        [this] { return !Modal<QWidget>() && Text("Label7") == input_ + "/" && Listed() == 2; },
        [this] { Click(Control<QPushButton>("Button2")); });
    PickFolder("Please select the output folder", output_);
    Wait(
        "the output folder chosen",
        [this] { return !Modal<QWidget>() && Text("Label8") == output_ + "/"; },
        [this] {
          const QString more = Env("FOTAREL_E2E_MORE");
          for (const QString& name : QDir(more).entryList(QDir::Files))
            Expect(QFile::copy(more + "/" + name, input_ + "/DCIM/100CANON/" + name),
                   "cannot add " + name + " to the card");
        });
    Wait(
        "the added photos listed", [this] { return Listed() == 4; },
        [this] {
          Click(Control<QPushButton>("Button3"));
          runEnded_ = true;
        });
    Wait(
        "Finished.",
        [this] { return runEnded_ && LogLines().value(LogLines().size() - 2) == "Finished."; },
        [this] {
          for (const QString& line : LogLines()) Write("log: " + line);
          QTimer::singleShot(500, this, [this] { idle_ = true; });
        });
    Wait(
        "the window idle", [this] { return idle_; },
        [this] {
          QProcess umount;
          umount.start("umount", {input_});
          umount.waitForFinished(10000);
          Write("umount: " + QString::number(umount.exitCode()) + " " +
                QString::fromLocal8Bit(umount.readAllStandardError()).trimmed());
        });
    Wait(
        "the card's photos gone from the list", [this] { return Listed() == 0; },
        [this] { OpenMenu("File"); });
    ChooseFromMenu("File", "Exit");
  }

  // A card mounted while the window is open (FOTAREL_E2E_IMAGE at FOTAREL_E2E_INPUT): offered
  // in the status bar and taken with a click; its photos shown with their thumbnails, two of
  // them unchecked with clicks and Space and left on the card, as the verdict says; then all
  // four, verified, and the card ejected from the File menu.
  void Thumbs() {
    Activate();
    Wait(
        "the first activation", [this] { return Text("Label7") != "Label7"; },
        [this] { Click(Control<QPushButton>("Button2")); });
    PickFolder("Please select the output folder", output_);
    Wait(
        "the output folder chosen",
        [this] { return !Modal<QWidget>() && Text("Label8") == output_ + "/"; },
        [this] {
          const int mounted =
              QProcess::execute("mount", {"-o", "loop", Env("FOTAREL_E2E_IMAGE"), input_});
          Expect(mounted == 0, QString("mount gave %1").arg(mounted));
        });
    Wait(
        "the card offered", [this] { return Status() == "Card EOS_DIGITAL: use as input folder?"; },
        [this] {
          Write("offered: " + Status());
          OpenMenu("Options");
        });
    ChooseFromMenu("Options", "Include subfolders");
    Wait("the menu closed", NoMenu(), [this] { OpenMenu("Options"); });
    ChooseFromMenu("Options", "Verify the copies");
    Wait("the menu closed", NoMenu(), [this] { OpenMenu("Options"); });
    ChooseFromMenu("Options", "Show thumbnails");
    Wait("the menu closed", NoMenu(),
         [this] { QTest::mouseClick(Control<QStatusBar>("StatusBar1"), Qt::LeftButton); });
    Wait(
        "the card taken", [this] { return Text("Label7") == input_ + "/DCIM/"; },
        [this] { Write(QString("listed: %1").arg(Listed())); });
    Wait(
        "the card's pictures shown",
        [this] {
          if (Listed() != 4) return false;
          for (int row = 0; row < 4; ++row)
            if (!Row(row, Qt::ToolTipRole).toString().contains(": taken ")) return false;
          return true;
        },
        [this] {
          Expect(Text("Label7") == input_ + "/DCIM/", "the input folder is " + Text("Label7"));
          for (int row = 0; row < 4; ++row) {
            const QImage picture = Row(row, Qt::DecorationRole).value<QImage>();
            Expect(!picture.isNull() && picture.width() > 20, "row " + QString::number(row));
            Write("row: " + Row(row, Qt::ToolTipRole).toString());
          }
          for (int row : {1, 2}) Toggle(row);
          Expect(Row(1, Qt::CheckStateRole).toInt() == Qt::Unchecked &&
                     Row(2, Qt::CheckStateRole).toInt() == Qt::Unchecked &&
                     Row(0, Qt::CheckStateRole).toInt() == Qt::Checked,
                 "the check boxes");
          Click(Control<QPushButton>("Button3"));  // returns once the run has ended
          ++runs_;
        });
    Wait(
        "the first run's verdict", [this] { return runs_ == 1 && !LogLines().isEmpty(); },
        [this] {
          for (const QString& line : LogLines()) Write("log1: " + line);
          Expect(!EjectItem()->isEnabled(), "the card may be ejected after the first run");
          for (int row : {1, 2}) Toggle(row);
          Click(Control<QPushButton>("Button3"));
          ++runs_;
        });
    Wait(
        "the second run's verdict", [this] { return runs_ == 2 && !LogLines().isEmpty(); },
        [this] {
          for (const QString& line : LogLines()) Write("log2: " + line);
          Expect(EjectItem()->isEnabled(), "the card may not be ejected after a verified run");
          OpenMenu("File");
        });
    ChooseFromMenu("File", "Eject the card");
    Wait(
        "the card ejected",
        [this] {
          if (Status() != seen_) Write("status: " + (seen_ = Status()));
          return Status().startsWith("The card EOS_DIGITAL is");
        },
        [this] {
          Write("ejected: " + Status());
          QFile mounts("/proc/self/mounts");
          mounts.open(QIODevice::ReadOnly);
          Expect(!QString::fromLocal8Bit(mounts.readAll()).contains(" " + input_ + " "),
                 "the card is still mounted");
          OpenMenu("File");
        });
    ChooseFromMenu("File", "Exit");
  }

  QVariant Row(int row, int role) {
    QAbstractItemModel* model = Control<QListView>("FileListBox1")->model();
    return model->data(model->index(row, 0), role);
  }

  // A click on the row, and Space on its check box.
  void Toggle(int row) {
    auto* list = Control<QListView>("FileListBox1");
    const QRect place = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place.center());
    QTest::keyClick(list, Qt::Key_Space);
  }

  QAction* EjectItem() {
    for (QAction* action : Menu("File")->actions())
      if (Plain(action->text()) == "Eject the card") return action;
    Fail("no Eject the card in the File menu");
    return nullptr;
  }

  int Listed() { return Control<QListView>("FileListBox1")->model()->rowCount(); }

  QString Status() {
    return Control<QStatusBar>("StatusBar1")->findChildren<QLabel*>().last()->toolTip();
  }

  std::function<bool()> NoMenu() const {
    return [] { return !QApplication::activePopupWidget(); };
  }

  bool Checked(const QString& menu, const QString& item) const {
    for (QAction* action : Menu(menu)->actions())
      if (Plain(action->text()) == item) return action->isChecked();
    return false;
  }

  // What a window manager sends for the close button or the task bar's close.
  void CloseAsTheWindowManager() {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11->connection();
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = static_cast<xcb_window_t>(Main()->windowHandle()->winId());
    event.type = Atom(c, "WM_PROTOCOLS");
    event.data.data32[0] = Atom(c, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, event.window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c);
  }

  static xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    xcb_atom_t a = XCB_ATOM_NONE;
    if (r) a = r->atom;
    std::free(r);
    return a;
  }

  // Xvfb runs no window manager, so the driver does what one does when a new window is
  // mapped: it gives the window the input focus (Qt then calls XSetInputFocus), and the
  // program sees its activation through the X server.
  void Activate() {
    Wait(
        "the main window", [this] { return Shown(Main()); },
        [this] {
          Expect(XTitle(Main()) == "Fotarel", "main window title: " + XTitle(Main()));
          Main()->activateWindow();
        });
    Wait(
        "the main window active", [this] { return Main()->isActiveWindow(); }, [] {});
  }

  void PickFolder(const QString& prompt, const QString& folder) {
    Wait(
        prompt, [this] { return Shown(Modal<QFileDialog>()); },
        [=, this] {
          auto* dialog = Modal<QFileDialog>();
          Expect(XTitle(dialog) == prompt, "folder picker title: " + XTitle(dialog));
          auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
          Expect(name, "the folder picker has no name field");
          QTest::keyClicks(name, folder);
          QTest::keyClick(name, Qt::Key_Return);
        });
  }

  void ChooseFromMenu(const QString& menu, const QString& item) {
    Wait(
        "the " + menu + " menu", [=, this] { return Shown(Menu(menu)); },
        [=, this] {
          QMenu* open = Menu(menu);
          for (QAction* action : open->actions()) {
            if (Plain(action->text()) != item) continue;
            QTest::mouseClick(open, Qt::LeftButton, {}, open->actionGeometry(action).center());
            return;
          }
          Fail("no " + item + " in the " + menu + " menu");
        });
  }

  void OpenMenu(const QString& title) {
    auto* bar = Control<QMenuBar>("MainMenu1");
    for (QAction* action : bar->actions()) {
      if (Plain(action->text()) != title) continue;
      QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(action).center());
      return;
    }
    Fail("no menu " + title);
  }

  void Wait(const QString& what, std::function<bool()> ready, std::function<void()> act) {
    steps_.push_back({what, std::move(ready), std::move(act)});
  }

  void Poll() {
    if (next_ >= steps_.size()) return;
    const Step& step = steps_[next_];
    if (!step.ready()) {
      if (clock_.elapsed() > kStepMilliseconds) Fail("waited in vain for " + step.what);
      return;
    }
    ++next_;
    clock_.restart();
    Write("step: " + step.what);
    QTimer::singleShot(0, this, step.act);
  }

  QWidget* Main() const {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->inherits("fotarel::TForm1")) return w;
    return nullptr;
  }

  template <class Widget>
  Widget* Modal() const {
    return qobject_cast<Widget*>(QApplication::activeModalWidget());
  }

  template <class Widget>
  Widget* Control(const char* name) {
    Widget* w = Main() ? Main()->findChild<Widget*>(name) : nullptr;
    if (!w) Fail(QString("no control ") + name);
    return w;
  }

  QString Text(const char* label) { return Control<QLabel>(label)->text(); }

  QRadioButton* Item(const char* group, const QString& caption) {
    for (auto* item : Control<QWidget>(group)->findChildren<QRadioButton*>())
      if (Plain(item->text()) == caption) return item;
    Fail(QString(group) + " has no item " + caption);
    return nullptr;
  }

  QMenu* Menu(const QString& title) const {
    for (auto* menu : Main()->findChildren<QMenu*>())
      if (Plain(menu->title()) == title) return menu;
    return nullptr;
  }

  QStringList LogLines() { return Control<QPlainTextEdit>("Memo1")->toPlainText().split('\n'); }

  // Lines the stand-in xdg-open recorded so far.
  int Opened() const {
    QFile file(Env("FOTAREL_E2E_OPENED"));
    if (!file.open(QIODevice::ReadOnly)) return 0;
    return static_cast<int>(file.readAll().count('\n'));
  }

  static bool HasLabel(QWidget* window, const QString& text) {
    for (auto* label : window->findChildren<QLabel*>())
      if (label->text() == text) return true;
    return false;
  }

  static QStringList ButtonTexts(QMessageBox* box) {
    QStringList texts;
    for (QAbstractButton* button : box->buttons()) texts << button->text();
    return texts;
  }

  // Visible and mapped: the X server shows it.
  static bool Shown(QWidget* w) {
    return w && w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed();
  }

  // The title as the X server holds it, which the window manager shows: Qt may add to the
  // title set on the widget.
  static QString XTitle(QWidget* w) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !w || !w->windowHandle()) return "(no X window)";
    xcb_connection_t* c = x11->connection();
    const auto atom = [c](const char* name) { return Atom(c, name); };
    const auto window = static_cast<xcb_window_t>(w->windowHandle()->winId());
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 0, 1024),
        nullptr);
    QString title = r ? QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(r)),
                                          xcb_get_property_value_length(r))
                      : QString("(no title)");
    std::free(r);
    return title;
  }

  void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

  void Expect(bool condition, const QString& what) {
    if (!condition) Fail(what);
  }

  [[noreturn]] void Fail(const QString& what) {
    Write("FAIL: " + what);
    std::fprintf(stderr, "e2e driver: FAIL: %s\n", qPrintable(what));
    std::_Exit(3);
  }

  void Write(const QString& line) {
    report_.write((line + "\n").toUtf8());
    report_.flush();
  }

  QFile report_;
  QString input_, output_;
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  QTimer poll_;
  QElapsedTimer clock_;
  bool runEnded_ = false;
  bool idle_ = false;
  int runs_ = 0;
  QString seen_;
};

class DriverPlugin : public QGenericPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "driver.json")

 public:
  QObject* create(const QString& key, const QString&) override {
    return key == "fotarel-e2e" ? new Driver : nullptr;
  }
};

}  // namespace

#include "driver.moc"
