// SPDX-License-Identifier: GPL-3.0-or-later
#include "Settings.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "Descriptor.h"
#include "Folders.h"
#include "SettingsFormat.h"
#include "System.h"

namespace fotarel::platform {

namespace {

// ---- files ---------------------------------------------------------------------------------

[[noreturn]] void Fail(const std::string& what, const std::string& path, int error) {
  throw SettingsError(what + " " + path + ": " + std::strerror(error), error);
}

// Larger than any store the program writes by far: a file beyond it is something else, and
// is not read into memory.
constexpr std::size_t kLargestStore = 1 << 20;

struct Loaded {
  bool exists = false;
  std::string text;
  std::optional<ParsedHive> parsed;  // nothing: the file exists but is no settings file
  // Why the file cannot be a store at all, read or not ("is a named pipe"); it is then set
  // aside whole rather than copied.
  std::string unusable;
};

// What a file that is not a regular file is, for the user's message.
std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "is a folder";
  if (S_ISFIFO(mode)) return "is a named pipe";
  if (S_ISSOCK(mode)) return "is a socket";
  if (S_ISCHR(mode)) return "is a character device";
  if (S_ISBLK(mode)) return "is a block device";
  return "is not a regular file";
}

// Reads the whole file, up to kLargestStore bytes: 0, or the errno.
int ReadBounded(int fd, std::string& text) {
  char buffer[16384];
  while (text.size() <= kLargestStore) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) return 0;
    if (n > 0)
      text.append(buffer, static_cast<std::size_t>(n));
    else if (errno != EINTR)
      return errno;
  }
  return 0;
}

// ENOTDIR too means nothing is stored: some part of the folder path is a plain file. A file
// that is no regular file, a loop of links or a file too large to be a store holds nothing
// either: it is unusable, and a write sets it aside. O_NONBLOCK: opening a named pipe must
// not wait for a writer.
Loaded LoadStore(const std::string& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (IsGone(errno)) return {false, {}, ParsedHive{}, {}};
    if (errno == ELOOP) return {true, {}, std::nullopt, "is a loop of symbolic links"};
    Fail("cannot open", file, errno);
  }
  struct stat st;
  std::string text, unusable;
  int error = 0;
  if (::fstat(fd, &st) != 0)
    error = errno;
  else if (!S_ISREG(st.st_mode))
    unusable = KindOf(st.st_mode);
  else if (static_cast<std::uint64_t>(st.st_size) > kLargestStore)
    unusable = "is larger than 1 MiB";
  else
    error = ReadBounded(fd, text);
  ::close(fd);
  if (error != 0) Fail("cannot read", file, error);
  if (unusable.empty() && text.size() > kLargestStore) unusable = "is larger than 1 MiB";
  if (!unusable.empty()) return {true, {}, std::nullopt, unusable};
  std::optional<ParsedHive> parsed = ParseHive(text);
  return {true, std::move(text), std::move(parsed), {}};
}

// The folder and its parents, made private to the user where this creates them.
void MakeFolders(const std::string& folder) {
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    struct stat st;
    if (::stat(part.c_str(), &st) != 0 && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
      Fail("cannot create", part, errno);
    if (slash == std::string::npos) break;
  }
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0) Fail("cannot use", folder, errno);
  if (!S_ISDIR(st.st_mode)) Fail("cannot use", folder, ENOTDIR);
}

// Held while a write reads, changes and replaces the store. A separate lock file, because
// the store itself is replaced by a new file on every write.
class StoreLock {
 public:
  explicit StoreLock(const std::string& path)
      : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (!fd_.ok()) Fail("cannot open", path, errno);
    while (::flock(fd_.get(), LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      Fail("cannot lock", path, errno);  // the descriptor closes with the half-made lock
    }
  }

 private:
  Descriptor fd_;  // closing it releases the lock
};

std::string Timestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &tm);
  return text;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Keeps the bytes of a store that was not wholly understood in a file of their own in the
// settings folder, so that nothing a user wrote there is lost when the store is rewritten.
// A copy rather than a link or a rename: the store may be a symbolic link, whose target
// is to stay where it is.
std::string KeepAside(const std::string& folder, std::string_view text) {
  const std::string base = folder + "/settings.damaged-" + Timestamp();
  for (int n = 0; n < 1000; ++n) {
    const std::string aside = n == 0 ? base : base + "-" + std::to_string(n);
    const int fd = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) Fail("cannot keep the damaged settings file as", aside, errno);
    int error = 0;
    if (!WriteAll(fd, text) || ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0) return aside;
    ::unlink(aside.c_str());
    Fail("cannot keep the damaged settings file as", aside, error);
  }
  Fail("cannot keep the damaged settings file in", folder, EEXIST);
}

// Moves a store that cannot be one out of the way under the name a damaged one is kept
// as: the thing itself (the link, not what it points to), so that nothing is read or lost.
std::string SetAside(const std::string& folder, const std::string& file,
                     const std::string& unusable) {
  const std::string base = folder + "/settings.damaged-" + Timestamp();
  for (int n = 0; n < 1000; ++n) {
    const std::string aside = n == 0 ? base : base + "-" + std::to_string(n);
    struct stat st;
    if (::lstat(aside.c_str(), &st) == 0) continue;
    if (::rename(file.c_str(), aside.c_str()) == 0) return aside;
    Fail(file + " " + unusable + " and cannot be set aside as", aside, errno);
  }
  Fail(file + " " + unusable + " and cannot be set aside in", folder, EEXIST);
}

