// SPDX-License-Identifier: GPL-3.0-or-later
// Copies onto real FAT and exFAT volumes mounted through FUSE, the way a card or a stick is
// often mounted, and onto a FUSE file system whose close fails. Mounting needs root, /dev/fuse
// and the tools; without them each test says what is missing and skips.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>
#include <vector>

#include "BatchRun.h"
#include "CopySwitches.h"
#include "JpegBuilder.h"
#include "Placement.h"
#include "RecordingSinks.h"
#include "System.h"
#include "TempDir.h"

extern char** environ;

namespace fotarel::platform {
namespace {

constexpr long kFuseMagic = 0x65735546;  // statfs f_type of every FUSE mount

// The program's path, looked up in PATH and in the sbin folders where the mount tools live,
// which a non-login PATH may leave out; empty when it is nowhere.
std::string Locate(const std::string& program) {
  if (program.find('/') != std::string::npos) return program;
  const std::string path =
      std::string(std::getenv("PATH") ? std::getenv("PATH") : "") + ":/usr/sbin:/sbin";
  for (std::size_t start = 0; start <= path.size();) {
    const std::size_t end = std::min(path.find(':', start), path.size());
    const std::string candidate = path.substr(start, end - start) + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

// Starts `args` with standard output and error into files.
pid_t Start(const std::vector<std::string>& args, const std::string& out, const std::string& err) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const std::string program = Locate(args[0]);
  if (program.empty() ||
      posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
    pid = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Ran {
  int status = -1;
  std::string out, err;
};

Ran RunProgram(const std::vector<std::string>& args, const test::TempDir& scratch) {
  const std::string out = scratch / "stdout", err = scratch / "stderr";
  Ran r;
  r.status = Wait(Start(args, out, err));
  r.out = test::ReadFile(out);
  r.err = test::ReadFile(err);
  return r;
}

// Why FUSE file systems cannot be mounted here, or empty when they can.
std::string WhyNoMount(const std::vector<std::string>& tools) {
  if (::geteuid() != 0) return "mounting needs root";
  if (::access("/dev/fuse", R_OK | W_OK) != 0)
    return "/dev/fuse is missing (a container without FUSE?)";
  for (const auto& tool : tools) {
    if (Locate(tool).empty()) return tool + " is not installed";
  }
  return {};
}

bool IsFuseMount(const std::string& folder) {
  struct statfs fs;
  return ::statfs(folder.c_str(), &fs) == 0 && fs.f_type == kFuseMagic;
}

void Unmount(const std::string& folder, const test::TempDir& scratch) {
  // The daemon may still hold the mount for a moment after the last close.
  for (int attempt = 0; attempt < 50 && IsFuseMount(folder); ++attempt) {
    if (RunProgram({"umount", folder}, scratch).status == 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (IsFuseMount(folder)) RunProgram({"umount", "-l", folder}, scratch);
}

std::string PatternBytes(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7919) >> 5);
  return bytes;
}

// A forked child that runs `body` with a file-size limit; true when it returned true.
template <class Body>
bool WithFileSizeLimit(rlim_t limit, Body body) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit l{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &l);
    ::_exit(body() ? 0 : 1);
  }
  int status = 0;
  return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Volume {
  std::string_view name;
  std::vector<std::string> tools;
  std::string_view packages;
  int timeStep;  // seconds: the resolution of last-write times on this volume
  // What a copy onto a name with a colon gives.
  CopyResult colonResult;
  int colonError;
  const char* largestFile;  // bytes, as the refusal of a larger file says them; none: no limit
};

const Volume kVolumes[] = {
    // fusefat answers EPERM for a name that FAT cannot hold.
    // fusefat writes no byte at 2 GiB or past it.
    {"FAT",
     {"mkfs.vfat", "fusefat"},
     "dosfstools fusefat",
     2,
     CopyResult::SystemError,
     EPERM,
     "2,147,483,648"},
    // exfat-fuse keeps whole seconds, and answers ENOENT for a name it cannot hold.
    {"exFAT",
     {"mkfs.exfat", "mount.exfat-fuse", "losetup"},
     "exfatprogs exfat-fuse",
     1,
     CopyResult::BadName,
     ENOENT,
     nullptr},
};

void PrintTo(const Volume& volume, std::ostream* out) {
  *out << volume.name;
}

class FuseVolume : public ::testing::TestWithParam<Volume> {
 protected:
  void SetUp() override {
    const Volume& v = GetParam();
    if (const std::string why = WhyNoMount(v.tools); !why.empty()) {
      GTEST_SKIP() << "no " << v.name << " volume through FUSE: " << why
                   << " (Debian packages: " << v.packages << ")";
    }
    const std::string image = dir_ / "volume.img";
    mount_ = dir_.Mkdir("volume");
    test::WriteFile(image, "");
    ASSERT_EQ(::truncate(image.c_str(), 64 << 20), 0);
    if (v.name == "FAT") {
      ASSERT_EQ(RunProgram({"mkfs.vfat", image}, scratch_).status, 0);
      const Ran mounted = RunProgram({"fusefat", "-o", "rw+", image, mount_}, scratch_);
      ASSERT_EQ(mounted.status, 0) << mounted.err;
    } else {
      ASSERT_EQ(RunProgram({"mkfs.exfat", image}, scratch_).status, 0);
      // exfat-fuse run by root mounts only a block device.
      const Ran loop = RunProgram({"losetup", "--find", "--show", image}, scratch_);
      if (loop.status != 0) GTEST_SKIP() << "no loop device for the exFAT image: " << loop.err;
      const std::string device = loop.out.substr(0, loop.out.find('\n'));
      const Ran mounted = RunProgram({"mount.exfat-fuse", device, mount_}, scratch_);
      // Detached now, the device goes away by itself at the unmount.
      RunProgram({"losetup", "--detach", device}, scratch_);
      ASSERT_EQ(mounted.status, 0) << mounted.err;
    }
    ASSERT_TRUE(IsFuseMount(mount_));
  }

  void TearDown() override {
    if (!mount_.empty()) Unmount(mount_, scratch_);
  }

  std::string Source(std::string_view name, const std::string& bytes) {
    const std::string path = dir_.Write(name, bytes);
    test::SetLastWrite(path, 1156963331, 500000000);
    return path;
  }

  test::TempDir dir_, scratch_;
  std::string mount_;
};

TEST_P(FuseVolume, CopiesTheBytesAndTheLastWriteTime) {
  const std::string bytes = PatternBytes(3000001);
  const std::string source = Source("in.jpg", bytes);
  const std::string target = mount_ + "/20060830-IMG_0001.JPG";

  const CopyOutcome outcome = CopyNoReplace(source, target);
  ASSERT_EQ(outcome.result, CopyResult::Copied) << ErrorText(outcome.error);
  EXPECT_TRUE(test::ReadFile(target) == bytes);
  struct stat st;
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  // Kept to the volume's resolution; neither volume keeps permission bits.
  EXPECT_GE(st.st_mtim.tv_sec, 1156963331 - GetParam().timeStep + 1);
  EXPECT_LE(st.st_mtim.tv_sec, 1156963331);
  EXPECT_EQ(test::ListNames(mount_), "20060830-IMG_0001.JPG");  // no temporary left behind
}

TEST_P(FuseVolume, NeverReplacesAFile) {
  const std::string source = Source("in.jpg", "new bytes");
  test::WriteFile(mount_ + "/taken.jpg", "old bytes");
  struct Case {
    std::string_view name;
    std::string target;
  } cases[] = {
      {"the same name", "taken.jpg"},
      {"the name in other letter case", "TAKEN.JPG"},  // FAT and exFAT ignore case
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool direct : {false, true}) {
      SCOPED_TRACE(direct ? "the last way alone, which no first look protects" : "CopyNoReplace");
      const std::string target = mount_ + "/" + c.target;
      const CopyOutcome outcome = direct
                                      ? CopyNoReplaceVia(CopyWay::ExclusiveTarget, source, target)
                                      : CopyNoReplace(source, target);
      EXPECT_EQ(outcome.result, CopyResult::Exists);
      EXPECT_EQ(outcome.error, EEXIST);
      EXPECT_EQ(test::ReadFile(mount_ + "/taken.jpg"), "old bytes");
      EXPECT_EQ(test::ListNames(mount_), "taken.jpg");
    }
  }
}

TEST_P(FuseVolume, AFailedCopyRemovesWhatItWrote) {
  const std::string source = Source("in.jpg", PatternBytes(200000));
  const std::string target = mount_ + "/x.jpg";
  EXPECT_TRUE(WithFileSizeLimit(50000, [&] {
    const CopyOutcome outcome = CopyNoReplace(source, target);
    return outcome.result == CopyResult::SystemError && outcome.error == EFBIG;
  }));
  EXPECT_EQ(test::ListNames(mount_), "");
}

// The ways before the last say that the volume cannot do them, and leave nothing behind:
// this is why a copy there comes down to the last way.
TEST_P(FuseVolume, TheWaysItLacksSaySoAndLeaveNothing) {
  const std::string source = Source("in.jpg", "bytes");
  struct Case {
    std::string_view name;
    CopyWay way;
    int error;
  } cases[] = {
      {"no O_TMPFILE", CopyWay::UnnamedFile, EOPNOTSUPP},
      {"no RENAME_NOREPLACE", CopyWay::RenamedTemporary, EINVAL},
      {"no links", CopyWay::LinkedTemporary, EPERM},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CopyOutcome outcome = CopyNoReplaceVia(c.way, source, mount_ + "/x.jpg");
    EXPECT_EQ(outcome.result, CopyResult::SystemError);
    EXPECT_EQ(outcome.error, c.error);
    EXPECT_EQ(test::ListNames(mount_), "");
  }
}

// The first copy finds out which ways the volume lacks; the later ones start past them and
// still refuse an existing name.
TEST_P(FuseVolume, ARunLearnsTheWaysOnce) {
  const std::string source = Source("in.jpg", "bytes");
  CopyPolicy volume;
  EXPECT_EQ(CopyNoReplace(source, mount_ + "/a.jpg", &volume).result, CopyResult::Copied);
  EXPECT_EQ(volume.firstWay, CopyWay::ExclusiveTarget);
  EXPECT_EQ(CopyNoReplace(source, mount_ + "/b.jpg", &volume).result, CopyResult::Copied);
  EXPECT_EQ(CopyNoReplace(source, mount_ + "/a.jpg", &volume).result, CopyResult::Exists);
  EXPECT_EQ(test::ListNames(mount_), "a.jpg b.jpg");
  EXPECT_EQ(test::ReadFile(mount_ + "/b.jpg"), "bytes");
  // On a file system that has them all, the first way stays.
  CopyPolicy local;
  EXPECT_EQ(CopyNoReplace(source, dir_ / "local.jpg", &local).result, CopyResult::Copied);
  EXPECT_EQ(local.firstWay, CopyWay::UnnamedFile);
}

// A run that copies onto the volume and into a backup folder elsewhere learns each folder's
// ways on its own: the backup's copy is made without a name until it is complete, so that
// folder sees no write to the target's name (inotify's IN_MODIFY), as it would with the
// volume's exclusive way. (Writes to an unnamed file show as "#" and its inode number.)
TEST_P(FuseVolume, EachFolderOfARunLearnsItsOwnWays) {
  // The copy made at its turn, or ahead of it.
  for (const bool ahead : {false, true}) {
    SCOPED_TRACE(ahead ? "copied ahead" : "copied at its turn");
    const std::string in = dir_.Mkdir(ahead ? "in-ahead" : "in");
    test::WriteFile(in + "/in.jpg", "bytes");
    const std::string local = dir_.Mkdir(ahead ? "local-ahead" : "local");
    const std::string volume = mount_ + (ahead ? "/ahead" : "/turn");
    ASSERT_EQ(::mkdir(volume.c_str(), 0755), 0);
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, local.c_str(), IN_MODIFY), 0);
    RunOptions options;
    options.source = TimeSource::FileTime;
    options.backups = {local};
    options.copyAhead = ahead;
    test::RecordingLog log;
    test::RecordingProgress progress;
    const RunSummary run = RunBatch(in, {"in.jpg"}, volume, options, log, progress);
    EXPECT_EQ(run.copied, 1) << testing::PrintToString(log.lines);
    ASSERT_EQ(run.backups.size(), 1u);
    EXPECT_EQ(run.backups[0].copied, 1);
    alignas(inotify_event) char events[4096];
    const ssize_t n = ::read(watch, events, sizeof events);
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      EXPECT_TRUE(event->len == 0 || event->name[0] == '#')
          << "the target's name " << event->name << " was written to";
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
    ::close(watch);
    EXPECT_EQ(test::FilesBelow(local), test::FilesBelow(volume));
  }
}

TEST_P(FuseVolume, ANameTheVolumeCannotHoldIsRefused) {
  const std::string source = Source("in.jpg", "bytes");
  const CopyOutcome outcome = CopyNoReplace(source, mount_ + "/trip 10:42.jpg");
  EXPECT_EQ(outcome.result, GetParam().colonResult);
  EXPECT_EQ(outcome.error, GetParam().colonError);
  EXPECT_EQ(test::ListNames(mount_), "");
}

TEST_P(FuseVolume, TheProgramCopiesOntoItAndFindsTheCopiesOnTheSecondRun) {
  const std::string in = dir_.Mkdir("in");
  dir_.Write("in/IMG_0001.JPG", test::CameraJpeg("2006:08:30 18:42:11"));
  dir_.Write("in/b.jpeg", test::CameraJpeg("2006:08:31 07:00:05"));

  const Ran first = RunProgram({FOTAREL_CLI, in, mount_}, scratch_);
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out,
            "b.jpeg-->20060831-b.jpeg\nIMG_0001.JPG-->20060830-IMG_0001.JPG\nFinished.\n");
  EXPECT_EQ(test::ListNames(mount_), "20060830-IMG_0001.JPG 20060831-b.jpeg");
  EXPECT_EQ(test::ReadFile(mount_ + "/20060830-IMG_0001.JPG"),
            test::ReadFile(in + "/IMG_0001.JPG"));

