// SPDX-License-Identifier: GPL-3.0-or-later
// Runs with the import history, on real photos, real folders and a real database file:
// a resume that reads only what it has not copied, photos imported before and culled since,
// a run killed between its flush and its records, two runs at once into one archive, and a
// store that is damaged or read-only.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "BatchRun.h"
#include "CaptureSource.h"
#include "Files.h"
#include "Flush.h"
#include "History.h"
#include "Import.h"
#include "JpegBuilder.h"
#include "ImportHistory.h"
#include "LoopVolume.h"
#include "PhotoIdentity.h"
#include "RecordingSinks.h"
#include "RunProgram.h"
#include "ScopedEnv.h"
#include "Summary.h"
#include "TempDir.h"
#include "Volume.h"

namespace fotarel {
namespace {

using Lines = std::vector<std::string>;
using test::ReadFile;
using test::TempDir;

// Asks to stop once `after` files have had their turns.
class StopAfter : public test::RecordingProgress {
 public:
  explicit StopAfter(int after) : after_(after) {}
  bool StopRequested() override { return !done.empty() && done.back() >= after_; }

 private:
  int after_;
};

// The pages of `path` let go from memory, so that the next read of it comes from the disk.
void ForgetCachedPages(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0) << path;
  ::fdatasync(fd);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
}

history::Place PlaceOf(const std::string& folder) {
  const platform::VolumePlace place = platform::PlaceOnVolume(folder);
  return {place.volume, place.folder};
}

struct Unmount {
  std::string folder;
  ~Unmount() { ::umount2(folder.c_str(), MNT_DETACH); }
};

class HistoryRun : public ::testing::Test {
 protected:
  // A camera's photo, made `bytes` long with data after its end, as a large photo is.
  void Photo(const std::string& name, const char* corpus, std::size_t bytes = 0) {
    std::string data = ReadFile(test::CorpusFile(corpus));
    if (data.size() < bytes) data += std::string(bytes - data.size(), 'd');
    dir_.Write("card/" + name, data);
  }
  Lines Run(const std::vector<std::string>& names, RunOptions options,
            ProgressSink* progress = nullptr, RunSummary* summary = nullptr) {
    options.historyFile = store_;
    test::RecordingLog log;
    test::RecordingProgress recording;
    const RunSummary s = RunBatch(card_, names, out_, options, log, progress ? *progress : recording);
    if (summary) *summary = s;
    return log.lines;
  }
  std::size_t Records() {
    std::string note;
    const auto store = history::History::Open(store_, note);
    return store ? store->CopiesIn(PlaceOf(out_), note).size() : 0;
  }