std::string NameOf(const std::string& path) {
  return std::string(LastPart(path));
}

// Where a chain of symbolic links from `path` ends: the file to replace, so that a store
// kept elsewhere by a dot-file manager stays linked. The end need not exist yet.
std::string FinalTarget(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) Fail("cannot read the link", path, errno);
    if (static_cast<std::size_t>(n) >= target.size())
      Fail("cannot read the link", path, ENAMETOOLONG);
    target.resize(static_cast<std::size_t>(n));
    path = target.starts_with('/') ? target : FolderOf(path) + "/" + target;
  }
  Fail("cannot follow the links of", path, ELOOP);
}

// A temporary file beside `file`, named after it.
std::string TemporaryPrefix(const std::string& file) {
  return NameOf(file) + ".new-";
}

// Temporary files exist only while their writer holds the lock, so any found under the lock
// were left by a writer that died.
void RemoveStaleTemporaries(const std::string& file) {
  DIR* dir = ::opendir(FolderOf(file).c_str());
  if (!dir) return;
  const std::string prefix = TemporaryPrefix(file);
  while (const dirent* entry = ::readdir(dir)) {
    if (std::string_view(entry->d_name).starts_with(prefix))
      ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

// The new store is complete on disk before it takes the old one's name, so a crash or a
// full disk at any point leaves one whole file under that name. It is made in the file's
// own folder, where the rename can replace it, and keeps the old file's permissions.
void ReplaceFile(const std::string& file, std::string_view text) {
  const std::string folder = FolderOf(file);
  std::string temporary = folder + "/" + TemporaryPrefix(file) + "XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) Fail("cannot create", temporary, errno);
  int error = 0;
  struct stat old;
  if (::stat(file.c_str(), &old) == 0 && ::fchmod(fd, old.st_mode & 07777) != 0) error = errno;
  if (error == 0 && (!WriteAll(fd, text) || ::fsync(fd) != 0)) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), file.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    Fail("cannot write", file, error);
  }
  // The rename itself reaches the disk with the folder; failing that only risks this write.
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

// The file the latest write of this process kept aside, until TakeKeptAside asks.
std::mutex keptAsideLock;
std::string keptAside;

void Remember(std::string aside) {
  const std::lock_guard hold(keptAsideLock);
  keptAside = std::move(aside);
}

// Reads, changes and replaces the store under the lock. `change` returns false when it left
// the hive as it was, and nothing is written then. A store that was not wholly understood is
// kept aside and rewritten with what was understood all the same, so that it is kept aside
// once, not at every write.
void UpdateStore(const std::function<bool(Hive&)>& change) {
  const std::string folder = SettingsFolder();
  MakeFolders(folder);
  StoreLock lock(folder + "/settings.lock");
  const std::string file = folder + "/settings";
  Loaded current = LoadStore(file);
  if (!current.unusable.empty()) Remember(SetAside(folder, file, current.unusable));
  const std::string target = FinalTarget(file);
  RemoveStaleTemporaries(target);
  const bool damaged = !current.parsed || !current.parsed->complete;
  if (damaged && current.unusable.empty()) Remember(KeepAside(folder, current.text));
  Hive hive = current.parsed ? std::move(current.parsed->hive) : Hive{};
  if (change(hive) || damaged) ReplaceFile(target, FormatHive(hive));
}

void CheckKey(std::string_view key) {
  if (!IsValidKey(key)) throw SettingsError("not a valid settings key: " + Quote(key), EINVAL);
}

}  // namespace

SettingsError::SettingsError(const std::string& what, int error)
    : std::runtime_error(what), error_(error) {}

// A relative XDG_CONFIG_HOME is to be ignored, as the base-directory convention says.
std::string SettingsFolder() {
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
    return std::string(config) + "/fotarel";
  return HomeFolder() + ".config/fotarel";
}

std::string TakeKeptAside() {
  const std::lock_guard hold(keptAsideLock);
  return std::exchange(keptAside, {});
}

std::string SettingsFile() {
  return SettingsFolder() + "/settings";
}

std::optional<StoredValue> GetSetting(std::string_view key, std::string_view name) {
  const Loaded loaded = LoadStore(SettingsFile());
  if (!loaded.parsed) return std::nullopt;
  const Hive& hive = loaded.parsed->hive;
  const auto k = hive.find(key);
  if (k == hive.end()) return std::nullopt;
  const auto v = k->second.find(name);
  if (v == k->second.end()) return std::nullopt;
  return v->second;
}

void SetSetting(std::string_view key, std::string_view name, const StoredValue& value) {
  CheckKey(key);
  UpdateStore([&](Hive& hive) {
    Values& values = hive.try_emplace(std::string(key)).first->second;
    // An existing value keeps the spelling of its name; only its type and data change.
    if (auto it = values.find(name); it != values.end())
      it->second = value;
    else
      values.emplace(std::string(name), value);
    return true;
  });
}

void CreateSettingsKey(std::string_view key) {
  CheckKey(key);
  if (const Loaded loaded = LoadStore(SettingsFile());
      loaded.parsed && loaded.parsed->hive.contains(key))
    return;
  UpdateStore([&](Hive& hive) { return hive.try_emplace(std::string(key)).second; });
}

}  // namespace fotarel::platform
