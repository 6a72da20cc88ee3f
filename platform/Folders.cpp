#include "Folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>

namespace fotarel::platform {

namespace {

unsigned char Fold(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u - 'A' + 'a') : u;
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

Listing ListFolder(const std::string& folder, std::string_view mask) {
  Listing listing;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
  if (!dir) {
    listing.error = errno;
    return listing;
  }
  const auto patterns = SplitMask(mask);
  const int fd = ::dirfd(dir.get());
  errno = 0;
  while (const struct dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name.empty() || name[0] == '.') continue;
    bool checked = false, regular = false;
    for (std::string_view pattern : patterns) {
      if (!MatchesPattern(pattern, name)) continue;
      if (!checked) {
        regular = IsRegularEntry(fd, *entry);
        checked = true;
      }
      if (regular) listing.names.emplace_back(name);
    }
    errno = 0;
  }
  if (errno != 0) {
    listing.error = errno;
    listing.names.clear();
    return listing;
  }
  // LessIgnoringCase orders any two different names, so a plain sort gives the stable order
  // without the stable sort's buffer of another copy of the list.
  std::sort(listing.names.begin(), listing.names.end(),
            [](const std::string& a, const std::string& b) { return LessIgnoringCase(a, b); });
  return listing;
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
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    const struct passwd* pw = ::getpwuid(::getuid());
    home = pw && pw->pw_dir && *pw->pw_dir ? pw->pw_dir : "/";
  }
  std::string folder(home);
  if (folder.back() != '/') folder.push_back('/');
  return folder;
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

}  // namespace fotarel::platform
