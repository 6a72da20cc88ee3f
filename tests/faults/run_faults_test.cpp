// SPDX-License-Identifier: GPL-3.0-or-later
// Runs under faults, on real file systems: a full disk, a run killed in the middle of many
// files and of one large file, two runs into one folder at once, a photo that changes
// between the listing and its copy, and a target that appears during its own copy. Every
// case checks afterwards that each photo is byte for byte as it was with its last-write
// time, that no file was replaced, that every file under a target name is a whole copy,
// that no temporary file is left after the next run, and the log lines and exit status.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BatchRun.h"
#include "CopySwitches.h"
#include "JpegBuilder.h"
#include "RecordingSinks.h"
#include "RefusedReads.h"
#include "System.h"
#include "TempDir.h"

namespace fotarel {
namespace {

using test::TempDir;

constexpr const char* kDate = "2006:08:30 18:42:11";
constexpr const char* kDatePiece = "20060830-";

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* e = ::readdir(dir)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool IsTemporary(const std::string& name) {
  return name.starts_with(".fotarel-") && name.ends_with(".part");
}

bool SameBytes(const std::string& a, const std::string& b) {
  std::FILE* fa = std::fopen(a.c_str(), "rb");
  std::FILE* fb = std::fopen(b.c_str(), "rb");
  bool same = fa && fb;
  std::vector<char> x(1 << 20), y(1 << 20);
  while (same) {
    const std::size_t n = std::fread(x.data(), 1, x.size(), fa);
    const std::size_t m = std::fread(y.data(), 1, y.size(), fb);
    same = n == m && std::equal(x.begin(), x.begin() + n, y.begin());
    if (n == 0) break;
  }
  if (fa) std::fclose(fa);
  if (fb) std::fclose(fb);
  return same;
}

struct Stamp {
  std::string bytes;  // a short file's bytes; a long one is compared with a copy kept aside
  timespec mtime{}, ctime{};
  ino_t inode = 0;
  bool operator==(const Stamp& o) const {
    return bytes == o.bytes && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec &&
           ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec && inode == o.inode;
  }
};

Stamp StampOf(const std::string& path) {
  struct stat st {};
  Stamp s;
  if (::lstat(path.c_str(), &st) != 0) return s;
  s.mtime = st.st_mtim;
  s.ctime = st.st_ctim;
  s.inode = st.st_ino;
  if (st.st_size < (1 << 22)) s.bytes = test::ReadFile(path);
  return s;
}

// kDate as a file time, for the photos that take their name from it.
std::int64_t PhotoTime() {
  return test::LocalToEpoch(2006, 8, 30, 18, 42, 11);
}

// The photos of a memory card: every one a camera JPEG dated kDate, padded to its size.
class Card {
 public:
  Card(const TempDir& dir, const std::string& folder) : in_(dir.Mkdir(folder)) {}

  std::string Add(const std::string& name, std::size_t size, bool dated = true) {
    std::string bytes = dated ? test::CameraJpeg(kDate) : test::JpegBuilder().WithoutExif().Build();
    if (bytes.size() < size && size < (1 << 22)) bytes.resize(size, '\x5a');
    const std::string path = in_ + "/" + name;
    test::WriteFile(path, bytes);
    if (size >= (1 << 22)) {  // a large photo: sparse after its header
      EXPECT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0);
    }
    test::SetLastWrite(path, PhotoTime(), 250000000);
    names_.push_back(name);
    return path;
  }
  void Seal() {
    for (const auto& name : names_) before_[name] = StampOf(in_ + "/" + name);
  }
  // Each photo byte for byte, with its last-write time, inode and change time as they were.
  void ExpectUnchanged() const {
    for (const auto& [name, stamp] : before_)
      EXPECT_TRUE(StampOf(in_ + "/" + name) == stamp) << name << " changed";
  }
  const std::string& folder() const { return in_; }
  const std::vector<std::string>& names() const { return names_; }