  // Removed first: fusefat does not truncate on open.
  ::unlink((mount_ + "/20060831-b.jpeg").c_str());
  test::WriteFile(mount_ + "/20060831-b.jpeg", "another photo");
  const Ran second = RunProgram({FOTAREL_CLI, in, mount_}, scratch_);
  EXPECT_EQ(second.status, 1);
  EXPECT_EQ(second.out,
            "b.jpeg-->20060831-b.jpeg (not copied: a file of that name already exists)\n"
            "IMG_0001.JPG-->20060830-IMG_0001.JPG (already there, identical)\nFinished.\n");
  EXPECT_EQ(test::ReadFile(mount_ + "/20060831-b.jpeg"), "another photo");
}

// Faults on the volume itself. Here a copy takes its target name first (the last way), as an
// empty file, and its data go to a hidden temporary until they are on the disk: a copy that
// fails when the volume fills must remove both; a run killed in the middle of a photo leaves
// that name empty, never a part of the photo, and the next run must refuse it (status 1)
// rather than count it as copied.
TEST_P(FuseVolume, AFullVolumeRefusesWhatDoesNotFitAndKeepsNoPartialCopy) {
  const std::string in = dir_.Mkdir("in");
  const std::string photo = test::CameraJpeg("2006:08:30 18:42:11") + PatternBytes(300000);
  std::vector<std::string> names;
  for (int i = 0; i < 6; ++i) {
    names.push_back("IMG_" + std::to_string(10 + i) + ".JPG");
    dir_.Write("in/" + names.back(), photo);
  }

  // fusefat answers a write on a full volume with EPERM (cp says the same); exfat-fuse
  // with ENOSPC. Either way the user gets the volume's own reason.
  const std::string full =
      GetParam().name == "FAT" ? "Operation not permitted" : "No space left on device";
  test::RecordingLog log;
  test::FillAtBegin progress(mount_, 1 << 20);
  const fotarel::RunSummary summary =
      fotarel::RunBatch(in, names, mount_, fotarel::RunOptions{}, log, progress);
  EXPECT_FALSE(summary.AllDone());
  int copied = 0;
  for (const std::string& name : names) {
    const std::string line = name + "-->20060830-" + name;
    const bool there = test::Exists(mount_ + "/20060830-" + name);
    if (there) {
      ++copied;
      EXPECT_TRUE(test::ReadFile(mount_ + "/20060830-" + name) == photo) << "a partial copy";
    }
    const std::string expected = there ? line : line + " (not copied: " + full + ")";
    EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), expected), log.lines.end()) << expected;
  }
  EXPECT_GT(copied, 0);
  EXPECT_LT(copied, 6);
  for (const std::string& name : names) EXPECT_TRUE(test::ReadFile(in + "/" + name) == photo);
}

