#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Files.h"
#include "TempDir.h"

namespace fotarel::platform {
namespace {

TEST(CopyNoReplace, CopiesBytesModeAndLastWriteTime) {
  test::TempDir dir;
  const std::string bytes(300000, '\x5A');
  const std::string source = dir.Write("in.jpg", bytes + "end");
  test::SetLastWrite(source, 1156963331, 500000000);
  ::chmod(source.c_str(), 0444);
  const std::string target = dir.Mkdir("out") + "/new.jpg";

  const CopyOutcome outcome = CopyNoReplace(source, target);
  EXPECT_EQ(outcome.result, CopyResult::Copied);
  EXPECT_EQ(test::ReadFile(target), bytes + "end");
  struct stat st;
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1156963331);
  EXPECT_EQ(st.st_mtim.tv_nsec, 500000000);
  EXPECT_EQ(st.st_mode & 0222, 0u);
  EXPECT_EQ(test::ListNames(dir / "out"), "new.jpg");  // nothing else left behind
}

TEST(CopyNoReplace, RefusalsLeaveEverythingAsItWas) {
  test::TempDir dir;
  const std::string source = dir.Write("in.jpg", "new bytes");
  const std::string out = dir.Mkdir("out");
  const std::string existing = dir.Write("out/taken.jpg", "old bytes");
  test::SetLastWrite(existing, 1000000000);
  const std::string notAFolder = dir.Write("file", "x");
  struct Case {
    std::string_view name;
    std::string source, target;
    CopyResult result;
    int error;
  } cases[] = {
      {"existing file", source, existing, CopyResult::Exists, EEXIST},
      {"existing dangling link", source, out + "/link.jpg", CopyResult::Exists, EEXIST},
      {"missing output folder", source, dir / "none/x.jpg", CopyResult::NoFolder, ENOENT},
      {"output folder is a file", source, notAFolder + "/x.jpg", CopyResult::NoFolder, ENOTDIR},
      {"name too long", source, out + "/" + std::string(300, 'n'), CopyResult::BadName,
       ENAMETOOLONG},
      {"source vanished", dir / "gone.jpg", out + "/x.jpg", CopyResult::SystemError, ENOENT},
      {"source is a folder", out, out + "/x.jpg", CopyResult::SystemError, EISDIR},
  };
  ASSERT_EQ(::symlink("nowhere", (out + "/link.jpg").c_str()), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CopyOutcome outcome = CopyNoReplace(c.source, c.target);
    EXPECT_EQ(outcome.result, c.result);
    EXPECT_EQ(outcome.error, c.error);
  }
  EXPECT_EQ(test::ReadFile(existing), "old bytes");
  EXPECT_EQ(test::LastWriteSeconds(existing), 1000000000);
  EXPECT_EQ(test::ListNames(out), "link.jpg taken.jpg");
}

// A write that fails half-way (a full disk, here a file-size limit) leaves no file under the
// target name and nothing else behind.
TEST(CopyNoReplace, FailedWriteLeavesNoPartialFile) {
  test::TempDir dir;
  const std::string source = dir.Write("in.jpg", std::string(200000, 'x'));
  const std::string out = dir.Mkdir("out");
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{50000, 50000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const CopyOutcome outcome = CopyNoReplace(source, out + "/x.jpg");
    ::_exit(outcome.result == CopyResult::SystemError && outcome.error == EFBIG ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(test::ListNames(out), "");
}

TEST(CopyNoReplace, ReadOnlyOutputFolderIsASystemError) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  test::TempDir dir;
  const std::string source = dir.Write("in.jpg", "x");
  const std::string out = dir.Mkdir("out");
  ::chmod(out.c_str(), 0555);
  const CopyOutcome outcome = CopyNoReplace(source, out + "/x.jpg");
  EXPECT_EQ(outcome.result, CopyResult::SystemError);
  EXPECT_EQ(outcome.error, EACCES);
  EXPECT_EQ(ErrorText(outcome.error), "Permission denied");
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
