// SPDX-License-Identifier: GPL-3.0-or-later
// What the program settles before and right after Qt starts: whether there is a display to
// start on, and how the program names itself to the desktop.
#pragma once

#include <string>

namespace fotarel {

// The line to print when Qt would find no display to open its windows on, or empty when it
// can start: Qt itself ends such a start with an abort and a page of advice. The platform is
// Qt's choice (X11 or Wayland), or one named by -platform NAME or QT_QPA_PLATFORM.
std::string NoDisplayMessage(int argc, char** argv);

// The program's name, desktop entry and icon. Call once, after the QApplication is made.
void NameTheApplication();

}  // namespace fotarel