// A video of 4.5 GiB (sparse here) is larger than FAT holds, and than the volume's room: on
// FAT it is refused before any byte is written, with the limit; on exFAT, which has none,
// the run stops before its first copy, for want of room.
TEST_P(FuseVolume, AFileLargerThanTheVolumeTakesIsRefusedBeforeAnyByteIsWritten) {
  const std::string in = dir_.Mkdir("in");
  const std::string big = dir_.Write("in/BIG.JPG", test::CameraJpeg("2006:08:30 18:42:11"));
  const std::uint64_t bigSize = std::uint64_t{9} << 29;
  ASSERT_EQ(::truncate(big.c_str(), static_cast<off_t>(bigSize)), 0);
  const std::string small =
      dir_.Write("in/IMG_0001.JPG", test::CameraJpeg("2006:08:31 07:00:05") + PatternBytes(5000));
  struct statvfs fs;
  ASSERT_EQ(::statvfs(mount_.c_str(), &fs), 0);

  const Ran run = RunProgram({FOTAREL_CLI, in, mount_}, scratch_);
  EXPECT_EQ(run.status, 1) << run.err;
  if (const char* limit = GetParam().largestFile) {
    EXPECT_EQ(run.out, std::string("BIG.JPG-->20060830-BIG.JPG (not copied: File too large: this "
                                   "file system holds files of up to ") +
                           limit + " bytes)\nIMG_0001.JPG-->20060831-IMG_0001.JPG\nFinished.\n");
    EXPECT_EQ(test::ListNames(mount_), "20060831-IMG_0001.JPG");
    return;
  }
  const auto blocks = [&](std::uint64_t size) {
    return (size + fs.f_frsize - 1) / fs.f_frsize * fs.f_frsize;
  };
  const std::uint64_t needed = blocks(bigSize) + blocks(test::ReadFile(small).size());
  EXPECT_EQ(run.out, "Not enough space in " + mount_ + ": " +
                         std::to_string((needed + 999999) / 1000000) + " MB needed, " +
                         std::to_string(fs.f_bavail * fs.f_frsize / 1000000) + " MB free\n");
  EXPECT_EQ(test::ListNames(mount_), "");
}

