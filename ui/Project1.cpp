// The program: the main window on Qt's event loop. It takes no arguments of its own.
#include <QApplication>

#include "QtSeams.h"
#include "Unit1.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("Fotarel");

  fotarel::QtFolderPicker picker;
  fotarel::QtMessageBoxes messages;
  fotarel::QtShellOpen shell;
  fotarel::TForm1 Form1(picker, messages, shell);
  Form1.show();
  return application.exec();
}
