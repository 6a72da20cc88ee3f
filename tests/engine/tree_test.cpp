// SPDX-License-Identifier: GPL-3.0-or-later
// Folder trees read for an import, date folders made in the output folder, and the test
// whether a file already there is a source's copy: on real folders.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "LoopVolume.h"
#include "OutputFolder.h"
#include "TempDir.h"
#include "Tree.h"

namespace fotarel::platform {
namespace {

namespace fs = std::filesystem;
constexpr std::string_view kPhotos = "*.jpg;*.jpeg;*.jpe";

std::string Joined(const NameList& names) {
  std::string s;
  for (std::size_t i = 0; i < names.size(); ++i) s += (s.empty() ? "" : " ") + names[i];
  return s;
}

// A card-like tree four levels deep, with a link back up, hidden things, a link to a photo
// and the output folder inside.
class Tree : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* file :
         {"in/b.jpg", "in/A.JPG", "in/notes.txt", "in/.hidden.jpg", "in/.thumbnails/t.jpg",
          "in/DCIM/100CANON/IMG_2.JPG", "in/DCIM/100CANON/IMG_1.JPG", "in/DCIM/101CANON/IMG_3.jpeg",
          "in/DCIM/100CANON/sub/deep/x.jpe", "in/out/2006/copied.jpg"}) {
      dir_.Mkdir(fs::path(file).parent_path().string());
      dir_.Write(file, "photo");
    }
    fs::create_directory_symlink("../..", dir_ / "in/DCIM/100CANON/loop");
    fs::create_directory_symlink(dir_ / "in/DCIM", dir_ / "in/DCIM/101CANON/up");
    fs::create_symlink("DCIM/100CANON/IMG_1.JPG", dir_ / "in/link.jpg");
    fs::create_symlink("nowhere", dir_ / "in/dangling.jpg");
  }
  test::TempDir dir_;
};

TEST_F(Tree, ListsEveryFolderOnceWithoutFollowingLinksToFolders) {
  const TreeListing listing = ListTree(dir_ / "in", kPhotos, dir_ / "in/out");
  EXPECT_EQ(listing.error, 0);
  EXPECT_TRUE(listing.unread.empty());
  EXPECT_EQ(Joined(listing.names),
            "A.JPG b.jpg link.jpg DCIM/100CANON/IMG_1.JPG DCIM/100CANON/IMG_2.JPG "
            "DCIM/100CANON/sub/deep/x.jpe DCIM/101CANON/IMG_3.jpeg");
}

