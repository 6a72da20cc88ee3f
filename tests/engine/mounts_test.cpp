// SPDX-License-Identifier: GPL-3.0-or-later
// The mount table, the cards in it, its watch and a card's eject, on a real loop-mounted
// volume; fotarel-cli --eject after its verdict, and never otherwise. UDisks2 is kept out of
// reach (a bus address that leads nowhere), so the eject is this process's own unmount; or
// runs on a bus of the test's own, with a udev of the test's own that tells it of the card.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include "JpegBuilder.h"
#include "LoopVolume.h"
#include "Mounts.h"
#include "RunProgram.h"
#include "ScopedEnv.h"
#include "TempDir.h"

namespace fotarel::platform {
namespace {

// A mount table of the test's own, made before any thread starts: the watch sees only the
// volumes this test mounts, and no other process sees them.
const bool kOwnMounts = test::OwnMountTable();

TEST(Mounts, ParsesTheTable) {
  const std::vector<Mount> mounts = ParseMounts(
      "sysfs /sys sysfs rw,nosuid 0 0\n"
      "/dev/sdb1 /media/me/EOS_DIGITAL vfat rw,uid=1000 0 0\n"
      "/dev/sdc1 /media/me/My\\040Card exfat rw 0 0\n"
      "/dev/sdd1 /mnt/back\\134slash\\011tab ext4 rw 0 0\n"
      "broken\n");
  ASSERT_EQ(mounts.size(), 4u);
  EXPECT_EQ(mounts[1].device, "/dev/sdb1");
  EXPECT_EQ(mounts[1].folder, "/media/me/EOS_DIGITAL");
  EXPECT_EQ(mounts[1].type, "vfat");
  EXPECT_EQ(mounts[2].folder, "/media/me/My Card");
  EXPECT_EQ(mounts[3].folder, "/mnt/back\\slash\ttab");
}

TEST(Mounts, TheMountOfAPath) {
  const std::vector<Mount> mounts = ParseMounts(
      "/dev/sda1 / ext4 rw 0 0\n/dev/sdb1 /media/card vfat rw 0 0\n"
      "/dev/sdc1 /media/card2 vfat rw 0 0\n/dev/sdd1 /media/card vfat rw 0 0\n");
  struct Case {
    const char* path;
    const char* device;
  };
  const Case cases[] = {{"/home/me", "/dev/sda1"},
                        {"/media/card", "/dev/sdd1"},  // the later of two at one folder
                        {"/media/card/DCIM/100CANON", "/dev/sdd1"},
                        {"/media/card2/DCIM", "/dev/sdc1"},
                        {"/media/cards", "/dev/sda1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::optional<Mount> m = MountOf(mounts, c.path);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->device, c.device);
  }
}

// A bus address that leads nowhere: UDisks2 is not running there.
class NoUDisks : public ::testing::Test {
 protected:
  test::ScopedEnv bus_{"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/fotarel-test-bus"};
};

// Mounting and unmounting a card are seen by the watch; the card is found by its DCIM
// folder, named by its folder when its volume has no label, and ejected.
TEST_F(NoUDisks, CardFoundWatchedAndEjected) {
  if (const std::string why = test::WhyNoLoopVolume("ext4"); !why.empty()) GTEST_SKIP() << why;
  if (!kOwnMounts)
    GTEST_SKIP() << "no mount table of the test's own here (in a chroot there is no root mount to "
                    "make private), so other tests' mounts would come between";
  const test::TempDir dir;
  MountWatch watch;
  ASSERT_GE(watch.descriptor(), 0);
  EXPECT_FALSE(watch.Changed());
  const std::string where = dir.Mkdir("EOS_DIGITAL");
  test::LoopVolume volume("ext4", where, std::uint64_t{16} << 20);
  ASSERT_EQ(volume.why(), "");
  EXPECT_TRUE(watch.Changed(2000));
  EXPECT_FALSE(watch.Changed());

  const auto cardAt = [&] {
    for (const Card& card : FindCards(ReadMounts()))
      if (card.mount.folder == volume.mount()) return std::optional<Card>(card);
    return std::optional<Card>();
  };
  EXPECT_FALSE(cardAt()) << "no DCIM folder yet";
  std::filesystem::create_directory(volume.mount() + "/DCIM");
  const std::optional<Card> card = cardAt();
  ASSERT_TRUE(card);
  EXPECT_EQ(card->mount.device.rfind("/dev/loop", 0), 0u) << card->mount.device;
  EXPECT_EQ(card->label, std::filesystem::path(volume.mount()).filename().string());
  EXPECT_EQ(MountOfFolder(volume.mount() + "/DCIM")->folder, volume.mount());

  const EjectResult ejected = EjectCard(card->mount);
  EXPECT_EQ(ejected.error, "");
  EXPECT_FALSE(ejected.throughUDisks);
  EXPECT_TRUE(watch.Changed(2000));
  EXPECT_FALSE(cardAt());
  // Gone already: a second eject says why it cannot.
  EXPECT_NE(EjectCard(card->mount).error, "");
}

// The card is busy while a file on it is open: the eject says so, and the card stays.
TEST_F(NoUDisks, BusyCardStays) {
  if (const std::string why = test::WhyNoLoopVolume("ext4"); !why.empty()) GTEST_SKIP() << why;
  const test::TempDir dir;
  test::LoopVolume volume("ext4", dir.Mkdir("card"), std::uint64_t{16} << 20);
  ASSERT_EQ(volume.why(), "");
  std::filesystem::create_directory(volume.mount() + "/DCIM");
  FILE* open = std::fopen((volume.mount() + "/DCIM/held").c_str(), "w");
  ASSERT_TRUE(open);
  const EjectResult ejected = EjectCard(*MountOfFolder(volume.mount()));
  EXPECT_NE(ejected.error, "");
  EXPECT_TRUE(MountOfFolder(volume.mount() + "/DCIM")->folder == volume.mount());
  std::fclose(open);
}

// A real UDisks2 on a bus of the test's own: a card it knows nothing of (a loop device
// mounted by hand, as here, where no udev tells it of devices) is unmounted by the process.
class PrivateBus : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"/usr/bin/dbus-daemon", "/usr/libexec/udisks2/udisksd"})
      if (::access(tool, X_OK) != 0) GTEST_SKIP() << tool << " is not installed (Debian: udisks2)";
    const std::string config = dir_.Write("bus.conf", R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>system</type><listen>unix:path=)" + (dir_ / "socket") +
                                                          R"(</listen>
<auth>EXTERNAL</auth><policy context="default"><allow user="*"/><allow own="*"/>
<allow send_destination="*"/><allow receive_sender="*"/></policy></busconfig>
)");
    bus_ = Spawn({"/usr/bin/dbus-daemon", "--config-file=" + config, "--nofork"});
    address_ = std::make_unique<test::ScopedEnv>("DBUS_SYSTEM_BUS_ADDRESS",
                                                 "unix:path=" + (dir_ / "socket"));
    for (int i = 0; i < 100 && ::access((dir_ / "socket").c_str(), F_OK) != 0; ++i) ::usleep(20000);
    udisks_ = Spawn({"/usr/libexec/udisks2/udisksd", "--no-sigint"}, dir_ / "udisksd.log");
    // Up once its name is on the bus: the ResolveDevice call of an eject then reaches it.
    for (int i = 0; i < 150 && !NameOwned(); ++i) ::usleep(20000);
    if (!NameOwned()) GTEST_SKIP() << "udisksd does not start on a private bus here";
  }
  void TearDown() override {
    for (pid_t pid : {udisks_, bus_}) {
      if (pid <= 0) continue;
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  }
  // Its output to `log`, or nowhere.
  static pid_t Spawn(const std::vector<std::string>& args, const std::string& log = "/dev/null") {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&quiet, 1, 2);
    if (posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&quiet);
    return pid;
  }
  bool NameOwned() {
    const test::ProgramResult r = test::RunProgram(
        "/usr/bin/busctl", {"--system", "status", "org.freedesktop.UDisks2"}, dir_.path());
    return r.status == 0;
  }

  test::TempDir dir_;
  pid_t bus_ = -1, udisks_ = -1;
  std::unique_ptr<test::ScopedEnv> address_;
};

