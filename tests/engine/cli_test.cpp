// End-to-end runs of the real fotarel-cli on temporary folders.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "BatchRun.h"
#include "JpegBuilder.h"
#include "TempDir.h"

extern char** environ;

namespace fotarel {
namespace {

struct Result {
  int status = -1;
  std::string out, err;
};

Result RunCli(const std::vector<std::string>& args, const test::TempDir& scratch) {
  const std::string outPath = scratch / "stdout", errPath = scratch / "stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> all{FOTAREL_CLI};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  Result r;
  if (posix_spawn(&pid, FOTAREL_CLI, &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  r.out = test::ReadFile(outPath);
  r.err = test::ReadFile(errPath);
  return r;
}

class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
    in_ = dir_.Mkdir("in");
    out_ = dir_.Mkdir("out");
    dir_.Write("in/IMG_0001.JPG", test::CameraJpeg("2006:08:30 18:42:11"));
    dir_.Write("in/b.jpeg", test::CameraJpeg("2006:08:31 07:00:05"));
    dir_.Write("in/notes.txt", "not a photo");
  }
  test::TempDir dir_, scratch_;
  std::string in_, out_;
};

TEST_F(Cli, CopiesPrintsTheLogAndRefusesOnTheSecondRun) {
  const Result first = RunCli({in_, out_}, scratch_);
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out, "b.jpeg-->20060831-b.jpeg\nIMG_0001.JPG-->20060830-IMG_0001.JPG\nFinished.\n");
  EXPECT_EQ(first.err, "");  // no bar: standard error is no terminal
  EXPECT_EQ(test::ListNames(out_), "20060830-IMG_0001.JPG 20060831-b.jpeg");

  const Result second = RunCli({in_, out_}, scratch_);
  EXPECT_EQ(second.status, 1);
  EXPECT_EQ(second.out,
            "b.jpeg-->20060831-b.jpeg (not copied: a file of that name already exists)\n"
            "IMG_0001.JPG-->20060830-IMG_0001.JPG (not copied: a file of that name already "
            "exists)\nFinished.\n");
}

TEST_F(Cli, OptionsReachTheRun) {
  const Result r = RunCli({in_, out_ + "/", "--all-files", "--pieces", "year,month,day,hour,minute,second,name",
                           "--prefix", "trip-", "--subtract", "1:0:10", "--dry-run"},
                          scratch_);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "b.jpeg-->trip-20060831055955b.jpeg\n"
            "IMG_0001.JPG-->trip-20060830174201IMG_0001.JPG\n"
            "notes.txt--> No EXIF found\n"
            "Finished.\n");
  EXPECT_EQ(test::ListNames(out_), "");
}

TEST_F(Cli, UsageErrorsNameTheWrongArgument) {
  struct Case {
    std::vector<std::string> args;
    std::string_view message;
  } cases[] = {
      {{in_}, "expected INPUT_FOLDER and OUTPUT_FOLDER"},
      {{in_, out_, "--colour"}, "--colour: unknown option"},
      {{in_, out_, "--pieces", "year,weekday"}, "--pieces: unknown piece 'weekday'"},
      {{in_, out_, "--add", "1:75:0"}, "--add: expected H:M:S"},
      {{in_, out_, "--add", "1:0:0", "--subtract", "0:0:1"}, "--subtract: only one of"},
      {{in_, out_, "--prefix"}, "--prefix: a value is missing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const Result r = RunCli(c.args, scratch_);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(test::ListNames(out_), "");
}

TEST_F(Cli, HelpEmptyListAndUnreadableFolder) {
  const Result help = RunCli({"--help"}, scratch_);
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: fotarel-cli INPUT_FOLDER OUTPUT_FOLDER", 0), 0u);

  const Result empty = RunCli({dir_.Mkdir("empty"), out_}, scratch_);
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.err, std::string(kNoValidFilesText) + "\n");
  EXPECT_EQ(empty.out, "");

  const Result missing = RunCli({dir_ / "missing", out_}, scratch_);
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("cannot read the input folder"), std::string::npos);
  EXPECT_NE(missing.err.find("No such file or directory"), std::string::npos);
}

}  // namespace
}  // namespace fotarel
