// SPDX-License-Identifier: GPL-3.0-or-later
// End-to-end runs of the real fotarel-cli on temporary folders.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "BatchRun.h"
#include "JpegBuilder.h"
#include "Printable.h"
#include "TempDir.h"

extern char** environ;

namespace fotarel {
namespace {

struct Result {
  int status = -1;
  std::string out, err;
};

// Standard output goes to `outPath` when one is given (/dev/full, say). With `errToOut`,
// standard error is the same open file as standard output (2>&1), and `out` holds both.
Result RunCli(const std::vector<std::string>& args, const test::TempDir& scratch,
              std::string outPath = {}, bool errToOut = false) {
  const bool ownOut = outPath.empty();
  if (ownOut) outPath = scratch / "stdout";
  const std::string errPath = scratch / "stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  if (errToOut)
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  else
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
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
  r.out = ownOut ? test::ReadFile(outPath) : "";
  r.err = errToOut ? "" : test::ReadFile(errPath);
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

TEST_F(Cli, CopiesPrintsTheLogAndFindsTheCopiesOnTheSecondRun) {
  const Result first = RunCli({in_, out_}, scratch_);
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out,
            "b.jpeg-->20060831-b.jpeg\nIMG_0001.JPG-->20060830-IMG_0001.JPG\nFinished.\n");
  // No bar, as standard error is no terminal: only the summary.
  EXPECT_EQ(first.err.substr(0, first.err.find(", in ")),
            "2 copied, 0 already there, 0 without a date (skipped), 0 refused");
  EXPECT_EQ(test::ListNames(out_), "20060830-IMG_0001.JPG 20060831-b.jpeg");

  const Result second = RunCli({in_, out_}, scratch_);
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(second.out,
            "b.jpeg-->20060831-b.jpeg (already there, identical)\n"
            "IMG_0001.JPG-->20060830-IMG_0001.JPG (already there, identical)\nFinished.\n");

  test::WriteFile(out_ + "/20060831-b.jpeg", "another photo");
  const Result third = RunCli({in_, out_}, scratch_);
  EXPECT_EQ(third.status, 1);
  EXPECT_EQ(third.out,
            "b.jpeg-->20060831-b.jpeg (not copied: a file of that name already exists)\n"
            "IMG_0001.JPG-->20060830-IMG_0001.JPG (already there, identical)\nFinished.\n");

  // The dry run foretells the same, status included.
  const Result dry = RunCli({in_, out_, "--dry-run"}, scratch_);
  EXPECT_EQ(dry.status, 1);
  EXPECT_EQ(dry.out, third.out);
}

// With a backup folder and the copies read back: the same copies in both, a summary line for
// each folder on standard error, and the verdict as the last line. The card is a disk of its
// own: a folder copied into on the card's disk is refused before the first copy.
TEST_F(Cli, BackupAndVerifySayWhereEachCopyWentAndWhetherTheCardCanBeFormatted) {
  const std::string another = test::AnotherDisk();
  if (another.empty()) GTEST_SKIP() << "no second file system for the card";
  test::TempDir cardDir(another);
  const std::string card = cardDir.Mkdir("card");
  test::WriteFile(card + "/IMG_0001.JPG", test::CameraJpeg("2006:08:30 18:42:11"));
  test::WriteFile(card + "/b.jpeg", test::CameraJpeg("2006:08:31 07:00:05"));
  const std::string backup = dir_.Mkdir("backup");
  const Result first = RunCli({card, out_, "--backup", backup, "--verify"}, scratch_);
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out,
            "b.jpeg-->20060831-b.jpeg\nIMG_0001.JPG-->20060830-IMG_0001.JPG\nFinished.\n");
  EXPECT_EQ(test::ListNames(backup), test::ListNames(out_));
  const auto lines = [](const std::string& text) {
    std::vector<std::string> all;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
      all.push_back(line.substr(0, line.find(", in ")));
    return all;
  };
  EXPECT_EQ(
      lines(first.err),
      (std::vector<std::string>{
          out_ + ": 2 copied, 0 already there, 0 without a date (skipped), 0 refused, 2 verified",
          backup + ": 2 copied, 0 already there, 0 without a date (skipped), 0 refused, "
                   "2 verified",
          "All 4 copies verified: the card can be formatted."}));

