// SPDX-License-Identifier: GPL-3.0-or-later
// Importing a card with the real fotarel-cli: bursts, imports run twice, two runs at once,
// folder trees, date folders, the summary and the quiet log.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "Child.h"
#include "JpegBuilder.h"
#include "RunProgram.h"
#include "ScopedEnv.h"
#include "TempDir.h"

namespace fotarel {
namespace {

namespace fs = std::filesystem;

// Every file below `folder` with its inode, so that a run that writes nothing is seen to.
std::map<std::string, ino_t> Tree(const std::string& folder) {
  std::map<std::string, ino_t> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    struct stat st;
    ::lstat(entry.path().c_str(), &st);
    files[entry.path().lexically_relative(folder).string()] = st.st_ino;
  }
  return files;
}

std::string Names(const std::map<std::string, ino_t>& tree) {
  std::string s;
  for (const auto& [name, inode] : tree) s += (s.empty() ? "" : " ") + name;
  return s;
}

// The summary without its time, which differs from run to run.
std::string Counts(const test::ProgramResult& r) {
  const auto end = r.err.rfind(", in ");
  const auto start = r.err.rfind('\n', end) == std::string::npos ? 0 : r.err.rfind('\n', end) + 1;
  EXPECT_NE(end, std::string::npos) << r.err;
  return r.err.substr(start, end == std::string::npos ? 0 : end - start);
}

class Import : public ::testing::Test {
 protected:
  void SetUp() override {
    in_ = dir_.Mkdir("in");
    out_ = dir_.Mkdir("out");
  }
  // A photo of `date`; `take` makes photos of one date differ, as a burst's do.
  void Photo(const std::string& name, std::string_view date, int take = 0) {
    fs::create_directories(fs::path(in_ + "/" + name).parent_path());
    dir_.Write("in/" + name,
               test::CameraJpeg(date) + std::string(static_cast<std::size_t>(take), 'x'));
  }
  test::ProgramResult Cli(std::vector<std::string> args) {
    args.insert(args.begin(), {in_, out_});
    return test::RunProgram(FOTAREL_CLI, args, scratch_.path());
  }
  test::TempDir dir_, scratch_;
  std::string in_, out_;
};

const std::vector<std::string> kToTheSecond = {"--pieces=year,month,day,dash1,hour,minute,second"};

TEST_F(Import, BurstInOneSecondWithCounterThenAgain) {
  for (int take = 0; take < 3; ++take)
    Photo("IMG_000" + std::to_string(take) + ".JPG", "2006:08:30 18:42:11", take);
  auto args = kToTheSecond;
  args.push_back("--on-clash=counter");

  const test::ProgramResult first = Cli(args);
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out,
            "IMG_0000.JPG-->20060830-184211.JPG\n"
            "IMG_0001.JPG-->20060830-184211-1.JPG\n"
            "IMG_0002.JPG-->20060830-184211-2.JPG\nFinished.\n");
  EXPECT_EQ(Counts(first),
            "3 copied, 0 already there, 2 renamed with a counter, 0 without a date "
            "(skipped), 0 refused");
  EXPECT_EQ(test::ReadFile(out_ + "/20060830-184211-2.JPG"), test::ReadFile(in_ + "/IMG_0002.JPG"));

  const auto before = Tree(out_);
  const test::ProgramResult second = Cli(args);
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.out,
            "IMG_0000.JPG-->20060830-184211.JPG (already there, identical)\n"
            "IMG_0001.JPG-->20060830-184211-1.JPG (already there, identical)\n"
            "IMG_0002.JPG-->20060830-184211-2.JPG (already there, identical)\nFinished.\n");
  EXPECT_EQ(Counts(second),
            "0 copied, 3 already there, 0 renamed with a counter, 0 without a "
            "date (skipped), 0 refused");
  EXPECT_EQ(Tree(out_), before);
}

