// SPDX-License-Identifier: GPL-3.0-or-later
// The program's answers to what the window asks of a person or of the desktop: Qt's folder
// dialog, Qt's message boxes and the desktop's default program for a path or address.
#pragma once

#include "Seams.h"

namespace fotarel {

class QtFolderPicker : public FolderPicker {
 public:
  bool SelectFolder(const std::string& prompt, std::string& path) override;
};

class QtMessageBoxes : public MessageBoxes {
 public:
  void Information(const std::string& text) override;
  bool Confirm(const std::string& text) override;
  void Error(const std::string& text) override;
};

class QtShellOpen : public ShellOpen {
 public:
  void Open(const std::string& target) override;
};

}  // namespace fotarel