 private:
  std::string in_;
  std::vector<std::string> names_;
  std::map<std::string, Stamp> before_;
};

// Every file in `out` is a whole copy of its photo under the photo's target name, or one of
// `theirs` unchanged; temporaries only where `temporaries` allows. Returns the copies.
std::vector<std::string> ExpectWholeCopies(const std::string& out, const Card& card,
                                           const std::map<std::string, Stamp>& theirs,
                                           bool temporaries) {
  std::vector<std::string> copies;
  for (const std::string& name : Names(out)) {
    if (IsTemporary(name)) {
      EXPECT_TRUE(temporaries) << "temporary left: " << name;
      continue;
    }
    if (auto it = theirs.find(name); it != theirs.end()) {
      EXPECT_TRUE(StampOf(out + "/" + name) == it->second) << name << " was replaced";
      continue;
    }
    if (!name.starts_with(kDatePiece)) {
      ADD_FAILURE() << "a file under no photo's name: " << name;
      continue;
    }
    const std::string photo = name.substr(std::string(kDatePiece).size());
    EXPECT_TRUE(SameBytes(card.folder() + "/" + photo, out + "/" + name))
        << name << " is not a whole copy";
    copies.push_back(photo);
  }
  return copies;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct Cli {
  pid_t pid = -1;
  std::string outPath, errPath;
  int Wait() {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  // Empty until the started program has opened its files.
  std::string Out() const { return test::Exists(outPath) ? test::ReadFile(outPath) : ""; }
  std::string Err() const { return test::Exists(errPath) ? test::ReadFile(errPath) : ""; }
};

// Starts fotarel-cli; `fileSizeLimit` > 0 runs it with RLIMIT_FSIZE, SIGXFSZ ignored, so
// that a write past the limit fails as on a full disk.
Cli StartCli(const std::vector<std::string>& args, const std::string& logs,
             rlim_t fileSizeLimit = 0) {
  static int runs = 0;
  Cli cli;
  cli.outPath = logs + "/out-" + std::to_string(++runs);
  cli.errPath = logs + "/err-" + std::to_string(runs);
  // An import history of the test's own: the one the tests share grows past any file-size
  // limit set here, and its write would fail as the copies' do.
  const std::string history = logs + "/history";
  cli.pid = ::fork();
  if (cli.pid == 0) {
    ::setenv("XDG_DATA_HOME", history.c_str(), 1);
    if (fileSizeLimit > 0) {
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{fileSizeLimit, fileSizeLimit};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
    }
    const int out = ::open(cli.outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(cli.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out, 1);
    ::dup2(err, 2);
    std::vector<std::string> all{FOTAREL_CLI};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(FOTAREL_CLI, argv.data());
    ::_exit(127);
  }
  return cli;
}

// The line the run gives a photo: its copy, or the refusal and why.
std::string CopiedLine(const std::string& photo) {
  return photo + "-->" + kDatePiece + photo;
}
// A later run finds the earlier copy, byte for byte: nothing is written.
std::string AlreadyLine(const std::string& photo) {
  return CopiedLine(photo) + " (already there, identical)";
}
std::string RefusedLine(const std::string& photo, const std::string& why) {
  return CopiedLine(photo) + " (not copied: " + why + ")";
}

// ---- a full disk --------------------------------------------------------------------------

// A tmpfs of `size` mounted on `folder`, unmounted at the end; false (the test says why) when
// it cannot be: that needs root.
class Tmpfs {
 public:
  Tmpfs(const std::string& folder, const char* size)
      : mounted_(::geteuid() == 0 && ::mount("fotarel-full", folder.c_str(), "tmpfs", 0,
                                             (std::string("mode=755,size=") + size).c_str()) == 0),
        at_(folder) {}
  ~Tmpfs() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }

 private:
  bool mounted_;
  std::string at_;
};

// Small and large photos in turn: on a disk that fills, the small ones fit for a while.
void AddSmallAndLarge(Card& card) {
  for (int i = 0; i < 10; ++i)
    card.Add("IMG_" + std::to_string(100 + i) + ".JPG", i % 2 ? 400 * 1024 : 100 * 1024);
  card.Seal();
}

// Under a file-size limit every small photo fits and no large one does; the second run finds
// the first one's copies.
TEST(RunFaults, FullDiskRefusesWhatDoesNotFitAndLeavesNoPartialCopy) {
  TempDir dir;
  const std::string out = dir.Mkdir("out"), logs = dir.Mkdir("logs");
  Card card(dir, "card");
  AddSmallAndLarge(card);
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    Cli cli = StartCli({card.folder(), out}, logs, 300 * 1024);
    EXPECT_EQ(cli.Wait(), 1) << cli.Err();
    const auto copies = ExpectWholeCopies(out, card, {}, false);
    const auto lines = Lines(cli.Out());
    ASSERT_EQ(lines.size(), card.names().size() + 1) << cli.Out();
    EXPECT_EQ(lines.back(), "Finished.");
    for (std::size_t i = 0; i < card.names().size(); ++i) {
      const std::string& photo = card.names()[i];
      const bool copied = std::find(copies.begin(), copies.end(), photo) != copies.end();
      EXPECT_EQ(lines[i], copied ? (run == 0 ? CopiedLine(photo) : AlreadyLine(photo))
                                 : RefusedLine(photo, "File too large"));
    }
    EXPECT_EQ(copies.size(), card.names().size() / 2);
  }
  card.ExpectUnchanged();
}

TEST(RunFaults, DiskThatFillsDuringTheRunRefusesWhatNoLongerFits) {
  TempDir dir;
  const std::string out = dir.Mkdir("out");
  const Tmpfs tmpfs(out, "4m");
  if (!tmpfs.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
  Card card(dir, "card");
  AddSmallAndLarge(card);
  test::RecordingLog log;
  test::FillAtBegin progress(out, 700 * 1024);
  const RunSummary summary =
      RunBatch(card.folder(), card.names(), out, RunOptions{}, log, progress);
  const auto copies = ExpectWholeCopies(out, card, {{"filler", StampOf(out + "/filler")}}, false);
  ASSERT_EQ(log.lines.size(), card.names().size() + 1);
  EXPECT_EQ(log.lines.back(), "Finished.");
  for (std::size_t i = 0; i < card.names().size(); ++i) {
    const std::string& photo = card.names()[i];
    const bool copied = std::find(copies.begin(), copies.end(), photo) != copies.end();
    EXPECT_EQ(log.lines[i],
              copied ? CopiedLine(photo) : RefusedLine(photo, "No space left on device"));
  }
  EXPECT_GT(summary.refused, 0);
  EXPECT_GT(summary.copied, 0);
  card.ExpectUnchanged();
}

// Before the first copy, the files not in the output folder already are held against its
// free space: when they do not fit, nothing is copied.
TEST(RunFaults, RoomIsCheckedBeforeTheFirstCopy) {
  struct Case {
    const char* name;
    const char* size;  // of the tmpfs
    int photos;
    std::size_t bytes;  // each
    int there;          // photos whose copies are there already
    bool copies;        // whether the run copies, or stops at once
  } cases[] = {
      // 10 photos of 150,000 bytes, each in 37 blocks of 4 KiB: 1.5 MB.
      {"too little room", "1m", 10, 150000, 0, false},
      // 300 of 100 KB's room in bytes, but a block of 4 KiB each: 1.2 MB.
      {"small files take whole blocks", "1m", 300, 300, 0, false},
      // The listed photos do not fit, but those not there already do.
      {"room for what is not there yet", "2m", 10, 150000, 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string out = dir.Mkdir("out"), logs = dir.Mkdir("logs");
    const Tmpfs tmpfs(out, c.size);
    if (!tmpfs.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
    Card card(dir, "card");
    for (int i = 0; i < c.photos; ++i)
      card.Add("IMG_" + std::to_string(1000 + i) + ".JPG", c.bytes);
    card.Seal();
    for (int i = 0; i < c.there; ++i) {
      const std::string& photo = card.names()[i];
      test::WriteFile(out + "/" + kDatePiece + photo, test::ReadFile(card.folder() + "/" + photo));
    }
    const auto there = Names(out);
    // A dry run ends with what the real run says about the room, and writes nothing.
    for (const bool dry : {true, false}) {
      SCOPED_TRACE(dry ? "dry run" : "run");
      std::vector<std::string> args{card.folder(), out};
      if (dry) args.push_back("--dry-run");
      Cli cli = StartCli(args, logs);
      EXPECT_EQ(cli.Wait(), c.copies ? 0 : 1) << cli.Err();
      const auto lines = Lines(cli.Out());
      const std::string noRoom = "Not enough space in " + out + ": 2 MB needed, 1 MB free";
      if (!c.copies && !dry) {
        EXPECT_EQ(lines, std::vector<std::string>{noRoom});
        EXPECT_EQ(Names(out), there);
        continue;
      }
      ASSERT_EQ(lines.size(), card.names().size() + 1) << cli.Out();
      for (std::size_t i = 0; i < card.names().size(); ++i) {
        const std::string& photo = card.names()[i];
        EXPECT_EQ(lines[i], static_cast<int>(i) < c.there ? AlreadyLine(photo) : CopiedLine(photo));
      }
      EXPECT_EQ(lines.back(), c.copies ? "Finished." : noRoom);
      if (dry)
        EXPECT_EQ(Names(out), there);
      else
        EXPECT_EQ(ExpectWholeCopies(out, card, {}, false).size(), card.names().size());
    }
  }
}

// ---- killed runs --------------------------------------------------------------------------

// Whether the run has a file open in `folder`: its copy is under way.
bool CopyingInto(pid_t pid, const std::string& folder) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  for (const std::string& fd : Names(fds)) {
    char link[4096];
    const ssize_t n = ::readlink((fds + "/" + fd).c_str(), link, sizeof link);
    if (n > 0 && std::string(link, n).starts_with(folder + "/")) return true;
  }
  return false;
}

struct KillCase {
  const char* name;
  int photos;
  std::size_t size;
  std::function<bool(Cli&, const std::string& out)> moment;  // when to kill
  int settle;  // milliseconds from that moment to the kill
};

TEST(RunFaults, KilledRunLeavesWholeCopiesAndTheNextRunEndsTheJob) {
  const KillCase cases[] = {
      {"in the middle of many photos", 1000, 32 * 1024,
       [](Cli& cli, const std::string&) { return Lines(cli.Out()).size() >= 100; }, 0},
      {"in the middle of one large photo", 1, std::size_t{300} << 20,
       [](Cli& cli, const std::string& out) { return CopyingInto(cli.pid, out); }, 20},
  };
  for (const KillCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string out = dir.Mkdir("out"), logs = dir.Mkdir("logs");
    Card card(dir, "card");
    for (int i = 0; i < c.photos; ++i) card.Add("IMG_" + std::to_string(1000 + i) + ".JPG", c.size);
    card.Seal();
    const std::map<std::string, Stamp> theirs = {
        {"notes.txt", (test::WriteFile(out + "/notes.txt", "mine"), StampOf(out + "/notes.txt"))}};

    Cli cli = StartCli({card.folder(), out}, logs);
    bool reached = false;
    for (int i = 0; i < 3000 && !reached; ++i) {
      reached = c.moment(cli, out);
      if (!reached) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(reached) << "the run ended before the moment to kill it";
    std::this_thread::sleep_for(std::chrono::milliseconds(c.settle));
    ::kill(cli.pid, SIGKILL);
    EXPECT_EQ(cli.Wait(), 128 + SIGKILL);

    // Every line is whole and its copy is there; no name holds a partial copy.
    const std::string log = cli.Out();
    EXPECT_TRUE(log.empty() || log.back() == '\n') << "a cut line";
    const auto copies = ExpectWholeCopies(out, card, theirs, true);
    for (const std::string& line : Lines(log)) {
      const std::string photo = line.substr(0, line.find("-->"));
      EXPECT_EQ(line, CopiedLine(photo));
      EXPECT_NE(std::find(copies.begin(), copies.end(), photo), copies.end()) << line;
    }
    EXPECT_LT(copies.size(), card.names().size()) << "killed too late";

    // The next run copies the rest, finds the whole copies there and removes the dead
    // temporaries: all is done.
    Cli again = StartCli({card.folder(), out}, logs);
    EXPECT_EQ(again.Wait(), 0) << again.Err();
    const auto all = ExpectWholeCopies(out, card, theirs, false);
    EXPECT_EQ(all.size(), card.names().size());
    const auto lines = Lines(again.Out());
    ASSERT_EQ(lines.size(), card.names().size() + 1);
    EXPECT_EQ(lines.back(), "Finished.");
    for (std::size_t i = 0; i < card.names().size(); ++i) {
      const std::string& photo = card.names()[i];
      const bool before = std::find(copies.begin(), copies.end(), photo) != copies.end();
      EXPECT_EQ(lines[i], before ? AlreadyLine(photo) : CopiedLine(photo));
    }
    card.ExpectUnchanged();
  }
}

// ---- two runs at once ---------------------------------------------------------------------

TEST(RunFaults, TwoRunsIntoOneFolderCopyEachPhotoOnceAndReplaceNothing) {
  TempDir dir;
  const std::string out = dir.Mkdir("out"), logs = dir.Mkdir("logs");
  Card card(dir, "card");
  for (int i = 0; i < 300; ++i) card.Add("IMG_" + std::to_string(1000 + i) + ".JPG", 32 * 1024);
  card.Seal();
  // Files of someone else's under some of the names, which neither run may replace.
  std::map<std::string, Stamp> theirs;
  for (int i = 0; i < 300; i += 15) {
    const std::string name = kDatePiece + card.names()[i];
    test::WriteFile(out + "/" + name, "someone else's " + name);
    theirs[name] = StampOf(out + "/" + name);
  }

  Cli first = StartCli({card.folder(), out}, logs);
  Cli second = StartCli({card.folder(), out}, logs);
  EXPECT_EQ(first.Wait(), 1) << first.Err();
  EXPECT_EQ(second.Wait(), 1) << second.Err();

  const auto copies = ExpectWholeCopies(out, card, theirs, false);
  EXPECT_EQ(copies.size() + theirs.size(), card.names().size());
  const auto a = Lines(first.Out()), b = Lines(second.Out());
  ASSERT_EQ(a.size(), card.names().size() + 1);
  ASSERT_EQ(b.size(), card.names().size() + 1);
  EXPECT_EQ(a.back(), "Finished.");
  EXPECT_EQ(b.back(), "Finished.");
  const std::string exists = "a file of that name already exists";
  for (std::size_t i = 0; i < card.names().size(); ++i) {
    const std::string& photo = card.names()[i];
    SCOPED_TRACE(photo);
    if (theirs.contains(kDatePiece + photo)) {
      EXPECT_EQ(a[i], RefusedLine(photo, exists));
      EXPECT_EQ(b[i], RefusedLine(photo, exists));
    } else {  // exactly one of the two copied it; the other found it there or being made
      const auto second = [&](const std::string& line) {
        return line == AlreadyLine(photo) || line == RefusedLine(photo, exists);
      };
      EXPECT_TRUE((a[i] == CopiedLine(photo) && second(b[i])) ||
                  (b[i] == CopiedLine(photo) && second(a[i])))
          << a[i] << " / " << b[i];
    }
  }
  card.ExpectUnchanged();
}

// ---- the photo changes between the listing and its copy -----------------------------------

struct ChangeCase {
  const char* name;
  std::function<void(const std::string& path)> change;
  const char* line;  // the line the changed photo gets, after its name
};

// What takes the photo's place keeps its file time, so that its name stays the same.
void Replace(const std::string& path, const std::function<int(const char*)>& make) {
  ::unlink(path.c_str());
  EXPECT_EQ(make(path.c_str()), 0);
  test::SetLastWrite(path, PhotoTime());
}

TEST(RunFaults, PhotoThatChangesBeforeItsCopyIsNotCopiedAndSaysWhy) {
  const ChangeCase cases[] = {
      {"vanishes", [](const std::string& p) { ::unlink(p.c_str()); },
       "--> File not found, skipping"},
      {"becomes a FIFO",
       [](const std::string& p) { Replace(p, [](const char* q) { return ::mkfifo(q, 0644); }); },
       "--> File not found, skipping"},
      {"becomes a folder",
       [](const std::string& p) { Replace(p, [](const char* q) { return ::mkdir(q, 0755); }); },
       "--> File not found, skipping"},
  };
  for (const ChangeCase& c : cases)
    for (const int workers : {0, 2}) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << workers << " threads reading ahead");
      TempDir dir;
      const std::string out = dir.Mkdir("out");
      Card card(dir, "card");
      card.Add("A.JPG", 50000);
      const std::string changing = card.Add("B.JPG", 50000, false);
      card.Add("C.JPG", 50000);
      RunOptions options;
      options.fallback = true;  // B's name then comes from its file time: the same date
      options.workers = workers;
      // The change comes while the run reads B's header, through the descriptor it opened:
      // the header holds no date, and the fresh look at B's file time finds what is there now.
      test::ChangedAtFirstRead change(changing, [&] { c.change(changing); });
      if (!change.available()) GTEST_SKIP() << change.why();
      test::RecordingLog log;
      test::RecordingProgress progress;
      const RunSummary summary = RunBatch(card.folder(), card.names(), out, options, log, progress);

      EXPECT_TRUE(change.changed());
      EXPECT_EQ(log.lines, (std::vector<std::string>{CopiedLine("A.JPG"), "B.JPG--> No EXIF found",
                                                     std::string("B.JPG") + c.line,
                                                     CopiedLine("C.JPG"), "Finished."}));
      EXPECT_EQ(summary.copied, 2);
      // What took the photo's place is no photo: skipped, as a photo that is gone.
      EXPECT_EQ(summary.refused, 0);
      EXPECT_EQ(summary.skipped, 1);
      EXPECT_EQ(Names(out), (std::vector<std::string>{std::string(kDatePiece) + "A.JPG",
                                                      std::string(kDatePiece) + "C.JPG"}));
      ExpectWholeCopies(out, card, {}, false);
    }
}

// The change can also come after the run's last look at the photo, just before the copy
// opens it: then the copy itself refuses what is no longer a file, at once, and makes nothing.
TEST(RunFaults, CopyRefusesASourceThatIsNoLongerAFile) {
  struct Case {
    const char* name;
    std::function<int(const char*)> make;
    platform::CopyOutcome expected;
  } cases[] = {
      {"a FIFO, which no one writes",
       [](const char* p) { return ::mkfifo(p, 0644); },
       {platform::CopyResult::SystemError, EINVAL}},
      {"a folder",
       [](const char* p) { return ::mkdir(p, 0755); },
       {platform::CopyResult::SystemError, EISDIR}},
      {"nothing", [](const char*) { return 0; }, {platform::CopyResult::SystemError, ENOENT}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string out = dir.Mkdir("out"), source = dir / "B.JPG";
    ASSERT_EQ(c.make(source.c_str()), 0);
    const platform::CopyOutcome outcome =
        platform::CopyNoReplace(source, out + "/" + kDatePiece + "B.JPG");
    EXPECT_EQ(outcome.result, c.expected.result);
    EXPECT_EQ(outcome.error, c.expected.error) << platform::ErrorText(outcome.error);
    EXPECT_EQ(Names(out), std::vector<std::string>{});
  }
}

// ---- a target that appears during its own copy --------------------------------------------

struct RaceCase {
  const char* name;
  platform::CopyWay way;
  bool copyKeepsTheName;  // the way takes the target name first: the other writer is refused
};

TEST(RunFaults, TargetThatAppearsDuringItsCopyIsNeverReplaced) {
  const RaceCase cases[] = {
      {"unnamed file", platform::CopyWay::UnnamedFile, false},
      {"renamed temporary", platform::CopyWay::RenamedTemporary, false},
      {"linked temporary", platform::CopyWay::LinkedTemporary, false},
      {"exclusive target", platform::CopyWay::ExclusiveTarget, true},
  };
  for (const RaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string out = dir.Mkdir("out");
    Card card(dir, "card");
    const std::string source = card.Add("BIG.JPG", std::size_t{128} << 20);
    card.Seal();
    const std::string target = out + "/" + kDatePiece + "BIG.JPG";

    // Another writer takes the name once the copy has a file open in the folder.
    std::atomic<int> created{-1};
    std::thread other([&] {
      for (int i = 0; i < 20000 && !CopyingInto(::getpid(), out); ++i)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      created = fd >= 0 ? 1 : 0;
      if (fd >= 0) {
        EXPECT_EQ(::write(fd, "theirs", 6), 6);
        ::close(fd);
      }
    });
    const platform::CopyOutcome outcome = platform::CopyNoReplaceVia(c.way, source, target);
    other.join();

    if (c.copyKeepsTheName) {
      EXPECT_EQ(created, 0) << "the other writer got the name during the copy";
      EXPECT_EQ(outcome.result, platform::CopyResult::Copied);
      EXPECT_TRUE(SameBytes(source, target));
    } else {
      ASSERT_EQ(created, 1) << "the copy ended before the other writer came";
      EXPECT_EQ(outcome.result, platform::CopyResult::Exists);
      EXPECT_EQ(test::ReadFile(target), "theirs");
    }
    EXPECT_EQ(Names(out), std::vector<std::string>{std::string(kDatePiece) + "BIG.JPG"});
    card.ExpectUnchanged();
  }
}

}  // namespace
}  // namespace fotarel
