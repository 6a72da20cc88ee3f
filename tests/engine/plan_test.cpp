// SPDX-License-Identifier: GPL-3.0-or-later
// How a check ends, from real dry runs: the date folders it would fill, and what each folder
// copied into would take against its disk's free room; fotarel-cli --dry-run says the same.
#include <gtest/gtest.h>

#include <regex>

#include "Disk.h"
#include "Import.h"
#include "JpegBuilder.h"
#include "LoopVolume.h"
#include "Plan.h"
#include "RecordingSinks.h"
#include "RunProgram.h"
#include "TempDir.h"

namespace fotarel {
namespace {

std::uint64_t Blocks(const std::string& folder, std::uint64_t size) {
  const std::uint64_t block = platform::RoomOf(folder).block;
  return (size + block - 1) / block * block;
}

// Three photos of two months, of known sizes.
struct Card {
  test::TempDir in;
  std::string a = test::CameraJpeg("2006:08:30 18:42:11"),
              b = test::CameraJpeg("2006:08:31 09:00:00"),
              c = test::CameraJpeg("2006:09:01 12:00:00");
  Card() {
    a.resize(5000, 'a');
    b.resize(300000, 'b');
    c.resize(7000, 'c');
    in.Write("IMG_0001.JPG", a);
    in.Write("IMG_0002.JPG", b);
    in.Write("IMG_0003.JPG", c);
  }
};

ImportResult Check(const Card& card, const std::string& out, RunOptions run) {
  test::RecordingLog log;
  test::RecordingProgress progress;
  run.dryRun = true;
  return Import({.inputFolder = card.in.path(), .listing = {}, .outputFolder = out, .run = run},
                log, progress);
}

// The free room is the disk's as it is looked at: read back from the line.
std::string WithoutFreeRoom(std::string line) {
  return std::regex_replace(line, std::regex(", [0-9.]+ [kMG]?B free"), ", FREE");
}

TEST(Plan, DateFoldersAndTheOutputFolder) {
  const Card card;
  const test::TempDir out;
  RunOptions run;
  run.folders = "year/month";
  const ImportResult r = Check(card, out.path(), run);
  const std::uint64_t august = Blocks(out.path(), 5000) + Blocks(out.path(), 300000);
  const std::uint64_t september = Blocks(out.path(), 7000);
  ASSERT_EQ(r.plan.size(), 4u);
  EXPECT_EQ(r.plan[0], "Date folders to fill: 2");
  EXPECT_EQ(r.plan[1], "  2006/08: 2 files, " + SizeText(august));
  EXPECT_EQ(r.plan[2], "  2006/09: 1 file, " + SizeText(september));
  EXPECT_EQ(WithoutFreeRoom(r.plan[3]),
            out.path() + ": 3 files, " + SizeText(august + september) + " to copy, FREE");
  EXPECT_EQ(test::ListNames(out.path()), "");  // nothing written

  // Without date folders, the folder alone; a real run has no plan.
  EXPECT_EQ(Check(card, out.path(), {}).plan.size(), 1u);
  test::RecordingLog log;
  test::RecordingProgress progress;
  EXPECT_TRUE(
      Import({.inputFolder = card.in.path(), .listing = {}, .outputFolder = out.path(), .run = {}},
             log, progress)
          .plan.empty());
}

// A backup folder on the same disk shares its room: both say what they take together.
TEST(Plan, BackupOnTheSameDisk) {
  const Card card;
  const test::TempDir out, backup;
  RunOptions run;
  run.backups = {backup.path()};
  const ImportResult r = Check(card, out.path(), run);
  ASSERT_EQ(r.plan.size(), 2u);
  const std::uint64_t each =
      Blocks(out.path(), 5000) + Blocks(out.path(), 300000) + Blocks(out.path(), 7000);
  EXPECT_EQ(WithoutFreeRoom(r.plan[0]), out.path() + ": 3 files, " + SizeText(each) +
                                            " to copy, FREE (" + SizeText(2 * each) +
                                            " with the other folders there)");
  EXPECT_EQ(WithoutFreeRoom(r.plan[1]), backup.path() + ": 3 files, " + SizeText(each) +
                                            " to copy, FREE (" + SizeText(2 * each) +
                                            " with the other folders there)");
}

// On a small disk the check says the copies do not fit, beside the run's own refusal.
TEST(Plan, NotEnoughRoom) {
  if (const std::string why = test::WhyNoLoopVolume("ext4"); !why.empty()) GTEST_SKIP() << why;
  Card card;
  std::string big = test::CameraJpeg("2006:08:30 18:42:11");
  big.resize(std::size_t{40} << 20, 'x');
  card.in.Write("IMG_0004.JPG", big);
  const test::TempDir dir;
  test::LoopVolume disk("ext4", dir.Mkdir("disk"), std::uint64_t{32} << 20);
  ASSERT_EQ(disk.why(), "");
  const ImportResult r = Check(card, disk.mount(), {});
  ASSERT_EQ(r.plan.size(), 1u);
  EXPECT_TRUE(r.plan[0].ends_with(" free, not enough room")) << r.plan[0];
  EXPECT_NE(r.run.notStarted, "");
}

TEST(Plan, SizeText) {
  struct Case {
    std::uint64_t bytes;
    const char* text;
  };
  const Case cases[] = {{0, "0 bytes"},         {999, "999 bytes"},
                        {1000, "1 kB"},         {4096, "4 kB"},
                        {999499, "999 kB"},     {1000000, "1.0 MB"},
                        {5150000, "5.2 MB"},    {999999999, "1000.0 MB"},
                        {1000000000, "1.0 GB"}, {120449000000, "120.4 GB"}};
  for (const Case& c : cases) EXPECT_EQ(SizeText(c.bytes), c.text) << c.bytes;
}

// fotarel-cli --dry-run ends with the same lines, after its summary.
TEST(Plan, CliDryRun) {
  const Card card;
  const test::TempDir out, scratch;
  const test::ProgramResult r = test::RunProgram(
      FOTAREL_CLI, {card.in.path(), out.path(), "--dry-run", "--folders=year"}, scratch.path());
  EXPECT_EQ(r.status, 0) << r.err;
  const std::uint64_t all =
      Blocks(out.path(), 5000) + Blocks(out.path(), 300000) + Blocks(out.path(), 7000);
  const std::string tail = "Date folders to fill: 1\n  2006: 3 files, " + SizeText(all) + "\n" +
                           out.path() + ": 3 files, " + SizeText(all) + " to copy, FREE\n";
  const std::string err = WithoutFreeRoom(r.err);
  EXPECT_TRUE(err.ends_with(tail)) << r.err;
}

}  // namespace
}  // namespace fotarel