TEST_F(PrivateBus, CardUnknownToUDisksIsUnmounted) {
  if (const std::string why = test::WhyNoLoopVolume("ext4"); !why.empty()) GTEST_SKIP() << why;
  test::LoopVolume volume("ext4", dir_.Mkdir("card"), std::uint64_t{16} << 20);
  ASSERT_EQ(volume.why(), "");
  std::filesystem::create_directory(volume.mount() + "/DCIM");
  const EjectResult ejected = EjectCard(*MountOfFolder(volume.mount()));
  EXPECT_EQ(ejected.error, "");
  EXPECT_FALSE(ejected.throughUDisks);
  EXPECT_NE(MountOfFolder(volume.mount())->folder, volume.mount());
  EXPECT_TRUE(NameOwned()) << "udisksd went away";
}

// The same with a udev of the test's own, started before UDisks2: it hears of the loop device
// as it is set up, probes its file system (its one rule: blkid on loop devices), and passes
// it on to UDisks2, which then unmounts the card itself. All that udev writes goes to folders
// of this process's own mount table: /run and the rules under a tmpfs, /dev/block and
// /dev/char (its links to every device node) too. What it tells goes to a network of the
// process's own: another test's UDisks2 hears nothing of it (the kernel's own news of devices
// reaches every network).
class PrivateUdev : public PrivateBus {
 protected:
  void SetUp() override {
    static constexpr const char* kUdevd = "/lib/systemd/systemd-udevd";
    if (::access(kUdevd, X_OK) != 0) GTEST_SKIP() << kUdevd << " is not installed (Debian: udev)";
    if (!kOwnMounts) GTEST_SKIP() << "no mount table of the test's own here for udev's folders";
    ASSERT_EQ(::unshare(CLONE_NEWNET), 0) << std::strerror(errno);
    for (const char* folder : {"/run", "/usr/lib/udev/rules.d", "/etc/udev/rules.d"}) {
      ASSERT_EQ(::mount("fotarel-test", folder, "tmpfs", 0, "size=1m"), 0) << folder;
      mounted_.push_back(folder);
    }
    for (const char* folder : {"/dev/block", "/dev/char"}) {
      if (::mkdir(folder, 0755) == 0) made_.push_back(folder);
      ASSERT_EQ(::mount("fotarel-test", folder, "tmpfs", 0, "size=1m"), 0) << folder;
      mounted_.push_back(folder);
    }
    std::filesystem::create_directories("/run/udev/rules.d");
    test::WriteFile("/run/udev/rules.d/90-fotarel-test.rules",
                    "SUBSYSTEM==\"block\", KERNEL==\"loop*\", IMPORT{builtin}=\"blkid\"\n");
    udevd_ = Spawn({kUdevd}, dir_ / "udevd.log");
    for (int i = 0; i < 100 && ::access("/run/udev/control", F_OK) != 0; ++i) ::usleep(20000);
    ASSERT_EQ(::access("/run/udev/control", F_OK), 0) << test::ReadFile(dir_ / "udevd.log");
    PrivateBus::SetUp();
  }
  void TearDown() override {
    PrivateBus::TearDown();
    if (udevd_ > 0) {
      ::kill(udevd_, SIGTERM);
      ::waitpid(udevd_, nullptr, 0);
    }
    for (auto folder = mounted_.rbegin(); folder != mounted_.rend(); ++folder)
      ::umount2(*folder, MNT_DETACH);
    // Left to another test's udev where one runs at the same time (it has them mounted).
    for (const char* folder : made_) ::rmdir(folder);
  }

