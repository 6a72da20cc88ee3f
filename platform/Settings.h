// SPDX-License-Identifier: GPL-3.0-or-later
// The settings store: one file per user holding that user's hive of keys and named values.
//
// The file is $XDG_CONFIG_HOME/fotarel/settings (else ~/.config/fotarel/settings), plain
// text so that a user can read it:
//
//   fotarel-settings 1
//   [Software\Brenlow\Fotarel]
//   "input" = sz "/home/ana/Photos\x00\x00"
//
// Keys are paths of names separated by "\". Each value keeps its type and its exact data
// bytes; in the file a byte that is neither printable ASCII nor part of valid UTF-8 is
// written as \xHH, and "\" and '"' are escaped. Key and value names ignore ASCII letter case,
// as registry names do, and keep the spelling they were first written with.
//
// A write takes an exclusive lock (flock on "settings.lock"), re-reads the file, applies the
// change and replaces the file atomically (temporary file, fsync, rename), so two running
// copies never lose each other's values and a crash or a full disk leaves the previous file
// whole. Where "settings" is a symbolic link (as dot-file managers make them), the file at
// the end of the link is replaced, in its own folder, and the link stays.
//
// The file may have been edited: a UTF-8 byte-order mark, CRLF line ends and blanks around
// a line are taken as meant. A line that is still not understood is left out and every
// other value is read; a file whose first line is not the header reads as holding nothing.
// Either way the next write first keeps a copy of the file, as it was, aside as
// "settings.damaged-YYYYMMDD-HHMMSS" in the settings folder, then writes what it understood.
// What cannot be a store at all, a folder, a named pipe, a device, a loop of symbolic links
// or a file larger than 1 MiB, is never read whole: it holds nothing, and the next write
// moves it aside under that name (a link itself, not what it points to) and starts anew.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "SettingsFormat.h"

namespace fotarel::platform {

// A store operation that failed. what() names the file and gives the system's reason
// ("cannot write /home/ana/.config/fotarel/settings: No space left on device").
class SettingsError : public std::runtime_error {
 public:
  SettingsError(const std::string& what, int error);
  int error() const { return error_; }

 private:
  int error_;
};

// $XDG_CONFIG_HOME/fotarel when that variable holds an absolute path, else
// ~/.config/fotarel. Throws SettingsError when there is no home folder either.
std::string SettingsFolder();
// SettingsFolder() + "/settings".
std::string SettingsFile();

// The path of the damaged store that a write of this process kept or set aside since the
// last call, once; empty when there was none.
std::string TakeKeptAside();

// The value `name` directly under `key`; nothing when the key, the value or the file is
// missing, when the value's line is not understood, or when the file is no settings file. Throws
// SettingsError when the file exists but cannot be read.
std::optional<StoredValue> GetSetting(std::string_view key, std::string_view name);

// Stores `value` as `name` directly under `key`, creating the key and its parents. Throws
// SettingsError when the store cannot be written; the file on disk is then unchanged. A key
// must be non-empty names separated by single "\", without control bytes, in valid UTF-8.
void SetSetting(std::string_view key, std::string_view name, const StoredValue& value);

// Creates `key` (with no values) unless it exists. Throws SettingsError like SetSetting.
void CreateSettingsKey(std::string_view key);

}  // namespace fotarel::platform
