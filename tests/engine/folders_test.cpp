// SPDX-License-Identifier: GPL-3.0-or-later
#include "Folders.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "TempDir.h"

namespace fotarel::platform {
namespace {

TEST(MatchesPattern, WildcardsWithoutRegardToCase) {
  struct Case {
    std::string_view pattern, name;
    bool matches;
  } cases[] = {
      {"*.jpg", "IMG_0001.JPG", true},
      {"*.jpg", "a.jpg", true},
      {"*.jpg", "a.jpeg", false},
      {"*.jpg", "a.jpg.txt", false},
      {"*.jpe", "a.JPE", true},
      {"*.jpeg", "x.JpEg", true},
      {"*.*", "README", true},
      {"*.*", "a.b.c", true},
      {"*", "anything", true},
      {"IMG_????.JPG", "img_0001.jpg", true},
      {"IMG_????.JPG", "img_001.jpg", false},
      {"?.jpg", "\xC3\xA9.jpg", true},   // one letter of a UTF-8 name
      {"?.jpg", "\xE9\xE9.jpg", false},  // two bytes of a name in another encoding
      {"a*b*c", "aXXbYYbZZc", true},
      {"a*b*c", "aXXbYYbZZ", false},
      {"", "a", false},
      {"*.JPG", "a.jpg.jpg", true},
      {"*.jpg", ".JPG", true},
      {"*.jpg", "jpg", false},
      {"*.jpg", "ajpg", false},
      {"*.jpg", "", false},
      {"*.jp?", "a.JPE", true},  // a star and then a wildcard: not a test of the end alone
      {"*.jp?", "a.jpeg", false},
      {"*jpg*", "ajpgb", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " ~ " + std::string(c.name));
    EXPECT_EQ(MatchesPattern(c.pattern, c.name), c.matches);
  }
}

TEST(ListFolder, OnlyRegularVisibleFilesSortedWithoutRegardToCase) {
  test::TempDir dir;
  for (const char* name : {"B.JPG", "a.jpe", "notes.txt", "c.jpeg", ".hidden.jpg", "README"})
    dir.Write(name, "x");
  dir.Mkdir("folder.jpg");
  ASSERT_EQ(::mkfifo((dir / "fifo.jpg").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("B.JPG", (dir / "link.jpg").c_str()), 0);
  ASSERT_EQ(::symlink("gone", (dir / "dangling.jpg").c_str()), 0);
  int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string sockPath = dir / "sock.jpg";
  ASSERT_LT(sockPath.size(), sizeof addr.sun_path);
  sockPath.copy(addr.sun_path, sockPath.size());
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

  const auto jpegs = ListFolder(dir.path(), "*.jpg;*.jpeg;*.jpe");
  EXPECT_EQ(jpegs.error, 0);
  EXPECT_EQ(jpegs.names, (std::vector<std::string>{"a.jpe", "B.JPG", "c.jpeg", "link.jpg"}));
  const auto all = ListFolder(dir.path(), "*.*");
  EXPECT_EQ(all.names, (std::vector<std::string>{"a.jpe", "B.JPG", "c.jpeg", "link.jpg",
                                                 "notes.txt", "README"}));
  ::close(sock);
}

TEST(ListFolder, EachKindOfPattern) {
  test::TempDir dir;
  for (const char* name :
       {"B.JPG", "a.jpe", "c.jpeg", "IMG_1.png", "notes.txt", "README", "x.JPG.txt"})
    dir.Write(name, "x");
  struct Case {
    std::string_view name, mask;
    std::vector<std::string> listed;
  } cases[] = {
      {"ends", "*.jpg;*.jpe", {"a.jpe", "B.JPG"}},
      {"a wildcard after the end's star", "*.jp?", {"a.jpe", "B.JPG"}},
      {"a whole name", "readme", {"README"}},
      {"a start", "img_*", {"IMG_1.png"}},
      {"inside", "*.jpg*", {"B.JPG", "x.JPG.txt"}},
      {"every name, and one twice",
       "*;*.png",
       {"a.jpe", "B.JPG", "c.jpeg", "IMG_1.png", "IMG_1.png", "notes.txt", "README", "x.JPG.txt"}},
      {"nothing", "*.cr2", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ListFolder(dir.path(), c.mask).names, c.listed);
    EXPECT_EQ(ListNames(dir.path(), c.mask).names.Strings(), c.listed);
  }
}

// The listing's own comparison of whole names against the one of LessIgnoringCase, on names
// where folding, length and bytes above ASCII each decide.
TEST(ListFolder, OrderIsThatOfLessIgnoringCase) {
  test::TempDir dir;
  std::vector<std::string> names = {"a_",    "AB",  "[",        "a",     "A",     "img",   "IMG_1",
                                    "img_0", "Img", "\xC3\xA9", "z",     "Z_",    "zz",    "0",
                                    "~",     "@",   "IMG",      "b.JPG", "B.jpg", "B.JPG", "c",
                                    "C",     "x_1", "X_1",      "Zz",    "zZ"};
  for (const std::string& name : names) dir.Write(name, "x");
  std::sort(names.begin(), names.end(), LessIgnoringCase);
  EXPECT_EQ(ListNames(dir.path(), "*").names.Strings(), names);
}

TEST(NameList, HoldsNamesAsGiven) {
  const std::vector<std::string> names = {"b.jpg", "", "DCIM/100CANON/IMG_0001.JPG",
                                          std::string(300, 'x'), "a.jpg"};
  NameList list(names);
  ASSERT_EQ(list.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(list[i], names[i]);
  std::vector<std::string> moved = names;
  EXPECT_EQ(NameList(std::move(moved)), list);
  list.SortIgnoringCase();
  EXPECT_EQ(list.Strings(),
            (std::vector<std::string>{"", "a.jpg", "b.jpg", "DCIM/100CANON/IMG_0001.JPG",
                                      std::string(300, 'x')}));
  EXPECT_THROW(list.Add(std::string("a\0b", 3)), std::invalid_argument);
}

TEST(ListFolder, NameMatchingTwoPatternsIsListedTwice) {
  test::TempDir dir;
  dir.Write("a.jpg", "x");
  dir.Write("b.png", "x");
  EXPECT_EQ(ListFolder(dir.path(), "*.jpg;a.*").names,
            (std::vector<std::string>{"a.jpg", "a.jpg"}));
}

TEST(ListFolder, NamesKeepTheirBytes) {
  test::TempDir dir;
  const std::string latin1 = "\xC9t\xE9.jpg";  // not UTF-8
  dir.Write(latin1, "x");
  dir.Write("\xC3\xA9t\xC3\xA9.JPG", "x");
  EXPECT_EQ(ListFolder(dir.path(), "*.jpg").names,
            (std::vector<std::string>{"\xC3\xA9t\xC3\xA9.JPG", latin1}));
}

TEST(ListFolder, UnreadableFolderIsAnError) {
  test::TempDir dir;
  const auto missing = ListFolder(dir / "missing", "*.*");
  EXPECT_EQ(missing.error, ENOENT);
  const auto file = ListFolder(dir.Write("file", "x"), "*.*");
  EXPECT_EQ(file.error, ENOTDIR);
}

TEST(LessIgnoringCase, CaseOnlyBreaksTies) {
  EXPECT_TRUE(LessIgnoringCase("a.jpe", "B.JPG"));
  EXPECT_FALSE(LessIgnoringCase("B.JPG", "a.jpe"));
  EXPECT_TRUE(LessIgnoringCase("A.jpg", "a.jpg"));
  EXPECT_FALSE(LessIgnoringCase("a.jpg", "A.jpg"));
  EXPECT_TRUE(LessIgnoringCase("img", "IMG_1"));
  EXPECT_TRUE(EqualIgnoringCase("/Photos/Day", "/photos/DAY"));
}

TEST(Paths, JoinAndHome) {
  EXPECT_EQ(JoinPath("/out", "a.jpg"), "/out/a.jpg");
  EXPECT_EQ(JoinPath("/out/", "a.jpg"), "/out/a.jpg");
  EXPECT_EQ(JoinPath("/", "a.jpg"), "/a.jpg");
  EXPECT_EQ(JoinPath("", "a.jpg"), "a.jpg");
  const std::string saved = getenv("HOME") ? getenv("HOME") : "";
  setenv("HOME", "/home/ana", 1);
  EXPECT_EQ(HomeFolder(), "/home/ana/");
  setenv("HOME", "/", 1);
  EXPECT_EQ(HomeFolder(), "/");
  // Without HOME, the user database's entry.
  unsetenv("HOME");
  const passwd* user = getpwuid(getuid());
  ASSERT_TRUE(user);
  EXPECT_EQ(HomeFolder(), JoinPath(user->pw_dir, ""));
  setenv("HOME", saved.c_str(), 1);

  const struct {
    const char* path;
    const char* folder;
  } folders[] = {{"/out/a.jpg", "/out"},
                 {"out/2006/08/a.jpg", "out/2006/08"},
                 {"/a.jpg", "/"},
                 {"a.jpg", "."},
                 {"/out/", "/out"}};
  for (const auto& c : folders) EXPECT_EQ(FolderOf(c.path), c.folder) << c.path;
}

TEST(Paths, WorkingFolder) {
  test::TempDir dir;
  const std::string before = CurrentDirectory();
  ASSERT_EQ(SetCurrentDirectory(dir.path()), 0);
  EXPECT_EQ(CurrentDirectory(), std::filesystem::canonical(dir.path()).string());
  EXPECT_EQ(SetCurrentDirectory(dir / "missing"), ENOENT);
  ASSERT_EQ(SetCurrentDirectory(before), 0);
}

}  // namespace
}  // namespace fotarel::platform
