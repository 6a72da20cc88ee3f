// SPDX-License-Identifier: GPL-3.0-or-later
// The settings store and unit reg on a real store file in a temporary configuration folder.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ScopedEnv.h"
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
  test::ScopedEnv configHome_{"XDG_CONFIG_HOME", config_};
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

// ---- files that editors and other tools wrote ---------------------------------------------

const std::string kHead = "fotarel-settings 1\n[Software\\Brenlow\\Fotarel]\n";
const std::string kInputLine = "\"input\" = sz \"/in\\x00\\x00\"\n";
const std::string kOutputLine = "\"output\" = sz \"/out\"\n";

// Each line of `text` ended with CR LF instead.
std::string Crlf(std::string_view text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

struct EditedCase {
  const char* name;
  std::string bytes;
  std::optional<std::string> input, output;  // as read; nothing: the default
  bool keptAside;                            // a copy of the file is kept aside on the next write
};

const EditedCase kEditedCases[] = {
    {"as written", kHead + kInputLine + kOutputLine, "/in", "/out", false},
    {"CRLF line ends", Crlf(kHead + kInputLine + kOutputLine), "/in", "/out", false},
    {"UTF-8 byte-order mark", "\xEF\xBB\xBF" + kHead + kInputLine + kOutputLine, "/in", "/out",
     false},
    {"mark and CRLF", "\xEF\xBB\xBF" + Crlf(kHead + kInputLine + kOutputLine), "/in", "/out",
     false},
    {"CR LF only on some lines", kHead + Crlf(kInputLine) + kOutputLine, "/in", "/out", false},
    {"no line end after the last value", kHead + kInputLine + "\"output\" = sz \"/out\"", "/in",
     "/out", false},
    {"blank lines, indented comments, blanks around a key",
     "fotarel-settings 1\n  \t\n   # a note\n  [Software\\Brenlow\\Fotarel]  \n" + kInputLine +
         kOutputLine,
     "/in", "/out", false},
    {"empty file", "", std::nullopt, std::nullopt, false},
    {"a line not understood between values", kHead + kInputLine + "colour = blue\n" + kOutputLine,
     "/in", "/out", true},
    {"unknown type", kHead + "\"input\" = text \"/x\"\n" + kOutputLine, std::nullopt, "/out", true},
    {"bad escape", kHead + "\"input\" = sz \"\\q\"\n" + kOutputLine, std::nullopt, "/out", true},
    {"cut off in the last value", kHead + kInputLine + "\"output\" = sz \"/x", "/in", std::nullopt,
     true},
    {"a value before any key",
     "fotarel-settings 1\n\"input\" = sz \"/x\"\n[Software\\Brenlow\\Fotarel]\n" + kOutputLine,
     std::nullopt, "/out", true},
    {"a key line not understood: its values are left out",
     "fotarel-settings 1\n[Software\\\\Brenlow]\n" + kInputLine + "[Software\\Brenlow\\Fotarel]\n" +
         kOutputLine,
     std::nullopt, "/out", true},
    {"not a settings file", "\x89PNG\r\n\x1a\n\0\0"s + kHead + kInputLine, std::nullopt,
     std::nullopt, true},
    {"no header", kHead.substr(kHead.find('\n') + 1) + kInputLine, std::nullopt, std::nullopt,
     true},
};

std::vector<std::string> KeptAside(const std::string& folder) {
  std::vector<std::string> aside;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename().string().starts_with("settings.damaged-"))
      aside.push_back(entry.path());
  return aside;
}

// Every value that is understood is read; a file not wholly understood is kept aside, once,
// byte for byte, and the rewritten file holds every value that was read.
TEST_F(Settings, EditedFilesAreReadAndWhatIsNotUnderstoodIsKeptAside) {
  for (const EditedCase& c : kEditedCases) {
    SCOPED_TRACE(c.name);
    TempDir own;
    ::setenv("XDG_CONFIG_HOME", own.path().c_str(), 1);
    const std::string folder = own / "fotarel";
    std::filesystem::create_directories(folder);
    WriteFile(folder + "/settings", c.bytes);
    // Without opening the key, which would create it: the file stays as it is until a write.
    const auto text = [](const char* name) -> std::optional<std::string> {
      const auto value = platform::GetSetting(kKey, name);
      if (!value) return std::nullopt;
      return value->data.substr(0, value->data.find('\0'));
    };
    const auto check = [&] {
      EXPECT_EQ(text("input"), c.input);
      EXPECT_EQ(text("output"), c.output);
    };
    check();
    EXPECT_EQ(ReadFile(folder + "/settings"), c.bytes) << "reading changes nothing";
    EXPECT_TRUE(KeptAside(folder).empty());

    WriteRegString(kKey, "verzija", "3.0");
    check();
    EXPECT_EQ(ReadRegString(kKey, "verzija", kDefault), "3.0");
    const std::vector<std::string> aside = KeptAside(folder);
    ASSERT_EQ(aside.size(), c.keptAside ? 1u : 0u) << ListNames(folder);
    if (c.keptAside) {
      EXPECT_EQ(ReadFile(aside[0]), c.bytes);
    }

    WriteRegString(kKey, "verzija", "3.1");
    check();
    EXPECT_EQ(KeptAside(folder).size(), aside.size()) << "kept aside once only";
  }
}

