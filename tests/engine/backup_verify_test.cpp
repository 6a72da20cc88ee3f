// SPDX-License-Identifier: GPL-3.0-or-later
// Copies into backup folders beside the output folder, and copies read back from the disk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "BatchRun.h"
#include "Import.h"
#include "JpegBuilder.h"
#include "LoopVolume.h"
#include "RecordingSinks.h"
#include "TempDir.h"

namespace fotarel {
namespace {

using Lines = std::vector<std::string>;
using Tree = std::map<std::string, std::string>;

// The files of a folder and below, by relative path, with their bytes.
Tree Files(const std::string& folder) {
  Tree files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file())
      files[entry.path().lexically_relative(folder).string()] = test::ReadFile(entry.path());
  }
  return files;
}

std::string Photo(const test::TempDir& dir, const std::string& name, std::string_view date) {
  dir.Mkdir("in");
  return dir.Write("in/" + name, test::CameraJpeg(date) + name);
}

// The output folder holds another file under a's name, so a goes on to a counter name: the
// backups get that name too. The first backup holds another file under b's, refused there
// alone, and c's copy already, found identical there and not logged.
TEST(Backup, EachFolderGetsTheSameNamesAndDateFoldersAndItsOwnRefusals) {
  for (const int workers : {0, 2}) {
    SCOPED_TRACE(testing::Message() << workers << " threads reading ahead");
    test::TempDir dir;
    const std::string a = Photo(dir, "a.jpg", "2006:08:30 18:42:11");
    const std::string b = Photo(dir, "b.jpg", "2006:08:30 18:42:12");
    const std::string c = Photo(dir, "c.jpg", "2006:08:31 07:00:00");
    const std::string out = dir.Mkdir("out"), first = dir.Mkdir("first"),
                      second = dir.Mkdir("second");
    dir.Mkdir("out/2006/08");
    dir.Mkdir("first/2006/08");
    dir.Write("out/2006/08/20060830-a.jpg", "another photo");
    dir.Write("first/2006/08/20060830-b.jpg", "another photo");
    dir.Write("first/2006/08/20060831-c.jpg", test::ReadFile(c));
    RunOptions options;
    options.folders = "year/month";
    options.clash = ClashRule::Counter;
    options.backups = {first, second};
    options.workers = workers;
    test::RecordingLog log;
    test::RecordingProgress progress;
    const RunSummary summary =
        RunBatch(dir / "in", {"a.jpg", "b.jpg", "c.jpg"}, out, options, log, progress);

    EXPECT_EQ(log.lines,
              (Lines{"a.jpg-->2006/08/20060830-a-1.jpg", "b.jpg-->2006/08/20060830-b.jpg",
                     "b.jpg-->2006/08/20060830-b.jpg (not copied to " + first +
                         ": a file of that name already exists)",
                     "c.jpg-->2006/08/20060831-c.jpg", "Finished."}));
    const Tree copies{{"2006/08/20060830-a-1.jpg", test::ReadFile(a)},
                      {"2006/08/20060830-b.jpg", test::ReadFile(b)},
                      {"2006/08/20060831-c.jpg", test::ReadFile(c)}};
    Tree inOut = copies, inFirst = copies;
    inOut["2006/08/20060830-a.jpg"] = "another photo";
    inFirst["2006/08/20060830-b.jpg"] = "another photo";
    EXPECT_EQ(Files(out), inOut);
    EXPECT_EQ(Files(first), inFirst);
    EXPECT_EQ(Files(second), copies);
    EXPECT_EQ(summary.copied, 3);
    EXPECT_EQ(summary.countered, 1);
    ASSERT_EQ(summary.backups.size(), 2u);
    EXPECT_EQ(summary.backups[0].folder, first);
    EXPECT_EQ(summary.backups[0].copied, 1);
    EXPECT_EQ(summary.backups[0].alreadyThere, 1);
    EXPECT_EQ(summary.backups[0].refused, 1);
    EXPECT_EQ(summary.backups[1].copied, 3);
    EXPECT_FALSE(summary.AllDone());
  }
}

