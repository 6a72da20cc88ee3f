// SPDX-License-Identifier: GPL-3.0-or-later
// The settings store on any file and any sequence of writes. The input is the file the store
// finds (any bytes, a damaged one too) and the writes to make; a model of the values follows
// the writes. After each one every value reads back exactly as written, twice alike, under
// any letter case of its names, and a second identical write leaves the file byte for byte.
// A damaged file is kept aside whole before anything replaces it.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "Settings.h"

namespace {

using fotarel::platform::SettingsError;
using fotarel::platform::StoredValue;

// Index 3 of keys and names means: read it from the input.
constexpr const char* kKeys[] = {"Software\\Brenlow\\Fotarel", "software\\BRENLOW\\fotarel",
                                 "K\xc3\xa9y [\"x\"]\\y z"};
constexpr std::string_view kNames[] = {"input", "INPUT", std::string_view("na\"me \\ = \n\0x", 13)};
constexpr fotarel::platform::ValueType kTypes[] = {fotarel::platform::kTextValue,
                                                   fotarel::platform::kExpandableTextValue,
                                                   fotarel::platform::kBinaryValue,
                                                   fotarel::platform::kNumberValue,
                                                   fotarel::platform::kMultiTextValue,
                                                   fotarel::platform::kBigNumberValue,
                                                   0,
                                                   0x12345678};
constexpr int kMostWrites = 12;

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  std::uint8_t Byte() { return empty() ? 0 : data_[at_++]; }
  std::string Bytes(std::size_t n) {
    n = std::min(n, size_ - std::min(at_, size_));
    std::string s(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return s;
  }
  std::string Counted() { return Bytes(Byte()); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

std::string Folded(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* e = ::readdir(dir)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
  }
  return names;
}

// A folder of its own on a memory file system where there is one: every write syncs.
const std::string& Folder() {
  static const std::string folder = [] {
    const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : std::getenv("TMPDIR");
    std::string config = std::string(base ? base : "/tmp") + "/fotarel-fuzz-XXXXXX";
    FUZZ_CHECK(::mkdtemp(config.data()) != nullptr, "mkdtemp");
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ::unsetenv("HOME");
    return config + "/fotarel";
  }();
  return folder;
}

void Reset(const std::string& folder) {
  for (const std::string& name : FolderNames(folder)) ::unlink((folder + "/" + name).c_str());
  ::mkdir(folder.c_str(), 0700);
}

struct Write {
  std::string key, name;
  bool createKeyOnly = false;
  StoredValue value;
};

std::vector<Write> ReadWrites(Input& in) {
  std::vector<Write> writes;
  while (!in.empty() && writes.size() < kMostWrites) {
    const std::uint8_t how = in.Byte();
    Write w;
    w.key = (how & 3) == 3 ? in.Counted() : kKeys[how & 3];
    w.name = ((how >> 2) & 3) == 3 ? in.Counted() : std::string(kNames[(how >> 2) & 3]);
    w.value.type = kTypes[(how >> 4) & 7];
    w.createKeyOnly = (how & 0x80) != 0;
    w.value.data = in.Counted();
    writes.push_back(std::move(w));
  }
  return writes;
}

std::optional<StoredValue> Get(const std::string& key, const std::string& name) {
  try {
    const auto value = fotarel::platform::GetSetting(key, name);
    FUZZ_CHECK(fotarel::platform::GetSetting(key, name) == value, "two reads differ");
    return value;
  } catch (const SettingsError& e) {
    FUZZ_CHECK(false, e.what());
  }
  return std::nullopt;
}

// Runs one write; false when the store refused the key as not valid (and changed nothing).
bool Apply(const Write& w, const std::string& file) {
  const std::string before = ReadAll(file);
  try {
    if (w.createKeyOnly)
      fotarel::platform::CreateSettingsKey(w.key);
    else
      fotarel::platform::SetSetting(w.key, w.name, w.value);
    return true;
  } catch (const SettingsError& e) {
    FUZZ_CHECK(e.error() == EINVAL, e.what());
    FUZZ_CHECK(ReadAll(file) == before, "a refused write changed the file");
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& folder = Folder();
  const std::string file = folder + "/settings";
  Reset(folder);
  Input in(data, size);
  const std::size_t fileSize = in.Byte() | std::size_t{in.Byte()} << 8;
  const std::string original = in.Bytes(fileSize);
  if (fileSize > 0) std::ofstream(file, std::ios::binary) << original;
  const std::vector<Write> writes = ReadWrites(in);

  // What the file holds under the names the writes use; a name in another letter case is
  // the same value.
  std::map<std::string, std::optional<StoredValue>> model;
  std::map<std::string, std::pair<std::string, std::string>> spelled;
  for (const Write& w : writes) {
    const std::string id = Folded(w.key) + '\n' + Folded(w.name);
    const auto found = Get(w.key, w.name);
    if (auto [it, added] = model.try_emplace(id, found); !added)
      FUZZ_CHECK(it->second == found, "one value reads differently under another letter case");
    spelled.try_emplace(id, w.key, w.name);
  }

  for (const Write& w : writes) {
    if (!Apply(w, file)) continue;
    if (!w.createKeyOnly) model[Folded(w.key) + '\n' + Folded(w.name)] = w.value;
    for (const auto& [id, expected] : model) {
      const auto& [key, name] = spelled.at(id);
      FUZZ_CHECK(Get(key, name) == expected, "a value does not read back as written");
    }
  }

  for (const std::string& name : FolderNames(folder)) {
    if (name.starts_with("settings.damaged-"))
      FUZZ_CHECK(ReadAll(folder + "/" + name) == original, "a damaged file was not kept whole");
    else
      FUZZ_CHECK(name == "settings" || name == "settings.lock", "a file left in the folder");
  }
  // Writing again what the store holds changes no byte: the text form reads back the same.
  for (const Write& w : writes) {
    if (w.createKeyOnly || !model.at(Folded(w.key) + '\n' + Folded(w.name))) continue;
    const std::string written = ReadAll(file);
    const auto& [key, name] = spelled.at(Folded(w.key) + '\n' + Folded(w.name));
    fotarel::platform::SetSetting(key, name, *Get(key, name));
    FUZZ_CHECK(ReadAll(file) == written, "writing the same value again changed the file");
    break;
  }
  return 0;
}
