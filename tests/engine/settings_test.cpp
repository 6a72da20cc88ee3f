// The settings store and unit reg on a real store file in a temporary configuration folder.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Settings.h"
#include "TempDir.h"
#include "reg.h"

namespace fotarel {
namespace {

using platform::StoredValue;
using test::Exists;
using test::ListNames;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;
using namespace std::string_literals;

const std::string kKey = "Software\\Brenlow\\Fotarel";
const std::string kDefault = "/home/someone/";

class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) saved_ = old;
    ::setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
  }
  void TearDown() override {
    if (saved_)
      ::setenv("XDG_CONFIG_HOME", saved_->c_str(), 1);
    else
      ::unsetenv("XDG_CONFIG_HOME");
  }

  // What another tool (or an older run) left in the store.
  void Put(const std::string& name, platform::ValueType type, const std::string& data) {
    platform::SetSetting(kKey, name, StoredValue{type, data});
  }
  std::string Folder() const { return config_ + "/fotarel"; }
  std::string File() const { return Folder() + "/settings"; }

  // Runs `body` in a child process; true when it exits with status 0.
  template <typename Body>
  static bool InChild(Body body) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body() ? 0 : 1);
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
  }

  TempDir dir_;
  std::string config_ = dir_ / "config";
  std::optional<std::string> saved_;
};

// ---- reading values of every shape ---------------------------------------------------------

struct ReadCase {
  const char* name;
  std::optional<StoredValue> stored;  // as "input"; nothing: no such value
  std::string expected;               // the text read, or the error's text
  bool error = false;
};

const ReadCase kReadCases[] = {
    {"first start: no value gives the default", std::nullopt, kDefault},
    {"text as this program writes it", StoredValue{1, "/photos\0\0"s}, "/photos"},
    {"text with one terminating zero", StoredValue{1, "/photos\0"s}, "/photos"},
    {"text without a terminating zero", StoredValue{1, "/photos"}, "/photos"},
    {"text ends at its first zero byte", StoredValue{1, "/a\0/b\0"s}, "/a"},
    {"empty text", StoredValue{1, "\0\0"s}, ""},
    {"expandable text comes back unexpanded", StoredValue{2, "%HOME%/x\0"s}, "%HOME%/x"},
    {"non-UTF-8 bytes kept", StoredValue{1, "/f\xf6to\xff\0"s}, "/f\xf6to\xff"},
    {"number type", StoredValue{4, "\x2a\0\0\0"s}, "Invalid data type for 'input'", true},
    {"binary type", StoredValue{3, "/photos\0"s}, "Invalid data type for 'input'", true},
    {"data of size 0 is empty whatever the type", StoredValue{4, ""}, ""},
};

TEST_F(Settings, ReadsEachShapeOfValue) {
  for (const ReadCase& c : kReadCases) {
    SCOPED_TRACE(c.name);
    TempDir own;
    ::setenv("XDG_CONFIG_HOME", own.path().c_str(), 1);
    if (c.stored) Put("input", c.stored->type, c.stored->data);
    if (c.error) {
      try {
        ReadRegString(kKey, "input", kDefault);
        ADD_FAILURE() << "no error";
      } catch (const RegError& e) {
        EXPECT_EQ(e.what(), c.expected);
      }
    } else {
      EXPECT_EQ(ReadRegString(kKey, "input", kDefault), c.expected);
    }
  }
}

TEST_F(Settings, FirstStartCreatesTheKeyAndStoresTextPlusTwoZeros) {
  EXPECT_EQ(ReadRegString(kKey, "output", kDefault), kDefault);
  WriteRegString(kKey, "prisoten", "ja");
  WriteRegString(kKey, "verzija", "3.0");
  WriteRegString(kKey, "input", "");
  EXPECT_EQ(platform::GetSetting(kKey, "prisoten"), (StoredValue{1, "ja\0\0"s}));
  EXPECT_EQ(platform::GetSetting(kKey, "verzija"), (StoredValue{1, "3.0\0\0"s}));
  EXPECT_EQ(platform::GetSetting(kKey, "input"), (StoredValue{1, "\0\0"s}));
  EXPECT_EQ(ReadRegString(kKey, "output", kDefault), kDefault) << "output never written";
  // The user can read the file: the key, the names, the types and the text in plain sight.
  const std::string text = ReadFile(File());
  EXPECT_NE(text.find("\n[Software\\Brenlow\\Fotarel]\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n\"prisoten\" = sz \"ja\\x00\\x00\"\n"), std::string::npos) << text;
}

