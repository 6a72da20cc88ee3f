// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application.h"

#include <QApplication>
#include <QIcon>

#include <cstdlib>
#include <string_view>

namespace fotarel {

namespace {

bool IsSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}

// The platform asked for: the argument after "-platform" (Qt takes one dash or two), else
// QT_QPA_PLATFORM; empty when neither names one.
std::string_view AskedPlatform(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "-platform" || argument == "--platform") return argv[i + 1];
  }
  const char* variable = std::getenv("QT_QPA_PLATFORM");
  return variable ? variable : "";
}

// Whether Qt could open its windows. Without a platform asked for, Qt picks X11 or Wayland,
// so one of their displays must be there; an X11 platform asked for needs an X display. Any
// other platform (offscreen, vnc, a list to try, ...) is Qt's to judge.
bool DisplayFound(std::string_view platform) {
  if (platform.empty()) return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
  if (platform.substr(0, platform.find(':')) == "xcb") return IsSet("DISPLAY");
  return true;
}

}  // namespace

std::string NoDisplayMessage(int argc, char** argv) {
  if (DisplayFound(AskedPlatform(argc, argv))) return {};
  std::string_view program = argc > 0 && argv[0] && *argv[0] ? argv[0] : "fotarel";
  program.remove_prefix(program.rfind('/') + 1);  // npos + 1 is 0
  return std::string(program) +
         ": no display found; start it in a desktop session, or add -platform offscreen to run "
         "it without one";
}

// No display name: where one is set, Qt appends it to every window title on X11 ("Confirm
// — Fotarel"), and the titles are to read exactly as the windows set them. The error box
// and the task bar take the application name instead.
void NameTheApplication() {
  QApplication::setApplicationName("Fotarel");
  QApplication::setDesktopFileName("example.brenlow.fotarel");
  QApplication::setWindowIcon(QIcon(":/pictures/icon.png"));
}

}  // namespace fotarel