TEST_F(Tree, MaskAndOutputFolder) {
  struct Case {
    std::string_view name, mask, leaveOut, names;
  } cases[] = {
      {"every file, output folder entered when not named", "*.*", "",
       "A.JPG b.jpg link.jpg notes.txt DCIM/100CANON/IMG_1.JPG DCIM/100CANON/IMG_2.JPG "
       "DCIM/100CANON/sub/deep/x.jpe DCIM/101CANON/IMG_3.jpeg out/2006/copied.jpg"},
      {"one pattern per match", "*.jpg;*.JPG", "out",
       "A.JPG A.JPG b.jpg b.jpg link.jpg link.jpg "
       "DCIM/100CANON/IMG_1.JPG DCIM/100CANON/IMG_1.JPG DCIM/100CANON/IMG_2.JPG "
       "DCIM/100CANON/IMG_2.JPG"},
      {"a subfolder left out", "*.jpe*", "DCIM/100CANON", "DCIM/101CANON/IMG_3.jpeg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string leaveOut = c.leaveOut.empty() ? "" : dir_ / "in/" + std::string(c.leaveOut);
    EXPECT_EQ(Joined(ListTree(dir_ / "in", c.mask, leaveOut).names), c.names);
  }
}

TEST_F(Tree, MissingTopFolder) {
  const TreeListing listing = ListTree(dir_ / "missing", kPhotos);
  EXPECT_EQ(listing.error, ENOENT);
  EXPECT_TRUE(listing.names.empty());
}

// Runs `body` in a child process and returns its exit status (or -1 when it died).
template <typename Body>
int InChild(Body body) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A folder that cannot be opened is reported, and its neighbours are still listed. Root reads
// every folder, so the listing runs in a child without that privilege.
TEST_F(Tree, UnreadableSubfolderIsReported) {
  ::chmod(dir_.path().c_str(), 0755);
  ::chmod((dir_ / "in/DCIM/100CANON").c_str(), 0);
  const int status = InChild([&] {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 10;
    const TreeListing listing = ListTree(dir_ / "in", kPhotos);
    if (listing.unread.size() != 1) return 11;
    if (listing.unread[0].folder != "DCIM/100CANON" || listing.unread[0].error != EACCES) return 12;
    // link.jpg points into the closed folder, so it cannot be seen to be a file either.
    return Joined(listing.names) == "A.JPG b.jpg DCIM/101CANON/IMG_3.jpeg out/2006/copied.jpg" ? 0
                                                                                               : 13;
  });
  ::chmod((dir_ / "in/DCIM/100CANON").c_str(), 0755);
  EXPECT_EQ(status, 0);
}

// A bind mount shows a folder a second time, below itself; it is listed once. The mount is
// made in a mount namespace of a child's own.
TEST_F(Tree, FolderReachedTwiceIsListedOnce) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root for a private bind mount";
  dir_.Mkdir("in/DCIM/101CANON/again");
  const int status = InChild([&] {
    if (!test::OwnMountTable() ||
        ::mount((dir_ / "in/DCIM").c_str(), (dir_ / "in/DCIM/101CANON/again").c_str(), nullptr,
                MS_BIND, nullptr) != 0)
      return 77;
    const TreeListing listing = ListTree(dir_ / "in", "*.jpeg");
    return Joined(listing.names) == "DCIM/101CANON/IMG_3.jpeg" ? 0 : 1;
  });
  if (status == 77) GTEST_SKIP() << "no private bind mount here";
  EXPECT_EQ(status, 0);
}

class Output : public ::testing::Test {
 protected:
  void SetUp() override {
    out_ = dir_.Mkdir("out");
    elsewhere_ = dir_.Mkdir("elsewhere");
  }
  test::TempDir dir_;
  std::string out_, elsewhere_;
};

TEST_F(Output, MakesDateFoldersAndReusesThem) {
  Subfolder folder;
  ASSERT_EQ(folder.Open(out_, "2006/08"), 0);
  test::WriteFile(folder.Path() + "/a", "a");
  EXPECT_EQ(test::ReadFile(out_ + "/2006/08/a"), "a");
  ASSERT_EQ(folder.Open(out_, "2006/09"), 0);
  ASSERT_EQ(folder.Open(out_, "2006/08"), 0);
  EXPECT_EQ(test::ListNames(folder.Path()), "a");
  EXPECT_EQ(test::ListNames(out_ + "/2006"), "08 09");
}

