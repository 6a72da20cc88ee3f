// SPDX-License-Identifier: GPL-3.0-or-later
// What the windows ask of a person or of the desktop, behind one small interface each, so
// that tests can stand in. The program passes the Qt implementations (QtSeams.h).
#pragma once

#include <string>

namespace fotarel {

// Paths and addresses are byte strings, as the file system has them.
class FolderPicker {
 public:
  virtual ~FolderPicker() = default;
  // Shows the folder browser with `prompt` above the tree. Returns true with the chosen
  // folder's path ("/" for the root, no trailing "/" otherwise), or false with `path` empty.
  virtual bool SelectFolder(const std::string& prompt, std::string& path) = 0;
};

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // "Information", one OK button.
  virtual void Information(const std::string& text) = 0;
  // "Confirm", "&Yes" (default) and "&No"; true only for Yes.
  virtual bool Confirm(const std::string& text) = 0;
  // The common error box: captioned with the application title, error icon, one OK button.
  // `text` is shown as ErrorBoxText makes it.
  virtual void Error(const std::string& text) = 0;
};

// The desktop's default action for a folder, a file or a web address. The result is not
// looked at.
class ShellOpen {
 public:
  virtual ~ShellOpen() = default;
  virtual void Open(const std::string& target) = 0;
};

// The error box's text: a full stop appended when the last character sorts after ".".
inline std::string ErrorBoxText(std::string text) {
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
  return text;
}

}  // namespace fotarel