TEST_F(Settings, FolderTextsComeBackByteForByte) {
  const std::string texts[] = {
      "/home/ana/Fotos 2024/",
      "/m\u00e9dia/\u20ac",     // valid UTF-8
      "/f\xf6to/\xff\xfe\x80",  // Latin-1 and stray bytes
      "\xc3(\xed\xa0\x80",      // a cut sequence and an encoded surrogate
      "C:\\\"quoted\"\\",      "line\nbreak\ttab\r\x7f\x01",
      "[Software\\x41]",       std::string(5000, 'z'),
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 40));
    WriteRegString(kKey, "input", text);
    WriteRegString(kKey, "output", text + "/out");
    EXPECT_EQ(ReadRegString(kKey, "input", kDefault), text);
    EXPECT_EQ(ReadRegString(kKey, "output", kDefault), text + "/out");
    EXPECT_EQ(platform::GetSetting(kKey, "input")->data, text + "\0\0"s);
  }
}

TEST_F(Settings, KeepsTypesAndEveryByteOfOtherValues) {
  std::string all_bytes;
  for (int b = 0; b < 256; ++b) all_bytes += static_cast<char>(b);
  const std::pair<std::string, StoredValue> values[] = {
      {"binary", {platform::kBinaryValue, all_bytes}},
      {"number", {platform::kNumberValue, "\x2a\0\0\0"s}},
      {"big number", {platform::kBigNumberValue, "\1\2\3\4\5\6\7\x80"s}},
      {"odd type", {4000000000u, "x"}},
      {"", {platform::kTextValue, "default value\0"s}},
      {"na\"me\\ \xff", {platform::kExpandableTextValue, "%X%"}},
  };
  for (const auto& [name, value] : values) platform::SetSetting(kKey, name, value);
  platform::SetSetting("Software\\Other", "binary", {platform::kTextValue, "elsewhere"});
  for (const auto& [name, value] : values) EXPECT_EQ(platform::GetSetting(kKey, name), value);
  EXPECT_EQ(platform::GetSetting("Software\\Other", "binary")->data, "elsewhere");
  // Names ignore ASCII letter case, as registry names do.
  EXPECT_EQ(platform::GetSetting("SOFTWARE\\brenlow\\FOTAREL", "NUMBER"), values[1].second);
}

TEST_F(Settings, FolderFollowsTheConfigurationVariable) {
  EXPECT_EQ(platform::SettingsFile(), config_ + "/fotarel/settings");
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  ::setenv("HOME", dir_.path().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", "relative/config", 1);  // not absolute: to be ignored
  EXPECT_EQ(platform::SettingsFile(), dir_.path() + "/.config/fotarel/settings");
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(platform::SettingsFile(), dir_.path() + "/.config/fotarel/settings");
  ::setenv("HOME", home.c_str(), 1);
}

// ---- two running copies --------------------------------------------------------------------

TEST_F(Settings, CopiesWritingAtOnceLoseNothing) {
  constexpr int kCopies = 4, kValues = 25;
  std::vector<pid_t> children;
  for (int copy = 0; copy < kCopies; ++copy) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      for (int v = 0; v < kValues; ++v) {
        const std::string name = "c" + std::to_string(copy) + "-" + std::to_string(v);
        WriteRegString(kKey, name, name + "-value");
      }
      ::_exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (int copy = 0; copy < kCopies; ++copy) {
    for (int v = 0; v < kValues; ++v) {
      const std::string name = "c" + std::to_string(copy) + "-" + std::to_string(v);
      EXPECT_EQ(ReadRegString(kKey, name, "lost"), name + "-value");
    }
  }
  EXPECT_EQ(ListNames(Folder()), "settings settings.lock") << "no temporary file left";
}

// ---- a damaged store -----------------------------------------------------------------------

struct DamageCase {
  const char* name;
  std::string bytes;
};

const DamageCase kDamageCases[] = {
    {"not a settings file", "\x89PNG\r\n\x1a\n\0\0"s},
    {"a value before any key", "fotarel-settings 1\n\"input\" = sz \"/x\"\n"},
    {"unknown type", "fotarel-settings 1\n[Software\\Brenlow\\Fotarel]\n\"input\" = text \"/x\"\n"},
    {"bad escape", "fotarel-settings 1\n[Software\\Brenlow\\Fotarel]\n\"input\" = sz \"\\q\"\n"},
    {"cut off in a value", "fotarel-settings 1\n[Software\\Brenlow\\Fotarel]\n\"input\" = sz \"/x"},
};

TEST_F(Settings, DamagedFileReadsAsEmptyAndIsKeptAsideOnTheNextWrite) {
  for (const DamageCase& c : kDamageCases) {
    SCOPED_TRACE(c.name);
    TempDir own;
    ::setenv("XDG_CONFIG_HOME", own.path().c_str(), 1);
    const std::string folder = own / "fotarel";
    std::filesystem::create_directories(folder);
    WriteFile(folder + "/settings", c.bytes);
    EXPECT_EQ(ReadRegString(kKey, "input", kDefault), kDefault);
    WriteRegString(kKey, "output", "/out");
    EXPECT_EQ(ReadRegString(kKey, "output", kDefault), "/out");
    EXPECT_EQ(ReadRegString(kKey, "input", kDefault), kDefault);
    std::vector<std::string> aside;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.path().filename().string().starts_with("settings.damaged-"))
        aside.push_back(entry.path());
    ASSERT_EQ(aside.size(), 1u) << ListNames(folder);
    EXPECT_EQ(ReadFile(aside[0]), c.bytes);
  }
}