// A shot whose names are taken in the output folder shares a counter there; a backup folder
// takes those counter names as they are, never a counter of its own on top of them.
TEST(Backup, TakesTheCounterNamesOfAShot) {
  test::TempDir dir;
  const std::string jpg = Photo(dir, "d.jpg", "2006:08:30 18:42:11");
  const std::string xmp = dir.Write("in/d.xmp", "<x:xmpmeta/>");
  const std::string out = dir.Mkdir("out"), backup = dir.Mkdir("backup");
  dir.Write("out/20060830-d.jpg", "another photo");
  RunOptions options;
  options.clash = ClashRule::Counter;
  options.backups = {backup};
  test::RecordingLog log;
  test::RecordingProgress progress;
  RunBatch(dir / "in", {"d.jpg", "d.xmp"}, out, options, log, progress);
  const Tree copies{{"20060830-d-1.jpg", test::ReadFile(jpg)},
                    {"20060830-d-1.xmp", test::ReadFile(xmp)}};
  EXPECT_EQ(Files(backup), copies) << testing::PrintToString(log.lines);
  Tree inOut = copies;
  inOut["20060830-d.jpg"] = "another photo";
  EXPECT_EQ(Files(out), inOut);
}

// A copy whose last-write time cannot be set (a date the calendar lacks) says so in each
// folder, a backup folder's line naming it; the copies are kept.
TEST(Backup, ATimeNotSetSaysInWhichFolder) {
  test::TempDir dir;
  Photo(dir, "a.jpg", "2006:02:30 12:00:00");
  const std::string out = dir.Mkdir("out"), backup = dir.Mkdir("backup");
  RunOptions options;
  options.setFileTime = true;
  options.backups = {backup};
  test::RecordingLog log;
  test::RecordingProgress progress;
  const RunSummary summary = RunBatch(dir / "in", {"a.jpg"}, out, options, log, progress);
  const std::string why = "last-write time not set: no such date";
  EXPECT_EQ(log.lines,
            (Lines{"a.jpg-->20060230-a.jpg (" + why + ")",
                   "a.jpg-->20060230-a.jpg (" + backup + ": " + why + ")", "Finished."}));
  EXPECT_EQ(summary.timeNotSet, 1);
  ASSERT_EQ(summary.backups.size(), 1u);
  EXPECT_EQ(summary.backups[0].timeNotSet, 1);
  EXPECT_EQ(Files(backup), Files(out));
}

// A backup folder that the run cannot have stops it before the first copy, as no room does.
TEST(Backup, AFolderThatCannotBeHadStopsTheRunBeforeItsFirstCopy) {
  test::TempDir dir;
  Photo(dir, "a.jpg", "2006:08:30 18:42:11");
  const std::string out = dir.Mkdir("out"), other = dir.Mkdir("other");
  const std::string file = dir.Write("file", "x");
  struct Case {
    const char* name;
    std::vector<std::string> backups;
    std::string line;
  } cases[] = {
      {"missing", {dir / "none"}, "The backup folder " + (dir / "none") + " does not exist"},
      {"a file", {file}, "The backup folder " + file + " is not a folder"},
      {"the output folder",
       {dir / "out/"},
       "The backup folder " + (dir / "out/") + " is the output folder"},
      {"named twice", {other, other + "/."}, "The backup folder " + other + "/. is named twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool dry : {false, true}) {
      RunOptions options;
      options.backups = c.backups;
      options.dryRun = dry;
      test::RecordingLog log;
      test::RecordingProgress progress;
      const RunSummary summary = RunBatch(dir / "in", {"a.jpg"}, out, options, log, progress);
      EXPECT_EQ(log.lines, Lines{c.line});
      EXPECT_EQ(summary.notStarted, c.line);
      EXPECT_FALSE(summary.AllDone());
      EXPECT_EQ(progress.begins, 0);
      EXPECT_EQ(test::ListNames(out), "");
      EXPECT_EQ(test::ListNames(other), "");
    }
  }
}

// The bytes this process has read from disks so far (its threads' too).
std::uint64_t BytesReadFromDisks() {
  const std::uint64_t bytes = test::ProcessIo("read_bytes:");
  if (bytes == 0) ADD_FAILURE() << "no read_bytes in /proc/self/io";
  return bytes;
}