  // Another file under a name in the backup folder: refused there, the card not to be
  // formatted, and the status says so. The copies already there are read back too.
  ::unlink((backup + "/20060831-b.jpeg").c_str());
  test::WriteFile(backup + "/20060831-b.jpeg", "another photo");
  const Result second = RunCli({card, out_, "--backup=" + backup, "--verify"}, scratch_);
  EXPECT_EQ(second.status, 1);
  EXPECT_EQ(second.out,
            "b.jpeg-->20060831-b.jpeg (already there, identical)\n"
            "b.jpeg-->20060831-b.jpeg (not copied to " +
                backup +
                ": a file of that name already exists)\n"
                "IMG_0001.JPG-->20060830-IMG_0001.JPG (already there, identical)\nFinished.\n");
  EXPECT_EQ(lines(second.err).back(),
            "All 3 copies verified, but 1 refused: do not format the card.");

  // The backup on the card's disk.
  const std::string onCard = cardDir.Mkdir("backup");
  const Result third = RunCli({card, out_, "--backup", onCard, "--verify"}, scratch_);
  EXPECT_EQ(third.status, 1);
  EXPECT_EQ(third.out, "The backup folder " + onCard +
                           " is on the card's disk: formatting the card would wipe its copies\n");
  EXPECT_EQ(lines(third.err),
            (std::vector<std::string>{
                "0 copied, 0 already there, 0 without a date (skipped), 0 refused, 2 not copied, "
                "0 verified",
                "0 copies verified, but 2 not copied: do not format the card."}));
  EXPECT_EQ(test::ListNames(onCard), "");

  const Result missing = RunCli({in_, out_, "--backup", dir_ / "none"}, scratch_);
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "The backup folder " + (dir_ / "none") + " does not exist\n");
}