// The hidden temporary that a copy in progress writes to, or empty.
std::string Temporary(const std::string& folder) {
  std::istringstream names(test::ListNames(folder));
  for (std::string name; names >> name;) {
    if (name.starts_with(".fotarel-") && name.ends_with(".part")) return folder + "/" + name;
  }
  return {};
}

// The killed run's empty file under the photo's name is known as its own, by the claim it left
// beside its temporary, and the next run puts the photo there; a user's empty file under a
// photo's name is never taken for one.
TEST_P(FuseVolume, AKilledRunLeavesNoPartOfThePhotoUnderItsNameAndTheNextRunEndsTheCopy) {
  const std::string in = dir_.Mkdir("in");
  const std::string bytes = test::CameraJpeg("2006:08:30 18:42:11") + PatternBytes(40 << 20);
  dir_.Write("in/BIG.JPG", bytes);
  const std::string target = mount_ + "/20060830-BIG.JPG";
  const pid_t pid = Start({FOTAREL_CLI, in, mount_}, scratch_ / "out", scratch_ / "err");
  ASSERT_GT(pid, 0);
  struct stat st {};
  std::string temporary;
  for (int i = 0; i < 5000; ++i) {
    temporary = Temporary(mount_);
    if (!temporary.empty() && ::stat(temporary.c_str(), &st) == 0 && st.st_size > 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ::kill(pid, SIGKILL);
  Wait(pid);
  ASSERT_EQ(::stat(temporary.c_str(), &st), 0) << "the copy never began";
  EXPECT_LT(static_cast<std::size_t>(st.st_size), bytes.size()) << "killed too late";
  ASSERT_EQ(::stat(target.c_str(), &st), 0) << "the name was not taken first";
  EXPECT_EQ(st.st_size, 0) << "a part of the photo under its name";
  EXPECT_TRUE(test::ReadFile(in + "/BIG.JPG") == bytes);

  const Ran again = RunProgram({FOTAREL_CLI, in, mount_}, scratch_);
  EXPECT_EQ(again.status, 0) << again.out << again.err;
  EXPECT_EQ(again.out, "BIG.JPG-->20060830-BIG.JPG\nFinished.\n");
  EXPECT_TRUE(test::ReadFile(target) == bytes);
  // The dead run's temporary and claim removed.
  EXPECT_EQ(test::ListNames(mount_), "20060830-BIG.JPG");

  dir_.Write("in/SMALL.JPG", test::CameraJpeg("2006:08:30 18:42:12"));
  test::WriteFile(mount_ + "/20060830-SMALL.JPG", "");
  const Ran mine = RunProgram({FOTAREL_CLI, in, mount_}, scratch_);
  EXPECT_EQ(mine.status, 1);
  EXPECT_EQ(mine.out,
            "BIG.JPG-->20060830-BIG.JPG (already there, identical)\n"
            "SMALL.JPG-->20060830-SMALL.JPG (not copied: a file of that name already exists)\n"
            "Finished.\n");
  EXPECT_EQ(test::ReadFile(mount_ + "/20060830-SMALL.JPG"), "");
}

INSTANTIATE_TEST_SUITE_P(Fuse, FuseVolume, ::testing::ValuesIn(kVolumes),
                         [](const auto& info) { return std::string(info.param.name); });

// A FUSE file system on which every write succeeds and every close of a written file fails
// with EIO, as on a full NFS server; or, with --fsync, every flush of a written file to the
// disk, as on a disk that fails its writes.
class FailingFlush : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
#ifndef FOTAREL_FAILING_CLOSE_FS
    GTEST_SKIP() << "built without libfuse3 (Debian: libfuse3-dev), so without the file system "
                    "whose close fails";
#else
    if (const std::string why = WhyNoMount({}); !why.empty()) GTEST_SKIP() << why;
    mount_ = dir_.Mkdir("volume");
    std::vector<std::string> args{FOTAREL_FAILING_CLOSE_FS, "-f", "-s", mount_};
    if (std::string_view(GetParam()) == "fsync") args.insert(args.begin() + 1, "--fsync");
    daemon_ = Start(args, scratch_ / "fs.out", scratch_ / "fs.err");
    ASSERT_GT(daemon_, 0);
    for (int i = 0; i < 100 && !IsFuseMount(mount_); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(IsFuseMount(mount_)) << test::ReadFile(scratch_ / "fs.err");
#endif
  }

  void TearDown() override {
    if (daemon_ <= 0) return;
    Unmount(mount_, scratch_);
    if (IsFuseMount(mount_) || Wait(daemon_) != 0) {
      ::kill(daemon_, SIGTERM);
      ADD_FAILURE() << "the file system did not end cleanly: "
                    << test::ReadFile(scratch_ / "fs.err");
    }
  }

  test::TempDir dir_, scratch_;
  std::string mount_;
  pid_t daemon_ = -1;
};

// Every way of copying refuses the copy with the error and leaves nothing: the last way, which
// takes the name first, removes it again.
TEST_P(FailingFlush, IsAFailedCopyThatLeavesNothing) {
  const std::string source = dir_.Write("in.jpg", PatternBytes(100000));
  struct Case {
    std::string_view name;
    bool direct;
    CopyWay way;
  } cases[] = {
      {"CopyNoReplace", false, CopyWay::UnnamedFile},
      {"hidden temporary, renamed", true, CopyWay::RenamedTemporary},
      {"hidden temporary, linked", true, CopyWay::LinkedTemporary},
      {"the target itself", true, CopyWay::ExclusiveTarget},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string target = mount_ + "/x.jpg";
    const CopyOutcome outcome =
        c.direct ? CopyNoReplaceVia(c.way, source, target) : CopyNoReplace(source, target);
    EXPECT_EQ(outcome.result, CopyResult::SystemError);
    EXPECT_EQ(outcome.error, EIO) << ErrorText(outcome.error);
    EXPECT_EQ(test::ListNames(mount_), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Fuse, FailingFlush, ::testing::Values("close", "fsync"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace fotarel::platform