TEST_F(Output, NeverThroughALinkOrAFile) {
  fs::create_directory_symlink(elsewhere_, out_ + "/2006");
  fs::create_directory(out_ + "/2007");
  fs::create_directory_symlink(out_ + "/2007", out_ + "/2008");
  test::WriteFile(out_ + "/2009", "a file");
  fs::create_directory(out_ + "/2010");
  fs::create_directory_symlink(elsewhere_, out_ + "/2010/01");
  struct Case {
    std::string_view name, relative;
    int error;
    std::string_view failedAt;
  } cases[] = {
      {"a link that leaves the output folder", "2006/08", ELOOP, "2006"},
      {"a link that stays inside", "2008/08", ELOOP, "2008"},
      {"a file in the way", "2009/08", ENOTDIR, "2009"},
      {"a link deeper down", "2010/01", ELOOP, "2010/01"},
      {"a way up", "2011/../..", EINVAL, "2011/.."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Subfolder folder;
    EXPECT_EQ(folder.Open(out_, c.relative), c.error);
    EXPECT_EQ(folder.failedAt(), c.failedAt);
  }
  EXPECT_EQ(test::ListNames(elsewhere_), "");
  EXPECT_EQ(test::ListNames(out_), "2006 2007 2008 2009 2010 2011");
}

TEST_F(Output, DryRunMakesNothing) {
  fs::create_directory_symlink(elsewhere_, out_ + "/2006");
  Subfolder folder;
  EXPECT_EQ(folder.Open(out_, "2007/08", false), 0);
  EXPECT_FALSE(folder.exists());
  EXPECT_EQ(folder.Path(), out_ + "/2007/08");
  EXPECT_EQ(folder.Open(out_, "2006/08", false), ELOOP);
  EXPECT_EQ(folder.Open(dir_ / "missing", "2007", false), ENOENT);
  fs::create_directories(out_ + "/2008/08");
  EXPECT_EQ(folder.Open(out_, "2008/08", false), 0);
  EXPECT_TRUE(folder.exists());
  EXPECT_EQ(test::ListNames(out_), "2006 2008");
}

TEST_F(Output, OutputFolderItselfMayBeALink) {
  fs::create_directory_symlink(out_, dir_ / "link");
  Subfolder folder;
  EXPECT_EQ(folder.Open(dir_ / "link", "2006"), 0);
  EXPECT_EQ(test::ListNames(out_), "2006");
  EXPECT_EQ(folder.Open(dir_ / "missing", "2006"), ENOENT);
  EXPECT_EQ(folder.failedAt(), "");
}

// Once open, the folder is the one made: a link put in its place later does not redirect.
TEST_F(Output, PathKeepsToTheOpenedFolder) {
  Subfolder folder;
  ASSERT_EQ(folder.Open(out_, "2006/08"), 0);
  fs::rename(out_ + "/2006", out_ + "/moved");
  fs::create_directory_symlink(elsewhere_, out_ + "/2006");
  test::WriteFile(folder.Path() + "/a", "a");
  EXPECT_EQ(test::ListNames(out_ + "/moved/08"), "a");
  EXPECT_EQ(test::ListNames(elsewhere_), "");
}

TEST_F(Output, ComparesWholeFiles) {
  const std::string big(3 << 20, 'x');
  std::string bigOther = big;
  bigOther.back() = 'y';
  const std::string source = dir_.Write("source", big);
  dir_.Write("same", big);
  dir_.Write("last byte differs", bigOther);
  dir_.Write("shorter", big.substr(1));
  fs::create_hard_link(source, dir_ / "hard link");
  fs::create_symlink(dir_ / "same", dir_ / "link to the same");
  fs::create_directory(dir_ / "folder");
  struct Case {
    std::string_view existing;
    Sameness result;
  } cases[] = {
      {"same", Sameness::Same},
      {"hard link", Sameness::Same},
      {"last byte differs", Sameness::Different},
      {"shorter", Sameness::Different},
      {"missing", Sameness::Different},
      {"link to the same", Sameness::Different},
      {"folder", Sameness::Different},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.existing);
    EXPECT_EQ(CompareFiles(source, dir_ / c.existing).result, c.result);
  }
  const Comparison gone = CompareFiles(dir_ / "gone", dir_ / "same");
  EXPECT_EQ(gone.result, Sameness::SourceUnread);
  EXPECT_EQ(gone.error, ENOENT);
}

TEST_F(Output, LastWriteFromTheLocalCalendar) {
  const std::string file = dir_.Write("copy", "x");
  const std::int64_t before = test::LastWriteSeconds(file);
  struct Case {
    std::string_view name;
    LocalTime t;
    int error;
  } cases[] = {
      {"a summer moment", {2006, 8, 30, 18, 42, 11}, 0},
      {"a winter moment", {2006, 12, 31, 23, 59, 59}, 0},
      {"30 February", {2006, 2, 30, 12, 0, 0}, EINVAL},
      {"month 13", {2006, 13, 1, 12, 0, 0}, EINVAL},
      {"hour 24", {2006, 8, 30, 24, 0, 0}, EINVAL},
      {"the year 0", {0, 0, 0, 0, 0, 0}, EINVAL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SetLastWriteLocal(file, c.t), c.error);
    if (c.error == 0) {
      EXPECT_EQ(test::LastWriteSeconds(file),
                test::LocalToEpoch(c.t.Year, c.t.Month, c.t.Day, c.t.Hour, c.t.Minute, c.t.Second));
    }
  }
  EXPECT_NE(test::LastWriteSeconds(file), before);
  EXPECT_EQ(SetLastWriteLocal(dir_ / "missing", {2006, 8, 30, 18, 42, 11}), ENOENT);
}

}  // namespace
}  // namespace fotarel::platform
