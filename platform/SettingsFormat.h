// SPDX-License-Identifier: GPL-3.0-or-later
// The text of the settings file, read and written without touching any file: the store
// (Settings.h) reads the file, hands its text here and writes back what comes from here.
//
//   fotarel-settings 1
//   # (a comment on the form)
//
//   [Software\Brenlow\Fotarel]
//   "input" = sz "/home/ana/Photos\x00"
//
// The first line is the header; then each key's line in brackets, followed by its values,
// one a line: the quoted name, the type's name and the quoted data. In a quoted text '"' and
// "\" are escaped, and a byte that is neither printable ASCII nor part of valid UTF-8 is
// written as \xHH, so every byte comes back as it was.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace fotarel::platform {

// Numbered as the registry numbers its types, so a value keeps its type on the way through.
using ValueType = std::uint32_t;
inline constexpr ValueType kTextValue = 1;            // text, normally ending in a zero byte
inline constexpr ValueType kExpandableTextValue = 2;  // text with unexpanded %NAME% references
inline constexpr ValueType kBinaryValue = 3;
inline constexpr ValueType kNumberValue = 4;  // 32-bit little-endian number
inline constexpr ValueType kMultiTextValue = 7;
inline constexpr ValueType kBigNumberValue = 11;  // 64-bit little-endian number

struct StoredValue {
  ValueType type = kBinaryValue;
  std::string data;  // the exact data bytes
  bool operator==(const StoredValue&) const = default;
};

// Registry names ignore the letter case of ASCII letters only; other bytes compare as bytes.
struct NameLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};

using Values = std::map<std::string, StoredValue, NameLess>;
using Hive = std::map<std::string, Values, NameLess>;  // by key

struct ParsedHive {
  Hive hive;
  bool complete = true;  // false: some line was not understood and was left out
};

// Non-empty names separated by single "\", without control bytes, in valid UTF-8.
bool IsValidKey(std::string_view key);

// `bytes` in quotes, escaped as the file writes them; for the file and for messages alike.
std::string Quote(std::string_view bytes);

// The file's whole text for `hive`, header and comment first.
std::string FormatHive(const Hive& hive);

// The hive in `text`, or nothing when it is no settings file at all (its first line is not
// the header). A UTF-8 byte-order mark, CRLF line ends and blanks around lines are taken as
// they are meant. A line that is still not understood is left out, and so are the values of
// a key line that is not understood; every other value is read. An empty text is an empty
// hive: there is nothing in it to lose.
std::optional<ParsedHive> ParseHive(std::string_view text);

}  // namespace fotarel::platform
