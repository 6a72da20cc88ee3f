// SPDX-License-Identifier: GPL-3.0-or-later
// The verification against disks that lie: cards and outputs on real file systems on loop
// devices, their images on fotarel-faulty-disk-fs, which drops or flips writes and gets reads
// wrong once, as a worn card or a disk with a bad cache does. A copy read back from memory,
// or a photo read again from the card's cache, passes all of these; each must be caught.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Disk.h"
#include "FaultyDisk.h"
#include "Flush.h"
#include "JpegBuilder.h"
#include "LoopVolume.h"
#include "PastCache.h"
#include "RunProgram.h"
#include "TempDir.h"

namespace fotarel {
namespace {

namespace fs = std::filesystem;

// A photo past its first MiB, each byte its own.
std::string BigPhoto(int seed) {
  std::string bytes = test::CameraJpeg("2006:08:30 18:42:11");
  for (std::size_t i = 0; bytes.size() < (std::size_t{3} << 19); ++i)
    bytes += static_cast<char>((i * 7919 + static_cast<std::size_t>(seed) * 31) >> 3);
  return bytes;
}

std::string Flipped(std::string bytes, std::size_t at) {
  bytes[at] = static_cast<char>(~bytes[at]);
  return bytes;
}

test::ProgramResult Cli(const std::vector<std::string>& args, const std::string& scratch) {
  return test::RunProgram(FOTAREL_CLI, args, scratch);
}

// The verdict of a run with --verify: its last line that speaks of formatting the card.
std::string Verdict(const test::ProgramResult& run) {
  std::string verdict;
  for (const std::string* text : {&run.out, &run.err}) {
    std::size_t start = 0;
    for (std::size_t end; (end = text->find('\n', start)) != std::string::npos; start = end + 1) {
      const std::string line = text->substr(start, end - start);
      if (line.find("format") != std::string::npos) verdict = line;
    }
  }
  return verdict;
}

std::string Skip(const std::string& a, const std::string& b = {}) {
  return !a.empty() ? a : b;
}

// What stops a card or output on a faulty disk here, or empty.
std::string WhyNoFaultyVolume(const std::string& type) {
  if (const std::string why = test::WhyNoLoopVolume(type); !why.empty()) return why;
#ifndef FOTAREL_FAULTY_DISK_FS
  return "built without libfuse3";
#else
  return {};
#endif
}

TEST(PastCache, EachKindOfFileSystemSaysHowItsDiskIsReached) {
  if (const std::string why =
          Skip(test::WhyNoLoopVolume("ext4"), test::WhyNoLoopVolume("exfat-fuse"));
      !why.empty())
    GTEST_SKIP() << why;
  test::TempDir dir;
  test::LoopVolume ext4("ext4", dir.Mkdir("a"), std::uint64_t{32} << 20);
  test::LoopVolume exfat("exfat-fuse", dir.Mkdir("b"), std::uint64_t{32} << 20);
  ASSERT_EQ(ext4.why() + exfat.why(), "");
  const platform::DiskReach direct = platform::ReachOf(ext4.mount());
  EXPECT_EQ(direct.way, platform::PastCache::Direct);
  // exfat-fuse answers direct reads from its device's page cache: that one is let go of.
  const platform::DiskReach device = platform::ReachOf(exfat.mount());
  EXPECT_EQ(device.way, platform::PastCache::Device);
  EXPECT_EQ(device.device, exfat.device());
  EXPECT_EQ(platform::LetGoOfDevice(device), 0);
  // fusefat names no device: nothing this process can let go of.
  const std::string image = dir / "fat.img", fat = dir.Mkdir("fat");
  test::WriteFile(image, "");
  ASSERT_EQ(::truncate(image.c_str(), 32 << 20), 0);
  if (test::RunProgram("/usr/sbin/mkfs.vfat", {image}, dir.path()).status == 0 &&
      test::RunProgram("/usr/bin/fusefat", {"-o", "rw+", image, fat}, dir.path()).status == 0) {
    EXPECT_EQ(platform::ReachOf(fat).way, platform::PastCache::None);
    for (int attempt = 0; attempt < 50 && ::umount2(fat.c_str(), 0) != 0; ++attempt)
      ::usleep(100000);
  }
}

TEST(PastCache, FoldersOnTheCardsDiskAreTold) {
  if (const std::string why = test::WhyNoLoopVolume("ext4"); !why.empty()) GTEST_SKIP() << why;
  test::TempDir dir;
  test::LoopVolume card("ext4", dir.Mkdir("card"), std::uint64_t{48} << 20);
  test::LoopVolume other("ext4", dir.Mkdir("other"), std::uint64_t{16} << 20);
  ASSERT_EQ(card.why() + other.why(), "");
  const std::string inner = card.mount() + "/inner";
  fs::create_directories(inner);
  // A disk image kept on the card, mounted: formatting the card takes it too.
  test::LoopVolume onCard("ext4", inner, std::uint64_t{16} << 20);
  ASSERT_EQ(onCard.why(), "");
  fs::create_directories(card.mount() + "/DCIM/archive");
  const struct {
    const char* name;
    std::string folder;
    bool onTheCard;
  } cases[] = {
      {"the card itself", card.mount(), true},
      {"a folder on the card", card.mount() + "/DCIM/archive", true},
      {"an image on the card, mounted", onCard.mount(), true},
      {"another disk", other.mount(), false},
      {"the machine's own disk", dir.path(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::OnTheDiskOf(c.folder, card.mount() + "/DCIM"), c.onTheCard);
  }
}

// A copy whose bytes the disk changed behind its file system's back, while memory still
// holds them as written: at the first byte, past the first MiB, at the last.
TEST(ReadBack, ACopyChangedOnTheDiskIsCaughtWhereverTheChange) {
  if (const std::string why = test::WhyNoLoopVolume("ext4"); !why.empty()) GTEST_SKIP() << why;
  test::TempDir dir;
  const std::string video = std::string(FOTAREL_FORMATS_DIR) + "/FLIR_thermal.mp4";
  const struct {
    const char* name;
    std::string bytes;
  } files[] = {{"IMG_0001.JPG", BigPhoto(1)}, {"FLIR0001.MP4", test::ReadFile(video)}};
  test::LoopVolume out("ext4", dir.Mkdir("out"), std::uint64_t{32} << 20);
  ASSERT_EQ(out.why(), "");
  for (const auto& file : files) {
    ASSERT_GT(file.bytes.size(), std::size_t{1} << 20) << file.name;
    const std::string source = dir.Write(file.name, file.bytes);
    for (const std::size_t at :
         {std::size_t{0}, (std::size_t{1} << 20) + 1, file.bytes.size() - 1}) {
      SCOPED_TRACE(std::string(file.name) + " changed at " + std::to_string(at));
      const std::string copy = out.mount() + "/" + file.name;
      test::WriteFile(copy, file.bytes);
      ASSERT_EQ(platform::FlushFile(copy), 0);
      const std::int64_t where = out.ImageOffset(copy, at);
      ASSERT_GE(where, 0);
      ASSERT_EQ(out.WriteImage(static_cast<std::uint64_t>(where),
                               std::string(1, static_cast<char>(~file.bytes[at]))),
                "");
      EXPECT_EQ(test::ReadFile(copy), file.bytes) << "memory no longer holds the copy";
      EXPECT_EQ(platform::CompareWithDisk(source, copy).result, platform::ReadBack::Different);
      // A range of the file that ends just before the change, as a piece of a video is read
      // back, finds it whole; one that holds it does not.
      if (at >= platform::kDiskAlign) {
        const std::uint64_t start = at / platform::kDiskAlign * platform::kDiskAlign -
                                    platform::kDiskAlign;
        std::vector<platform::ReadBackResult> results;
        platform::CompareWithDisk(source, {copy}, results, {}, {start, at - start});
        EXPECT_EQ(results.front().result, platform::ReadBack::Same);
        platform::CompareWithDisk(source, {copy}, results, {}, {start, at - start + 1});
        EXPECT_EQ(results.front().result, platform::ReadBack::Different);
      }
      EXPECT_EQ(test::ReadFromDisk(copy), Flipped(file.bytes, at));
      ::unlink(copy.c_str());
    }
  }
}

// A photo whose bytes the card's disk holds otherwise than memory does, as after a bad first
// read: read again from the card, the change shows, on a card mounted to be written and on a
// read-only one (a locked card), whose direct reads may be answered from memory.
TEST(ReadBack, APhotoReadAgainComesFromTheCardNotFromMemory) {
  if (const std::string why = test::WhyNoLoopVolume("ext4"); !why.empty()) GTEST_SKIP() << why;
  for (const bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly ? "read-only card" : "card mounted to be written");
    test::TempDir dir;
    test::LoopVolume card("ext4", dir.Mkdir("card"), std::uint64_t{32} << 20);
    ASSERT_EQ(card.why(), "");
    const std::string bytes = BigPhoto(3);
    const std::string photo = card.mount() + "/IMG_0001.JPG";
    test::WriteFile(photo, bytes);
    ASSERT_EQ(platform::FlushFile(photo), 0);
    ASSERT_EQ(card.Remount(), "");
    // Read-only, as a locked card is mounted.
    if (readOnly) {
      ASSERT_EQ(::mount(nullptr, card.mount().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
          << std::strerror(errno);
    }
    const std::string copy = dir.Write("copy.jpg", bytes);
    // Now in memory, as a copy leaves it: read in one go, as a copy reads.
    const auto readWhole = [&] {
      std::string read(bytes.size(), '\0');
      const int fd = ::open(photo.c_str(), O_RDONLY | O_CLOEXEC);
      const ssize_t n = ::read(fd, read.data(), read.size());
      ::close(fd);
      return n == static_cast<ssize_t>(read.size()) && read == bytes;
    };
    EXPECT_TRUE(readWhole());
    for (const std::size_t at : {std::size_t{0}, (std::size_t{1} << 20) + 1, bytes.size() - 1}) {
      SCOPED_TRACE("changed at " + std::to_string(at));
      const std::int64_t where = card.ImageOffset(photo, at);
      ASSERT_GE(where, 0);
      ASSERT_EQ(card.WriteImage(static_cast<std::uint64_t>(where),
                                std::string(1, static_cast<char>(~bytes[at]))),
                "");
      EXPECT_EQ(platform::CompareWithDisk(photo, copy).result, platform::ReadBack::Different);
      ASSERT_EQ(card.WriteImage(static_cast<std::uint64_t>(where), std::string(1, bytes[at])), "");
      EXPECT_TRUE(readWhole());  // in memory again
    }
  }
}

// A card read wrong once, as a worn card is: the copy is made of the wrong bytes, and only the
// photo read again from the card, past its cache, shows it.
TEST(ReadBack, AWrongReadOfTheCardIsCaughtByReadingThePhotoAgain) {
  if (const std::string why = WhyNoFaultyVolume("ext4"); !why.empty()) GTEST_SKIP() << why;
  test::TempDir dir;
  test::FaultyDisk disk(dir.Mkdir("disk"));
  if (!disk.why().empty()) GTEST_SKIP() << disk.why();
  {
    test::LoopVolume card("ext4", dir.Mkdir("card"), std::uint64_t{32} << 20, {}, disk.folder());
    ASSERT_EQ(card.why(), "");
    const std::string photos = card.mount() + "/DCIM";
    fs::create_directories(photos);
    std::vector<std::string> bytes;
    for (int i = 0; i < 3; ++i) {
      bytes.push_back(BigPhoto(i));
      test::WriteFile(photos + "/IMG_000" + std::to_string(i) + ".JPG", bytes.back());
    }
    const std::string bad = photos + "/IMG_0001.JPG";
    ASSERT_EQ(platform::FlushFile(bad), 0);
    const std::int64_t at = card.ImageOffset(bad, (std::size_t{1} << 20) + 7);
    ASSERT_GE(at, 0);
    // Cold, as a card just put in: nothing of it in memory.
    ASSERT_EQ(card.Remount(), "");
    ASSERT_EQ(disk.Set("wrong-reads-once " + std::to_string(at) + " 1"), "");
    const std::string out = dir.Mkdir("archive");
    const test::ProgramResult run = Cli({photos, out, "--verify"}, dir.path());
    EXPECT_NE(disk.State().find("hits 1 spent"), std::string::npos) << disk.State();
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(Verdict(run).find("do not format the card"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("IMG_0001.JPG-->"), std::string::npos);
    EXPECT_FALSE(test::Exists(out + "/20060830-IMG_0001.JPG")) << "the wrong copy is kept";
    EXPECT_EQ(test::ReadFile(out + "/20060830-IMG_0000.JPG"), bytes[0]);
  }
}

// An exFAT output through exfat-fuse whose disk drops what is written: read back through
// FUSE, every copy is in memory as written; only from the device are they seen to be lost.
TEST(ReadBack, WritesAnExfatDiskDroppedAreCaughtPastTheDevicesCache) {
  if (const std::string why = WhyNoFaultyVolume("exfat-fuse"); !why.empty()) GTEST_SKIP() << why;
  test::TempDir dir;
  test::FaultyDisk disk(dir.Mkdir("disk"));
  if (!disk.why().empty()) GTEST_SKIP() << disk.why();
  const std::string card = dir.Mkdir("card");
  for (int i = 0; i < 4; ++i)
    test::WriteFile(card + "/IMG_000" + std::to_string(i) + ".JPG", BigPhoto(i));
  {
    test::LoopVolume out("exfat-fuse", dir.Mkdir("out"), std::uint64_t{64} << 20, {},
                         disk.folder());
    ASSERT_EQ(out.why(), "");
    const std::string archive = out.mount() + "/archive";
    fs::create_directories(archive);
    test::WriteFile(archive + "/kept.txt", "written before the disk failed");
    ASSERT_EQ(platform::FlushFile(archive + "/kept.txt"), 0);
    ::sync();
    ASSERT_EQ(disk.Set("drop-writes " + std::to_string(test::FaultyDisk::EndOfData(out.image()))),
              "");
    const test::ProgramResult run = Cli({card, archive, "--verify"}, dir.path());
    EXPECT_NE(disk.State().find("drop-writes"), std::string::npos);
    EXPECT_EQ(disk.State().find("hits 0"), std::string::npos) << "nothing was dropped";
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(Verdict(run).find("do not format the card"), std::string::npos) << run.err;
    EXPECT_EQ(Verdict(run), "0 copies verified, but 4 failed verification: do not format the card.")
        << run.out << run.err;
  }
}

// A FUSE file system whose disk this process cannot reach past the daemon (fusefat names
// none): its copies are read back, maybe from memory, and the verdict says so and what to do.
TEST(ReadBack, CopiesThatCannotBeReadFromTheDiskAreSaidSo) {
  if (::geteuid() != 0 || ::access("/dev/fuse", R_OK | W_OK) != 0 ||
      ::access("/usr/bin/fusefat", X_OK) != 0 || ::access("/usr/sbin/mkfs.vfat", X_OK) != 0)
    GTEST_SKIP() << "needs root, /dev/fuse, fusefat and mkfs.vfat";
  const std::string another = test::AnotherDisk();
  if (another.empty()) GTEST_SKIP() << "no second file system for the card";
  test::TempDir dir, cardDisk(another);
  const std::string card = cardDisk.Mkdir("card");
  test::WriteFile(card + "/IMG_0001.JPG", test::CameraJpeg("2006:08:30 18:42:11"));
  const std::string image = dir / "fat.img", fat = dir.Mkdir("fat");
  test::WriteFile(image, "");
  ASSERT_EQ(::truncate(image.c_str(), 32 << 20), 0);
  ASSERT_EQ(test::RunProgram("/usr/sbin/mkfs.vfat", {image}, dir.path()).status, 0);
  ASSERT_EQ(test::RunProgram("/usr/bin/fusefat", {"-o", "rw+", image, fat}, dir.path()).status, 0);
  const test::ProgramResult run = Cli({card, fat, "--verify"}, dir.path());
  for (int attempt = 0; attempt < 50 && ::umount2(fat.c_str(), 0) != 0; ++attempt) ::usleep(100000);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(Verdict(run), "0 copies verified, but 1 copy in " + fat +
                              " not read from the disk (unplug and plug in " + fat +
                              "'s disk, then run again with --verify): do not format the card.")
      << run.err;
}

// A flush that fails on the flusher's thread in the middle of a run is not forgotten by the
// run's last flush, which syncfs alone would report as clean.
TEST(FolderSync, AFailureInTheMiddleIsToldToTheLastFlush) {
  if (const std::string why = WhyNoFaultyVolume("ext4"); !why.empty()) GTEST_SKIP() << why;
  test::TempDir dir;
  test::FaultyDisk disk(dir.Mkdir("disk"));
  if (!disk.why().empty()) GTEST_SKIP() << disk.why();
  {
    test::LoopVolume out("ext4", dir.Mkdir("out"), std::uint64_t{32} << 20, "errors=continue",
                         disk.folder());
    ASSERT_EQ(out.why(), "");
    const std::string copy = out.mount() + "/copy";
    const int fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::fallocate(fd, 0, 0, 1 << 20), 0);
    ASSERT_EQ(::fsync(fd), 0);
    const std::int64_t at = out.ImageOffset(copy, 0);
    ASSERT_GE(at, 0);
    platform::FolderSync sync(out.mount());
    ASSERT_EQ(disk.Set("fail-writes " + std::to_string(at) + " " + std::to_string(1 << 20)), "");
    const std::string bytes(1 << 20, 'x');
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
    EXPECT_EQ(sync.Sync(), EIO);
    ASSERT_EQ(disk.Set(""), "");
    EXPECT_EQ(sync.Sync(), EIO) << "the failure was forgotten";
    platform::FolderSync later(out.mount());
    EXPECT_EQ(later.Sync(), 0) << "the fault layer still fails";
  }
}

}  // namespace
}  // namespace fotarel
