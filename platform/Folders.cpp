// SPDX-License-Identifier: GPL-3.0-or-later
#include "Folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>

namespace fotarel::platform {

namespace {

// ASCII letters to lower case, every other byte as it is; a table, as the sort and the
// matching fold every byte they look at.
constexpr std::array<unsigned char, 256> kFolded = [] {
  std::array<unsigned char, 256> folded{};
  for (int c = 0; c < 256; ++c)
    folded[c] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return folded;
}();

unsigned char Fold(char c) {
  return kFolded[static_cast<unsigned char>(c)];
}

bool EndsWithIgnoringCase(std::string_view name, std::string_view tail) {
  if (tail.size() > name.size()) return false;
  const char* n = name.data() + (name.size() - tail.size());
  for (std::size_t i = tail.size(); i-- > 0;) {
    if (Fold(n[i]) != Fold(tail[i])) return false;
  }
  return true;
}

// A pattern "*" followed by plain characters: its match is a test of the name's end.
bool IsStarAndTail(std::string_view pattern) {
  return !pattern.empty() && pattern[0] == '*' && pattern.find_first_of("*?", 1) == pattern.npos;
}

// A pattern of the mask, looked at once for the whole listing.
struct Pattern {
  enum class Kind { Every, Tail, Wildcards } kind;
  std::string_view text;  // for Tail, the plain characters after the "*"
};

std::vector<Pattern> Compile(std::string_view mask) {
  std::vector<Pattern> patterns;
  for (std::string_view p : SplitMask(mask)) {
    if (p == "*.*" || p == "*")
      patterns.push_back({Pattern::Kind::Every, p});
    else if (IsStarAndTail(p))
      patterns.push_back({Pattern::Kind::Tail, p.substr(1)});
    else
      patterns.push_back({Pattern::Kind::Wildcards, p});
  }
  return patterns;
}

bool Matches(const Pattern& p, std::string_view name) {
  switch (p.kind) {
    case Pattern::Kind::Every:
      return true;
    case Pattern::Kind::Tail:
      return EndsWithIgnoringCase(name, p.text);
    case Pattern::Kind::Wildcards:
      break;
  }
  return MatchesPattern(p.text, name);
}

// LessIgnoringCase of two NUL-ended names in one pass: a name that ends first has a NUL,
// which folds below any byte of a longer name.
bool LessIgnoringCase(const char* a, const char* b) {
  const char* x = a;
  const char* y = b;
  for (;; ++x, ++y) {
    const unsigned char fx = Fold(*x), fy = Fold(*y);
    if (fx != fy) return fx < fy;
    if (fx == 0) return std::strcmp(a, b) < 0;
  }
}

// The length of the character at the start of `s`: a whole UTF-8 sequence where one stands,
// else one byte, so that "?" matches one letter of a UTF-8 name and one byte of any other.
std::size_t CharLength(std::string_view s) {
  const unsigned char lead = static_cast<unsigned char>(s[0]);
  const std::size_t n = lead >= 0xF0 && lead < 0xF5 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 1;
  if (n > s.size()) return 1;
  for (std::size_t i = 1; i < n; ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 1;
  }
  return n;
}

bool IsRegularEntry(int folder, const struct dirent& entry) {
  if (entry.d_type == DT_REG) return true;
  if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK) return false;
  // A link counts as what it points to; an unknown type needs a look.
  struct stat st;
  return ::fstatat(folder, entry.d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool MatchesPattern(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*" || pattern == "*") return true;
  if (IsStarAndTail(pattern)) return EndsWithIgnoringCase(name, pattern.substr(1));
  std::size_t p = 0, n = 0;
  std::size_t starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() && pattern[p] == '?') {
      ++p;
      n += CharLength(name.substr(n));
    } else if (p < pattern.size() && Fold(pattern[p]) == Fold(name[n])) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      // Let the last "*" take one more character and try again from there.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::vector<std::string_view> SplitMask(std::string_view mask) {
  std::vector<std::string_view> patterns;
  while (!mask.empty()) {
    const auto semicolon = mask.find(';');
    std::string_view pattern = mask.substr(0, semicolon);
    if (!pattern.empty()) patterns.push_back(pattern);
    if (semicolon == std::string_view::npos) break;
    mask.remove_prefix(semicolon + 1);
  }
  return patterns;
}

bool LessIgnoringCase(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = Fold(a[i]), y = Fold(b[i]);
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Fold(a[i]) != Fold(b[i])) return false;
  }
  return true;
}