TEST_F(Settings, HandWrittenFileIsUnderstood) {
  std::filesystem::create_directories(Folder());
  WriteFile(File(),
            "fotarel-settings 1\n# written by hand\n\n[software\\brenlow\\fotarel]\n"
            "\t\"input\"\t=  sz\t\"/from/hand\"  \n");
  EXPECT_EQ(ReadRegString(kKey, "input", kDefault), "/from/hand");
  WriteRegString(kKey, "output", "/out");
  EXPECT_EQ(ReadRegString(kKey, "input", kDefault), "/from/hand");
  EXPECT_EQ(ListNames(Folder()), "settings settings.lock") << "nothing kept aside";
}

// ---- failures ------------------------------------------------------------------------------

TEST_F(Settings, FailedWriteReportsAndLeavesTheOldFile) {
  WriteRegString(kKey, "input", "/old");
  const std::string before = ReadFile(File());
  // The file size limit makes write() fail with EFBIG, as a full disk would.
  const bool reported = InChild([] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
    try {
      WriteRegString(kKey, "input", std::string(100000, 'n'));
    } catch (const RegError& e) {
      return std::string(e.what()) == "Failed to set data for 'input'" &&
             e.cause().find("File too large") != std::string::npos;
    }
    return false;
  });
  EXPECT_TRUE(reported);
  EXPECT_EQ(ReadFile(File()), before);
  EXPECT_EQ(ReadRegString(kKey, "input", kDefault), "/old");
  EXPECT_EQ(ListNames(Folder()), "settings settings.lock") << "no temporary file left";
}

TEST_F(Settings, StoreThatCannotBeUsedGivesTheErrors) {
  // A plain file where the configuration folder should be: nothing can be stored there.
  WriteFile(config_, "not a folder");
  EXPECT_EQ(ReadRegString(kKey, "input", kDefault), kDefault);
  try {
    WriteRegString(kKey, "input", "/x");
    ADD_FAILURE() << "no error";
  } catch (const RegError& e) {
    EXPECT_STREQ(e.what(), "Failed to set data for 'input'");
  }
  // A folder where the store file should be: it exists but cannot be read.
  std::filesystem::remove(config_);
  std::filesystem::create_directories(File());
  try {
    ReadRegString(kKey, "input", kDefault);
    ADD_FAILURE() << "no error";
  } catch (const RegError& e) {
    EXPECT_STREQ(e.what(), "Failed to get data for 'input'");
  }
  EXPECT_THROW(WriteRegString(kKey, "input", "/x"), RegError);
  EXPECT_TRUE(Exists(File()));
}

}  // namespace
}  // namespace fotarel
