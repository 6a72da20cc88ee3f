// The program: the main window, then the About window, on Qt's event loop. It takes no
// arguments of its own.
#include <QApplication>
#include <QIcon>

#include "QtSeams.h"
#include "Unit1.h"
#include "about.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("Fotarel");
  QApplication::setApplicationDisplayName("Fotarel");
  QApplication::setDesktopFileName("example.brenlow.Fotarel");
  QApplication::setWindowIcon(QIcon(":/pictures/icon.png"));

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
