// SPDX-License-Identifier: GPL-3.0-or-later
// The checks of a dry run and the final flush, on real folders.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "Child.h"
#include "Copy.h"
#include "Descriptor.h"
#include "Files.h"
#include "Flush.h"
#include "System.h"
#include "TempDir.h"

namespace fotarel::platform {
namespace {

// CheckCopy foretells CopyNoReplace: on the same folders it gives the same outcome, and it
// writes nothing. Run as a user whom permission bits stop (root included).
TEST(CheckCopy, ForetellsTheCopy) {
  struct Case {
    std::string_view name;
    std::function<void(const test::TempDir&)> setup;
    std::string target;  // below the temporary folder
    CopyResult expected;
  } cases[] = {
      {"free name", {}, "out/a.jpg", CopyResult::Copied},
      {"taken name", [](const test::TempDir& d) { d.Write("out/a.jpg", "old"); }, "out/a.jpg",
       CopyResult::Exists},
      {"dangling link",
       [](const test::TempDir& d) { ::symlink("nowhere", (d / "out/a.jpg").c_str()); }, "out/a.jpg",
       CopyResult::Exists},
      {"missing folder", {}, "none/a.jpg", CopyResult::NoFolder},
      {"folder is a file", [](const test::TempDir& d) { d.Write("file", "x"); }, "file/a.jpg",
       CopyResult::NoFolder},
      {"name too long", {}, "out/" + std::string(256, 'n'), CopyResult::BadName},
      {"unreadable source", [](const test::TempDir& d) { ::chmod((d / "in.jpg").c_str(), 0); },
       "out/a.jpg", CopyResult::SystemError},
      {"source gone", [](const test::TempDir& d) { ::unlink((d / "in.jpg").c_str()); }, "out/a.jpg",
       CopyResult::SystemError},
      {"read-only folder", [](const test::TempDir& d) { ::chmod((d / "out").c_str(), 0555); },
       "out/a.jpg", CopyResult::SystemError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir d;
    ::chmod(d.path().c_str(), 0755);
    ::chmod(d.Mkdir("out").c_str(), 0777);
    d.Write("in.jpg", "photo");
    if (c.setup) c.setup(d);
    const test::ChildResult child = test::InChild(
        [&] {
          const std::string before = test::ListNames(d.path()) + "|" + test::ListNames(d / "out");
          const CopyOutcome check = CheckCopy(d / "in.jpg", d / c.target);
          const bool unchanged =
              before == test::ListNames(d.path()) + "|" + test::ListNames(d / "out");
          const CopyOutcome copy = CopyNoReplace(d / "in.jpg", d / c.target);
          return std::to_string(static_cast<int>(check.result)) + " " +
                 std::to_string(check.error) + (unchanged ? "" : " wrote") + " | " +
                 std::to_string(static_cast<int>(copy.result)) + " " + std::to_string(copy.error);
        },
        true);
    const std::string prefix = child.output.substr(0, child.output.find(' '));
    EXPECT_EQ(prefix, std::to_string(static_cast<int>(c.expected)));
    const auto bar = child.output.find(" | ");
    ASSERT_NE(bar, std::string::npos) << child.output;
    EXPECT_EQ(child.output.substr(0, bar), child.output.substr(bar + 3));
  }
}

TEST(FolderSync, FlushesOrSaysWhyNot) {
  test::TempDir d;
  const std::string folder = d.Mkdir("out");
  const std::string file = d.Write("file", "x");
  struct Case {
    std::string_view name;
    std::string folder;
    int expected;
  } cases[] = {
      {"a folder", folder, 0},
      {"a folder given with its slash", folder + "/", 0},
      {"missing", d / "none", ENOENT},
      {"a file", file, ENOTDIR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FolderSync sync(c.folder);
    EXPECT_EQ(sync.Sync(), c.expected);
  }
}

// The descriptor is taken at the start: a folder made afterwards is not the one opened.
TEST(FolderSync, OpensTheFolderAtOnce) {
  test::TempDir d;
  FolderSync sync(d / "later");
  d.Mkdir("later");
  EXPECT_EQ(sync.Sync(), ENOENT);
}

// A descriptor has one owner at a time: moved, it goes with the move; it is closed once,
// when its last owner goes or is given another.
TEST(Descriptor, ClosedOnceByItsLastOwner) {
  const auto open = [](int fd) { return ::fcntl(fd, F_GETFD) != -1; };
  const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  {
    Descriptor first(fd);
    Descriptor second(std::move(first));
    EXPECT_FALSE(first.ok());
    Descriptor third;
    third = std::move(second);
    EXPECT_EQ(third.get(), fd);
    EXPECT_TRUE(open(fd));
    third = std::move(third);  // onto itself: still held
    EXPECT_TRUE(open(fd));
  }
  EXPECT_FALSE(open(fd));

  const int other = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  Descriptor held(other);
  held.Reset(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  EXPECT_FALSE(open(other)) << "the one it held before is closed";
  EXPECT_EQ(held.Close(), 0);
  EXPECT_FALSE(held.ok());
  EXPECT_EQ(held.Close(), 0);  // nothing left to close
  const int released = Descriptor(::open("/dev/null", O_RDONLY | O_CLOEXEC)).Release();
  EXPECT_TRUE(open(released)) << "a released descriptor is the caller's";
  ::close(released);
}

// The table of descriptors in /proc/self/status: how many it holds now.
long DescriptorTable() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("FDSize:")) return std::stol(line.substr(7));
  return -1;
}

// The table is grown ahead to what is asked, as far as the limit on open files goes, and
// nothing is left open by it. In children, whose table starts as this process's.
TEST(ReserveOpenFiles, GrowsTheTableAsFarAsTheLimitAllows) {
  struct Case {
    std::string_view name;
    rlim_t limit;  // the soft limit on open files in the child
    std::size_t asked;
    long least, most;  // the table's size after it
  } cases[] = {
      {"within the limit", 8192, 3000, 3000, 8192},
      {"past the limit", 700, 5000, 700, 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const test::ChildResult child = test::InChild([&]() -> std::string {
      rlimit limit;
      ::getrlimit(RLIMIT_NOFILE, &limit);
      limit.rlim_cur = c.limit;
      if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return "no limit set";
      if (DescriptorTable() >= c.least) return "the table is that large already";
      const auto openFiles = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                             std::filesystem::directory_iterator());
      };
      const auto before = openFiles();
      ReserveOpenFiles(c.asked);
      const long table = DescriptorTable();
      if (openFiles() != before) return "a descriptor was left open";
      return std::to_string(table);
    });
    const long table = std::atol(child.output.c_str());
    EXPECT_GE(table, c.least) << child.output;
    EXPECT_LE(table, c.most) << child.output;
  }
}

}  // namespace
}  // namespace fotarel::platform