// ---- a store that is a symbolic link ------------------------------------------------------

struct LinkCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> links;  // link (below the test folder), its text
  std::string target;  // where the links end, below the test folder
  bool targetExists = true;
};

const LinkCase kLinkCases[] = {
    {"absolute link to another folder",
     {{"config/fotarel/settings", "<dir>/dots/fotarel.conf"}},
     "dots/fotarel.conf"},
    {"relative link",
     {{"config/fotarel/settings", "../../dots/fotarel.conf"}},
     "dots/fotarel.conf"},
    {"link beside the store",
     {{"config/fotarel/settings", "settings.real"}},
     "config/fotarel/settings.real"},
    {"chain of two links",
     {{"config/fotarel/settings", "../../dots/link"}, {"dots/link", "real/fotarel.conf"}},
     "dots/real/fotarel.conf"},
    {"link whose target is not made yet",
     {{"config/fotarel/settings", "../../dots/fotarel.conf"}},
     "dots/fotarel.conf",
     false},
};

// The write goes through the link: the link stays and the file it leads to is replaced, in
// its own folder, keeping its permissions and leaving no temporary file anywhere.
TEST_F(Settings, LinkedStoreIsWrittenThroughTheLink) {
  for (const LinkCase& c : kLinkCases) {
    SCOPED_TRACE(c.name);
    TempDir own;
    ::setenv("XDG_CONFIG_HOME", (own / "config").c_str(), 1);
    for (const char* folder : {"config/fotarel", "dots/real"})
      std::filesystem::create_directories(own / folder);
    for (const auto& [link, text] : c.links) {
      std::string to = text;
      if (to.starts_with("<dir>")) to.replace(0, 5, own.path());
      std::filesystem::create_symlink(to, own / link);
    }
    const std::string target = own / c.target;
    if (c.targetExists) {
      WriteFile(target, kHead + kInputLine);
      std::filesystem::permissions(target, std::filesystem::perms(0640));
    }
    EXPECT_EQ(ReadRegString(kKey, "input", kDefault), c.targetExists ? "/in" : kDefault);

    WriteRegString(kKey, "output", "/out");
    for (const auto& [link, text] : c.links) {
      std::string to = text;
      if (to.starts_with("<dir>")) to.replace(0, 5, own.path());
      EXPECT_TRUE(std::filesystem::is_symlink(own / link)) << link;
      EXPECT_EQ(std::filesystem::read_symlink(own / link), to) << link;
    }
    EXPECT_EQ(ReadRegString(kKey, "output", kDefault), "/out");
    EXPECT_EQ(ReadRegString(kKey, "input", kDefault), c.targetExists ? "/in" : kDefault);
    EXPECT_NE(ReadFile(target).find("\"output\" = sz \"/out\\x00\\x00\""), std::string::npos);
    const auto mode = std::filesystem::status(target).permissions() & std::filesystem::perms::all;
    EXPECT_EQ(mode, std::filesystem::perms(c.targetExists ? 0640 : 0600));
    const std::string targetFolder = std::filesystem::path(target).parent_path();
    for (const std::string& folder : {own / "config/fotarel", targetFolder})
      EXPECT_EQ(ListNames(folder).find(".new-"), std::string::npos) << ListNames(folder);
  }
}

