// SPDX-License-Identifier: GPL-3.0-or-later
// fotarel-snapshot DIR [LANGUAGE]: draws the main window as the user first sees it into
// DIR/main-window.png, and the About window into DIR/about-window.png, on Qt's offscreen
// platform, so that anyone can look at the layout without a desktop; in English, or with
// the translation for LANGUAGE ("de"), so that a translator sees whether the texts fit. The
// settings it writes at start-up go to a temporary folder, not the user's.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTemporaryDir>

#include <cstdio>

#include "Translations.h"
#include "Unit1.h"
#include "about.h"

namespace {

// Nothing is clicked, so nobody is asked anything.
class NoPerson : public fotarel::FolderPicker,
                 public fotarel::MessageBoxes,
                 public fotarel::ShellOpen {
 public:
  bool SelectFolder(const std::string&, std::string& path) override {
    path.clear();
    return false;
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

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: fotarel-snapshot DIR [LANGUAGE]\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QApplication::setApplicationName("Fotarel");
  if (argc == 3 && fotarel::InstallTranslations({QString::fromLocal8Bit(argv[2])}).isEmpty()) {
    std::fprintf(stderr, "fotarel-snapshot: no translation for %s\n", argv[2]);
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  if (!folder.exists() && !QDir().mkpath(folder.path())) {
    std::fprintf(stderr, "fotarel-snapshot: cannot create %s\n", argv[1]);
    return 1;
  }

  QTemporaryDir settings;
  qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());

  NoPerson nobody;
  fotarel::TForm1 Form1(nobody, nobody, nobody);
  fotarel::TAboutForm AboutForm(nobody, fotarel::ProgramVersion, &Form1);
  Form1.show();
  // Until the window is active, so that it shows what its activation fills in.
  QElapsedTimer waited;
  waited.start();
  while (!Form1.isActiveWindow() && waited.elapsed() < 2000) {
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  QApplication::processEvents();
  if (!Save(Form1, folder, "main-window.png")) return 1;
  AboutForm.show();
  QApplication::processEvents();
  return Save(AboutForm, folder, "about-window.png") ? 0 : 1;
}
