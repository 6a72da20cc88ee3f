#include "BatchRun.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "JpegBuilder.h"
#include "RecordingSinks.h"
#include "TempDir.h"

namespace fotarel {
namespace {

using Lines = std::vector<std::string>;

// An input and an output folder, and a run over what is listed.
class BatchRun : public ::testing::Test {
 protected:
  void SetUp() override {
    in_ = dir_.Mkdir("in");
    out_ = dir_.Mkdir("out") + "/";
  }

  std::string Photo(const std::string& name, std::string_view date) {
    const std::string path = dir_.Write("in/" + name, test::CameraJpeg(date));
    test::SetLastWrite(path, 1000000000);
    return path;
  }

  RunSummary Run(const std::vector<std::string>& names, const RunOptions& options = {}) {
    log_ = {};
    progress_ = {};
    return RunBatch(in_, names, out_, options, log_, progress_);
  }

  test::TempDir dir_;
  std::string in_, out_;
  test::RecordingLog log_;
  test::RecordingProgress progress_;
};

TEST_F(BatchRun, CopiesUnderTheNewNameAndLeavesTheSource) {
  const std::string source = Photo("IMG_0001.JPG", "2006:08:30 18:42:11");
  const std::string bytes = test::ReadFile(source);

  const RunSummary summary = Run({"IMG_0001.JPG"});
  EXPECT_EQ(log_.lines, (Lines{"IMG_0001.JPG-->20060830-IMG_0001.JPG", "Finished."}));
  EXPECT_EQ(test::ListNames(out_), "20060830-IMG_0001.JPG");
  EXPECT_EQ(test::ReadFile(out_ + "20060830-IMG_0001.JPG"), bytes);
  EXPECT_EQ(test::LastWriteSeconds(out_ + "20060830-IMG_0001.JPG"), 1000000000);
  EXPECT_EQ(test::ReadFile(source), bytes);
  EXPECT_EQ(test::LastWriteSeconds(source), 1000000000);
  EXPECT_EQ(summary.copied, 1);
  EXPECT_EQ(progress_.maximum, 0);
  EXPECT_EQ(progress_.positions, (std::vector<int>{0}));
  EXPECT_FALSE(progress_.visible);
}

TEST_F(BatchRun, EachOutcomeHasItsLine) {
  Photo("a.jpg", "2006:08:30 18:42:11");
  dir_.Write("in/empty.jpg", "");
  dir_.Write("in/plain.jpg", test::JpegBuilder().WithoutExif().Build());
  Photo("b.jpg", "2006:08:30 09:00:00");
  dir_.Write("out/20060830-b.jpg", "already here");

  const RunSummary summary = Run({"a.jpg", "empty.jpg", "plain.jpg", "gone.jpg", "b.jpg"});
  EXPECT_EQ(log_.lines, (Lines{"a.jpg-->20060830-a.jpg",
                               "empty.jpg--> Zero file size, skipping",
                               "plain.jpg--> No EXIF found",
                               "gone.jpg--> File not found, skipping",
                               "b.jpg-->20060830-b.jpg (not copied: a file of that name already "
                               "exists)",
                               "Finished."}));
  EXPECT_EQ(test::ReadFile(out_ + "20060830-b.jpg"), "already here");
  EXPECT_EQ(test::ListNames(out_), "20060830-a.jpg 20060830-b.jpg");
  EXPECT_EQ(progress_.maximum, 4);
  EXPECT_EQ(progress_.positions, (std::vector<int>{0, 4}));  // skipped files do not move it
  EXPECT_EQ(summary.copied, 1);
  EXPECT_EQ(summary.refused, 1);
  EXPECT_EQ(summary.skipped, 3);
}

TEST_F(BatchRun, TimeSourcesAndFallback) {
  Photo("photo.jpg", "2006:08:30 18:42:11");
  const std::string plain = dir_.Write("in/plain.jpg", "no exif here");
  const std::int64_t written = test::LocalToEpoch(2010, 2, 3, 4, 5, 6);
  test::SetLastWrite(plain, written);
  test::SetLastWrite(in_ + "/photo.jpg", written);
  RunOptions fallback;
  fallback.fallback = true;
  fallback.name.HH = fallback.name.MIN = fallback.name.SS = true;
  Run({"plain.jpg", "photo.jpg"}, fallback);
  EXPECT_EQ(log_.lines, (Lines{"plain.jpg--> No EXIF found", "plain.jpg-->20100203-040506plain.jpg",
                               "photo.jpg-->20060830-184211photo.jpg", "Finished."}));

  RunOptions fileTime = fallback;
  fileTime.source = TimeSource::FileTime;
  fileTime.dryRun = true;
  Run({"photo.jpg"}, fileTime);
  EXPECT_EQ(log_.lines, (Lines{"photo.jpg-->20100203-040506photo.jpg", "Finished."}));
}

// Nothing of one file's time reaches another's name: a date without a time gives 00:00:00,
// not the time of the file before it.
TEST_F(BatchRun, EachFileStartsFromAClearedTime) {
  Photo("1.jpg", "2004:05:06 23:30:00");
  Photo("2.jpg", "2005:01:02");
  RunOptions options;
  options.shift = {ShiftMode::Add, 1, 0, 0};
  options.name.HH = options.name.MIN = options.name.SS = true;
  Run({"1.jpg", "2.jpg"}, options);
  EXPECT_EQ(log_.lines, (Lines{"1.jpg-->20040507-0030001.jpg",
                               "2.jpg-->20050102-0100002.jpg", "Finished."}));
}

TEST_F(BatchRun, NamesThatCannotBeCopied) {
  Photo("a.jpg", "2006:08:30 18:42:11");
  struct Case {
    std::string_view name;
    std::string prefix, output, expected;
  } cases[] = {
      {"slash in the prefix", "../", out_, "a.jpg-->../20060830-a.jpg (not copied: the name is "
                                           "not a valid file name)"},
      {"missing output folder", "", dir_ / "none/", "a.jpg-->20060830-a.jpg (not copied: the "
                                                    "output folder does not exist)"},
      {"empty output folder text", "", "", "a.jpg-->20060830-a.jpg (not copied: the output "
                                           "folder does not exist)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunOptions options;
    options.name.PRE = true;
    options.name.prefix = c.prefix;
    test::RecordingLog log;
    test::RecordingProgress progress;
    const RunSummary summary = RunBatch(in_, {"a.jpg"}, c.output, options, log, progress);
    EXPECT_EQ(log.lines, (Lines{c.expected, "Finished."}));
    EXPECT_EQ(summary.refused, 1);
  }
  EXPECT_EQ(test::ListNames(dir_.path()), "in out");
  EXPECT_EQ(test::ListNames(out_), "");
}

// An output folder without a trailing "/" still takes the copies inside it.
TEST_F(BatchRun, OutputFolderWithoutTrailingSlash) {
  Photo("a.jpg", "2006:08:30 18:42:11");
  test::RecordingLog log;
  test::RecordingProgress progress;
  RunBatch(in_, {"a.jpg"}, dir_ / "out", RunOptions{}, log, progress);
  EXPECT_EQ(test::ListNames(out_), "20060830-a.jpg");
}

TEST_F(BatchRun, SameNewNameTwiceCopiesTheFirstOnly) {
  Photo("a.jpg", "2006:08:30 18:42:11");
  Photo("b.jpg", "2006:08:30 07:00:00");
  RunOptions options;
  options.name.FN = false;
  Run({"a.jpg", "b.jpg", "b.jpg"}, options);
  EXPECT_EQ(log_.lines,
            (Lines{"a.jpg-->20060830-.jpg",
                   "b.jpg-->20060830-.jpg (not copied: a file of that name already exists)",
                   "b.jpg-->20060830-.jpg (not copied: a file of that name already exists)",
                   "Finished."}));
  EXPECT_EQ(test::ReadFile(out_ + "20060830-.jpg"), test::ReadFile(in_ + "/a.jpg"));
}

TEST_F(BatchRun, DryRunCopiesNothing) {
  Photo("a.jpg", "2006:08:30 18:42:11");
  dir_.Write("out/20060830-a.jpg", "old");
  RunOptions options;
  options.dryRun = true;
  Run({"a.jpg"}, options);
  EXPECT_EQ(log_.lines, (Lines{"a.jpg-->20060830-a.jpg", "Finished."}));
  EXPECT_EQ(test::ReadFile(out_ + "20060830-a.jpg"), "old");
}

// A killed run leaves its hidden temporary behind: the next run removes it, a dry run does not.
TEST_F(BatchRun, RemovesTheTemporaryOfAKilledRun) {
  Photo("a.jpg", "2006:08:30 18:42:11");
  const std::string stale = out_ + ".fotarel-" + std::to_string(test::GoneProcessId()) + "-0.part";
  test::WriteFile(stale, "partial");
  RunOptions options;
  options.dryRun = true;
  Run({"a.jpg"}, options);
  EXPECT_TRUE(test::Exists(stale));
  Run({"a.jpg"});
  EXPECT_EQ(test::ListNames(out_), "20060830-a.jpg");
}

TEST_F(BatchRun, EmptyListLogsNothing) {
  const RunSummary summary = Run({});
  EXPECT_TRUE(summary.emptyList);
  EXPECT_TRUE(log_.lines.empty());
  EXPECT_EQ(progress_.begins, 0);
}

// A full disk (here a file-size limit in a child process) refuses that copy with the
// system's text, leaves nothing behind, and the run goes on.
TEST_F(BatchRun, FullDiskRefusesTheCopyAndGoesOn) {
  dir_.Write("in/big.jpg", test::CameraJpeg("2006:08:30 18:42:11") + std::string(200000, 'x'));
  Photo("small.jpg", "2006:08:30 18:42:11");
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100000, 100000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const RunSummary summary = Run({"big.jpg", "small.jpg"});
    std::string joined;
    for (const auto& line : log_.lines) joined += line + "\n";
    (void)!::write(pipeFds[1], joined.data(), joined.size());
    ::_exit(summary.refused == 1 && summary.copied == 1 ? 0 : 1);
  }
  ::close(pipeFds[1]);
  std::string output;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, n);
  ::close(pipeFds[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(output,
            "big.jpg-->20060830-big.jpg (not copied: File too large)\n"
            "small.jpg-->20060830-small.jpg\nFinished.\n");
  EXPECT_EQ(test::ListNames(out_), "20060830-small.jpg");
}

}  // namespace
}  // namespace fotarel