// A linked store that is not wholly understood is kept aside in the settings folder; the
// link still leads to the rewritten file.
TEST_F(Settings, LinkedDamagedStoreIsKeptAsideAndStaysLinked) {
  std::filesystem::create_directories(Folder());
  const std::string target = dir_ / "fotarel.conf";
  const std::string bytes = kHead + kInputLine + "colour = blue\n";
  WriteFile(target, bytes);
  std::filesystem::create_symlink(target, File());
  WriteRegString(kKey, "output", "/out");
  EXPECT_TRUE(std::filesystem::is_symlink(File()));
  EXPECT_EQ(ReadRegString(kKey, "input", kDefault), "/in");
  EXPECT_EQ(ReadRegString(kKey, "output", kDefault), "/out");
  const std::vector<std::string> aside = KeptAside(Folder());
  ASSERT_EQ(aside.size(), 1u) << ListNames(Folder());
  EXPECT_FALSE(std::filesystem::is_symlink(aside[0]));
  EXPECT_EQ(ReadFile(aside[0]), bytes);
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
      return std::string(e.what()) == "Failed to set data for 'input': cannot write " +
                                          platform::SettingsFile() + ": File too large" &&
             e.cause().find(platform::SettingsFolder()) != std::string::npos;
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
    EXPECT_EQ(std::string(e.what()),
              "Failed to set data for 'input': cannot create " + Folder() + ": Not a directory");
  }
  EXPECT_EQ(ReadFile(config_), "not a folder");
}

// What cannot be a store at all reads as holding nothing, is never read whole, and the next
// write moves it aside, as it is, under the name a damaged store is kept as.
struct UnusableCase {
  const char* name;
  std::function<void(const std::string& file)> make;
};

TEST_F(Settings, UnusableStoreIsSetAsideWhole) {
  const UnusableCase cases[] = {
      {"a folder",
       [](const std::string& file) {
         std::filesystem::create_directory(file);
         WriteFile(file + "/kept", "kept");
       }},
      {"a named pipe", [](const std::string& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
      {"a loop of links",
       [](const std::string& file) {
         ASSERT_EQ(::symlink("settings.other", file.c_str()), 0);
         ASSERT_EQ(::symlink("settings", (file + ".other").c_str()), 0);
       }},
      {"a link to a device",
       [](const std::string& file) { ASSERT_EQ(::symlink("/dev/zero", file.c_str()), 0); }},
      {"a file larger than 1 MiB",
       [](const std::string& file) {
         WriteFile(file, "fotarel-settings 1\n[" + kKey + "]\n\"input\" = sz \"/big\"\n" +
                             std::string((1 << 20) + 1, '#'));
       }},
  };
  for (const UnusableCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    config_ = dir.path();
    test::ScopedEnv home{"XDG_CONFIG_HOME", config_};
    std::filesystem::create_directories(Folder());
    c.make(File());
    const auto before = std::filesystem::symlink_status(File()).type();
    EXPECT_EQ(ReadRegString(kKey, "input", kDefault), kDefault);
    WriteRegString(kKey, "input", "/photos/");
    EXPECT_EQ(ReadRegString(kKey, "input", kDefault), "/photos/");
    EXPECT_TRUE(std::filesystem::is_regular_file(File()));
    // Set aside as it was: the same kind of thing, a link still a link.
    std::string aside;
    for (const auto& entry : std::filesystem::directory_iterator(Folder()))
      if (entry.path().filename().string().starts_with("settings.damaged-")) aside = entry.path();
    ASSERT_FALSE(aside.empty()) << ListNames(Folder());
    EXPECT_EQ(std::filesystem::symlink_status(aside).type(), before);
  }
}

// When it cannot be moved aside either, the user is told which file it is and what is wrong
// with it, not the system's word for a failed read.
TEST_F(Settings, UnusableStoreThatCannotBeSetAsideIsNamed) {
  std::filesystem::create_directories(Folder());
  ASSERT_EQ(::mkfifo(File().c_str(), 0666), 0);
  ASSERT_EQ(::chmod(File().c_str(), 0666), 0);  // past the umask
  WriteFile(Folder() + "/settings.lock", "");
  ASSERT_EQ(::chmod((Folder() + "/settings.lock").c_str(), 0666), 0);
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(config_.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(Folder().c_str(), 0555), 0);
  // As root, a folder's permissions bind only another user.
  EXPECT_TRUE(InChild([&] {
    if (::geteuid() == 0) {
      const passwd* nobody = ::getpwnam("nobody");
      if (!nobody || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) return false;
    }
    try {
      WriteRegString(kKey, "input", "/x");
    } catch (const RegError& e) {
      const std::string said = e.what();
      return said.starts_with("Failed to set data for 'input': " + File() +
                              " is a named pipe and cannot be set aside as " + Folder() +
                              "/settings.damaged-") &&
             said.ends_with(": Permission denied");
    }
    return false;
  }));
  ::chmod(Folder().c_str(), 0700);
}

}  // namespace
}  // namespace fotarel