NameList::NameList(const std::vector<std::string>& names) {
  for (const std::string& name : names) Add(name);
}

NameList::NameList(std::initializer_list<std::string_view> names) {
  for (std::string_view name : names) Add(name);
}

NameList::NameList(std::vector<std::string>&& names) {
  for (std::string& name : names) {
    Add(name);
    std::string().swap(name);
  }
  names.clear();
}

void NameList::Add(std::string_view name) {
  if (name.find('\0') != name.npos) throw std::invalid_argument("a name with a NUL byte");
  const std::size_t start = chars_.size();
  if (name.size() >= std::numeric_limits<std::uint32_t>::max() - start)
    throw std::length_error("too many names for one list");
  chars_.Append(name.data(), name.size());
  chars_.Append("", 1);
  const auto at = static_cast<std::uint32_t>(start);
  starts_.Append(&at, 1);
}

void NameList::Clear() {
  chars_.Clear();
  starts_.Clear();
}

void NameList::DropFrom(std::size_t from) {
  if (from >= size()) return;
  // Sorted or not, the names added last lie after every earlier one's characters.
  const std::uint32_t* starts = starts_.data();
  chars_.Shrink(*std::min_element(starts + from, starts + size()));
  starts_.Shrink(from);
}

void NameList::SortIgnoringCase(std::size_t from) {
  // LessIgnoringCase orders any two different names, so a plain sort gives the stable order
  // without the stable sort's buffer; only the starts move.
  const char* chars = chars_.data();
  std::sort(
      starts_.data() + std::min(from, starts_.size()), starts_.data() + starts_.size(),
      [chars](std::uint32_t a, std::uint32_t b) { return LessIgnoringCase(chars + a, chars + b); });
}

std::vector<std::string> NameList::Strings() const {
  std::vector<std::string> strings;
  strings.reserve(size());
  for (std::size_t i = 0; i < size(); ++i) strings.emplace_back(View(i));
  return strings;
}

bool operator==(const NameList& a, const NameList& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a.View(i) != b.View(i)) return false;
  }
  return true;
}

NameListing ListNames(const std::string& folder, std::string_view mask) {
  NameListing listing;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
  if (!dir) {
    listing.error = errno;
    return listing;
  }
  const std::vector<Pattern> patterns = Compile(mask);
  const int fd = ::dirfd(dir.get());
  errno = 0;
  while (const struct dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name.empty() || name[0] == '.') continue;
    bool checked = false, regular = false;
    for (const Pattern& pattern : patterns) {
      if (!Matches(pattern, name)) continue;
      if (!checked) {
        regular = IsRegularEntry(fd, *entry);
        checked = true;
      }
      if (regular) listing.names.Add(name);
    }
    errno = 0;
  }
  if (errno != 0) {
    listing.error = errno;
    listing.names.Clear();
    return listing;
  }
  listing.names.SortIgnoringCase();
  return listing;
}

Listing ListFolder(const std::string& folder, std::string_view mask) {
  const NameListing listing = ListNames(folder, mask);
  return {.error = listing.error, .names = listing.names.Strings()};
}

std::string CurrentDirectory() {
  std::string buffer(256, '\0');
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size())) {
      buffer.resize(std::char_traits<char>::length(buffer.data()));
      return buffer;
    }
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
}

int SetCurrentDirectory(const std::string& path) {
  return ::chdir(path.c_str()) == 0 ? 0 : errno;
}

std::string HomeFolder() {
  std::string folder = "/";
  if (const char* home = std::getenv("HOME"); home && *home) {
    folder = home;
  } else {
    // getpwuid_r, not getpwuid: the window's thread and a run's may ask at once.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && *found->pw_dir)
      folder = found->pw_dir;
  }
  if (folder.back() != '/') folder.push_back('/');
  return folder;
}

std::string FolderOf(std::string_view path) {
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  return slash == 0 ? "/" : std::string(path.substr(0, slash));
}

std::string_view LastPart(std::string_view path) {
  return path.substr(path.rfind('/') + 1);  // npos + 1 is 0
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

}  // namespace fotarel::platform