  pid_t udevd_ = -1;
  std::vector<const char*> mounted_, made_;
};

// UDisks2 unmounts the card. A loop device has no drive to power off, so that is all it can
// do here: the card is unmounted, not powered off.
TEST_F(PrivateUdev, CardKnownToUDisksIsUnmountedByIt) {
  if (const std::string why = test::WhyNoLoopVolume("ext4"); !why.empty()) GTEST_SKIP() << why;
  test::LoopVolume volume("ext4", dir_.Mkdir("card"), std::uint64_t{16} << 20);
  ASSERT_EQ(volume.why(), "");
  std::filesystem::create_directory(volume.mount() + "/DCIM");
  const Mount card = *MountOfFolder(volume.mount());
  // Until udev has told UDisks2 of the device: its file system is then among UDisks2's.
  for (int i = 0; i < 150; ++i) {
    const test::ProgramResult r = test::RunProgram(
        "/usr/bin/busctl",
        {"--system", "call", "org.freedesktop.UDisks2", "/org/freedesktop/UDisks2/Manager",
         "org.freedesktop.UDisks2.Manager", "GetBlockDevices", "a{sv}", "0"},
        dir_.path());
    if (r.out.find("/" + std::filesystem::path(card.device).filename().string() + "\"") !=
        std::string::npos)
      break;
    ::usleep(20000);
  }
  const EjectResult ejected = EjectCard(card);
  EXPECT_EQ(ejected.error, "");
  EXPECT_TRUE(ejected.throughUDisks);
  EXPECT_FALSE(ejected.poweredOff);
  EXPECT_NE(MountOfFolder(volume.mount())->folder, volume.mount());
  EXPECT_NE(test::ReadFile(dir_ / "udisksd.log").find("Unmounted " + card.device), std::string::npos)
      << test::ReadFile(dir_ / "udisksd.log");
}