// Each option changes the names it is for; dropped or mistaken, it gives other names.
TEST_F(Cli, EachOptionShapesTheNames) {
  const std::int64_t written = test::LocalToEpoch(2010, 2, 3, 4, 5, 6);
  test::SetLastWrite(in_ + "/IMG_0001.JPG", written);
  test::SetLastWrite(in_ + "/b.jpeg", written);
  struct Case {
    std::string_view name;
    std::vector<std::string> options;
    std::string names;
  } cases[] = {
      {"file time", {"--file-time"}, "20100203-IMG_0001.JPG 20100203-b.jpeg"},
      {"suffix", {"--suffix", "_x"}, "20060830-IMG_0001_x.JPG 20060831-b_x.jpeg"},
      {"add",
       {"--pieces", "year,month,day,hour,minute,second", "--add", "1:0:0"},
       "20060830194211.JPG 20060831080005.jpeg"},
      {"subtract",
       {"--pieces", "year,month,day,hour,minute,second", "--subtract", "1:0:0"},
       "20060830174211.JPG 20060831060005.jpeg"},
      {"no pieces", {"--pieces", "none"}, ".JPG .jpeg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = dir_.Mkdir("out-" + std::string(c.name));
    std::vector<std::string> args{in_, out};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Result r = RunCli(args, scratch_);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(test::ListNames(out), c.names);
  }
}

TEST(Printable, ShowsBytesAsTheWindowDoes) {
  struct Case {
    std::string_view name;
    std::string bytes, shown;
  } cases[] = {
      {"plain", "IMG_0001.JPG-->20060830-IMG_0001.JPG", "IMG_0001.JPG-->20060830-IMG_0001.JPG"},
      {"newline and return", "a\nFinished.\r.jpg", "a\uFFFDFinished.\uFFFD.jpg"},
      {"escape, tab, delete", "\x1b[2J\t\x7f", "\uFFFD[2J\uFFFD\uFFFD"},
      {"zero byte", std::string("a\0b", 3), "a\uFFFDb"},
      {"UTF-8 kept", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\xB7",
       "\u00E9t\u00E9 \u20AC \U0001F4F7"},
      {"C1 control as UTF-8",
       "a\xC2\x85"
       "b",
       "a\uFFFDb"},
      {"Latin-1 bytes", "\xE9t\xE9.jpg", "\u00E9t\u00E9.jpg"},
      {"Latin-1 C1 byte",
       "a\x85"
       "b\x9B",
       "a\uFFFDb\uFFFD"},
      {"cut sequence", "\xE2\x82", "\u00E2\uFFFD"},
      {"overlong slash", "\xC0\xAF", "\u00C0\u00AF"},
      {"surrogate", "\xED\xA0\x80", "\u00ED\u00A0\uFFFD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Printable(c.bytes), c.shown);
  }
}

// A name cannot split a log line or forge "Finished.": its control characters show as
// U+FFFD, its other bytes as the window shows them, and the copy keeps the name's bytes.
TEST_F(Cli, NamesCannotSplitOrForgeLines) {
  const std::string in = dir_.Mkdir("odd"), out = dir_.Mkdir("odd-out");
  for (const char* name : {"a\nFinished.\r.jpg", "\x1b[2J.jpg", "\xE9t\xE9.jpg"})
    dir_.Write("odd/" + std::string(name), test::CameraJpeg("2006:08:30 18:42:11"));
  const Result r = RunCli({in, out}, scratch_);
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::string> lines;
  std::istringstream split(r.out);
  for (std::string line; std::getline(split, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Finished.",
                       "a\uFFFDFinished.\uFFFD.jpg-->20060830-a\uFFFDFinished.\uFFFD.jpg",
                       "\u00E9t\u00E9.jpg-->20060830-\u00E9t\u00E9.jpg",
                       "\uFFFD[2J.jpg-->20060830-\uFFFD[2J.jpg",
                   }));
  EXPECT_EQ(r.out.substr(r.out.size() - 10), "Finished.\n");
  EXPECT_TRUE(test::Exists(out + "/20060830-a\nFinished.\r.jpg"));
  EXPECT_TRUE(test::Exists(out + "/20060830-\xE9t\xE9.jpg"));
}

// The log goes out a whole line at a time, after its copy: a run killed halfway leaves the
// line of every copy but the one in hand, and no cut line. Standard output is a small pipe
// that nobody reads, so the run stops inside a write; then it is killed.
TEST_F(Cli, KilledRunLeavesWholeLines) {
  const std::string in = dir_.Mkdir("many"), out = dir_.Mkdir("many-out");
  const std::string photo = test::CameraJpeg("2006:08:30 18:42:11");
  for (int i = 0; i < 400; ++i)
    dir_.Write("many/photo_" + std::to_string(1000 + i) + ".jpg", photo);
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  ASSERT_GT(::fcntl(fds[0], F_SETPIPE_SZ, 4096), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string cli = FOTAREL_CLI;
  std::vector<char*> argv{cli.data(), const_cast<char*>(in.c_str()), const_cast<char*>(out.c_str()),
                          nullptr};
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, FOTAREL_CLI, &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  // Until the pipe stops filling: the run waits in a write.
  int queued = -1, last = -2;
  for (int round = 0; round < 500 && (queued != last || queued <= 0); ++round) {
    last = queued;
    ::usleep(20000);
    ::ioctl(fds[0], FIONREAD, &queued);
  }
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  std::string log;
  char buffer[8192];
  ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) log.append(buffer, n);
  ::close(fds[0]);

  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), '\n');  // no cut line
  std::istringstream split(log);
  std::size_t lines = 0;
  for (std::string line; std::getline(split, line); ++lines) {
    const std::string name = line.substr(0, line.find("-->"));
    EXPECT_EQ(line, name + "-->20060830-" + name);
    EXPECT_TRUE(test::Exists(out + "/20060830-" + name)) << line;
  }
  std::size_t copies = 0;
  for (const auto& entry : std::filesystem::directory_iterator(out))
    copies += entry.is_regular_file();
  EXPECT_LT(copies, 400u);       // killed halfway
  EXPECT_GE(lines + 1, copies);  // at most the copy in hand has no line yet
}