// A burst of shots, RAW and JPEG with their sidecars: each shot one counter, its sidecars
// under its name; the sidecars are listed with the known formats, and with every file.
TEST_F(Import, ShotsWithTheirSidecars) {
  const std::string second = "2006:08:30 18:42:11";
  Photo("IMG_0001.JPG", second);
  dir_.Write("in/IMG_0002.CR2",
             test::JpegBuilder().Ifd0Text(0x0110, "Canon EOS 40D").Date(second).Tiff());
  Photo("IMG_0002.JPG", second, 2);
  for (const char* sidecar : {"IMG_0002.AAE", "IMG_0002.CR2.xmp", "IMG_0002.LRV", "IMG_0002.THM",
                              "IMG_0002.WAV", "IMG_0002.XMP"})
    dir_.Write(std::string("in/") + sidecar, sidecar);
  dir_.Write("in/notes.txt", "not a photo");
  const std::string shot =
      "IMG_0002.AAE-->20060830-184211-1.AAE\n"
      "IMG_0002.CR2-->20060830-184211-1.CR2\n"
      "IMG_0002.CR2.xmp-->20060830-184211-1.CR2.xmp\n"
      "IMG_0002.JPG-->20060830-184211-1.JPG\n"
      "IMG_0002.LRV-->20060830-184211-1.LRV\n"
      "IMG_0002.THM-->20060830-184211-1.THM\n"
      "IMG_0002.WAV-->20060830-184211-1.WAV\n"
      "IMG_0002.XMP-->20060830-184211-1.XMP\n";
  const struct Case {
    std::string_view name;
    std::vector<std::string> options;
    std::string out;
  } cases[] = {
      {"the known formats", {}, "IMG_0001.JPG-->20060830-184211.JPG\n" + shot + "Finished.\n"},
      {"every file",
       {"--all-files"},
       "IMG_0001.JPG-->20060830-184211.JPG\n" + shot + "notes.txt--> No EXIF found\nFinished.\n"},
      {"the JPEGs alone",
       {"--jpeg-only"},
       "IMG_0001.JPG-->20060830-184211.JPG\nIMG_0002.JPG-->20060830-184211-1.JPG\nFinished.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(out_);
    fs::create_directory(out_);
    auto args = kToTheSecond;
    args.push_back("--on-clash=counter");
    args.insert(args.end(), c.options.begin(), c.options.end());
    const test::ProgramResult r = Cli(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
  }
  EXPECT_EQ(test::ReadFile(out_ + "/20060830-184211-1.JPG"), test::ReadFile(in_ + "/IMG_0002.JPG"));
}

// Without the counter the burst's later photos are refused, and the dry run says so first.
TEST_F(Import, BurstWithoutCounterAndDryRuns) {
  for (int take = 0; take < 3; ++take)
    Photo("IMG_000" + std::to_string(take) + ".JPG", "2006:08:30 18:42:11", take);
  struct Case {
    std::string_view name;
    std::vector<std::string> options;
    int status;
    std::string_view out, counts;
  } cases[] = {
      {"dry run, counter",
       {"--on-clash", "counter", "-n"},
       0,
       "IMG_0000.JPG-->20060830-184211.JPG\nIMG_0001.JPG-->20060830-184211-1.JPG\n"
       "IMG_0002.JPG-->20060830-184211-2.JPG\nFinished.\n",
       "3 to copy, 0 already there, 2 to rename with a counter, 0 without a date (skipped), 0 "
       "refused"},
      {"dry run, skip",
       {"--dry-run"},
       1,
       "IMG_0000.JPG-->20060830-184211.JPG\n"
       "IMG_0001.JPG-->20060830-184211.JPG (not copied: a file of that name already exists)\n"
       "IMG_0002.JPG-->20060830-184211.JPG (not copied: a file of that name already exists)\n"
       "Finished.\n",
       "1 to copy, 0 already there, 0 without a date (skipped), 2 refused"},
      {"skip",
       {},
       1,
       "IMG_0000.JPG-->20060830-184211.JPG\n"
       "IMG_0001.JPG-->20060830-184211.JPG (not copied: a file of that name already exists)\n"
       "IMG_0002.JPG-->20060830-184211.JPG (not copied: a file of that name already exists)\n"
       "Finished.\n",
       "1 copied, 0 already there, 0 without a date (skipped), 2 refused"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto args = kToTheSecond;
    args.insert(args.end(), c.options.begin(), c.options.end());
    const test::ProgramResult r = Cli(args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(Counts(r), c.counts);
  }
  EXPECT_EQ(Names(Tree(out_)), "20060830-184211.JPG");
}

// Two cards of one second imported at once into one folder: every photo gets a name of its
// own, and neither run refuses one.
TEST_F(Import, TwoRunsAtOnceWithCounter) {
  constexpr int kEach = 30;
  const std::string cards[] = {dir_.Mkdir("card1"), dir_.Mkdir("card2")};
  for (int card = 0; card < 2; ++card) {
    for (int i = 0; i < kEach; ++i) {
      dir_.Write(
          "card" + std::to_string(card + 1) + "/IMG_" + std::to_string(i) + ".JPG",
          test::CameraJpeg("2006:08:30 18:42:11") + std::to_string(card) + "-" + std::to_string(i));
    }
  }
  std::vector<std::string> args = kToTheSecond;
  args.insert(args.end(), {"--on-clash=counter", "-q", "", out_});
  std::vector<test::Started> runs;
  for (const std::string& card : cards) {
    args[args.size() - 2] = card;
    runs.emplace_back(FOTAREL_CLI, args, scratch_.path());
  }
  for (auto& run : runs) {
    const test::ProgramResult r = run.Finish();
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(Counts(r).substr(0, 10), "30 copied,");
  }
  std::set<std::string> contents;
  for (const auto& [name, inode] : Tree(out_)) contents.insert(test::ReadFile(out_ + "/" + name));
  EXPECT_EQ(Tree(out_).size(), 2u * kEach);
  EXPECT_EQ(contents.size(), 2u * kEach);
}

// Four levels, a link back up, a hidden folder and the output folder inside the input.
TEST_F(Import, TreeWithALinkLoop) {
  Photo("top.jpg", "2006:08:30 18:42:11");
  Photo("DCIM/100CANON/IMG_0001.JPG", "2006:08:31 07:00:05");
  Photo("DCIM/100CANON/sub/deep/IMG_0002.JPG", "2006:09:01 10:00:00");
  Photo(".trash/old.jpg", "2001:01:01 00:00:00");
  fs::create_directory_symlink("../..", in_ + "/DCIM/100CANON/loop");
  const std::string inside = dir_.Mkdir("in/imported");
  const test::ProgramResult r = test::RunProgram(FOTAREL_CLI, {"-r", in_, inside}, scratch_.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "top.jpg-->20060830-top.jpg\n"
            "DCIM/100CANON/IMG_0001.JPG-->20060831-IMG_0001.JPG\n"
            "DCIM/100CANON/sub/deep/IMG_0002.JPG-->20060901-IMG_0002.JPG\nFinished.\n");
  const test::ProgramResult again =
      test::RunProgram(FOTAREL_CLI, {in_, inside, "--recursive"}, scratch_.path());
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(Counts(again), "0 copied, 3 already there, 0 without a date (skipped), 0 refused");
}

TEST_F(Import, DateFoldersAcrossTheYearsEnd) {
  Photo("a.jpg", "2006:12:31 23:59:59");
  Photo("b.jpg", "2007:01:01 00:00:00");
  struct Case {
    std::string_view pieces, tree;
  } cases[] = {
      {"year/month", "2006 2006/12 2006/12/20061231-a.jpg 2007 2007/01 2007/01/20070101-b.jpg"},
      {"year/year-month-day",
       "2006 2006/2006-12-31 2006/2006-12-31/20061231-a.jpg 2007 2007/2007-01-01 "
       "2007/2007-01-01/20070101-b.jpg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pieces);
    fs::remove_all(out_);
    fs::create_directory(out_);
    const test::ProgramResult r = Cli({"--folders", std::string(c.pieces)});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Names(Tree(out_)), c.tree);
  }
  const test::ProgramResult lines = Cli({"--folders=year/year-month-day", "--dry-run"});
  EXPECT_EQ(lines.out,
            "a.jpg-->2006/2006-12-31/20061231-a.jpg (already there, identical)\n"
            "b.jpg-->2007/2007-01-01/20070101-b.jpg (already there, identical)\nFinished.\n");
}

// A run killed in the middle of a copy may leave its temporary in a date folder; the next run
// that copies there removes it, and only it.
TEST_F(Import, TemporariesOfAKilledRunLeaveDateFolders) {
  Photo("a.jpg", "2006:12:31 23:59:59");
  const std::string stale = test::TemporaryOf(test::GoneProcessId());
  const std::string alive = test::TemporaryOf(1);  // init's
  dir_.Mkdir("out/2006/12");
  test::WriteFile(out_ + "/2006/12/" + stale, "partial");
  test::WriteFile(out_ + "/2006/12/" + alive, "init's, alive");
  const test::ProgramResult r = Cli({"--folders=year/month"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(test::ListNames(out_ + "/2006/12"), alive + " 20061231-a.jpg");
}

// A date folder is never made through a link, wherever it points.
TEST_F(Import, DateFolderThatIsALinkIsRefused) {
  Photo("a.jpg", "2006:12:31 23:59:59");
  Photo("b.jpg", "2007:01:01 00:00:00");
  const std::string elsewhere = dir_.Mkdir("elsewhere");
  fs::create_directory_symlink(elsewhere, out_ + "/2006");
  for (const char* dryRun : {"--dry-run", "--quiet"}) {
    SCOPED_TRACE(dryRun);
    const test::ProgramResult r = Cli({"--folders=year/month", dryRun});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
              "a.jpg-->2006/12/20061231-a.jpg (not copied: 2006 is a symbolic link)");
  }
  EXPECT_EQ(test::ListNames(elsewhere), "");
  EXPECT_EQ(Names(Tree(out_)), "2006 2007 2007/01 2007/01/20070101-b.jpg");
}

// Each kind of line counted against the summary, in one run that has them all.
TEST_F(Import, SummaryCountsTheLog) {
  for (int take = 0; take < 3; ++take)
    Photo("burst" + std::to_string(take) + ".jpg", "2006:08:30 18:42:11", take);
  Photo("again.jpg", "2006:08:31 07:00:00");
  dir_.Write("in/nodate.jpg", "no header here");
  dir_.Write("in/empty.jpg", "");
  Photo("clash.jpg", "2006:09:01 00:00:00");
  test::WriteFile(out_ + "/20060831-070000.jpg", test::ReadFile(in_ + "/again.jpg"));
  test::WriteFile(out_ + "/20060901-000000.jpg", "another photo");
  auto args = kToTheSecond;
  const test::ProgramResult r = Cli(args);
  EXPECT_EQ(r.status, 1);
  std::map<std::string, int> kinds;
  std::istringstream log(r.out);
  for (std::string line; std::getline(log, line);) {
    const std::string kind = line.find(" (already there") != std::string::npos ? "already there"
                             : line.find(" (not copied") != std::string::npos  ? "refused"
                             : line.find("--> No EXIF") != std::string::npos   ? "without a date"
                             : line.find("--> Zero file size") != std::string::npos  ? "empty"
                             : line == "Finished."                                   ? "end"
                             : std::regex_search(line, std::regex("-[0-9]+\\.jpg$")) ? "counter"
                                                                                     : "copied";
    ++kinds[kind];
  }
  const std::string fromLog = std::to_string(kinds["copied"] + kinds["counter"]) + " copied, " +
                              std::to_string(kinds["already there"]) + " already there, " +
                              std::to_string(kinds["without a date"]) +
                              " without a date (skipped), " + std::to_string(kinds["empty"]) +
                              " empty or gone (skipped), " + std::to_string(kinds["refused"]) +
                              " refused";
  EXPECT_EQ(Counts(r), fromLog);
  EXPECT_EQ(fromLog,
            "1 copied, 1 already there, 1 without a date (skipped), 1 empty or gone "
            "(skipped), 3 refused");

  args.push_back("--on-clash=counter");
  const test::ProgramResult counted = Cli(args);
  EXPECT_EQ(Counts(counted),
            "3 copied, 2 already there, 3 renamed with a counter, 1 without a "
            "date (skipped), 1 empty or gone (skipped), 0 refused");
}

TEST_F(Import, QuietPrintsOnlyRefusalsAndTheSummary) {
  Photo("a.jpg", "2006:08:30 18:42:11");
  Photo("b.jpg", "2006:08:31 18:42:11");
  dir_.Write("in/nodate.jpg", "no header here");
  test::WriteFile(out_ + "/20060831-b.jpg", "another photo");
  const test::ProgramResult r = Cli({"-q"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "b.jpg-->20060831-b.jpg (not copied: a file of that name already exists)\n");
  EXPECT_EQ(Counts(r), "1 copied, 0 already there, 1 without a date (skipped), 1 refused");
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
  const test::ProgramResult again = Cli({"--quiet"});
  EXPECT_EQ(again.out, "b.jpg-->20060831-b.jpg (not copied: a file of that name already exists)\n");
}

TEST_F(Import, SetFileTimeFromTheCaptureTime) {
  Photo("a.jpg", "2006:08:30 18:42:11");
  test::SetLastWrite(in_ + "/a.jpg", 1000000000);
  const test::ProgramResult r = Cli({"--set-file-time", "--subtract=1:0:0"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(test::LastWriteSeconds(out_ + "/20060830-a.jpg"),
            test::LocalToEpoch(2006, 8, 30, 17, 42, 11));
  EXPECT_EQ(test::LastWriteSeconds(in_ + "/a.jpg"), 1000000000);
  const test::ProgramResult plain = Cli({"--pieces=name"});
  EXPECT_EQ(test::LastWriteSeconds(out_ + "/a.jpg"), 1000000000);
}

// A name's date that the calendar lacks cannot be a file time: the copy is made and kept,
// its line says so and the run ends with status 1.
TEST_F(Import, SetFileTimeOnADateTheCalendarLacks) {
  Photo("a.jpg", "2006:02:30 12:00:00");
  test::SetLastWrite(in_ + "/a.jpg", 1000000000);
  const test::ProgramResult r = Cli({"--set-file-time"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "a.jpg-->20060230-a.jpg (last-write time not set: no such date)\nFinished.\n");
  EXPECT_EQ(test::LastWriteSeconds(out_ + "/20060230-a.jpg"), 1000000000);
}

// A subfolder that cannot be read is said on standard error and fails the run; the rest of
// the tree is still imported. Root reads every folder, so the program runs as nobody.
TEST_F(Import, UnreadableSubfolder) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the program as nobody";
  Photo("DCIM/100CANON/IMG_0001.JPG", "2006:08:30 18:42:11");
  Photo("DCIM/101CANON/IMG_0002.JPG", "2006:08:31 18:42:11");
  for (const std::string& folder : {dir_.path(), in_, in_ + "/DCIM", in_ + "/DCIM/101CANON"})
    ::chmod(folder.c_str(), 0755);
  ::chmod((in_ + "/DCIM/101CANON/IMG_0002.JPG").c_str(), 0644);
  ::chmod(out_.c_str(), 0777);
  ::chmod((in_ + "/DCIM/100CANON").c_str(), 0);
  auto asNobody = [&](std::vector<std::string> options) {
    std::vector<std::string> args{
        "--reuid=65534", "--regid=65534", "--clear-groups", FOTAREL_CLI, "-r", in_, out_};
    args.insert(args.end(), options.begin(), options.end());
    const test::ScopedEnv data("XDG_DATA_HOME", test::kNobodysDataFolder);
    return test::RunProgram("/usr/bin/setpriv", args, scratch_.path());
  };
  const test::ProgramResult r = asNobody({});
  // The records leave it out; it is said on standard error instead.
  const test::ProgramResult records = asNobody({"--null", "--dry-run"});
  ::chmod((in_ + "/DCIM/100CANON").c_str(), 0755);
  const std::string said = "Cannot read the folder " + in_ + "/DCIM/100CANON: Permission denied";
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, said + "\nDCIM/101CANON/IMG_0002.JPG-->20060831-IMG_0002.JPG\nFinished.\n");
  EXPECT_EQ(Counts(r), "1 copied, 0 already there, 0 without a date (skipped), 1 refused");
  EXPECT_EQ(records.status, 1);
  EXPECT_EQ(records.err.substr(0, records.err.find('\n')), "fotarel-cli: " + said);
  EXPECT_EQ(records.out.find("Cannot read"), std::string::npos);
}

}  // namespace
}  // namespace fotarel
