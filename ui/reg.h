// SPDX-License-Identifier: GPL-3.0-or-later
// Unit reg: one text value read or written directly under a key of the user's settings
// hive (platform/Settings.h keeps the hive in a file of the user's configuration folder).
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace fotarel {

// A failed store or read. what() is the text the user sees, naming the settings file and
// giving the system's reason where there is one ("Failed to set data for 'input': cannot
// write /home/ana/.config/fotarel/settings: No space left on device"); cause() is the store's
// own account of it.
class RegError : public std::runtime_error {
 public:
  explicit RegError(const std::string& text, std::string cause = {})
      : std::runtime_error(text), cause_(std::move(cause)) {}
  const std::string& cause() const { return cause_; }

 private:
  std::string cause_;
};

// Stores Value as a text value named Name under Key, creating the key. The data is Value's
// bytes and two zero bytes: the procedure appends one, and text values carry their own
// terminator. Raises RegError "Failed to set data for 'Name': REASON" when the store fails.
void WriteRegString(const std::string& Key, const std::string& Name, const std::string& Value);

// The text value Name under Key, up to its first zero byte; Default when there is no such
// value. Data of size 0 reads as the empty text, whatever its type. Raises RegError
// "Invalid data type for 'Name'" for a value that is neither text nor expandable text
// (returned unexpanded), and "Failed to get data for 'Name': REASON" when the store cannot
// be read.
std::string ReadRegString(const std::string& Key, const std::string& Name,
                          const std::string& Default);

}  // namespace fotarel