struct CliCard {
  const test::TempDir dir;
  test::LoopVolume volume{"ext4", dir.Mkdir("card"), std::uint64_t{16} << 20};
  std::string dcim, out = dir.Mkdir("out");
  CliCard() {
    dcim = volume.mount() + "/DCIM";
    std::filesystem::create_directories(dcim + "/100CANON");
    test::WriteFile(dcim + "/100CANON/IMG_0001.JPG", test::CameraJpeg("2006:08:30 18:42:11"));
  }
  bool Mounted() const { return MountOfFolder(volume.mount())->folder == volume.mount(); }
  test::ProgramResult Cli(std::vector<std::string> options) const {
    std::vector<std::string> args{dcim, out, "-r"};
    args.insert(args.end(), options.begin(), options.end());
    return test::RunProgram(FOTAREL_CLI, args, dir.path());
  }
};

TEST_F(NoUDisks, CliEjectsOnlyAfterTheVerdict) {
  if (const std::string why = test::WhyNoLoopVolume("ext4"); !why.empty()) GTEST_SKIP() << why;
  {
    const CliCard card;
    ASSERT_EQ(card.volume.why(), "");
    const test::ProgramResult unverified = card.Cli({"--eject"});
    EXPECT_EQ(unverified.status, 1);
    EXPECT_NE(unverified.err.find("the card is not ejected: its copies were not verified"),
              std::string::npos)
        << unverified.err;
    EXPECT_TRUE(card.Mounted());

    // A file the run could not copy: the verdict says do not format.
    test::WriteFile(card.out + "/20060830-IMG_0002.JPG", "another photo");
    test::WriteFile(card.dcim + "/100CANON/IMG_0002.JPG", test::CameraJpeg("2006:08:30 18:43:00"));
    const test::ProgramResult refused = card.Cli({"--verify", "--eject"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("the card is not ejected: the verdict"), std::string::npos)
        << refused.err;
    EXPECT_TRUE(card.Mounted());
  }
  const CliCard card;
  ASSERT_EQ(card.volume.why(), "");
  const test::ProgramResult verified = card.Cli({"--verify", "--eject"});
  EXPECT_EQ(verified.status, 0) << verified.err;
  EXPECT_NE(verified.err.find("the card can be formatted"), std::string::npos) << verified.err;
  EXPECT_NE(verified.err.find("fotarel-cli: the card at " + card.volume.mount() + " is ejected"),
            std::string::npos)
      << verified.err;
  EXPECT_FALSE(card.Mounted());
  EXPECT_EQ(test::ListNames(card.out), "20060830-IMG_0001.JPG");
}

}  // namespace
}  // namespace fotarel::platform
