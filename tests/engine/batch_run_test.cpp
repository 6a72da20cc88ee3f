// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchRun.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <optional>

#include "Child.h"
#include "Files.h"
#include "JpegBuilder.h"
#include "RecordingSinks.h"
#include "RefusedReads.h"
#include "System.h"
#include "TempDir.h"

namespace fotarel {
namespace {

using Lines = std::vector<std::string>;

// An input and an output folder, and a run over what is listed.
class BatchRun : public ::testing::Test {
 protected:
  void SetUp() override {
    in_ = dir_.Mkdir("in");
    out_ = dir_.Mkdir("out") + "/";
  }

  std::string Photo(const std::string& name, std::string_view date) {
    const std::string path = dir_.Write("in/" + name, test::CameraJpeg(date));
    test::SetLastWrite(path, 1000000000);
    return path;
  }

  RunSummary Run(const std::vector<std::string>& names, const RunOptions& options = {}) {
    log_ = {};
    progress_ = {};
    return RunBatch(in_, names, out_, options, log_, progress_);
  }

  test::TempDir dir_;
  std::string in_, out_;
  test::RecordingLog log_;
  test::RecordingProgress progress_;
};

TEST_F(BatchRun, CopiesUnderTheNewNameAndLeavesTheSource) {
  const std::string source = Photo("IMG_0001.JPG", "2006:08:30 18:42:11");
  const std::string bytes = test::ReadFile(source);

  const RunSummary summary = Run({"IMG_0001.JPG"});
  EXPECT_EQ(log_.lines, (Lines{"IMG_0001.JPG-->20060830-IMG_0001.JPG", "Finished."}));
  EXPECT_EQ(test::ListNames(out_), "20060830-IMG_0001.JPG");
  EXPECT_EQ(test::ReadFile(out_ + "20060830-IMG_0001.JPG"), bytes);
  EXPECT_EQ(test::LastWriteSeconds(out_ + "20060830-IMG_0001.JPG"), 1000000000);
  EXPECT_EQ(test::ReadFile(source), bytes);
  EXPECT_EQ(test::LastWriteSeconds(source), 1000000000);
  EXPECT_EQ(summary.copied, 1);
  EXPECT_EQ(progress_.maximum, 0);
  EXPECT_EQ(progress_.positions, (std::vector<int>{0}));
  EXPECT_FALSE(progress_.visible);
}

TEST_F(BatchRun, EachOutcomeHasItsLine) {
  Photo("a.jpg", "2006:08:30 18:42:11");
  dir_.Write("in/empty.jpg", "");
  dir_.Write("in/plain.jpg", test::JpegBuilder().WithoutExif().Build());
  Photo("b.jpg", "2006:08:30 09:00:00");
  dir_.Write("out/20060830-b.jpg", "already here");

  const RunSummary summary = Run({"a.jpg", "empty.jpg", "plain.jpg", "gone.jpg", "b.jpg"});
  EXPECT_EQ(log_.lines, (Lines{"a.jpg-->20060830-a.jpg", "empty.jpg--> Zero file size, skipping",
                               "plain.jpg--> No EXIF found", "gone.jpg--> File not found, skipping",
                               "b.jpg-->20060830-b.jpg (not copied: a file of that name already "
                               "exists)",
                               "Finished."}));
  EXPECT_EQ(test::ReadFile(out_ + "20060830-b.jpg"), "already here");
  EXPECT_EQ(test::ListNames(out_), "20060830-a.jpg 20060830-b.jpg");
  EXPECT_EQ(progress_.maximum, 4);
  EXPECT_EQ(progress_.positions, (std::vector<int>{0, 4}));  // skipped files do not move it
  EXPECT_EQ(summary.copied, 1);
  EXPECT_EQ(summary.refused, 1);
  EXPECT_EQ(summary.skipped, 3);
}

TEST_F(BatchRun, TimeSourcesAndFallback) {
  Photo("photo.jpg", "2006:08:30 18:42:11");
  const std::string plain = dir_.Write("in/plain.jpg", "no exif here");
  const std::int64_t written = test::LocalToEpoch(2010, 2, 3, 4, 5, 6);
  test::SetLastWrite(plain, written);
  test::SetLastWrite(in_ + "/photo.jpg", written);
  RunOptions fallback;
  fallback.fallback = true;
  fallback.name.HH = fallback.name.MIN = fallback.name.SS = true;
  Run({"plain.jpg", "photo.jpg"}, fallback);
  EXPECT_EQ(log_.lines, (Lines{"plain.jpg--> No EXIF found", "plain.jpg-->20100203-040506plain.jpg",
                               "photo.jpg-->20060830-184211photo.jpg", "Finished."}));

  RunOptions fileTime = fallback;
  fileTime.source = TimeSource::FileTime;
  fileTime.dryRun = true;
  Run({"photo.jpg"}, fileTime);
  EXPECT_EQ(log_.lines, (Lines{"photo.jpg-->20100203-040506photo.jpg", "Finished."}));
}

// Nothing of one file's time reaches another's name: a date without a time gives 00:00:00,
// not the time of the file before it.
TEST_F(BatchRun, EachFileStartsFromAClearedTime) {
  Photo("1.jpg", "2004:05:06 23:30:00");
  Photo("2.jpg", "2005:01:02");
  RunOptions options;
  options.shift = {ShiftMode::Add, 1, 0, 0};
  options.name.HH = options.name.MIN = options.name.SS = true;
  Run({"1.jpg", "2.jpg"}, options);
  EXPECT_EQ(log_.lines,
            (Lines{"1.jpg-->20040507-0030001.jpg", "2.jpg-->20050102-0100002.jpg", "Finished."}));
}

TEST_F(BatchRun, NamesThatCannotBeCopied) {
  Photo("a.jpg", "2006:08:30 18:42:11");
  struct Case {
    std::string_view name;
    std::string prefix, output, expected;
  } cases[] = {
      {"slash in the prefix", "../", out_,
       "a.jpg-->../20060830-a.jpg (not copied: the name is "
       "not a valid file name)"},
      {"missing output folder", "", dir_ / "none/",
       "a.jpg-->20060830-a.jpg (not copied: the "
       "output folder does not exist)"},
      {"empty output folder text", "", "",
       "a.jpg-->20060830-a.jpg (not copied: the output "
       "folder does not exist)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunOptions options;
    options.name.PRE = true;
    options.name.prefix = c.prefix;
    test::RecordingLog log;
    test::RecordingProgress progress;
    const RunSummary summary = RunBatch(in_, {"a.jpg"}, c.output, options, log, progress);
    EXPECT_EQ(log.lines, (Lines{c.expected, "Finished."}));
    EXPECT_EQ(summary.refused, 1);
  }
  EXPECT_EQ(test::ListNames(dir_.path()), "in out");
  EXPECT_EQ(test::ListNames(out_), "");
}

// An output folder without a trailing "/" still takes the copies inside it.
TEST_F(BatchRun, OutputFolderWithoutTrailingSlash) {
  Photo("a.jpg", "2006:08:30 18:42:11");
  test::RecordingLog log;
  test::RecordingProgress progress;
  RunBatch(in_, {"a.jpg"}, dir_ / "out", RunOptions{}, log, progress);
  EXPECT_EQ(test::ListNames(out_), "20060830-a.jpg");
}

TEST_F(BatchRun, SameNewNameTwiceCopiesTheFirstOnly) {
  Photo("a.jpg", "2006:08:30 18:42:11");
  Photo("b.jpg", "2006:08:30 07:00:00");
  RunOptions options;
  options.name.FN = false;
  Run({"a.jpg", "b.jpg", "b.jpg"}, options);
  EXPECT_EQ(log_.lines,
            (Lines{"a.jpg-->20060830-.jpg",
                   "b.jpg-->20060830-.jpg (not copied: a file of that name already exists)",
                   "b.jpg-->20060830-.jpg (not copied: a file of that name already exists)",
                   "Finished."}));
  EXPECT_EQ(test::ReadFile(out_ + "20060830-.jpg"), test::ReadFile(in_ + "/a.jpg"));
}

// The dry run is the real run's plan: the same lines, refusals included, and the same
// counts, with nothing written. Each case runs dry, then for real, on the same folders, as a
// user whom permission bits stop (root included).
TEST(DryRun, ReadsAsTheRealRun) {
  using Setup = std::function<std::string(const test::TempDir&)>;  // gives the output folder
  const Setup plain = [](const test::TempDir& d) { return d / "out/"; };
  struct Case {
    std::string_view name;
    Setup setup;
    std::vector<std::string> names;
    RunOptions options;
    Lines expected;      // of both runs, "Finished." left out
    std::string counts;  // copied, refused, skipped
  };
  RunOptions noBaseName, longPrefix, escape, fileTime;
  noBaseName.name.FN = false;
  longPrefix.name.PRE = escape.name.PRE = true;
  longPrefix.name.prefix = std::string(250, 'p');
  escape.name.prefix = "../";
  fileTime.source = TimeSource::FileTime;
  const std::string taken = " (not copied: a file of that name already exists)";
  const std::string noFolder = " (not copied: the output folder does not exist)";
  const Case cases[] = {
      {"every file copied",
       plain,
       {"a.jpg", "b.jpg"},
       {},
       {"a.jpg-->20060830-a.jpg", "b.jpg-->20060830-b.jpg"},
       "2 0 0"},
      {"target taken",
       [](const test::TempDir& d) {
         d.Write("out/20060830-a.jpg", "old");
         return d / "out/";
       },
       {"a.jpg", "b.jpg"},
       {},
       {"a.jpg-->20060830-a.jpg" + taken, "b.jpg-->20060830-b.jpg"},
       "1 1 0"},
      {"target a dangling link",
       [](const test::TempDir& d) {
         ::symlink("nowhere", (d / "out/20060830-a.jpg").c_str());
         return d / "out/";
       },
       {"a.jpg"},
       {},
       {"a.jpg-->20060830-a.jpg" + taken},
       "0 1 0"},
      {"two files of the run, one name",
       plain,
       {"a.jpg", "b.jpg", "b.jpg"},
       noBaseName,
       {"a.jpg-->20060830-.jpg", "b.jpg-->20060830-.jpg" + taken, "b.jpg-->20060830-.jpg" + taken},
       "1 2 0"},
      {"missing output folder",
       [](const test::TempDir& d) { return d / "none/"; },
       {"a.jpg"},
       {},
       {"a.jpg-->20060830-a.jpg" + noFolder},
       "0 1 0"},
      {"output folder is a file",
       [](const test::TempDir& d) { return d.Write("file", "x"); },
       {"a.jpg"},
       {},
       {"a.jpg-->20060830-a.jpg" + noFolder},
       "0 1 0"},
      {"read-only output folder",
       [](const test::TempDir& d) {
         ::chmod((d / "out").c_str(), 0555);
         return d / "out/";
       },
       {"a.jpg"},
       {},
       {"a.jpg-->20060830-a.jpg (not copied: Permission denied)"},
       "0 1 0"},
      {"unreadable source",
       [](const test::TempDir& d) {
         ::chmod((d / "in/a.jpg").c_str(), 0);
         return d / "out/";
       },
       {"a.jpg", "b.jpg"},
       fileTime,
       {"a.jpg-->20010909-a.jpg (not copied: Permission denied)", "b.jpg-->20010909-b.jpg"},
       "1 1 0"},
      {"name reaching out",
       plain,
       {"a.jpg"},
       escape,
       {"a.jpg-->../20060830-a.jpg (not copied: the name is not a valid file name)"},
       "0 1 0"},
      {"name too long",
       plain,
       {"a.jpg"},
       longPrefix,
       // The system's own words for it.
       {"a.jpg-->" + longPrefix.name.prefix + "20060830-a.jpg (not copied: File name too long)"},
       "0 1 0"},
      {"gone and empty",
       plain,
       {"gone.jpg", "empty.jpg"},
       {},
       {"gone.jpg--> File not found, skipping", "empty.jpg--> Zero file size, skipping"},
       "0 0 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir d;
    ::chmod(d.path().c_str(), 0755);
    const std::string in = d.Mkdir("in");
    ::chmod(d.Mkdir("out").c_str(), 0777);
    for (const auto& [name, date] :
         {std::pair{"a.jpg", "2006:08:30 18:42:11"}, std::pair{"b.jpg", "2006:08:30 07:00:00"}}) {
      test::SetLastWrite(d.Write("in/" + std::string(name), test::CameraJpeg(date)), 1000000000);
    }
    d.Write("in/empty.jpg", "");
    const std::string output = c.setup(d);
    auto run = [&](bool dry) {
      RunOptions options = c.options;
      options.dryRun = dry;
      test::RecordingLog log;
      test::RecordingProgress progress;
      const RunSummary r = RunBatch(in, c.names, output, options, log, progress);
      std::string text;
      for (const auto& line : log.lines) text += line + "\n";
      return text + std::to_string(r.copied) + " " + std::to_string(r.refused) + " " +
             std::to_string(r.skipped) + "\n";
    };
    const test::ChildResult child = test::InChild(
        [&] {
          const std::string before = test::ListNames(d / "out");
          const std::string dry = run(true);
          const bool unchanged = test::ListNames(d / "out") == before;
          return dry + (unchanged ? "nothing written\n" : "dry run wrote\n") + run(false);
        },
        true);
    std::string expected;
    for (const auto& line : c.expected) expected += line + "\n";
    expected += "Finished.\n" + c.counts + "\n";
    EXPECT_EQ(child.status, 0);
    EXPECT_EQ(child.output, expected + "nothing written\n" + expected);
  }
}

// A photo that cannot be read is refused, never named from its file time; one that was read
// but has no usable date is "No EXIF found", then named from its file time with the
// fallback; a header that breaks off after its date keeps that date.
TEST_F(BatchRun, ReadOutcomesThroughTheRun) {
  std::string cut = test::JpegBuilder().Date("2006:08:30 18:42:11").Build();
  const std::size_t exifDirectory = test::JpegBuilder().TiffBase() + 8 + 2 + 12 + 4;
  cut[exifDirectory] = 50;  // entries claimed past the end of the file
  cut.resize(exifDirectory + 2 + 12 + 4 + 20);
  const std::string files[][2] = {
      {"cut.jpg", cut},
      {"unset.jpg", test::CameraJpeg("0000:00:00 00:00:00")},
      {"damaged.jpg", test::CameraJpeg("2006:08:30 18:42:11").substr(0, 30)},
      {"failing.jpg", test::CameraJpeg("2006:08:30 18:42:11")},
  };
  for (const auto& [name, bytes] : files)
    test::SetLastWrite(dir_.Write("in/" + name, bytes), 1000000000);
  test::RefusedReads refused(in_ + "/failing.jpg");
  if (!refused.available()) GTEST_SKIP() << "read errors: " << refused.why();
  const std::string notRead = "failing.jpg--> not read: " + platform::ErrorText(refused.error());
  struct Case {
    std::string_view name;
    bool fallback;
    Lines expected;
    std::string copies;
    int refused, skipped;
  } cases[] = {
      {"without the fallback",
       false,
       {"cut.jpg-->20060830-cut.jpg", "unset.jpg--> No EXIF found", "damaged.jpg--> No EXIF found",
        notRead, "Finished."},
       "20060830-cut.jpg",
       1,
       2},
      {"with the fallback",
       true,
       {"cut.jpg-->20060830-cut.jpg", "unset.jpg--> No EXIF found",
        "unset.jpg-->20010909-unset.jpg", "damaged.jpg--> No EXIF found",
        "damaged.jpg-->20010909-damaged.jpg", notRead, "Finished."},
       "20010909-damaged.jpg 20010909-unset.jpg 20060830-cut.jpg",
       1,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir out;
    RunOptions options;
    options.fallback = c.fallback;
    test::RecordingLog log;
    test::RecordingProgress progress;
    const RunSummary summary = RunBatch(in_, {"cut.jpg", "unset.jpg", "damaged.jpg", "failing.jpg"},
                                        out.path(), options, log, progress);
    EXPECT_EQ(log.lines, c.expected);
    EXPECT_EQ(test::ListNames(out.path()), c.copies);
    EXPECT_EQ(summary.refused, c.refused);
    EXPECT_EQ(summary.skipped, c.skipped);
  }
}

// A name that the system will not let be examined is refused with its reason; only a name
// that is gone is "File not found". Run as a user whom permission bits stop.
TEST_F(BatchRun, RefusedPhotosAreNotRead) {
  ::chmod(dir_.path().c_str(), 0755);
  ::chmod(out_.c_str(), 0777);
  Photo("a.jpg", "2006:08:30 18:42:11");
  ::chmod(Photo("locked.jpg", "2006:08:30 18:42:11").c_str(), 0);
  const std::string closed = dir_.Mkdir("closed");
  dir_.Write("closed/c.jpg", test::CameraJpeg("2006:08:30 18:42:11"));
  ::chmod(closed.c_str(), 0600);
  struct Case {
    std::string_view name;
    std::string folder;
    std::vector<std::string> names;
    TimeSource source;
    Lines expected;
  } cases[] = {
      {"Exif source",
       in_,
       {"locked.jpg", "gone.jpg", "a.jpg"},
       TimeSource::Exif,
       {"locked.jpg--> not read: Permission denied", "gone.jpg--> File not found, skipping",
        "a.jpg-->20060830-a.jpg", "Finished."}},
      {"folder that may not be searched",
       closed,
       {"c.jpg"},
       TimeSource::FileTime,
       {"c.jpg--> not read: Permission denied", "Finished."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const test::ChildResult child = test::InChild(
        [&] {
          RunOptions options;
          options.source = c.source;
          options.fallback = true;
          test::RecordingLog log;
          test::RecordingProgress progress;
          const RunSummary r = RunBatch(c.folder, c.names, out_, options, log, progress);
          std::string text;
          for (const auto& line : log.lines) text += line + "\n";
          return text + "refused " + std::to_string(r.refused) + (r.AllDone() ? " all done" : "");
        },
        true);
    std::string expected;
    for (const auto& line : c.expected) expected += line + "\n";
    EXPECT_EQ(child.output, expected + "refused 1");
  }
  EXPECT_EQ(test::ListNames(out_), "20060830-a.jpg");
}

// A bar that makes the output folder only once the run has started: the folder could not be
// opened for the final flush of its file system, and so each copy is flushed alone.
class FolderAtBegin : public test::RecordingProgress {
 public:
  explicit FolderAtBegin(std::string folder) : folder_(std::move(folder)) {}
  void Begin(int maximum) override {
    if (begins == 0) ::mkdir(folder_.c_str(), 0755);
    RecordingProgress::Begin(maximum);
  }

 private:
  std::string folder_;
};

TEST_F(BatchRun, CopiesThatTheFolderCannotFlushAreFlushedEachAlone) {
  Photo("a.jpg", "2006:08:30 18:42:11");
  const std::string late = dir_ / "late";
  FolderAtBegin progress(late);
  const RunSummary summary = RunBatch(in_, {"a.jpg"}, late, RunOptions{}, log_, progress);
  EXPECT_EQ(log_.lines, (Lines{"a.jpg-->20060830-a.jpg", "Finished."}));
  EXPECT_EQ(summary.flushError, 0);
  EXPECT_TRUE(summary.AllDone());
  EXPECT_EQ(summary.copied, 1);
  EXPECT_FALSE(progress.visible);
}

// The kernel's count of a file's pages (cachestat, Linux 6.5), or nothing where the kernel
// cannot tell.
struct CachedPages {
  std::uint64_t cache, dirty, writeback, evicted, recentlyEvicted;
};
std::optional<CachedPages> PagesOf(const std::string& path) {
  struct Range {
    std::uint64_t offset, length;  // length 0: to the end
  } range{0, 0};
  CachedPages pages{};
  constexpr long kCachestat = 451;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const long result = fd < 0 ? -1 : ::syscall(kCachestat, fd, &range, &pages, 0);
  if (fd >= 0) ::close(fd);
  if (result != 0) return std::nullopt;
  return pages;
}

// The pages of a file that wait to be written to disk.
std::optional<std::uint64_t> PagesNotOnDisk(const std::string& path) {
  const auto pages = PagesOf(path);
  if (!pages) return std::nullopt;
  return pages->dirty + pages->writeback;
}

// At "Finished." the copies are on disk, not only in the page cache.
TEST_F(BatchRun, CopiesAreOnDiskAtFinished) {
  dir_.Write("in/a.jpg", test::CameraJpeg("2006:08:30 18:42:11") + std::string(1 << 20, 'x'));
  Run({"a.jpg"});
  ASSERT_EQ(log_.lines.back(), "Finished.");
  const auto waiting = PagesNotOnDisk(out_ + "20060830-a.jpg");
  if (!waiting) GTEST_SKIP() << "this kernel does not count a file's dirty pages";
  EXPECT_EQ(*waiting, 0u);
}

// Whether the pages of the file at `path` could be let go, so that its next read comes from
// the disk: not on file systems that keep files in memory only (tmpfs).
bool DropFromCache(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ::fdatasync(fd);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
  const auto pages = PagesOf(path);
  return pages && pages->cache == 0;
}

// A dry run reads from the disk the header it needs and nothing more: on a card, the kernel's
// read-ahead would otherwise fetch four times the header of every photo.
TEST_F(BatchRun, DryRunReadsTheHeaderAlone) {
  struct Case {
    std::string_view name;
    PhotoReader reader;
  };
  const Case cases[] = {{"the window's reader", PhotoReader::Jpeg},
                        {"the reader of every format", PhotoReader::AllFormats}};
  // The header is a few hundred bytes, read as the first 16 KiB of the file.
  const std::string path =
      dir_.Write("in/a.jpg", test::CameraJpeg("2006:08:30 18:42:11") + std::string(1 << 20, 'x'));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!DropFromCache(path)) GTEST_SKIP() << "the cached pages of " << path << " cannot be let go";
    RunOptions options;
    options.dryRun = true;
    options.reader = c.reader;
    Run({"a.jpg"}, options);
    ASSERT_EQ(log_.lines, (Lines{"a.jpg-->20060830-a.jpg", "Finished."}));
    EXPECT_LE(PagesOf(path)->cache, 16u * 1024 / 4096);
  }
}

// An output folder that takes files but may not be listed (a drop box) is still flushed.
TEST_F(BatchRun, DropBoxFolderIsFlushed) {
  ::chmod(dir_.path().c_str(), 0755);
  Photo("a.jpg", "2006:08:30 18:42:11");
  ::chmod(out_.c_str(), 0733);
  const test::ChildResult child = test::InChild(
      [&] {
        const RunSummary r = Run({"a.jpg"});
        return log_.lines.back() + " " + std::to_string(r.flushError);
      },
      true);
  EXPECT_EQ(child.output, "Finished. 0");
  EXPECT_EQ(test::ListNames(out_), "20060830-a.jpg");
}

// A killed run leaves its hidden temporary behind: the next run removes it, a dry run does not.
TEST_F(BatchRun, RemovesTheTemporaryOfAKilledRun) {
  Photo("a.jpg", "2006:08:30 18:42:11");
  const std::string stale = out_ + test::TemporaryOf(test::GoneProcessId());
  test::WriteFile(stale, "partial");
  RunOptions options;
  options.dryRun = true;
  Run({"a.jpg"}, options);
  EXPECT_TRUE(test::Exists(stale));
  Run({"a.jpg"});
  EXPECT_EQ(test::ListNames(out_), "20060830-a.jpg");
}

TEST_F(BatchRun, EmptyListLogsNothing) {
  const RunSummary summary = Run({});
  EXPECT_TRUE(summary.emptyList);
  EXPECT_TRUE(log_.lines.empty());
  EXPECT_EQ(progress_.begins, 0);
}

// A full disk (here a file-size limit in a child process) refuses that copy with the
// system's text, leaves nothing behind, and the run goes on.
TEST_F(BatchRun, FullDiskRefusesTheCopyAndGoesOn) {
  dir_.Write("in/big.jpg", test::CameraJpeg("2006:08:30 18:42:11") + std::string(200000, 'x'));
  Photo("small.jpg", "2006:08:30 18:42:11");
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100000, 100000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const RunSummary summary = Run({"big.jpg", "small.jpg"});
    std::string joined;
    for (const auto& line : log_.lines) joined += line + "\n";
    (void)!::write(pipeFds[1], joined.data(), joined.size());
    ::_exit(summary.refused == 1 && summary.copied == 1 ? 0 : 1);
  }
  ::close(pipeFds[1]);
  std::string output;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, n);
  ::close(pipeFds[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(output,
            "big.jpg-->20060830-big.jpg (not copied: File too large)\n"
            "small.jpg-->20060830-small.jpg\nFinished.\n");
  EXPECT_EQ(test::ListNames(out_), "20060830-small.jpg");
}

}  // namespace
}  // namespace fotarel