// A run that stops on an error says so on standard error and ends with status 1, without
// "Finished.": here the log cannot be written at all, and no second copy is made without its
// line.
TEST_F(Cli, StoppedRunIsSaid) {
  const Result r = RunCli({in_, out_}, scratch_, "/dev/full");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "fotarel-cli: standard output: No space left on device\n");
  EXPECT_EQ(test::ListNames(out_), "20060831-b.jpeg");
}

// The log and the summary in one file (2>&1): every line in order, more than a dry run holds
// back at once, then "Finished.", then the summary. A dry run into a full disk stops as the
// real run does.
TEST_F(Cli, LogAndSummaryInOneFileKeepTheirOrder) {
  const std::string in = dir_.Mkdir("many");
  const std::string photo = test::CameraJpeg("2006:08:30 18:42:11");
  std::string lines;
  for (int i = 0; i < 1500; ++i) {
    const std::string name = "photo_" + std::to_string(1000 + i) + ".jpg";
    dir_.Write("many/" + name, photo);
    lines += name + "-->20060830-" + name + "\n";
  }
  struct Case {
    std::string_view name;
    std::vector<std::string> options;
    std::string summary;
  } cases[] = {
      {"a real run", {}, "1,500 copied, 0 already there, 0 without a date (skipped), 0 refused"},
      {"a dry run",
       {"--dry-run"},
       "1,500 to copy, 0 already there, 0 without a date (skipped), 0 refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = dir_.Mkdir("out-" + std::to_string(&c - cases));
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {in, out});
    const Result r = RunCli(args, scratch_, scratch_ / "both", true);
    EXPECT_EQ(r.status, 0);
    const std::string both = test::ReadFile(scratch_ / "both");
    const std::string expected = lines + "Finished.\n" + c.summary;
    EXPECT_EQ(both.substr(0, expected.size()), expected);
    EXPECT_NE(both.find(", in ", expected.size()), std::string::npos)
        << both.substr(expected.size());

    const Result full = RunCli(args, scratch_, "/dev/full");
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "fotarel-cli: standard output: No space left on device\n");
  }
}

// On a terminal the bar is drawn on standard error, and wiped before each line of the log.
TEST_F(Cli, ProgressBarOnATerminal) {
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    std::string cli = FOTAREL_CLI;
    char* argv[] = {cli.data(), in_.data(), out_.data(), nullptr};
    ::execv(FOTAREL_CLI, argv);
    ::_exit(127);
  }
  std::string screen;
  char buffer[4096];
  // The terminal's end gives EIO once the program and its descriptors are gone.
  for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;) screen.append(buffer, n);
  ::close(master);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << screen;
  const std::string bar = "[" + std::string(40, '#') + "] 2/2";
  EXPECT_NE(screen.find("\r[" + std::string(40, ' ') + "] 0/2"), std::string::npos) << screen;
  EXPECT_NE(screen.find("\r" + bar), std::string::npos) << screen;
  EXPECT_NE(screen.find("\r\033[KFinished."), std::string::npos) << screen;
  EXPECT_EQ(test::ListNames(out_), "20060830-IMG_0001.JPG 20060831-b.jpeg");
}

TEST_F(Cli, OptionsReachTheRun) {
  const Result r =
      RunCli({in_, out_ + "/", "--all-files", "--pieces", "year,month,day,hour,minute,second,name",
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
  EXPECT_EQ(missing.out, "The input folder " + (dir_ / "missing") + " does not exist\n");
  EXPECT_EQ(missing.err, "");
}

}  // namespace
}  // namespace fotarel
