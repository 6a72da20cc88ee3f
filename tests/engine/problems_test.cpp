// SPDX-License-Identifier: GPL-3.0-or-later
// The problems of real runs, file by file, with their remedies; the refusals of the whole
// run too, and never the verdict.
#include <gtest/gtest.h>

#include <cerrno>

#include "BatchRun.h"
#include "JpegBuilder.h"
#include "Problems.h"
#include "RecordingSinks.h"
#include "RefusedReads.h"
#include "System.h"
#include "TempDir.h"

namespace fotarel {
namespace {

struct Outcome {
  std::vector<Problem> problems;
  std::vector<std::string> lines;
  RunSummary summary;
};

Outcome RunInto(const test::TempDir& in, const std::string& out, const platform::NameList& names,
                RunOptions options = {}) {
  test::RecordingLog log;
  test::RecordingProgress progress;
  ProblemList problems(log);
  Outcome r;
  r.summary = RunBatch(in.path(), names, out, options, problems, progress);
  r.problems = problems.Take({});
  r.lines = log.lines;
  return r;
}

TEST(Problems, EachRefusedFileWithItsReasonAndRemedy) {
  const test::TempDir in, out;
  in.Write("IMG_0001.JPG", test::CameraJpeg("2006:08:30 18:42:11"));
  in.Write("IMG_0002.JPG", test::CameraJpeg("2006:08:30 18:43:00"));
  in.Write("IMG_0003.JPG", test::CameraJpeg("2006:08:30 18:44:00"));
  out.Write("20060830-IMG_0002.JPG", "another photo");
  RunOptions options;
  options.verify = true;
  const Outcome r =
      RunInto(in, out.path(), {"IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG"}, options);
  ASSERT_EQ(r.problems.size(), 1u) << ::testing::PrintToString(r.lines);
  EXPECT_EQ(r.problems[0].file, "IMG_0002.JPG");
  EXPECT_EQ(r.problems[0].reason, "a file of that name already exists");
  EXPECT_EQ(r.problems[0].remedy, Remedy::NameTaken);
}

// A file that cannot be read, beside one that is copied.
TEST(Problems, UnreadFile) {
  const test::TempDir in, out;
  in.Write("IMG_0001.JPG", test::CameraJpeg("2006:08:30 18:42:11"));
  const std::string bad = in.Write("IMG_0002.JPG", test::CameraJpeg("2006:08:30 18:43:00"));
  const test::RefusedReads refused(bad);
  if (!refused.available()) GTEST_SKIP() << refused.why();
  const Outcome r = RunInto(in, out.path(), {"IMG_0001.JPG", "IMG_0002.JPG"});
  ASSERT_EQ(r.problems.size(), 1u) << ::testing::PrintToString(r.lines);
  EXPECT_EQ(r.problems[0].file, "IMG_0002.JPG");
  EXPECT_EQ(r.problems[0].reason.rfind("not read: ", 0), 0u) << r.problems[0].reason;
  EXPECT_EQ(r.problems[0].remedy, Remedy::ReadAgain);
}

// A run that cannot start names no file: its line is the problem.
TEST(Problems, RunThatDoesNotStart) {
  const test::TempDir in, out;
  in.Write("IMG_0001.JPG", test::CameraJpeg("2006:08:30 18:42:11"));
  RunOptions options;
  options.backups = {out / "missing"};
  const Outcome r = RunInto(in, out.path(), {"IMG_0001.JPG"}, options);
  ASSERT_EQ(r.problems.size(), 1u) << ::testing::PrintToString(r.lines);
  EXPECT_EQ(r.problems[0].file, "");
  EXPECT_EQ(r.problems[0].reason, r.summary.notStarted);
  EXPECT_EQ(r.problems[0].remedy, Remedy::OutputFolder);
}

TEST(Problems, RemedyByReason) {
  struct Case {
    std::string reason;
    Remedy remedy;
  };
  const Case cases[] = {
      {"not read: " + platform::ErrorText(EIO), Remedy::ReadAgain},
      {platform::ErrorText(ENOSPC), Remedy::FreeSpace},
      {"Not enough space in /out: 12 MB needed, 3 MB free", Remedy::FreeSpace},
      {"a file of that name already exists", Remedy::NameTaken},
      {platform::ErrorText(EACCES), Remedy::Permission},
      {platform::ErrorText(EROFS), Remedy::Permission},
      {"2006 is not a folder", Remedy::OutputFolder},
      {"cannot make the folder 2006/08: " + platform::ErrorText(EIO), Remedy::OutputFolder},
      {"the output folder does not exist", Remedy::OutputFolder},
      {"read back from the disk, the copy differs from the photo", Remedy::FailingDisk},
      {"The copies could not be flushed to disk: " + platform::ErrorText(EIO), Remedy::FailingDisk},
      {platform::ErrorText(EIO), Remedy::RunAgain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(RemedyFor(c.reason), c.remedy);
  }
}

// The refusal lines without records (a backup folder's, a folder not read) are taken apart.
TEST(Problems, LinesOfABackupFolder) {
  test::RecordingLog log;
  ProblemList problems(log);
  problems.Refusal("IMG_0001.JPG-->20060830-IMG_0001.JPG (/backup: not copied: " +
                   platform::ErrorText(ENOSPC) + ")");
  problems.Refusal("Cannot read the folder /card/DCIM/101: " + platform::ErrorText(EIO));
  problems.Refusal("All 1 copies verified, but 1 files were not copied: do not format the card.");
  const std::vector<Problem> all =
      problems.Take("All 1 copies verified, but 1 files were not copied: do not format the card.");
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1].file, "/card/DCIM/101");
  EXPECT_EQ(all[1].reason, "not read: " + platform::ErrorText(EIO));
  EXPECT_EQ(all[1].remedy, Remedy::ReadAgain);
  EXPECT_EQ(all[0].file, "IMG_0001.JPG");
  EXPECT_EQ(all[0].reason, "/backup: not copied: " + platform::ErrorText(ENOSPC));
  EXPECT_EQ(all[0].remedy, Remedy::FreeSpace);
  EXPECT_EQ(log.lines.size(), 3u);
}

}  // namespace
}  // namespace fotarel
