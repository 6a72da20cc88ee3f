// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <utility>
#include <vector>

#include "CopySwitches.h"
#include "Files.h"
#include "LocalTime.h"
#include "ScopedEnv.h"
#include "System.h"
#include "TempDir.h"

namespace fotarel::platform {
namespace {

// CopyNoReplace, and each of its ways forced alone. A way alone skips the first look for an
// existing target, so a target that exists before it starts stands for one that appears
// during the copy: the way's own refusal must hold.
struct Copier {
  std::string_view name;
  CopyOutcome (*copy)(const std::string& source, const std::string& target);
};

template <CopyWay way>
CopyOutcome Via(const std::string& source, const std::string& target) {
  return CopyNoReplaceVia(way, source, target);
}

// The unnamed file linked through its /proc name, as on kernels that refuse the link by
// descriptor.
CopyOutcome ViaProcName(const std::string& source, const std::string& target) {
  LinkUnnamedFilesByProcName(true);
  const CopyOutcome outcome = CopyNoReplaceVia(CopyWay::UnnamedFile, source, target);
  LinkUnnamedFilesByProcName(false);
  return outcome;
}

// The first copy of a run: the source opened by the caller, the output folder by the run,
// and no look for the target first.
CopyOutcome FirstOfARun(const std::string& source, const std::string& target) {
  ReadOnlyFile in;
  if (in.Open(source) != ReadOnlyFile::OpenResult::Opened) {
    return {CopyResult::SystemError, in.error()};
  }
  const auto slash = target.rfind('/');
  CopyPolicy policy;
  CopyTarget run(target.substr(0, slash), &policy);
  return run.Copy(in, target.substr(slash + 1));
}

const Copier kCopiers[] = {
    {"CopyNoReplace", [](const std::string& source,
                         const std::string& target) { return CopyNoReplace(source, target); }},
    {"first copy of a run", FirstOfARun},
    {"unnamed file", Via<CopyWay::UnnamedFile>},
    {"unnamed file, linked by its /proc name", ViaProcName},
    {"hidden temporary, renamed", Via<CopyWay::RenamedTemporary>},
    {"hidden temporary, linked", Via<CopyWay::LinkedTemporary>},
    {"the target itself, taken exclusively", Via<CopyWay::ExclusiveTarget>},
};

// Runs `body` in a forked child; true when it returned true.
template <class Body>
bool InChild(Body body) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(body() ? 0 : 1);
  int status = 0;
  return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A folder on another file system than `beside` (the memory's, /dev/shm), so that the data
// cannot be copied within one file system; none where there is no such folder.
std::unique_ptr<test::TempDir> OnAnotherFileSystem(const test::TempDir& beside) {
  if (::access("/dev/shm", W_OK) != 0) return nullptr;
  std::unique_ptr<test::TempDir> dir;
  {
    const test::ScopedEnv tmp("TMPDIR", "/dev/shm");
    dir = std::make_unique<test::TempDir>();
  }
  struct stat there, here;
  if (::stat(dir->path().c_str(), &there) != 0 || ::stat(beside.path().c_str(), &here) != 0 ||
      there.st_dev == here.st_dev) {
    return nullptr;
  }
  return dir;
}

// The photo in `dir` and, where there is one, on another file system.
std::vector<std::pair<std::string, std::string>> Sources(const test::TempDir& dir,
                                                         const test::TempDir* other,
                                                         const std::string& bytes) {
  std::vector<std::pair<std::string, std::string>> sources{
      {"source in the same file system", dir.Write("in.jpg", bytes)}};
  if (other) sources.emplace_back("source on another file system", other->Write("in.jpg", bytes));
  return sources;
}

TEST(CopyNoReplace, CopiesBytesModeAndLastWriteTime) {
  test::TempDir dir;
  const auto other = OnAnotherFileSystem(dir);
  std::string bytes(300000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 >> 3);
  const mode_t umask = ::umask(0);
  ::umask(umask);
  int n = 0;
  for (const auto& [where, source] : Sources(dir, other.get(), bytes + "end")) {
    SCOPED_TRACE(where);
    test::SetLastWrite(source, 1156963331, 500000000);
    ::chmod(source.c_str(), 0440);
    for (const Copier& c : kCopiers) {
      SCOPED_TRACE(c.name);
      const std::string out = dir.Mkdir("out-" + std::to_string(n++));
      const std::string target = out + "/new.jpg";

      const CopyOutcome outcome = c.copy(source, target);
      EXPECT_EQ(outcome.result, CopyResult::Copied) << ErrorText(outcome.error);
      EXPECT_TRUE(test::ReadFile(target) == bytes + "end");
      struct stat st;
      ASSERT_EQ(::stat(target.c_str(), &st), 0);
      EXPECT_EQ(st.st_mtim.tv_sec, 1156963331);
      EXPECT_EQ(st.st_mtim.tv_nsec, 500000000);
      EXPECT_EQ(st.st_mode & 07777, 0440u & ~umask);
      EXPECT_EQ(st.st_nlink, 1u);
      EXPECT_EQ(test::ListNames(out), "new.jpg");  // nothing else left behind
    }
  }
}

TEST(CopyNoReplace, RefusalsLeaveEverythingAsItWas) {
  test::TempDir dir;
  const std::string source = dir.Write("in.jpg", "new bytes");
  const std::string out = dir.Mkdir("out");
  const std::string existing = dir.Write("out/taken.jpg", "old bytes");
  test::SetLastWrite(existing, 1000000000);
  dir.Mkdir("out/folder.jpg");
  const std::string notAFolder = dir.Write("file", "x");
  struct Case {
    std::string_view name;
    std::string source, target;
    CopyResult result;
    int error;
  } cases[] = {
      {"existing file", source, existing, CopyResult::Exists, EEXIST},
      {"existing dangling link", source, out + "/link.jpg", CopyResult::Exists, EEXIST},
      {"existing folder", source, out + "/folder.jpg", CopyResult::Exists, EEXIST},
      {"missing output folder", source, dir / "none/x.jpg", CopyResult::NoFolder, ENOENT},
      {"output folder is a file", source, notAFolder + "/x.jpg", CopyResult::NoFolder, ENOTDIR},
      {"name too long", source, out + "/" + std::string(300, 'n'), CopyResult::BadName,
       ENAMETOOLONG},
      {"source vanished", dir / "gone.jpg", out + "/x.jpg", CopyResult::SystemError, ENOENT},
      {"source is a folder", out, out + "/x.jpg", CopyResult::SystemError, EISDIR},
  };
  ASSERT_EQ(::symlink("nowhere", (out + "/link.jpg").c_str()), 0);
  for (const Copier& copier : kCopiers) {
    SCOPED_TRACE(copier.name);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      const CopyOutcome outcome = copier.copy(c.source, c.target);
      EXPECT_EQ(outcome.result, c.result);
      EXPECT_EQ(outcome.error, c.error);
    }
    EXPECT_EQ(test::ReadFile(existing), "old bytes");
    EXPECT_EQ(test::LastWriteSeconds(existing), 1000000000);
    EXPECT_EQ(test::ListNames(out), "folder.jpg link.jpg taken.jpg");
    EXPECT_EQ(test::ListNames(out + "/folder.jpg"), "");
  }
}

// A write that fails half-way (a full disk, here a file-size limit) leaves no file under the
// target name and nothing else behind.
TEST(CopyNoReplace, FailedWriteLeavesNoPartialFile) {
  test::TempDir dir;
  const auto other = OnAnotherFileSystem(dir);
  const std::string out = dir.Mkdir("out");
  for (const auto& [where, source] : Sources(dir, other.get(), std::string(200000, 'x'))) {
    SCOPED_TRACE(where);
    for (const Copier& c : kCopiers) {
      SCOPED_TRACE(c.name);
      EXPECT_TRUE(InChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{50000, 50000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const CopyOutcome outcome = c.copy(source, out + "/x.jpg");
        return outcome.result == CopyResult::SystemError && outcome.error == EFBIG;
      }));
      EXPECT_EQ(test::ListNames(out), "");
    }
  }
}

// From the first target of a run that exists on, a copy looks for its target before it moves
// any data: a run into a folder that holds its copies already refuses each one as existing,
// even one that could not be written (here, over a file-size limit).
TEST(CopyTarget, OnceATargetExistedLooksBeforeCopying) {
  test::TempDir dir;
  const std::string small = dir.Write("small.jpg", "x");
  const std::string big = dir.Write("big.jpg", std::string(200000, 'x'));
  const std::string out = dir.Mkdir("out");
  dir.Write("out/a.jpg", "old a");
  dir.Write("out/b.jpg", "old b");
  EXPECT_TRUE(InChild([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{50000, 50000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ReadOnlyFile a, b;
    if (a.Open(small) != ReadOnlyFile::OpenResult::Opened) return false;
    if (b.Open(big) != ReadOnlyFile::OpenResult::Opened) return false;
    CopyPolicy policy;
    CopyTarget run(out, &policy);
    return run.Copy(a, "a.jpg").result == CopyResult::Exists &&
           run.Copy(b, "b.jpg").result == CopyResult::Exists;
  }));
  EXPECT_EQ(test::ListNames(out), "a.jpg b.jpg");
  EXPECT_EQ(test::ReadFile(dir / "out/b.jpg"), "old b");
}

// The link by descriptor is one system call less than the /proc way; a copy must not give it
// up on a kernel that allows it (6.10 on, or with the privilege).
TEST(CopyNoReplace, LinksTheUnnamedFileByItsDescriptorWhereTheKernelAllows) {
  test::TempDir dir;
  const int probe = ::open(dir.path().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (probe < 0) GTEST_SKIP() << "no unnamed files here";
  const bool allowed = ::linkat(probe, "", AT_FDCWD, (dir / "probe").c_str(), AT_EMPTY_PATH) == 0;
  ::close(probe);
  if (!allowed)
    GTEST_SKIP() << "this kernel links unnamed files by descriptor only with a privilege";
  LinkUnnamedFilesByProcName(false);
  const std::string source = dir.Write("in.jpg", "bytes");
  ASSERT_EQ(CopyNoReplace(source, dir / "out.jpg").result, CopyResult::Copied);
  EXPECT_EQ(test::ReadFile(dir / "out.jpg"), "bytes");
  EXPECT_FALSE(LinksUnnamedFilesByProcName());
}

// Root writes into read-only folders, so a root test drops to nobody in the child.
TEST(CopyNoReplace, ReadOnlyOutputFolderIsASystemError) {
  test::TempDir dir;
  ::chmod(dir.path().c_str(), 0755);
  const std::string source = dir.Write("in.jpg", "x");
  ::chmod(source.c_str(), 0644);
  const std::string out = dir.Mkdir("out");
  ::chmod(out.c_str(), 0555);
  for (const Copier& c : kCopiers) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(InChild([&] {
      if (::geteuid() == 0 &&
          (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
        return false;
      }
      const CopyOutcome outcome = c.copy(source, out + "/x.jpg");
      return outcome.result == CopyResult::SystemError && outcome.error == EACCES;
    }));
    EXPECT_EQ(test::ListNames(out), "");
  }
  EXPECT_EQ(ErrorText(EACCES), "Permission denied");
}

TEST(RemoveStaleTemporaries, RemovesOnlyThoseOfProcessesThatAreGone) {
  test::TempDir dir;
  const std::string out = dir.Mkdir("out");
  char host[256] = {};
  ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
  const std::string here = std::string(".fotarel-") + host + "-";
  ASSERT_EQ(test::TemporaryOf(7), here + "7-0.part");  // the name a copy of this machine makes
  const std::string gone = std::to_string(test::GoneProcessId());
  const std::string self = std::to_string(::getpid());
  struct Case {
    std::string_view name;
    std::string file;
    bool removed;
  } cases[] = {
      {"a gone process's", here + gone + "-0.part", true},
      {"a gone process's, late in its run", here + gone + "-4294967295.part", true},
      {"this process's", here + self + "-0.part", false},
      {"init's", here + "1-0.part", false},
      // A folder on a network share: the id is another machine's, whose processes this one
      // cannot see.
      {"another machine's", ".fotarel-elsewhere-" + gone + "-0.part", false},
      {"another machine's, a dash in its name", ".fotarel-card-reader-2-" + gone + "-0.part",
       false},
      {"a machine whose name ends like this one's",
       ".fotarel-x" + std::string(host) + "-" + gone + "-0.part", false},
      {"no machine", ".fotarel-" + gone + "-0.part", false},
      {"a photo", "20060830-IMG_0001.JPG", false},
      {"another extension", here + gone + "-0.part.jpg", false},
      {"not hidden", here.substr(1) + gone + "-0.part", false},
      {"longer suffix", here + gone + "-0.parts", false},
      {"leading zero in the id", here + "0" + gone + "-0.part", false},
      {"leading zero in the counter", here + gone + "-01.part", false},
      {"signed id", here + "+" + gone + "-0.part", false},
      {"no id", here + "-0.part", false},
      {"id 0, the process group", here + "0-0.part", false},
      {"id past pid_t", here + "99999999999999999999-0.part", false},
      {"no counter", here + gone + "-.part", false},
      {"no dash", here + gone + ".part", false},
      {"counter past unsigned", here + gone + "-4294967296.part", false},
      {"two counters", here + gone + "-0-1.part", false},
      {"a space", here + " " + gone + "-0.part", false},
  };
  for (const auto& c : cases) test::WriteFile(out + "/" + c.file, "partial");
  // Only regular files are temporaries, whatever their name.
  const std::string folder = dir.Mkdir("out/" + here + gone + "-1.part");
  const std::string elsewhere = dir.Write("kept.jpg", "kept");
  const std::string link = out + "/" + here + gone + "-2.part";
  ASSERT_EQ(::symlink(elsewhere.c_str(), link.c_str()), 0);

  RemoveStaleTemporaries(out);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(test::Exists(out + "/" + c.file), !c.removed);
  }
  EXPECT_TRUE(test::Exists(folder));
  EXPECT_TRUE(test::Exists(link));
  EXPECT_EQ(test::ReadFile(elsewhere), "kept");
  RemoveStaleTemporaries(dir / "missing");  // nothing to do, and no harm
}

// A copy killed in the middle leaves its hidden temporary under this machine's name and its
// own process id, so that the next run here, and only here, knows it for a dead one.
TEST(RemoveStaleTemporaries, RemovesWhatAKilledCopyOfThisMachineLeft) {
  test::TempDir dir;
  const std::string out = dir.Mkdir("out");
  // Large enough that the copy is still writing when the temporary is seen.
  const std::string source = dir / "big.jpg";
  for (std::size_t size = std::size_t{32} << 20;; size *= 4) {
    ASSERT_LE(size, std::size_t{512} << 20) << "every copy ended before its temporary was seen";
    {
      std::ofstream big(source, std::ios::binary | std::ios::trunc);
      const std::string block(1 << 20, 'x');
      for (std::size_t done = 0; done < size; done += block.size()) big << block;
    }
    const pid_t child = ::fork();
    if (child == 0) {
      CopyNoReplaceVia(CopyWay::RenamedTemporary, source, out + "/20060830-big.jpg");
      ::_exit(0);
    }
    // The counter goes on from the parent's, whose copies came before the fork.
    const std::string first = test::TemporaryOf(child);
    const std::string prefix = first.substr(0, first.size() - std::string("0.part").size());
    std::string seen;
    // Until the copy shows its temporary or ends, however long a loaded machine takes to
    // start it.
    bool ended = false;
    while (seen.empty() && !ended) {
      for (const auto& entry : std::filesystem::directory_iterator(out)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(prefix)) seen = name;
      }
      ended = seen.empty() && ::waitpid(child, nullptr, WNOHANG) == child;
    }
    if (!ended) {  // once reaped, its id may be another process's
      ::kill(child, SIGKILL);
      ::waitpid(child, nullptr, 0);
    }
    // The temporary as the killed copy left it: a way may give it a name of its own after
    // its first, so the name seen then may be gone.
    if (!seen.empty()) {
      seen.clear();
      for (const auto& entry : std::filesystem::directory_iterator(out)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(prefix)) seen = name;
      }
    }
    // Seen too late, or not at all: the copy had ended. Again with a larger file, into an
    // empty folder.
    if (seen.empty()) {
      std::filesystem::remove_all(out);
      std::filesystem::create_directory(out);
      continue;
    }
    RemoveStaleTemporaries(out);
    EXPECT_FALSE(test::Exists(out + "/" + seen));
    return;
  }
}

TEST(LocalTime, UsesTheOffsetInForceAtTheMoment) {
  const char* saved = getenv("TZ");
  const std::string restore = saved ? saved : "";
  // Central European time, with summer time from the last Sunday of March.
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  tzset();
  // 2006-01-15 11:00:00 UTC is 12:00 in winter; 2006-07-15 10:00:00 UTC is 12:00 in summer.
  const auto winter = ToLocalTime(1137322800);
  const auto summer = ToLocalTime(1152957600);
  ASSERT_TRUE(winter && summer);
  EXPECT_EQ(winter->Hour, 12);
  EXPECT_EQ(summer->Hour, 12);
  EXPECT_EQ(winter->Day, 15);
  EXPECT_EQ(winter->Month, 1);
  EXPECT_EQ(winter->Year, 2006);
  if (saved) {
    setenv("TZ", restore.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

}  // namespace
}  // namespace fotarel::platform