// A large video, not in memory, goes to the output folder and to a backup folder from one
// read of the card: neither copy reads it past the page cache, where the other would have to
// read it from the card again.
TEST(Backup, OneReadOfTheCardServesEveryFolder) {
  if (const std::string why = test::WhyNoLoopVolume("ext4"); !why.empty()) GTEST_SKIP() << why;
  constexpr std::size_t kSize = std::size_t{80} << 20;
  std::string video = test::CameraJpeg("2006:08:30 18:42:11");
  video.resize(kSize);
  for (std::size_t i = 4096; i < kSize; i += 4096) video[i] = static_cast<char>(i >> 12);
  // The disks' reads in videos: the copy reads the card once; the verification reads it once
  // more for the copies in both folders, and reads back each of them.
  const struct {
    const char* name;
    bool verify;
    std::uint64_t reads;
  } cases[] = {{"copied", false, 1}, {"copied and verified", true, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    test::LoopVolume card("ext4", dir.Mkdir("card"), std::uint64_t{160} << 20);
    ASSERT_EQ(card.why(), "");
    test::WriteFile(card.mount() + "/MVI_0001.JPG", video);
    ASSERT_EQ(card.Remount(), "");  // nothing of it in memory
    test::LetGoOfPages(card.mount() + "/MVI_0001.JPG");
    const std::string out = dir.Mkdir("out"), backup = dir.Mkdir("backup");
    RunOptions options;
    options.backups = {backup};
    options.verify = c.verify;
    test::RecordingLog log;
    test::RecordingProgress progress;
    const std::uint64_t before = BytesReadFromDisks();
    const RunSummary summary =
        RunBatch(card.mount(), {"MVI_0001.JPG"}, out, options, log, progress);
    const std::uint64_t read = BytesReadFromDisks() - before;
    EXPECT_TRUE(summary.AllDone());
    EXPECT_EQ(summary.verified + summary.backups[0].verified, c.verify ? 2 : 0);
    EXPECT_TRUE(test::ReadFile(backup + "/20060830-MVI_0001.JPG") == video);
    EXPECT_GE(read, c.reads * kSize) << "a file was not read from its disk";
    EXPECT_LT(read, c.reads * kSize + kSize / 4) << "the card was read more often";
  }
}

// A backup folder whose disk fills refuses there what no longer fits, with the system's
// reason and its name in the line; the output folder has every copy.
TEST(Backup, ABackupFolderThatFillsRefusesThereAlone) {
  test::TempDir dir;
  const std::string out = dir.Mkdir("out"), backup = dir.Mkdir("backup");
  if (::geteuid() != 0 || ::mount("fotarel-backup", backup.c_str(), "tmpfs", 0, "size=4m") != 0)
    GTEST_SKIP() << "mounting a tmpfs needs root";
  struct Unmount {
    std::string at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{backup};
  std::vector<std::string> names;
  dir.Mkdir("in");
  for (int i = 0; i < 10; ++i) {
    names.push_back("IMG_" + std::to_string(100 + i) + ".JPG");
    dir.Write("in/" + names.back(), test::CameraJpeg("2006:08:30 18:42:11") +
                                        std::string(i % 2 ? 400 * 1024 : 100 * 1024, 'a' + i));
  }
  RunOptions options;
  options.backups = {backup};
  test::RecordingLog log;
  test::FillAtBegin progress(backup, 700 * 1024);
  const RunSummary summary = RunBatch(dir / "in", names, out, options, log, progress);

  Tree inOut;
  for (const std::string& name : names)
    inOut["20060830-" + name] = test::ReadFile(dir / "in/" + name);
  EXPECT_EQ(Files(out), inOut);
  int refused = 0;
  for (const auto& [copy, bytes] : Files(backup)) {
    if (copy != "filler") {
      EXPECT_TRUE(bytes == inOut.at(copy)) << copy << " is not whole";
    }
  }
  for (const std::string& name : names) {
    const std::string line =
        name + "-->20060830-" + name + " (not copied to " + backup + ": No space left on device)";
    if (std::find(log.lines.begin(), log.lines.end(), line) == log.lines.end()) {
      EXPECT_TRUE(test::Exists(backup + "/20060830-" + name)) << name;
    } else {
      ++refused;
      EXPECT_FALSE(test::Exists(backup + "/20060830-" + name)) << name;
    }
  }
  EXPECT_GT(refused, 0);
  EXPECT_EQ(summary.copied, 10);
  EXPECT_EQ(summary.refused, 0);
  ASSERT_EQ(summary.backups.size(), 1u);
  EXPECT_EQ(summary.backups[0].refused, refused);
  EXPECT_EQ(summary.backups[0].copied, 10 - refused);
  EXPECT_FALSE(summary.AllDone());
  EXPECT_EQ(log.lines.back(), "Finished.");
}

// Changes 8 bytes of the copy at `copy` on the disk itself, where the page cache does not
// see it: in the volume's image, under the copy.
void ChangeBehindTheCache(test::LoopVolume& volume, const std::string& copy,
                          std::uint64_t offset = 100) {
  const std::int64_t at = volume.ImageOffset(copy, offset);
  ASSERT_GE(at, 0) << "the copy's place on the disk";
  const int image = ::open(volume.image().c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(image, 0);
  char bytes[8];
  ASSERT_EQ(::pread(image, bytes, sizeof bytes, at), 8);
  for (char& b : bytes) b = static_cast<char>(~b);
  ASSERT_EQ(::pwrite(image, bytes, sizeof bytes, at), 8);
  ::close(image);
}

// A bar that, when the copies start to be read back, changes the bytes of some copies on the
// disk itself, where the page cache does not see it.
class ChangeOnTheDisk : public test::RecordingProgress {
 public:
  ChangeOnTheDisk(test::LoopVolume& volume, std::vector<std::string> copies,
                  std::uint64_t offset = 100)
      : volume_(volume), copies_(std::move(copies)), offset_(offset) {}
  void Begin(int maximum) override {
    RecordingProgress::Begin(maximum);
    if (begins != 2) return;
    for (const std::string& copy : copies_) ChangeBehindTheCache(volume_, copy, offset_);
    cached = test::ReadFile(copies_.front());
  }

  std::string cached;  // the first copy as a plain read still saw it after the change

 private:
  test::LoopVolume& volume_;
  std::vector<std::string> copies_;
  std::uint64_t offset_;
};

TEST(Verify, ACopyChangedOnTheDiskBehindThePageCacheIsRefusedAndRemoved) {
  if (const std::string why = test::WhyNoLoopVolume("ext4"); !why.empty()) GTEST_SKIP() << why;
  test::TempDir dir;
  std::vector<std::string> names;
  for (int i = 0; i < 5; ++i) {
    names.push_back("IMG_" + std::to_string(i) + ".JPG");
    Photo(dir, names.back(), "2006:08:30 18:42:11");
  }
  test::LoopVolume volume("ext4", dir.Mkdir("volume"), std::uint64_t{32} << 20);
  ASSERT_EQ(volume.why(), "");
  const std::string out = volume.mount();
  RunOptions options;
  options.verify = true;
  test::RecordingLog log;
  ChangeOnTheDisk progress(volume, {out + "/20060830-IMG_2.JPG"});
  const RunSummary summary = RunBatch(dir / "in", names, out, options, log, progress);

  EXPECT_TRUE(progress.cached == test::ReadFile(dir / "in/IMG_2.JPG"))
      << "the change reached the page cache: the test shows nothing";
  Lines expected;
  for (const std::string& name : names) expected.push_back(name + "-->20060830-" + name);
  expected.push_back(
      "IMG_2.JPG-->20060830-IMG_2.JPG (not copied: read back from the disk, the copy differs "
      "from the photo)");
  expected.push_back("Finished.");
  EXPECT_EQ(log.lines, expected);
  EXPECT_FALSE(test::Exists(out + "/20060830-IMG_2.JPG"));
  EXPECT_EQ(summary.copied, 4);
  EXPECT_EQ(summary.refused, 1);
  EXPECT_EQ(summary.verified, 4);
  EXPECT_EQ(summary.failedVerification, 1);
  EXPECT_FALSE(summary.AllDone());
  EXPECT_EQ(progress.begins, 2);
  EXPECT_EQ(progress.positions.back(), 4);
}

// An earlier run's copy, found there, is read back too; one that differs on the disk is
// said, and never removed: the photo is still on the card.
TEST(Verify, AnEarlierCopyThatDiffersOnTheDiskIsSaidAndKept) {
  if (const std::string why = test::WhyNoLoopVolume("ext4"); !why.empty()) GTEST_SKIP() << why;
  test::TempDir dir;
  std::vector<std::string> names;
  for (int i = 0; i < 4; ++i) {
    names.push_back("IMG_" + std::to_string(i) + ".JPG");
    Photo(dir, names.back(), "2006:08:30 18:42:11");
  }
  test::LoopVolume volume("ext4", dir.Mkdir("volume"), std::uint64_t{32} << 20);
  ASSERT_EQ(volume.why(), "");
  const std::string out = volume.mount();
  test::RecordingLog first;
  test::RecordingProgress quiet;
  ASSERT_EQ(RunBatch(dir / "in", names, out, {}, first, quiet).copied, 4);
  RunOptions options;
  options.verify = true;
  test::RecordingLog log;
  const std::string changed = out + "/20060830-IMG_1.JPG";
  ChangeOnTheDisk progress(volume, {changed});
  const RunSummary summary = RunBatch(dir / "in", names, out, options, log, progress);

  ASSERT_TRUE(progress.cached == test::ReadFile(dir / "in/IMG_1.JPG"))
      << "the change reached the page cache: the test shows nothing";
  EXPECT_EQ(log.lines.at(4),
            "IMG_1.JPG-->20060830-IMG_1.JPG (already there, but read back from the disk, the "
            "copy differs from the photo)");
  EXPECT_TRUE(test::Exists(changed));
  EXPECT_EQ(summary.alreadyThere, 4);
  EXPECT_EQ(summary.refused, 0);
  EXPECT_EQ(summary.verified, 3);
  EXPECT_EQ(summary.failedVerification, 1);
  EXPECT_FALSE(summary.AllDone());
}

// A bar that takes a photo away from the card when the copies start to be read back.
class TakeAwayAtVerification : public test::RecordingProgress {
 public:
  explicit TakeAwayAtVerification(std::string photo) : photo_(std::move(photo)) {}
  void Begin(int maximum) override {
    RecordingProgress::Begin(maximum);
    if (begins == 2) {
      EXPECT_EQ(::unlink(photo_.c_str()), 0);
    }
  }

 private:
  std::string photo_;
};

// A copy whose photo cannot be read again is not verified: it stays, the card is not to be
// formatted, and the run did not do all it should.
TEST(Verify, ACopyWhosePhotoCannotBeReadAgainStaysUnverified) {
  test::TempDir dir;
  Photo(dir, "a.jpg", "2006:08:30 18:42:11");
  const std::string b = Photo(dir, "b.jpg", "2006:08:30 18:42:12");
  const std::string out = dir.Mkdir("out");
  RunOptions options;
  options.verify = true;
  test::RecordingLog log;
  TakeAwayAtVerification progress(b);
  const RunSummary summary = RunBatch(dir / "in", {"a.jpg", "b.jpg"}, out, options, log, progress);
  EXPECT_EQ(log.lines,
            (Lines{"a.jpg-->20060830-a.jpg", "b.jpg-->20060830-b.jpg",
                   "b.jpg-->20060830-b.jpg (not verified: the photo could not be read again: No "
                   "such file or directory)",
                   "Finished."}));
  EXPECT_EQ(test::ListNames(out), "20060830-a.jpg 20060830-b.jpg");
  EXPECT_EQ(summary.verified, 1);
  EXPECT_EQ(summary.failedVerification, 1);
  EXPECT_EQ(summary.refused, 0);
  EXPECT_FALSE(summary.AllDone());
}

// The verdict: the card may be formatted only when every file of it has its copies, each
// read back whole (those found already there too), or is empty. The card is another disk than
// the folders copied into.
TEST(Verify, TheVerdictSaysWhetherTheCardCanBeFormatted) {
  const std::string another = test::AnotherDisk();
  if (another.empty()) GTEST_SKIP() << "no second file system for the card";
  struct Case {
    const char* name;
    std::function<void(const std::string& card, const test::TempDir&)> before;
    RunOptions options;
    std::string verdict;
  };
  RunOptions backup;
  backup.backups = {"backup"};  // below the temporary folder, made there
  const Case cases[] = {
      {"every photo copied", nullptr, {}, "All 3 copies verified: the card can be formatted."},
      {"one there already",
       [](const std::string& card, const test::TempDir& d) {
         d.Write("out/20060830-a.jpg", test::ReadFile(card + "/a.jpg"));
       },
       {},
       "All 3 copies verified: the card can be formatted."},
      {"one refused",
       [](const std::string&, const test::TempDir& d) {
         d.Write("out/20060830-a.jpg", "another photo");
       },
       {},
       "All 2 copies verified, but 1 refused: do not format the card."},
      {"one without a date",
       [](const std::string& card, const test::TempDir&) {
         test::WriteFile(card + "/c.jpg", test::JpegBuilder().WithoutExif().Build());
       },
       {},
       "All 2 copies verified, but 1 without a date: do not format the card."},
      {"into a backup folder too", nullptr, backup,
       "All 6 copies verified: the card can be formatted."},
      {"refused in the backup folder",
       [](const std::string&, const test::TempDir& d) {
         d.Write("backup/20060830-b.jpg", "another photo");
       },
       backup, "All 5 copies verified, but 1 refused: do not format the card."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir, cardDir(another);
    const std::string card = cardDir.Mkdir("in");
    for (const auto& [name, date] : {std::pair{"a.jpg", "2006:08:30 18:42:11"},
                                     {"b.jpg", "2006:08:30 18:42:12"},
                                     {"c.jpg", "2006:08:30 18:42:13"}})
      test::WriteFile(card + "/" + name, test::CameraJpeg(date) + name);
    test::WriteFile(card + "/empty.jpg", "");  // nothing to lose
    dir.Mkdir("out");
    dir.Mkdir("backup");
    if (c.before) c.before(card, dir);
    RunOptions options = c.options;
    for (std::string& folder : options.backups) folder = dir / folder;
    options.verify = true;
    test::RecordingLog log;
    test::RecordingProgress progress;
    const ImportResult result =
        Import({.inputFolder = card, .listing = {}, .outputFolder = dir / "out", .run = options},
               log, progress);
    EXPECT_EQ(result.SummaryLines(false).back(), c.verdict);
    EXPECT_EQ(result.verdict, c.verdict);
    EXPECT_EQ(result.run.FailedVerification(), 0);
  }
}

// More copies than are read back at once, and than one group of them: each read-back is
// judged as its own copy's, in the order they were made, the same on threads as without.
TEST(Verify, ManyCopiesReadBackAtOnceAreJudgedInTheirOrder) {
  if (const std::string why = test::WhyNoLoopVolume("ext4"); !why.empty()) GTEST_SKIP() << why;
  test::TempDir dir;
  std::vector<std::string> names;
  for (int i = 0; i < 1100; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "IMG_%04d.JPG", i);
    names.push_back(name);
    Photo(dir, name, "2006:08:30 18:42:11");
  }
  const std::string changed[] = {"IMG_0070.JPG", "IMG_1050.JPG"};
  for (const int workers : {0, 3}) {
    SCOPED_TRACE(testing::Message() << workers << " threads");
    test::LoopVolume volume("ext4", dir.Mkdir("volume" + std::to_string(workers)),
                            std::uint64_t{64} << 20);
    ASSERT_EQ(volume.why(), "");
    const std::string out = volume.mount();
    RunOptions options;
    options.verify = true;
    options.workers = workers;
    test::RecordingLog log;
    ChangeOnTheDisk progress(volume,
                             {out + "/20060830-" + changed[0], out + "/20060830-" + changed[1]});
    const RunSummary summary = RunBatch(dir / "in", names, out, options, log, progress);
    Lines expected;
    for (const std::string& name : names) expected.push_back(name + "-->20060830-" + name);
    for (const std::string& name : changed) {
      expected.push_back(name + "-->20060830-" + name +
                         " (not copied: read back from the disk, the copy differs from the "
                         "photo)");
    }
    expected.push_back("Finished.");
    EXPECT_EQ(log.lines, expected);
    EXPECT_EQ(summary.verified, 1098);
    EXPECT_EQ(summary.failedVerification, 2);
    EXPECT_EQ(progress.positions.back(), 1099);
    EXPECT_FALSE(test::Exists(out + "/20060830-" + changed[1]));
  }
}

// The copies in each folder are read back and judged there, all against one more read of
// each photo: a copy changed on the disk in the output folder, another in the backup folder.
TEST(Verify, TheCopiesInEveryFolderAreComparedWithTheirPhoto) {
  if (const std::string why = test::WhyNoLoopVolume("ext4"); !why.empty()) GTEST_SKIP() << why;
  test::TempDir dir;
  std::vector<std::string> names;
  for (int i = 0; i < 5; ++i) {
    names.push_back("IMG_" + std::to_string(i) + ".JPG");
    Photo(dir, names.back(), "2006:08:30 18:42:11");
  }
  test::LoopVolume volume("ext4", dir.Mkdir("volume"), std::uint64_t{32} << 20);
  ASSERT_EQ(volume.why(), "");
  const std::string out = volume.mount() + "/out", backup = volume.mount() + "/backup";
  ASSERT_TRUE(std::filesystem::create_directory(out) && std::filesystem::create_directory(backup));
  RunOptions options;
  options.verify = true;
  options.backups = {backup};
  options.workers = 2;
  test::RecordingLog log;
  ChangeOnTheDisk progress(volume, {out + "/20060830-IMG_3.JPG", backup + "/20060830-IMG_1.JPG"});
  const RunSummary summary = RunBatch(dir / "in", names, out, options, log, progress);
  Lines expected;
  for (const std::string& name : names) expected.push_back(name + "-->20060830-" + name);
  expected.push_back(
      "IMG_3.JPG-->20060830-IMG_3.JPG (not copied: read back from the disk, the copy differs "
      "from the photo)");
  expected.push_back("IMG_1.JPG-->20060830-IMG_1.JPG (not copied to " + backup +
                     ": read back from the disk, the copy differs from the photo)");
  expected.push_back("Finished.");
  EXPECT_EQ(log.lines, expected);
  EXPECT_FALSE(test::Exists(out + "/20060830-IMG_3.JPG"));
  EXPECT_FALSE(test::Exists(backup + "/20060830-IMG_1.JPG"));
  EXPECT_TRUE(test::Exists(backup + "/20060830-IMG_3.JPG"));
  EXPECT_EQ(summary.verified, 4);
  EXPECT_EQ(summary.failedVerification, 1);
  ASSERT_EQ(summary.backups.size(), 1u);
  EXPECT_EQ(summary.backups[0].verified, 4);
  EXPECT_EQ(summary.backups[0].failedVerification, 1);
  EXPECT_EQ(progress.positions.back(), 9);
}

// A video is read back in pieces, several at once: a change in any piece of its copy is
// caught, at the start, past the first piece and in the last bytes, with its photo's other
// copy whole.
TEST(Verify, AVideoChangedOnTheDiskInAnyPieceIsCaught) {
  if (const std::string why = test::WhyNoLoopVolume("ext4"); !why.empty()) GTEST_SKIP() << why;
  constexpr std::size_t kSize = (std::size_t{80} << 20) + 777;
  test::TempDir dir;
  std::string video = test::CameraJpeg("2006:08:30 18:42:11");
  video.resize(kSize);
  for (std::size_t i = 4096; i < kSize; i += 512) video[i] = static_cast<char>(i >> 9);
  dir.Mkdir("in");
  dir.Write("in/MVI_0001.JPG", video);
  for (const std::uint64_t at :
       {std::uint64_t{100}, (std::uint64_t{64} << 20) + 5, std::uint64_t{kSize} - 3}) {
    SCOPED_TRACE(testing::Message() << "changed at " << at);
    test::LoopVolume volume("ext4", dir.Mkdir("volume" + std::to_string(at)),
                            std::uint64_t{256} << 20);
    ASSERT_EQ(volume.why(), "");
    const std::string out = volume.mount() + "/out", backup = volume.mount() + "/backup";
    ASSERT_TRUE(std::filesystem::create_directory(out) &&
                std::filesystem::create_directory(backup));
    RunOptions options;
    options.verify = true;
    options.backups = {backup};
    test::RecordingLog log;
    ChangeOnTheDisk progress(volume, {out + "/20060830-MVI_0001.JPG"}, at);
    const RunSummary summary = RunBatch(dir / "in", {"MVI_0001.JPG"}, out, options, log, progress);
    EXPECT_EQ(summary.verified, 0);
    EXPECT_EQ(summary.failedVerification, 1);
    EXPECT_EQ(summary.backups[0].verified, 1);
    EXPECT_FALSE(test::Exists(out + "/20060830-MVI_0001.JPG"));
    EXPECT_TRUE(test::ReadFile(backup + "/20060830-MVI_0001.JPG") == video);
  }
}

}  // namespace
}  // namespace fotarel
