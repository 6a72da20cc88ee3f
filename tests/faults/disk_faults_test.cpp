// SPDX-License-Identifier: GPL-3.0-or-later
// The output's disk at fault, on a file system (XFS or ext4) of its own on a loop device.
//
// Power cuts in the middle of runs: the file system is shut down at a random moment of a run
// of fotarel-cli, with what its log holds on the disk and the data still in memory lost, as a
// power cut leaves them. Mounted again, every file under a photo's name must be the whole
// photo, nothing of someone else's replaced, and a run again must complete the import.
//
// A disk that fails its writes part way through a run: every copy that takes a name must hold
// its whole photo on the disk, and every other photo be refused with the disk's error.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BatchRun.h"
#include "Files.h"
#include "Flush.h"
#include "JpegBuilder.h"
#include "LoopVolume.h"
#include "RecordingSinks.h"
#include "RunProgram.h"
#include "System.h"
#include "TempDir.h"

namespace fotarel {
namespace {

namespace fs = std::filesystem;

constexpr int kPhotos = 240;

// The photos of a card over three months, of many sizes, each the only one of its bytes.
std::map<std::string, std::string> MakeCard(const std::string& folder) {
  std::map<std::string, std::string> photos;
  for (int i = 0; i < kPhotos; ++i) {
    const std::string name = "IMG_" + std::to_string(1000 + i) + ".JPG";
    const std::string date = "2006:0" + std::to_string(6 + i % 3) + ":30 18:42:11";
    std::string bytes = test::CameraJpeg(date);
    bytes += std::string(4000 + (i * 7919) % 300000, static_cast<char>('a' + i % 26));
    bytes += name;
    test::WriteFile(folder + "/" + name, bytes);
    photos[name] = bytes;
  }
  return photos;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The listed name a copy stands for: the part of its name after the date and "-"; under a
// counter, where the photos of a day share the date's name, the name that its bytes end
// with, as every photo's do.
std::string PhotoOf(const std::string& copy, const std::string& bytes) {
  const auto dash = copy.find('-');
  const std::string named = dash == std::string::npos ? std::string() : copy.substr(dash + 1);
  if (named.starts_with("IMG_")) return named;
  constexpr std::size_t kName = 12;  // IMG_1000.JPG
  return bytes.size() >= kName ? bytes.substr(bytes.size() - kName) : std::string();
}

struct CrashCase {
  const char* type;
  const char* name;
  std::vector<std::string> options;
  // On one processor: no threads read ahead; the run reads a ring of files, copying their
  // data, and then names them.
  bool oneProcessor = false;
  // The card on the output's own file system, where the copies are clones (XFS with
  // reflinks): named with no flush of their own.
  bool cardOnVolume = false;
};

// Every file under a photo's name is that photo whole; someone else's file is as it was.
// Returns the photos that have their copy.
std::vector<std::string> ExpectWholeCopies(const std::map<std::string, std::string>& files,
                                           const std::map<std::string, std::string>& photos) {
  std::vector<std::string> copied;
  for (const auto& [path, bytes] : files) {
    if (path == "notes.txt") {
      EXPECT_EQ(bytes, "mine") << "someone else's file was replaced";
      continue;
    }
    const std::string photo = PhotoOf(fs::path(path).filename().string(), bytes);
    const auto it = photos.find(photo);
    if (it == photos.end()) {
      ADD_FAILURE() << "a file under no photo's name: " << path;
      continue;
    }
    EXPECT_TRUE(bytes == it->second)
        << path << " holds " << bytes.size() << " bytes, not the photo's " << it->second.size();
    copied.push_back(photo);
  }
  return copied;
}

// A card on the archive's own file system, which clones (XFS with reflinks): its photos'
// copies share their blocks and take no room, so that a run into a folder there is not
// refused for room it does not need. Into another file system they still need all of it.
TEST(RoomForClones, ClonesOfPhotosOnTheirOwnFileSystemTakeNoRoom) {
  if (const std::string why = test::WhyNoLoopVolume("xfs"); !why.empty()) GTEST_SKIP() << why;
  test::TempDir dir;
  const std::string logs = dir.Mkdir("logs");
  test::LoopVolume volume("xfs", dir.Mkdir("volume"), std::uint64_t{320} << 20);
  ASSERT_EQ(volume.why(), "");
  const std::string card = volume.mount() + "/card";
  fs::create_directories(card);
  constexpr int kCardPhotos = 20;
  constexpr std::size_t kBytes = 3 << 20;
  for (int i = 0; i < kCardPhotos; ++i) {
    std::string bytes = test::CameraJpeg("2006:08:30 18:42:11");
    bytes += std::string(kBytes - bytes.size() - 4, static_cast<char>('a' + i));
    bytes += std::to_string(1000 + i);
    test::WriteFile(card + "/IMG_" + std::to_string(1000 + i) + ".JPG", bytes);
  }
  const std::string probe = card + "/IMG_1000.JPG";
  const std::string clone = volume.mount() + "/probe";
  if (test::RunProgram("/bin/cp", {"--reflink=always", probe, clone}, logs).status != 0)
    GTEST_SKIP() << "this XFS does not clone (mkfs.xfs -m reflink=1)";
  fs::remove(clone);
  // 60 MB of photos, and less than half of it free.
  const std::string filler = volume.mount() + "/filler";
  struct statvfs room;
  ASSERT_EQ(::statvfs(volume.mount().c_str(), &room), 0);
  const std::uint64_t free = std::uint64_t{room.f_bavail} * room.f_frsize;
  ASSERT_EQ(test::RunProgram("/usr/bin/fallocate",
                             {"-l", std::to_string(free - (24u << 20)), filler}, logs)
                .status,
            0);
  for (const bool dry : {true, false}) {
    SCOPED_TRACE(dry ? "dry run" : "run");
    const std::string out = volume.mount() + "/out";
    fs::create_directories(out);
    std::vector<std::string> args{card, out};
    if (dry) args.push_back("--dry-run");
    const test::ProgramResult run = test::RunProgram(FOTAREL_CLI, args, logs);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Finished.");
    EXPECT_EQ(test::ListNames(out).empty(), dry);
  }
  EXPECT_EQ(test::ReadFile(volume.mount() + "/out/20060830-IMG_1019.JPG").size(), kBytes);
  // Onto another file system, the same photos are copies that take their room.
  test::LoopVolume other("xfs", dir.Mkdir("other"), std::uint64_t{320} << 20);
  ASSERT_EQ(other.why(), "");
  ASSERT_EQ(::statvfs(other.mount().c_str(), &room), 0);
  ASSERT_EQ(test::RunProgram(
                "/usr/bin/fallocate",
                {"-l", std::to_string(std::uint64_t{room.f_bavail} * room.f_frsize - (24u << 20)),
                 other.mount() + "/filler"},
                logs)
                .status,
            0);
  fs::create_directories(other.mount() + "/out");
  const test::ProgramResult refused =
      test::RunProgram(FOTAREL_CLI, {card, other.mount() + "/out"}, logs);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.out.find("Not enough space in " + other.mount() + "/out"), std::string::npos)
      << refused.out;
}

// Where the copies are clones that the file system logs before their names (XFS), each is
// cloned at its turn and named with no flush of its own and no flush of a group: the run's
// one flush is its last, for the names. Elsewhere on the same disk the copies are flushed.
TEST(Clones, AreNamedWithoutFlushesWhereTheLogKeepsThemInOrder) {
  if (const std::string why = test::WhyNoLoopVolume("xfs"); !why.empty()) GTEST_SKIP() << why;
  test::TempDir dir;
  const std::string logs = dir.Mkdir("logs");
  test::LoopVolume volume("xfs", dir.Mkdir("volume"), std::uint64_t{320} << 20);
  ASSERT_EQ(volume.why(), "");
  const std::string card = volume.mount() + "/card";
  fs::create_directories(card);
  const auto photos = MakeCard(card);
  std::vector<std::string> names;
  for (const auto& [name, bytes] : photos) names.push_back(name);
  if (test::RunProgram("/bin/cp",
                       {"--reflink=always", card + "/" + names[0], volume.mount() + "/probe"}, logs)
          .status != 0)
    GTEST_SKIP() << "this XFS does not clone (mkfs.xfs -m reflink=1)";
  for (const bool sameDisk : {true, false}) {
    SCOPED_TRACE(sameDisk ? "clones" : "copies from another file system");
    const std::string from = sameDisk ? card : dir.Mkdir("card");
    if (!sameDisk) MakeCard(from);
    const std::string out = volume.mount() + (sameDisk ? "/out" : "/out2");
    fs::create_directories(out);
    test::RecordingLog log;
    test::RecordingProgress progress;
    const platform::FlushCount before = platform::Flushes();
    const RunSummary summary = RunBatch(from, names, out, RunOptions{}, log, progress);
    const platform::FlushCount after = platform::Flushes();
    EXPECT_EQ(summary.copied, kPhotos);
    EXPECT_EQ(ExpectWholeCopies(test::FilesBelow(out), photos).size(), photos.size());
    if (sameDisk) {
      EXPECT_EQ(after.fileSystems - before.fileSystems, 1u);
      EXPECT_EQ(after.files - before.files, 0u);
    } else {
      EXPECT_GT(after.fileSystems - before.fileSystems + after.files - before.files, 1u);
    }
  }
}

void PrintTo(const CrashCase& c, std::ostream* out) {
  *out << c.name;
}

class Crash : public ::testing::TestWithParam<CrashCase> {};

TEST_P(Crash, EveryNameHoldsItsWholePhotoAndARunAgainCompletesTheImport) {
  const CrashCase& c = GetParam();
  if (const std::string why = test::WhyNoLoopVolume(c.type); !why.empty()) GTEST_SKIP() << why;
  test::TempDir dir;
  test::LoopVolume volume(c.type, dir.Mkdir("volume"), std::uint64_t{320} << 20);
  ASSERT_EQ(volume.why(), "");
  const std::string logs = dir.Mkdir("logs");
  std::string card = dir.Mkdir("card");
  if (c.cardOnVolume) {
    card = volume.mount() + "/card";
    fs::create_directories(card);
  }
  const auto photos = MakeCard(card);
  if (c.cardOnVolume) {
    ::sync();  // the card itself is on the disk before any power cut
    const std::string probe = volume.mount() + "/probe";
    ASSERT_EQ(test::RunProgram("/bin/cp", {"--reflink=always", card + "/IMG_1000.JPG", probe}, logs)
                  .status,
              0)
        << "this XFS does not clone";
    fs::remove(probe);
  }
  const std::string out = volume.mount() + "/out";
  std::vector<std::string> args{card, out};
  args.insert(args.end(), c.options.begin(), c.options.end());
  std::string program = FOTAREL_CLI;
  if (c.oneProcessor) {
    program = "/usr/bin/taskset";
    if (::access(program.c_str(), X_OK) != 0) GTEST_SKIP() << "no taskset (Debian: util-linux)";
    args.insert(args.begin(), {"-c", "0", FOTAREL_CLI});
  }

  std::random_device seed;
  const unsigned start = seed();
  std::mt19937 random(start);
  SCOPED_TRACE(testing::Message() << "random seed " << start);
  constexpr int kCrashes = 8;
  for (int crash = 0; crash < kCrashes; ++crash) {
    SCOPED_TRACE(testing::Message() << "crash " << crash);
    fs::remove_all(out);
    fs::create_directories(out);
    test::WriteFile(out + "/notes.txt", "mine");
    ::sync();

    // The moment: after a random number of the run's lines, and a little more.
    const std::size_t lines = random() % kPhotos;
    const auto more = std::chrono::microseconds(random() % 3000);
    test::Started run(program, args, logs);
    const std::string log = run.OutputPath();
    for (int i = 0; i < 20000 && Lines(test::ReadFile(log)).size() < lines && !run.Ended(); ++i)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    std::this_thread::sleep_for(more);
    ASSERT_TRUE(volume.Shutdown(true));
    const test::ProgramResult crashed = run.Finish();
    EXPECT_TRUE(crashed.status == 0 || crashed.status == 1) << crashed.err;
    ASSERT_EQ(volume.Remount(), "");

    // A copy whose name had not reached the disk is gone, not partial.
    ExpectWholeCopies(test::FilesBelow(out), photos);

    const test::ProgramResult again = test::RunProgram(program, args, logs);
    EXPECT_EQ(again.status, 0) << again.out << again.err;
    const auto all = ExpectWholeCopies(test::FilesBelow(out), photos);
    EXPECT_EQ(all.size(), photos.size());
    if (HasFailure()) break;
  }
}

const CrashCase kCases[] = {
    {"xfs", "xfs", {}},
    {"xfs", "xfs_date_folders", {"--folders=year/month"}},
    {"xfs", "xfs_one_processor", {}, true},
    {"xfs", "xfs_clones", {}, false, true},
    {"xfs", "xfs_clones_date_folders", {"--folders=year/month"}, false, true},
    {"ext4", "ext4", {}},
    {"ext4", "ext4_date_folders", {"--folders=year/month"}},
    {"ext4", "ext4_one_processor", {"--folders=year/month"}, true},
    // Bursts: the photos of a day share its name, and each takes the next counter.
    {"ext4", "ext4_burst", {"--pieces=year,month,day", "--on-clash=counter"}},
    {"ext4", "ext4_burst_one_processor", {"--pieces=year,month,day", "--on-clash=counter"}, true},
};

INSTANTIATE_TEST_SUITE_P(PowerCut, Crash, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A test that takes a mount table of its own while this volume is mounted (the window's
// tests do, for the cards they mount) must not keep the volume: a copy kept there keeps the
// shut-down file system alive, and the mount that follows gets it back, unreadable. A copy
// that some other program keeps a moment is waited out by the mount again.
TEST(OwnMountTable, LetsGoOfTheVolumesOfOtherTests) {
  if (const std::string why = test::WhyNoLoopVolume("ext4"); !why.empty()) GTEST_SKIP() << why;
  struct Case {
    std::string_view name;
    bool own;    // through OwnMountTable, kept until the volume is read; else a bare copy
    int holdMs;  // a bare copy's life
  };
  for (const Case& c :
       {Case{"a table of a test's own", true, 0}, Case{"a bare copy kept a moment", false, 300}}) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    test::LoopVolume volume("ext4", dir.Mkdir("volume"), std::uint64_t{64} << 20);
    ASSERT_EQ(volume.why(), "");
    test::WriteFile(volume.mount() + "/notes.txt", "mine");
    ::sync();
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
      const bool taken =
          c.own ? test::OwnMountTable()
                : ::unshare(CLONE_NEWNS) == 0 &&
                      ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
      char own = taken ? 'y' : 'n';
      if (::write(ready[1], &own, 1) != 1) ::_exit(1);
      if (c.own)
        (void)!::read(done[0], &own, 1);
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(c.holdMs));
      ::_exit(0);
    }
    char own = 'n';
    const bool told = ::read(ready[0], &own, 1) == 1;
    const bool cut = told && own == 'y' && volume.Shutdown(true);
    const std::string remounted = cut ? volume.Remount() : "";
    std::string notes;
    try {
      if (cut) notes = test::ReadFile(volume.mount() + "/notes.txt");
    } catch (const std::exception& e) {
      notes = e.what();
    }
    (void)!::write(done[1], "x", 1);
    ::waitpid(other, nullptr, 0);
    for (const int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
    if (own != 'y') GTEST_SKIP() << "no mount table of a process's own here";
    ASSERT_TRUE(cut);
    ASSERT_EQ(remounted, "");
    EXPECT_EQ(notes, "mine");
  }
}

// A disk whose store runs out part way through the copies: the loop device fails each write
// to the free space past its first few megabytes.
TEST(FailingDisk, CopiesThatDoNotReachTheDiskAreRefusedAndNeverNamed) {
  if (const std::string why = test::WhyNoLoopVolume("ext4"); !why.empty()) GTEST_SKIP() << why;
  test::TempDir dir;
  const std::string card = dir.Mkdir("card"), disk = dir.Mkdir("disk");
  const auto photos = MakeCard(card);
  ASSERT_EQ(::mount("fotarel-disk", disk.c_str(), "tmpfs", 0, "size=112m"), 0);
  struct Unmount {
    std::string at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{disk};
  std::vector<std::string> names;
  for (const auto& [name, bytes] : photos) names.push_back(name);
  {
    // A write that fails costs its file only, not the whole file system: no abort on errors,
    // nor for data written into unwritten extents.
    test::LoopVolume volume("ext4", disk, std::uint64_t{96} << 20,
                            "errors=continue,dioread_lock,data=writeback");
    ASSERT_EQ(volume.why(), "");
    ASSERT_EQ(volume.FailWritesPast(std::uint64_t{12} << 20), "");
    const std::string out = volume.mount() + "/out";
    fs::create_directories(out);
    test::RecordingLog log;
    test::RecordingProgress progress;
    const RunSummary summary = RunBatch(card, names, out, RunOptions{}, log, progress);

    int refused = 0;
    for (const std::string& line : log.lines) {
      const auto arrow = line.find("-->");
      if (arrow == std::string::npos) continue;
      const std::string photo = line.substr(0, arrow);
      // The disk's own error.
      if (const auto why = line.find(" (not copied: "); why != std::string::npos) {
        ++refused;
        EXPECT_FALSE(test::Exists(out + "/" + line.substr(arrow + 3, why - arrow - 3))) << line;
        continue;
      }
      EXPECT_EQ(line.find(' '), std::string::npos) << line;
      EXPECT_TRUE(test::ReadFromDisk(out + "/" + line.substr(arrow + 3)) == photos.at(photo))
          << line << ": not the whole photo on the disk";
    }
    EXPECT_GT(refused, 0) << "the disk never failed";
    EXPECT_GT(summary.copied, 0);
    EXPECT_EQ(summary.refused, refused);
    EXPECT_EQ(summary.copied + refused, kPhotos);
  }
}

// A bar that shuts the volume down at the last file's turn, after its copy: the final flush
// then fails, its log not on the disk.
class ShutdownAtTheEnd : public test::RecordingProgress {
 public:
  explicit ShutdownAtTheEnd(test::LoopVolume& volume) : volume_(volume) {}
  void Position(int position) override {
    RecordingProgress::Position(position);
    if (position == maximum) {
      EXPECT_TRUE(volume_.Shutdown(false));
    }
  }

 private:
  test::LoopVolume& volume_;
};

// IMG_0.JPG to IMG_4.JPG in `card`, all taken at 2006:08:30 18:42:11; their names.
std::vector<std::string> FivePhotosOfOneSecond(const std::string& card) {
  std::vector<std::string> names;
  for (int i = 0; i < 5; ++i) {
    names.push_back("IMG_" + std::to_string(i) + ".JPG");
    test::WriteFile(card + "/" + names.back(), test::CameraJpeg("2006:08:30 18:42:11"));
  }
  return names;
}

// The copies that the failed final flush cannot show to be on the disk are refused, each
// with its line, and not counted as copied; "Finished." is not said.
TEST(FailingDisk, CopiesTheFinalFlushFailsForAreRefused) {
  if (const std::string why = test::WhyNoLoopVolume("ext4"); !why.empty()) GTEST_SKIP() << why;
  test::TempDir dir;
  const std::string card = dir.Mkdir("card");
  const std::vector<std::string> names = FivePhotosOfOneSecond(card);
  test::LoopVolume volume("ext4", dir.Mkdir("volume"), std::uint64_t{64} << 20);
  ASSERT_EQ(volume.why(), "");
  test::RecordingLog log;
  ShutdownAtTheEnd progress(volume);
  const RunSummary summary = RunBatch(card, names, volume.mount(), RunOptions{}, log, progress);

  std::vector<std::string> expected;
  for (const std::string& name : names) expected.push_back(name + "-->20060830-" + name);
  const std::string lost = " (not copied: not flushed to disk: " + platform::ErrorText(EIO) +
                           "; it could not be removed: " + platform::ErrorText(EIO) + ")";
  for (const std::string& name : names) expected.push_back(name + "-->20060830-" + name + lost);
  expected.push_back("The copies could not be flushed to disk: " + platform::ErrorText(EIO));
  EXPECT_EQ(log.lines, expected);
  EXPECT_EQ(summary.copied, 0);
  EXPECT_EQ(summary.refused, 5);
  EXPECT_EQ(summary.flushError, EIO);
  EXPECT_FALSE(summary.AllDone());
}

// With the copies read back, those that the failed final flush refused are refused once: they
// are not read back, nor counted again when their read-back fails.
TEST(FailingDisk, CopiesTheFinalFlushRefusedAreNotReadBack) {
  if (const std::string why = test::WhyNoLoopVolume("ext4"); !why.empty()) GTEST_SKIP() << why;
  test::TempDir dir;
  const std::string card = dir.Mkdir("card");
  const std::vector<std::string> names = FivePhotosOfOneSecond(card);
  test::LoopVolume volume("ext4", dir.Mkdir("volume"), std::uint64_t{64} << 20);
  ASSERT_EQ(volume.why(), "");
  test::RecordingLog log;
  ShutdownAtTheEnd progress(volume);
  RunOptions options;
  options.verify = true;
  const RunSummary summary = RunBatch(card, names, volume.mount(), options, log, progress);
  EXPECT_EQ(summary.copied, 0);
  EXPECT_EQ(summary.refused, 5);
  EXPECT_EQ(summary.failedVerification, 0);
  EXPECT_EQ(summary.verified, 0);
}

}  // namespace
}  // namespace fotarel
