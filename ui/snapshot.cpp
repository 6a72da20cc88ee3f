// SPDX-License-Identifier: GPL-3.0-or-later
// fotarel-snapshot [--card=FOLDER --archive=FOLDER [--thumbnails]] DIR [LANGUAGE]: draws the
// main window into DIR/main-window.png, and the About window into DIR/about-window.png, on
// Qt's offscreen platform, so that anyone can look at the layout without a desktop; in
// English, or with the translation for LANGUAGE ("de"), so that a translator sees whether
// the texts fit. Without a card the window is drawn as the user first sees it. With one,
// it is chosen as the input folder and the archive as the output, through the buttons as a
// user chooses them, then checked (File > Check): the list, the log and the summary as a
// photographer sees them before a run; with --thumbnails under Options > "Show thumbnails".
// The settings it writes go to a temporary folder, not the user's.
#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>
#include <deque>
#include <functional>
#include <string_view>

#include "FileListBox.h"
#include "Options.h"
#include "Translations.h"
#include "Unit1.h"
#include "about.h"

namespace {

// Nobody is there: the folder picker gives the folders named on the command line in turn,
// and nothing else is asked.
class NoPerson : public fotarel::FolderPicker,
                 public fotarel::MessageBoxes,
                 public fotarel::ShellOpen {
 public:
  std::deque<std::string> folders;

  bool SelectFolder(const std::string&, std::string& path) override {
    if (folders.empty()) return false;
    path = folders.front();
    folders.pop_front();
    return true;
  }
  void Information(const std::string&) override {}
  bool Confirm(const std::string&) override { return false; }
  void Error(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
  void Open(const std::string&) override {}
};

bool Save(QWidget& window, const QDir& folder, const char* name) {
  const QString path = folder.filePath(name);
  if (!window.grab().save(path, "PNG")) {
    std::fprintf(stderr, "fotarel-snapshot: cannot write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s\n", qPrintable(path));
  return true;
}

// Lets the window work until `done`, for at most 10 seconds.
bool WaitFor(const std::function<bool()>& done) {
  QElapsedTimer waited;
  waited.start();
  while (!done()) {
    if (waited.elapsed() > 10000) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  QApplication::processEvents();
  return true;
}

const fotarel::OptionItem* ThumbnailsItem() {
  for (const fotarel::OptionItem& item : fotarel::OptionItems())
    for (const char* name : item.values)
      if (std::string_view(name) == "thumbnails") return &item;
  return nullptr;
}

// The card chosen, listed (with every row's picture read) and checked.
bool ShowCard(fotarel::TForm1& form, bool thumbnails) {
  form.RadioGroup2->Item(fotarel::TForm1::AllFiles)->click();
  form.resize(1000, 700);
  form.Button1->click();
  form.Button2->click();
  if (thumbnails) {
    const fotarel::OptionItem* item = ThumbnailsItem();
    if (!item) return false;
    form.Options->Action(*item)->trigger();
  }
  QAbstractItemModel& list = *form.FileListBox1->model();
  if (list.rowCount() == 0) {
    std::fprintf(stderr, "fotarel-snapshot: the card lists no file\n");
    return false;
  }
  // A row's tool tip names its capture time once its picture is read.
  if (thumbnails && !WaitFor([&] {
        for (int row = 0; row < list.rowCount(); ++row) {
          const QModelIndex index = list.index(row, 0);
          index.data(Qt::DecorationRole);
          if (!index.data(Qt::ToolTipRole).toString().contains(": ")) return false;
        }
        return true;
      })) {
    std::fprintf(stderr, "fotarel-snapshot: the thumbnails were not read\n");
    return false;
  }
  // The last rows: the RAW, its JPEG and the HEIF among them.
  form.FileListBox1->scrollToBottom();
  form.Check1->trigger();
  return WaitFor([&] { return form.Button3->isEnabled(); });
}

}  // namespace

int main(int argc, char* argv[]) {
  NoPerson nobody;
  bool thumbnails = false;
  std::vector<const char*> args;
  std::string card, archive;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with("--card=")) {
      card = arg.substr(7);
    } else if (arg.starts_with("--archive=")) {
      archive = arg.substr(10);
    } else if (arg == "--thumbnails") {
      thumbnails = true;
    } else {
      args.push_back(argv[i]);
    }
  }
  if (args.empty() || args.size() > 2 || card.empty() != archive.empty() ||
      (thumbnails && card.empty())) {
    std::fprintf(stderr,
                 "usage: fotarel-snapshot [--card=FOLDER --archive=FOLDER [--thumbnails]] DIR "
                 "[LANGUAGE]\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QApplication::setApplicationName("Fotarel");
  if (args.size() == 2 &&
      fotarel::InstallTranslations({QString::fromLocal8Bit(args[1])}).isEmpty()) {
    std::fprintf(stderr, "fotarel-snapshot: no translation for %s\n", args[1]);
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(args[0]));
  if (!folder.exists() && !QDir().mkpath(folder.path())) {
    std::fprintf(stderr, "fotarel-snapshot: cannot create %s\n", args[0]);
    return 1;
  }

  QTemporaryDir settings;
  qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
  // The import history too, so that a check of the card finds none of its photos imported.
  qputenv("XDG_DATA_HOME", settings.path().toLocal8Bit());

  if (!card.empty()) nobody.folders = {card, archive};
  fotarel::TForm1 Form1(nobody, nobody, nobody);
  fotarel::TAboutForm AboutForm(nobody, fotarel::ProgramVersion, &Form1);
  Form1.show();
  // Until the window is active, so that it shows what its activation fills in.
  WaitFor([&] { return Form1.isActiveWindow(); });
  if (!card.empty() && !ShowCard(Form1, thumbnails)) return 1;
  if (!Save(Form1, folder, "main-window.png")) return 1;
  AboutForm.show();
  QApplication::processEvents();
  return Save(AboutForm, folder, "about-window.png") ? 0 : 1;
}