  TempDir dir_;
  std::string card_ = dir_.Mkdir("card"), out_ = dir_.Mkdir("out");
  std::string store_ = dir_ / "data/fotarel/history.sqlite";
};

// Stopped after nine of ten photos, the run again reads the tenth and the heads of the nine:
// their recorded copies are there as they were made, so none of them is compared again.
TEST_F(HistoryRun, ResumeAfterStopReadsOnlyTheRest) {
  constexpr std::size_t kBytes = 2 << 20;
  std::vector<std::string> names;
  for (int i = 0; i < 10; ++i) {
    names.push_back("IMG_000" + std::to_string(i) + ".JPG");
    Photo(names.back(), i % 2 ? "Canon_40D.jpg" : "Nikon_D70.jpg", kBytes + i);
  }
  RunOptions options;
  options.name.HH = options.name.MIN = options.name.SS = true;
  StopAfter stop(9);
  Lines first = Run(names, options, &stop);
  ASSERT_EQ(first.back(), "Stopped.");
  ASSERT_EQ(Records(), 9u);
  for (const std::string& name : names) ForgetCachedPages(card_ + "/" + name);
  for (const auto& entry : std::filesystem::directory_iterator(out_))
    ForgetCachedPages(entry.path().string());

  const std::uint64_t before = test::ProcessIo("read_bytes:");
  const Lines again = Run(names, options);
  const std::uint64_t read = test::ProcessIo("read_bytes:") - before;
  ASSERT_EQ(again.size(), 11u);
  for (int i = 0; i < 9; ++i)
    EXPECT_TRUE(again[i].ends_with(" (already there, identical)")) << again[i];
  EXPECT_FALSE(again[9].ends_with(")")) << again[9];
  EXPECT_EQ(again[10], "Finished.");
  // The tenth whole, and at most half a megabyte of each of the nine: their heads, with what
  // the kernel reads ahead of them.
  EXPECT_GE(read, kBytes);
  EXPECT_LT(read, kBytes + 9 * (512u << 10)) << read;
  EXPECT_EQ(Records(), 10u);

  // A copy changed since, its size kept, is compared again; so is every photo of a run that
  // names its copies otherwise, which copies them anew.
  const std::size_t from = again[0].find("-->") + 3;
  const std::string changed = out_ + "/" + again[0].substr(from, again[0].find(" (") - from);
  std::string bytes = ReadFile(changed);
  bytes[bytes.size() / 2] ^= 1;
  test::WriteFile(changed, bytes);
  EXPECT_EQ(Run({names[0]}, options).front(),
            again[0].substr(0, again[0].find(" (")) +
                " (not copied: a file of that name already exists)");
  options.name.SS = false;
  const Lines renamed = Run({names[1]}, options);
  EXPECT_FALSE(renamed.front().ends_with(")")) << renamed.front();
}

// With --skip-imported a photo copied before is skipped with its own line, also after its copy
// was deleted from the archive (culled) or renamed there; the verdict counts as safe only the
// photo whose recorded copy is still there as it was.
TEST_F(HistoryRun, CulledPhotosStayCulled) {
  // The card on a disk of its own, as the verification wants it.
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a file system needs root";
  ASSERT_EQ(::mount("fotarel-card", card_.c_str(), "tmpfs", 0, "mode=755"), 0);
  const Unmount unmount{card_};
  Photo("IMG_0001.JPG", "Canon_40D.jpg");
  Photo("IMG_0002.JPG", "Nikon_D70.jpg");
  Photo("IMG_0003.JPG", "Pentax_K10D.jpg");
  const std::vector<std::string> three{"IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG"};
  RunOptions options;
  ASSERT_EQ(Run(three, options).back(), "Finished.");
  std::filesystem::remove(out_ + "/20080530-IMG_0001.JPG");  // culled
  std::filesystem::rename(out_ + "/20080315-IMG_0002.JPG", out_ + "/best.JPG");
  Photo("IMG_0004.JPG", "Olympus_C8080WZ.jpg");
  // The session, which says the verdict and the summary, with the store of the user's data.
  options.skipImported = true;
  options.verify = true;
  const test::ScopedEnv data("XDG_DATA_HOME", dir_ / "data");
  test::RecordingLog log;
  test::RecordingProgress progress;
  const ImportResult result =
      Import({card_, {.mask = "*.JPG", .subfolders = false, .selection = {}}, out_, options},
             log, progress);
  const Lines& lines = log.lines;
  ASSERT_EQ(lines.size(), 5u) << lines[0];
  const std::string on = " (imported before, on ", into = ", into " + out_ + ")";
  EXPECT_TRUE(lines[0].starts_with("IMG_0001.JPG-->20080530-IMG_0001.JPG" + on)) << lines[0];
  EXPECT_TRUE(lines[0].ends_with(into)) << lines[0];
  EXPECT_TRUE(lines[1].starts_with("IMG_0002.JPG-->20080315-IMG_0002.JPG" + on)) << lines[1];
  EXPECT_TRUE(lines[2].starts_with("IMG_0003.JPG-->")) << lines[2];
  EXPECT_NE(lines[2].find(on), std::string::npos) << lines[2];
  EXPECT_EQ(lines[3], "IMG_0004.JPG-->20061022-IMG_0004.JPG");
  EXPECT_EQ(lines[4], "Finished.");
  EXPECT_EQ(result.run.importedBefore, 3);
  EXPECT_FALSE(test::Exists(out_ + "/20080530-IMG_0001.JPG"));
  EXPECT_EQ(result.SummaryLines(false),
            (Lines{"1 copied, 0 already there, 3 imported before (skipped), 0 without a date "
                   "(skipped), 0 refused, 1 verified",
                   "All 1 copies verified, but 2 imported before and no longer in the archive as "
                   "recorded: do not format the card."}));
  // The one whose copy is there is safe: with the others gone from the card, it may go.
  std::filesystem::remove(card_ + "/IMG_0001.JPG");
  std::filesystem::remove(card_ + "/IMG_0002.JPG");
  std::filesystem::remove(card_ + "/IMG_0004.JPG");
  const ImportResult rest =
      Import({card_, {.mask = "*.JPG", .subfolders = false, .selection = {}}, out_, options},
             log, progress);
  EXPECT_EQ(rest.verdict,
            "All 1 photos imported before are in the archive as recorded: the card can be "
            "formatted.");
  // Without the option the culled photo comes back, as it always did.
  Photo("IMG_0001.JPG", "Canon_40D.jpg");
  options.skipImported = false;
  options.verify = false;
  EXPECT_EQ(Run({"IMG_0001.JPG"}, options),
            (Lines{"IMG_0001.JPG-->20080530-IMG_0001.JPG", "Finished."}));
}

// A store that is not a database is set aside and a new one takes this run's records; a
// store on a read-only file system is left as it is. Either way every photo is copied and the
// run is told in one line.
TEST_F(HistoryRun, DamagedOrReadOnlyStoreLosesNoCopy) {
  Photo("IMG_0001.JPG", "Canon_40D.jpg");
  test::WriteFile(dir_.Mkdir("data") + "/placeholder", "");
  std::filesystem::create_directories(dir_ / "data/fotarel");
  test::WriteFile(store_, std::string(5000, '#'));
  const Lines damaged = Run({"IMG_0001.JPG"}, RunOptions{});
  ASSERT_EQ(damaged.size(), 3u) << damaged[0] << "\n" << damaged[1] << "\n" << damaged[2];
  EXPECT_TRUE(damaged[0].starts_with("The import history " + store_ +
                                     " was damaged (file is not a database): it is kept as " +
                                     store_ + ".damaged-"))
      << damaged[0];
  EXPECT_EQ(damaged[1], "IMG_0001.JPG-->20080530-IMG_0001.JPG");
  EXPECT_EQ(Records(), 1u);

  if (::geteuid() != 0) GTEST_SKIP() << "mounting a file system needs root";
  const std::string data = dir_.Mkdir("ro");
  ASSERT_EQ(::mount("fotarel-ro", data.c_str(), "tmpfs", 0, "mode=755"), 0);
  store_ = data + "/history.sqlite";
  test::WriteFile(store_, ReadFile(dir_ / "data/fotarel/history.sqlite"));
  ASSERT_EQ(::mount(nullptr, data.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
  Photo("IMG_0002.JPG", "Nikon_D70.jpg");
  const Lines readOnly = Run({"IMG_0002.JPG"}, RunOptions{});
  ::umount2(data.c_str(), MNT_DETACH);
  EXPECT_EQ(readOnly, (Lines{"The import history " + store_ +
                                 " cannot be opened (it is read-only): this run keeps none.",
                             "IMG_0002.JPG-->20080315-IMG_0002.JPG", "Finished."}));
  EXPECT_TRUE(test::Exists(out_ + "/20080315-IMG_0002.JPG"));
}

// fotarel-cli killed after its copies are flushed, while it waits to write its records: the
// next run finds each copy identical by its bytes and records it, and no photo whose copy
// was refused is ever recorded.
TEST_F(HistoryRun, CrashBetweenTheFlushAndTheRecords) {
  const test::ScopedEnv data("XDG_DATA_HOME", dir_ / "data");
  Photo("IMG_0001.JPG", "Canon_40D.jpg");
  Photo("IMG_0002.JPG", "Nikon_D70.jpg");
  Photo("IMG_0003.JPG", "Pentax_K10D.jpg");
  // Another file holds the name of the third: its copy is refused.
  dir_.Write("out/20080504-IMG_0003.JPG", "another photo");
  std::string note;
  ASSERT_TRUE(history::History::Open(store_, note)) << note;
  // Another run holds the store's write lock, as one writing its own records does.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(store_.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  test::Started run(FOTAREL_CLI, {card_, out_}, dir_.Mkdir("scratch"));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (ReadFile(run.OutputPath()).find("Finished.") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_FALSE(run.Ended()) << "the run did not wait for the store";
  ::kill(run.Pid(), SIGKILL);
  run.Finish();
  sqlite3_close(other);
  EXPECT_EQ(test::ListNames(out_),
            "20080315-IMG_0002.JPG 20080504-IMG_0003.JPG 20080530-IMG_0001.JPG");
  EXPECT_EQ(Records(), 0u);

  const test::ProgramResult again = test::RunProgram(FOTAREL_CLI, {card_, out_}, dir_ / "scratch");
  EXPECT_EQ(again.out,
            "IMG_0001.JPG-->20080530-IMG_0001.JPG (already there, identical)\n"
            "IMG_0002.JPG-->20080315-IMG_0002.JPG (already there, identical)\n"
            "IMG_0003.JPG-->20080504-IMG_0003.JPG (not copied: a file of that name already exists)\n"
            "Finished.\n");
  EXPECT_EQ(Records(), 2u);
  // The photo refused is still new to the history: --skip-imported does not skip it.
  const test::ProgramResult skip =
      test::RunProgram(FOTAREL_CLI, {card_, out_, "--skip-imported"}, dir_ / "scratch");
  EXPECT_NE(skip.out.find("IMG_0003.JPG-->20080504-IMG_0003.JPG (not copied"), std::string::npos)
      << skip.out;
  EXPECT_NE(skip.out.find("IMG_0001.JPG-->20080530-IMG_0001.JPG (imported before"),
            std::string::npos)
      << skip.out;
}

// Two runs at once into one archive, from two cards, with one store: each copy is recorded,
// and a later run knows every photo of both.
TEST_F(HistoryRun, TwoRunsAtOnceIntoOneArchive) {
  const test::ScopedEnv data("XDG_DATA_HOME", dir_ / "data");
  const std::string other = dir_.Mkdir("other");
  const char* const photos[] = {"Canon_40D.jpg", "Nikon_D70.jpg", "Pentax_K10D.jpg",
                                "Olympus_C8080WZ.jpg", "Kodak_CX7530.jpg", "Sony_HDR-HC3.jpg"};
  for (int i = 0; i < 6; ++i) {
    const std::string data = ReadFile(test::CorpusFile(photos[i]));
    dir_.Write((i < 3 ? "card/" : "other/") + std::string("IMG_000") + std::to_string(i) + ".JPG",
               data);
  }
  const std::string scratch = dir_.Mkdir("scratch");
  test::Started a(FOTAREL_CLI, {card_, out_}, dir_.Mkdir("a"));
  test::Started b(FOTAREL_CLI, {other, out_}, dir_.Mkdir("b"));
  const test::ProgramResult ra = a.Finish(), rb = b.Finish();
  EXPECT_EQ(ra.status, 0) << ra.err;
  EXPECT_EQ(rb.status, 0) << rb.err;
  EXPECT_EQ(ra.out.find("import history"), std::string::npos) << ra.out << rb.out;
  EXPECT_EQ(rb.out.find("import history"), std::string::npos) << rb.out;
  EXPECT_EQ(Records(), 6u);
  for (const std::string& card : {card_, other}) {
    const test::ProgramResult skip =
        test::RunProgram(FOTAREL_CLI, {card, out_, "--skip-imported"}, scratch);
    EXPECT_EQ(skip.err.substr(0, skip.err.find(", in ")),
              "0 copied, 0 already there, 3 imported before (skipped), 0 without a date "
              "(skipped), 0 refused");
  }
  const test::ProgramResult listed = test::RunProgram(FOTAREL_CLI, {"--history"}, scratch);
  EXPECT_EQ(listed.status, 0);
  EXPECT_NE(listed.out.find("  " + card_ + " -> " + out_ + ": 3 copied, 0 already there"),
            std::string::npos)
      << listed.out;
  EXPECT_NE(listed.out.find("  " + other + " -> " + out_ + ": 3 copied"), std::string::npos);
  const test::ProgramResult forgot =
      test::RunProgram(FOTAREL_CLI, {"--forget-history=" + out_}, scratch);
  EXPECT_EQ(forgot.out, "Forgot the 6 copies recorded in " + out_ + ".\n");
  EXPECT_EQ(Records(), 0u);
  EXPECT_EQ(test::RunProgram(FOTAREL_CLI, {"--history"}, scratch).out.find(out_),
            std::string::npos);
}

// The history asks nothing more of the card than the run does: each photo's identity comes
// from the read of its header, so a first import makes as many reads with it as without.
TEST_F(HistoryRun, AFirstImportReadsTheCardNoMoreThanWithout) {
  constexpr int kPhotos = 200;
  std::vector<std::string> names;
  for (int i = 0; i < kPhotos; ++i) {
    names.push_back("IMG_" + std::to_string(1000 + i) + ".JPG");
    // Small, as header-only files are: the header's read is the whole file.
    dir_.Write("card/" + names.back(),
               test::CameraJpeg("2006:08:30 18:42:" + std::to_string(10 + i % 50)) + names.back());
  }
  const auto reads = [&](const std::string& history, const std::string& into) {
    RunOptions options;
    options.historyFile = history;
    test::RecordingLog log;
    test::RecordingProgress progress;
    const std::uint64_t before = test::ProcessIo("syscr:");
    const RunSummary summary = RunBatch(card_, names, dir_.Mkdir(into), options, log, progress);
    EXPECT_EQ(summary.copied, kPhotos);
    return test::ProcessIo("syscr:") - before;
  };
  const std::uint64_t without = reads("", "plain");
  const std::uint64_t with = reads(store_, "kept");
  // The store's own reads of its pages are few, whatever the count of photos.
  EXPECT_LT(with, without + kPhotos / 4) << "without the history: " << without;
  out_ = dir_ / "kept";
  EXPECT_EQ(Records(), std::size_t{kPhotos});
}

// A run's records go into the store in batches while it goes on, each copy only once a flush
// of its file system that began after it was made has ended: a record never stands for a
// copy that a power cut could still take. The rest follow after the last file.
TEST_F(HistoryRun, RecordsFollowTheFlushesThatCoverTheirCopies) {
  constexpr int kBatch = 1024;  // copies kept at each step, more than a batch of the writer's
  RunOptions options;
  options.historyFile = store_;
  test::RecordingLog log;
  RunHistory history(options, card_, out_, log);
  ASSERT_TRUE(history.on());
  platform::FolderSync flush(out_);
  history.FlushedBy(&flush);
  int made = 0;
  const auto keep = [&](int n) {
    for (const int end = made + n; made < end; ++made) {
      const std::string name = "copy" + std::to_string(made) + ".JPG";
      dir_.Write("out/" + name, name);
      history.Keep(static_cast<std::uint32_t>(made),
                   {static_cast<std::uint64_t>(name.size()), "2024:07:14 12:00:00", "X",
                    static_cast<std::uint64_t>(made)},
                   name);
    }
  };
  // Waits a while for the writer's batch to reach `count` records, then for any more.
  const auto recordsAfterAWhile = [&](std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Records() < count && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return Records();
  };
  keep(kBatch);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(Records(), 0u) << "recorded before any flush";
  ASSERT_EQ(flush.Sync(), 0);
  // Another run writes its records meanwhile: this one's batch waits for a later one, and the
  // run does not wait.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(store_.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  keep(kBatch);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(Records(), 0u);
  keep(kBatch);
  EXPECT_EQ(recordsAfterAWhile(kBatch), std::size_t{kBatch}) << "the copies after the flush too";
  keep(100);
  // One that is gone by the end is no copy.
  std::filesystem::remove(out_ + "/copy3100.JPG");
  ASSERT_EQ(flush.Sync(), 0);
  RunSummary summary;
  summary.copied = made;
  history.Record(summary, log);
  EXPECT_EQ(log.lines, Lines{});
  EXPECT_EQ(Records(), std::size_t(made - 1));
  std::string note;
  const auto store = history::History::Open(store_, note);
  ASSERT_TRUE(store) << note;
  const auto imports = store->Imports(note);
  ASSERT_EQ(imports.size(), 1u);
  EXPECT_EQ(imports[0].copied, made);
  const history::KnownCopies known = store->CopiesIn(PlaceOf(out_), note);
  const std::vector<history::CopyRecord> records = known.Find({9, "2024:07:14 12:00:00", "X", 7});
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].path, "copy7.JPG");
  EXPECT_EQ(records[0].destination, out_);
}

// The identity of the card's photo `path` as a run takes it, and its whole file's hash.
history::PhotoIdentity IdentityOn(const std::string& path, bool whole) {
  platform::ReadOnlyFile file;
  EXPECT_EQ(file.Open(path), platform::ReadOnlyFile::OpenResult::Opened) << path;
  const std::optional<FileMoment> moment = ReadFileMoment(path);
  history::PhotoIdentity identity =
      IdentityOfPhoto(file, moment ? &*moment : nullptr).value_or(history::PhotoIdentity{});
  if (whole) identity.whole = history::WholeHashOf(file).value_or(0);
  return identity;
}

// The verification reads every photo whole from the card, and its hash is kept with the
// record. A photo that only begins as one imported before (its head, size, time and camera
// the same) is then not taken for it where the run reads it whole: under --verify it is not
// skipped; without, its head is all there is to go by.
TEST_F(HistoryRun, TheVerificationKeepsTheWholePhotosHash) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a file system needs root";
  ASSERT_EQ(::mount("fotarel-card", card_.c_str(), "tmpfs", 0, "mode=755"), 0);
  const Unmount unmount{card_};
  Photo("IMG_0001.JPG", "Canon_40D.jpg", 200 << 10);
  Photo("IMG_0002.JPG", "Nikon_D70.jpg", 300 << 10);
  const std::string photo = card_ + "/IMG_0001.JPG";
  RunOptions options;
  options.verify = true;
  RunSummary summary;
  ASSERT_EQ(Run({"IMG_0001.JPG", "IMG_0002.JPG"}, options, nullptr, &summary).back(), "Finished.");
  EXPECT_EQ(summary.verified, 2);
  const history::PhotoIdentity read = IdentityOn(photo, true);
  ASSERT_NE(read.whole, 0u);
  {
    std::string note;
    const auto store = history::History::Open(store_, note);
    ASSERT_TRUE(store) << note;
    const history::KnownCopies known = store->CopiesIn(PlaceOf(out_), note);
    for (const std::string name : {"IMG_0001.JPG", "IMG_0002.JPG"}) {
      SCOPED_TRACE(name);
      const history::PhotoIdentity each = IdentityOn(card_ + "/" + name, true);
      const std::vector<history::CopyRecord> records = known.Find(each);
      ASSERT_FALSE(records.empty());
      EXPECT_EQ(records.front().photo.whole, each.whole);
    }
  }
  // Another photo that begins as this one did, past its head: the card reformatted and
  // written again, or a photo changed on the card.
  std::string other = ReadFile(photo);
  other[150 << 10] = static_cast<char>(~other[150 << 10]);
  dir_.Write("card/IMG_0001.JPG", other);
  const history::PhotoIdentity changed = IdentityOn(photo, true);
  ASSERT_TRUE(changed.size == read.size && changed.head == read.head &&
              changed.capture == read.capture && changed.model == read.model)
      << "the photo no longer begins as the one imported";
  ASSERT_NE(changed.whole, read.whole);
  options.skipImported = true;
  const struct {
    const char* name;
    bool verify;
    int importedBefore;
  } cases[] = {{"read whole, under --verify", true, 0}, {"its head alone", false, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    options.verify = c.verify;
    const Lines lines = Run({"IMG_0001.JPG"}, options, nullptr, &summary);
    EXPECT_EQ(summary.importedBefore, c.importedBefore) << lines.front();
    EXPECT_EQ(lines.front().find("(imported before") != std::string::npos, c.importedBefore == 1)
        << lines.front();
  }
}

// A store of the tables of an earlier version gains the whole file's hash and keeps every
// record it had, which goes on saying which photo was copied where.
TEST_F(HistoryRun, AnEarlierStoreKeepsItsRecords) {
  Photo("IMG_0001.JPG", "Canon_40D.jpg");
  const history::PhotoIdentity photo = IdentityOn(card_ + "/IMG_0001.JPG", false);
  const history::Place out = PlaceOf(out_);
  // Version 2's tables, as stores of the program before the whole hash hold them.
  const std::string version2 =
      "CREATE TABLE imports(id INTEGER PRIMARY KEY, at INTEGER NOT NULL, input TEXT NOT NULL, "
      "input_volume TEXT NOT NULL, input_folder TEXT NOT NULL, destination TEXT NOT NULL, "
      "volume TEXT NOT NULL, folder TEXT NOT NULL, copied INTEGER NOT NULL, already_there "
      "INTEGER NOT NULL, imported_before INTEGER NOT NULL, skipped INTEGER NOT NULL, refused "
      "INTEGER NOT NULL);"
      "CREATE TABLE copies(volume TEXT NOT NULL, folder TEXT NOT NULL, path TEXT NOT NULL, "
      "size INTEGER NOT NULL, capture TEXT NOT NULL, model TEXT NOT NULL, head INTEGER NOT NULL, "
      "copy_size INTEGER NOT NULL, copy_write_ns INTEGER NOT NULL, imported INTEGER NOT NULL, "
      "destination TEXT NOT NULL, copy_change_ns INTEGER NOT NULL DEFAULT 0, copy_inode INTEGER "
      "NOT NULL DEFAULT 0, PRIMARY KEY(volume, folder, path));"
      "PRAGMA user_version = 2;"
      "INSERT INTO copies VALUES('" + out.volume + "', '" + out.folder + "', 'old.JPG', " +
      std::to_string(photo.size) + ", '" + photo.capture + "', '" + photo.model + "', " +
      std::to_string(static_cast<std::int64_t>(photo.head)) + ", 1, 2, 100, 'archive', 3, 4);";
  std::filesystem::create_directories(dir_ / "data/fotarel");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(store_.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, version2.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db);
  sqlite3_close(db);
  std::string note;
  {
    const auto store = history::History::Open(store_, note);
    ASSERT_TRUE(store) << note;
    EXPECT_EQ(note, "");
    const history::KnownCopies known = store->CopiesIn(out, note);
    EXPECT_EQ(note, "");
    ASSERT_FALSE(known.Find(photo).empty());
    EXPECT_EQ(known.Find(photo).front().path, "old.JPG");
    EXPECT_EQ(known.Find(photo).front().inode, 4u);
    // A whole that the record does not have never tells the photo apart.
    history::PhotoIdentity whole = photo;
    whole.whole = 77;
    EXPECT_TRUE(known.Knows(whole));
    history::CopyRecord record{whole, "new.JPG", 1, 2, 200, out_, 3, 5};
    ASSERT_TRUE(store->Record({300, card_, PlaceOf(card_), out_, out}, {record}, note)) << note;
  }
  const auto store = history::History::Open(store_, note);
  ASSERT_TRUE(store) << note;
  const history::KnownCopies known = store->CopiesIn(out, note);
  EXPECT_EQ(known.size(), 2u);
  ASSERT_FALSE(known.Find(photo).empty());
  EXPECT_EQ(known.Find(photo).front().photo.whole, 77u);
  EXPECT_EQ(Records(), 2u);
}

// A video copied through a buffer of ours (read and written directly, past the page cache)
// leaves its whole hash in the record without --verify: the copy read all of it anyway.
TEST_F(HistoryRun, ACopyReadThroughOurBufferKeepsTheWholePhotosHash) {
  if (const std::string why = test::WhyNoLoopVolume("ext4"); !why.empty()) GTEST_SKIP() << why;
  test::LoopVolume card("ext4", dir_.Mkdir("video-card"), std::uint64_t{160} << 20);
  ASSERT_EQ(card.why(), "");
  std::string video = ReadFile(test::CorpusFile("Canon_40D.jpg"));
  video.resize(std::size_t{80} << 20);
  for (std::size_t i = 1 << 20; i < video.size(); i += 4096) video[i] = static_cast<char>(i >> 12);
  test::WriteFile(card.mount() + "/MVI_0001.JPG", video);
  ASSERT_EQ(card.Remount(), "");  // cold, so that the copy goes past the page cache
  test::LetGoOfPages(card.mount() + "/MVI_0001.JPG");
  RunOptions options;
  options.historyFile = store_;
  test::RecordingLog log;
  test::RecordingProgress progress;
  const RunSummary summary =
      RunBatch(card.mount(), {"MVI_0001.JPG"}, out_, options, log, progress);
  ASSERT_EQ(summary.copied, 1) << log.lines.front();
  const history::PhotoIdentity read = IdentityOn(card.mount() + "/MVI_0001.JPG", true);
  std::string note;
  const auto store = history::History::Open(store_, note);
  ASSERT_TRUE(store) << note;
  const history::KnownCopies known = store->CopiesIn(PlaceOf(out_), note);
  ASSERT_FALSE(known.Find(read).empty());
  EXPECT_EQ(known.Find(read).front().photo.whole, read.whole);
}

}  // namespace
}  // namespace fotarel
