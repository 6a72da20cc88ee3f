// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsFormat.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace fotarel::platform {

namespace {

constexpr std::string_view kHeader = "fotarel-settings 1";
constexpr std::string_view kComment =
    "# One [key] per section, then one value a line: \"name\" = type \"data\".\n"
    "# The data is byte for byte; \\xHH is a byte that is not printable text.\n";

// ---- names ---------------------------------------------------------------------------------

char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Length of the valid UTF-8 sequence of two to four bytes at `i`, or 0. Overlong forms and
// surrogates are not valid, so they are escaped and come back byte for byte.
std::size_t Utf8Length(std::string_view s, std::size_t i) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  const auto cont = [&](std::size_t k) { return i + k < s.size() && (b(k) & 0xC0) == 0x80; };
  const unsigned char c = b(0);
  if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (!cont(1) || !cont(2)) return 0;
    if ((c == 0xE0 && b(1) < 0xA0) || (c == 0xED && b(1) > 0x9F)) return 0;
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) return 0;
    if ((c == 0xF0 && b(1) < 0x90) || (c == 0xF4 && b(1) > 0x8F)) return 0;
    return 4;
  }
  return 0;
}

bool IsPrintableAscii(char c) {
  return c >= 0x20 && c < 0x7F;
}

}  // namespace

// Registry names ignore the letter case of ASCII letters only; other bytes compare as bytes.
bool NameLess::operator()(std::string_view a, std::string_view b) const {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(AsciiLower(a[i]));
    const auto y = static_cast<unsigned char>(AsciiLower(b[i]));
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

bool IsValidKey(std::string_view key) {
  if (key.empty() || key.front() == '\\' || key.back() == '\\') return false;
  if (key.find("\\\\") != std::string_view::npos) return false;
  for (std::size_t i = 0; i < key.size();) {
    if (IsPrintableAscii(key[i])) {
      ++i;
    } else if (std::size_t n = Utf8Length(key, i)) {
      i += n;
    } else {
      return false;
    }
  }
  return true;
}

// ---- text form -----------------------------------------------------------------------------

std::string Quote(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (std::size_t i = 0; i < bytes.size();) {
    const char c = bytes[i];
    if (c == '"' || c == '\\') {
      out += {'\\', c};
      ++i;
    } else if (IsPrintableAscii(c)) {
      out += c;
      ++i;
    } else if (std::size_t n = Utf8Length(bytes, i)) {
      out.append(bytes.substr(i, n));
      i += n;
    } else {
      const auto u = static_cast<unsigned char>(c);
      out += {'\\', 'x', kHex[u >> 4], kHex[u & 15]};
      ++i;
    }
  }
  return out + '"';
}

namespace {

constexpr std::pair<ValueType, std::string_view> kTypeNames[] = {
    {0, "none"},
    {kTextValue, "sz"},
    {kExpandableTextValue, "expand_sz"},
    {kBinaryValue, "binary"},
    {kNumberValue, "dword"},
    {5, "dword_big_endian"},
    {6, "link"},
    {kMultiTextValue, "multi_sz"},
    {kBigNumberValue, "qword"},
};

// Types without a name of their own are written "type-N", N in decimal.
std::string TypeName(ValueType type) {
  for (const auto& [number, name] : kTypeNames)
    if (number == type) return std::string(name);
  return "type-" + std::to_string(type);
}

std::optional<ValueType> ParseTypeName(std::string_view word) {
  for (const auto& [number, name] : kTypeNames)
    if (name == word) return number;
  if (!word.starts_with("type-") || word.size() == 5 || word.size() > 15) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : word.substr(5)) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<unsigned>(c - '0');
  }
  if (n > UINT32_MAX) return std::nullopt;
  return static_cast<ValueType>(n);
}

}  // namespace

std::string FormatHive(const Hive& hive) {
  std::string text = std::string(kHeader) + "\n" + std::string(kComment);
  for (const auto& [key, values] : hive) {
    text += "\n[" + key + "]\n";
    for (const auto& [name, value] : values)
      text += Quote(name) + " = " + TypeName(value.type) + " " + Quote(value.data) + "\n";
  }
  return text;
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads one quoted string at `pos` of `line`, moving `pos` past its closing quote.
std::optional<std::string> Unquote(std::string_view line, std::size_t& pos) {
  if (pos >= line.size() || line[pos] != '"') return std::nullopt;
  std::string out;
  for (++pos; pos < line.size(); ++pos) {
    const char c = line[pos];
    if (c == '"') {
      ++pos;
      return out;
    }
    if (c != '\\') {
      out += c;
    } else if (pos + 1 < line.size() && (line[pos + 1] == '\\' || line[pos + 1] == '"')) {
      out += line[++pos];
    } else if (pos + 3 < line.size() && line[pos + 1] == 'x' && HexDigit(line[pos + 2]) >= 0 &&
               HexDigit(line[pos + 3]) >= 0) {
      out += static_cast<char>(HexDigit(line[pos + 2]) * 16 + HexDigit(line[pos + 3]));
      pos += 3;
    } else {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

void SkipBlanks(std::string_view line, std::size_t& pos) {
  while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
}

// `"name" = type "data"`, blanks around the parts allowed (the file may be edited by hand).
bool ParseValueLine(std::string_view line, Values& values) {
  std::size_t pos = 0;
  SkipBlanks(line, pos);
  auto name = Unquote(line, pos);
  SkipBlanks(line, pos);
  if (!name || pos >= line.size() || line[pos++] != '=') return false;
  SkipBlanks(line, pos);
  const std::size_t word = pos;
  while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t') ++pos;
  const auto type = ParseTypeName(line.substr(word, pos - word));
  SkipBlanks(line, pos);
  auto data = Unquote(line, pos);
  SkipBlanks(line, pos);
  if (!type || !data || pos != line.size()) return false;
  values.insert_or_assign(std::move(*name), StoredValue{*type, std::move(*data)});
  return true;
}

std::string_view TrimBlanks(std::string_view line) {
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  return line;
}

}  // namespace

// Editors and other tools leave a byte-order mark, CRLF line ends and blanks around lines.
std::optional<ParsedHive> ParseHive(std::string_view text) {
  ParsedHive parsed;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  if (text.empty()) return parsed;
  Values* current = nullptr;
  bool first = true;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = TrimBlanks(line);
    if (first) {
      if (line != kHeader) return std::nullopt;
      first = false;
    } else if (line.empty() || line.front() == '#') {
      continue;
    } else if (line.front() == '[' && line.back() == ']') {
      const std::string_view key = line.substr(1, line.size() - 2);
      current =
          IsValidKey(key) ? &parsed.hive.try_emplace(std::string(key)).first->second : nullptr;
      if (!current) parsed.complete = false;
    } else if (!current || !ParseValueLine(line, *current)) {
      parsed.complete = false;
    }
  }
  return parsed;
}

}  // namespace fotarel::platform
