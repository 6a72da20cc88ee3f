// SPDX-License-Identifier: GPL-3.0-or-later
// The program: the main window, then the About window, on Qt's event loop. It takes no
// arguments of its own.
#include <QApplication>

#include <cstdio>

#include "Application.h"
#include "QtSeams.h"
#include "Translations.h"
#include "Unit1.h"
#include "about.h"

int main(int argc, char* argv[]) {
  if (const std::string message = fotarel::NoDisplayMessage(argc, argv); !message.empty()) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
  }
  QApplication application(argc, argv);
  fotarel::NameTheApplication();
  fotarel::InstallTranslations();

  fotarel::QtFolderPicker picker;
  fotarel::QtMessageBoxes messages;
  fotarel::QtShellOpen shell;
  fotarel::TForm1 Form1(picker, messages, shell);
  // Second: its creation reads the version that the main window's creation set.
  fotarel::TAboutForm AboutForm(shell, fotarel::ProgramVersion, &Form1);
  Form1.AboutForm = &AboutForm;
  Form1.show();
  return application.exec();
}
