// SPDX-License-Identifier: GPL-3.0-or-later
// The run reads files, and copies their data, ahead of their turn on other threads, or with
// none one file after another through the same steps. Each file must have its turn in the
// list's order with its own lines, its copy of its own bytes under a name no other file took;
// a stop must come between two files; and the data of a copy already there must not move.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "BatchRun.h"
#include "Flush.h"
#include "JpegBuilder.h"
#include "RecordingSinks.h"
#include "Shots.h"
#include "TempDir.h"

namespace fotarel {
namespace {

using Lines = std::vector<std::string>;

// What became of one listed file, and how many lines the log held after it.
struct Record {
  FileRecord::Outcome outcome;
  std::string name, target;
  std::size_t linesBefore;
};

class RecordsLog : public test::RecordingLog {
 public:
  void File(const FileRecord& r) override {
    records.push_back({r.outcome, std::string(r.name), std::string(r.target), lines.size()});
  }
  std::vector<Record> records;
};

// What a run left: its lines and records, its counts, its positions, the output folder's files
// before and after it, and how many lines the log held after each file's turn.
struct Result {
  Lines lines;
  std::vector<Record> records;
  RunSummary summary;
  std::vector<int> positions;
  std::vector<std::string> names;  // listed
  std::map<std::string, std::string> before, output, card;
  std::vector<std::size_t> linesAfter;
};

// A card of `count` photos over a few days, with the files a card also holds: photos
// without a date, empty files, files that are no photos, the same name in two folders, and
// RAW files and sidecars of some of the photos.
std::vector<std::string> MakeCard(const test::TempDir& dir, int count) {
  std::filesystem::create_directories(dir / "in/DCIM/100CANON");
  std::filesystem::create_directories(dir / "in/DCIM/101CANON");
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    const std::string folder = i % 2 ? "DCIM/100CANON/" : "DCIM/101CANON/";
    char name[32];
    std::snprintf(name, sizeof name, "IMG_%04d.JPG", i / 2);
    std::string bytes;
    switch (i % 11) {
      case 3:
        bytes = test::JpegBuilder().WithoutExif().Build();
        break;
      case 5:
        bytes = "";
        break;
      case 7:
        bytes = "not a photo";
        break;
      default: {
        // The first pairs of the same name in both folders have the same date as well.
        const int d = i < 40 ? i / 2 : i;
        char date[32];
        std::snprintf(date, sizeof date, "2006:%02d:%02d 18:42:11", 1 + d % 12, 1 + d % 28);
        // Sizes differ, so that a copy under another photo's name shows.
        bytes =
            test::CameraJpeg(date) + std::string(1000 + 37 * i, static_cast<char>('a' + i % 26));
      }
    }
    const std::string path = dir.Write("in/" + folder + name, bytes);
    test::SetLastWrite(path, 1000000000 + 86400 * (i % 5));
    names.push_back(folder + name);
  }
  // Shots: a RAW beside some of the photos, and some with a sidecar too, listed far below
  // them.
  for (int i = 0; i < count; i += 10) {
    const std::string stem = names[i].substr(0, names[i].size() - 4);
    const std::string raw = test::JpegBuilder().Date("2007:01:01 00:00:00").Tiff();
    test::SetLastWrite(dir.Write("in/" + stem + ".CR2", raw + std::to_string(i)), 1100000000);
    names.push_back(stem + ".CR2");
    if (i % 20 != 0) continue;
    dir.Write("in/" + stem + ".XMP", "<x:xmpmeta/>" + std::to_string(i));
    names.push_back(stem + ".XMP");
  }
  return names;
}

struct Scenario {
  const char* name;
  std::function<void(RunOptions&)> options;
  // What the output folder holds before the run: names below it and their bytes.
  std::function<void(const test::TempDir& dir, const std::vector<std::string>& card)> before;
};

// Turns that take their time, so that the readers are ahead and wait for slots to free.
class SlowProgress : public test::RecordingProgress {
 public:
  void Position(int position) override {
    std::this_thread::sleep_for(std::chrono::microseconds(300));
    RecordingProgress::Position(position);
  }
};

// Notes the log's length after each turn, and asks to stop once `stopAfter` files have had
// theirs (never when it is negative).
class CountingProgress : public test::RecordingProgress {
 public:
  CountingProgress(const test::RecordingLog& log, int stopAfter)
      : log_(log), stopAfter_(stopAfter) {}
  void Done(int files) override {
    RecordingProgress::Done(files);
    linesAfter.push_back(log_.lines.size());
  }
  bool StopRequested() override {
    return stopAfter_ >= 0 && static_cast<int>(done.size()) >= stopAfter_;
  }
  std::vector<std::size_t> linesAfter;

 private:
  const test::RecordingLog& log_;
  int stopAfter_;
};

// How the files are read ahead: on how many threads, and whether the data are copied ahead
// too (which a run leaves out on some file systems).
struct Ahead {
  int workers;
  bool copy;
};

Result RunWith(const Scenario& scenario, Ahead ahead, int count, bool slowTurns = false,
               int stopAfter = -1) {
  test::TempDir dir;
  const std::vector<std::string> card = MakeCard(dir, count);
  const std::string out = dir.Mkdir("out");
  if (scenario.before) scenario.before(dir, card);
  Result result;
  result.names = card;
  result.before = test::FilesBelow(out);
  result.card = test::FilesBelow(dir / "in");
  RunOptions options;
  scenario.options(options);
  options.workers = ahead.workers;
  options.copyAhead = ahead.copy;
  RecordsLog log;
  CountingProgress counting(log, stopAfter);
  SlowProgress slow;
  test::RecordingProgress& progress =
      slowTurns ? slow : static_cast<test::RecordingProgress&>(counting);
  result.summary = RunBatch(dir / "in", card, out, options, log, progress);
  result.lines = log.lines;
  result.records = log.records;
  result.positions = progress.positions;
  result.linesAfter = counting.linesAfter;
  result.output = test::FilesBelow(out);
  // Every copy holds the bytes of the photo its line names.
  for (const std::string& line : log.lines) {
    const auto arrow = line.find("-->");
    // A copy's line: NAME-->TARGET, with nothing after the target.
    if (arrow == std::string::npos || line.find(' ', arrow) != std::string::npos) continue;
    const std::string target = line.substr(arrow + 3);
    if (options.dryRun) continue;
    EXPECT_TRUE(result.output.contains(target)) << line;
    EXPECT_EQ(result.output[target], test::ReadFile(dir / "in/" + line.substr(0, arrow))) << line;
  }
  return result;
}

// Checks what one run over `card` did, against the card alone: each listed file has one turn,
// in the order of its shot's first file, with its own lines before its record; a copy holds
// its photo's bytes under a name that no other file of the run took; an identical file is
// found under its name; the output holds the copies and what it held before; and the counts
// are the records'; a file is skipped for what it is.
void CheckTurns(const Result& r, bool dryRun) {
  const std::vector<std::string>& card = r.names;
  const platform::NameList names(card);
  const Shots shots(names);
  std::vector<std::string> order;
  for (std::size_t i = 0; i < shots.size(); ++i)
    for (std::size_t k = 0; k < shots[i].size(); ++k) order.push_back(card[shots[i][k].index]);
  std::vector<std::string> turns;
  for (const Record& record : r.records) turns.push_back(record.name);
  ASSERT_EQ(turns, order);
  std::size_t line = 0;
  for (const Record& record : r.records) {
    for (; line < record.linesBefore; ++line)
      EXPECT_TRUE(r.lines[line].starts_with(record.name + "-->")) << r.lines[line];
  }
  ASSERT_EQ(r.lines.size(), line + 1);
  EXPECT_EQ(r.lines.back(), "Finished.");
  std::map<std::string, std::string> expected = r.before;
  std::set<std::string> taken;
  int copied = 0, alreadyThere = 0, refused = 0, skipped = 0;
  for (const Record& record : r.records) {
    const std::string& photo = r.card.at(record.name);
    switch (record.outcome) {
      case FileRecord::Outcome::Copied:
        ++copied;
        EXPECT_TRUE(taken.insert(record.target).second) << record.target << " taken twice";
        EXPECT_FALSE(r.before.contains(record.target)) << record.target;
        if (!dryRun) expected[record.target] = photo;
        break;
      case FileRecord::Outcome::AlreadyThere:
        ++alreadyThere;
        EXPECT_EQ(r.before.at(record.target), photo) << record.target;
        break;
      case FileRecord::Outcome::Refused:
        ++refused;
        break;
      case FileRecord::Outcome::Skipped:
        // The card's only files skipped by the options are its empty ones.
        EXPECT_EQ(photo, "") << record.name;
        ++skipped;
        break;
      case FileRecord::Outcome::WithoutDate:
        EXPECT_NE(photo, "") << record.name;
        ++skipped;
    }
  }
  EXPECT_EQ(r.output, expected);
  EXPECT_EQ(r.summary.copied, copied);
  EXPECT_EQ(r.summary.alreadyThere, alreadyThere);
  EXPECT_EQ(r.summary.refused, refused);
  EXPECT_EQ(r.summary.skipped, skipped);
  EXPECT_TRUE(std::is_sorted(r.positions.begin(), r.positions.end()));
}

// Each scenario once, in one of the ways of reading ahead: threads far ahead of slow turns,
// the ring of readings wrapping and its last batch short, copying ahead or not; or no
// threads, the same steps one file after another.
TEST(ReadAhead, EachFileHasItsTurnInTheListsOrder) {
  const Scenario scenarios[] = {
      {"the Exif source, the same name twice refused",
       [](RunOptions& o) { o.clash = ClashRule::Skip; }, nullptr},
      {"with the fallback and counter names",
       [](RunOptions& o) {
         o.fallback = true;
         o.clash = ClashRule::Counter;
       },
       nullptr},
      {"the file time, into date folders",
       [](RunOptions& o) {
         o.source = TimeSource::FileTime;
         o.folders = "year/month";
       },
       nullptr},
      // More date folders than the run keeps open, each met again and again.
      {"into day folders", [](RunOptions& o) { o.folders = "year/month/day"; }, nullptr},
      {"into a folder holding some names already, identical or not",
       [](RunOptions& o) {
         o.fallback = true;
         o.clash = ClashRule::Counter;
       },
       [](const test::TempDir& dir, const std::vector<std::string>& card) {
         // The copies of an earlier run of a few photos, and other files under the names
         // that a few more get.
         RunOptions earlier;
         earlier.fallback = true;
         earlier.clash = ClashRule::Counter;
         earlier.workers = 0;
         test::RecordingLog log;
         test::RecordingProgress progress;
         RunBatch(dir / "in", {card[0], card[9], card[60]}, dir / "out", earlier, log, progress);
         earlier.dryRun = true;
         log = {};
         RunBatch(dir / "in", card, dir / "out", earlier, log, progress);
         for (std::size_t i = 1; i < log.lines.size(); i += 13) {
           const auto arrow = log.lines[i].find("-->");
           if (arrow == std::string::npos || log.lines[i].find(" (") != std::string::npos) continue;
           const std::string name = log.lines[i].substr(arrow + 3);
           dir.Write("out/" + name, "another photo");
           dir.Write("out/" + CounterName(name, ".JPG", 1), "and another one");
         }
       }},
      {"a dry run",
       [](RunOptions& o) {
         o.fallback = true;
         o.dryRun = true;
         o.clash = ClashRule::Counter;
       },
       [](const test::TempDir& dir, const std::vector<std::string>&) {
         dir.Write("out/20060808-IMG_0011.JPG", "another photo");
       }},
  };
  const Ahead ways[] = {{3, true}, {0, true}, {2, false}};
  for (std::size_t i = 0; i < std::size(scenarios); ++i) {
    const Scenario& scenario = scenarios[i];
    const Ahead how = ways[i % std::size(ways)];
    SCOPED_TRACE(testing::Message()
                 << scenario.name << ", " << how.workers << " threads reading ahead"
                 << (how.copy ? ", copying ahead" : ""));
    RunOptions options;
    scenario.options(options);
    // The first with more shots than are ever read ahead (1,024), so that each place of the
    // ring is read into again after its turn; the others with a short last batch.
    const int files = i == 0 ? 1100 : 201;
    const Result r = RunWith(scenario, how, files, how.workers > 0 && i > 0);
    EXPECT_GT(r.summary.copied, files / 3);
    CheckTurns(r, options.dryRun);
  }
}

// A stop ends the run between two files: the files before it have all their lines and
// copies, the rest none, the copies made ahead for them vanish, and the log ends "Stopped.".
TEST(ReadAhead, StopEndsTheRunBetweenTwoFiles) {
  const Scenario scenario{"into month folders, with counter names",
                          [](RunOptions& o) {
                            o.fallback = true;
                            o.clash = ClashRule::Counter;
                            o.folders = "year/month";
                          },
                          nullptr};
  constexpr int kFiles = 150;
  const Result alone = RunWith(scenario, {0, false}, kFiles);
  ASSERT_EQ(alone.linesAfter.size(), std::size_t{kFiles});
  for (const Ahead how : {Ahead{0, false}, Ahead{2, true}, Ahead{3, false}})
    for (const int after : {0, 1, 70}) {
      SCOPED_TRACE(testing::Message()
                   << how.workers << " threads reading ahead" << (how.copy ? ", copying ahead" : "")
                   << ", stopped after " << after << " files");
      const Result stopped = RunWith(scenario, how, kFiles, false, after);
      Lines expected(alone.lines.begin(),
                     alone.lines.begin() +
                         static_cast<std::ptrdiff_t>(after ? alone.linesAfter[after - 1] : 0));
      expected.push_back("Stopped.");
      EXPECT_EQ(stopped.lines, expected);
      EXPECT_TRUE(stopped.summary.stopped);
      EXPECT_EQ(stopped.linesAfter.size(), std::size_t(after));
      // Every copy named is whole (RunWith compares each), and there is nothing else.
      const auto copies = std::count_if(expected.begin(), expected.end(), [](const auto& line) {
        const auto arrow = line.find("-->");
        return arrow != std::string::npos && line.find(' ', arrow) == std::string::npos;
      });
      EXPECT_GE(copies * 3, after);
      EXPECT_EQ(static_cast<std::ptrdiff_t>(stopped.output.size()), copies);
      EXPECT_EQ(stopped.summary.copied, copies);
    }
}

// The bytes this process has written so far, copy_file_range's included.
std::uint64_t BytesWritten() {
  const std::uint64_t bytes = test::ProcessIo("wchar:");
  if (bytes == 0) ADD_FAILURE() << "no wchar in /proc/self/io";
  return bytes;
}

// A run again into the folder that holds its copies finds each one there. Only the first
// file's data may move, before the run knows that its names are taken: the copies of the
// rest are not made only to be thrown away.
TEST(ReadAhead, RunIntoAFolderHoldingItsCopiesMovesNoData) {
  constexpr int kPhotos = 80;
  constexpr std::size_t kSize = 60000;
  for (const Ahead how : {Ahead{0, false}, Ahead{0, true}, Ahead{2, true}, Ahead{2, false}})
    for (const char* folders : {"", "year/month"}) {
      SCOPED_TRACE(testing::Message()
                   << how.workers << " threads reading ahead" << (how.copy ? ", copying ahead" : "")
                   << (*folders ? ", into month folders" : ""));
      test::TempDir dir;
      dir.Mkdir("in");
      std::vector<std::string> names;
      for (int i = 0; i < kPhotos; ++i) {
        const std::string name = "IMG_" + std::to_string(1000 + i) + ".JPG";
        // Eight months in turn: every folder's first copy comes after a name found taken.
        const std::string date = "2006:0" + std::to_string(1 + i % 8) + ":30 18:42:11";
        std::string bytes = test::CameraJpeg(date);
        bytes += std::string(kSize - bytes.size(), static_cast<char>('a' + i % 26));
        dir.Write("in/" + name, bytes);
        names.push_back(name);
      }
      const std::string out = dir.Mkdir("out");
      RunOptions options;
      options.workers = how.workers;
      options.copyAhead = how.copy;
      options.folders = folders;
      test::RecordingLog log;
      test::RecordingProgress progress;
      const std::uint64_t start = BytesWritten();
      ASSERT_EQ(RunBatch(dir / "in", names, out, options, log, progress).copied, kPhotos);
      const std::uint64_t written = BytesWritten();
      ASSERT_GE(written - start, kPhotos * kSize);  // the counter sees the copies
      log = {};
      const RunSummary again = RunBatch(dir / "in", names, out, options, log, progress);
      EXPECT_EQ(again.alreadyThere, kPhotos);
      // One file's data, and what the sanitizers write of their own when they are built in.
      EXPECT_LT(BytesWritten() - written, 2 * kSize);
    }
}

// The copies made ahead are named after flushes of their file system in groups, whatever the
// number of threads reading: at most one flush for every 256 files and two more, and none of a
// single file. Also into day folders that do not exist yet when the copies are made, the
// photos coming in the order of their dates as from a card.
TEST(ReadAhead, CopiesMadeAheadAreFlushedInGroups) {
  constexpr int kPhotos = 1000;
  for (const int workers : {0, 1, 2, 3, 8})
    for (const char* folders : {"", "year/month/day"}) {
      SCOPED_TRACE(testing::Message() << workers << " threads reading ahead"
                                      << (*folders ? ", into day folders" : ""));
      test::TempDir dir;
      dir.Mkdir("in");
      std::vector<std::string> names;
      for (int i = 0; i < kPhotos; ++i) {
        char name[32], date[32];
        std::snprintf(name, sizeof name, "IMG_%04d.JPG", i);
        const int day = i * 60 / kPhotos;  // 60 days, 28 to a month
        std::snprintf(date, sizeof date, "2024:%02d:%02d 10:00:00", 1 + day / 28, 1 + day % 28);
        dir.Write(std::string("in/") + name, test::CameraJpeg(date));
        names.push_back(name);
      }
      const std::string out = dir.Mkdir("out");
      RunOptions options;
      options.workers = workers;
      options.folders = folders;
      test::RecordingLog log;
      test::RecordingProgress progress;
      const platform::FlushCount before = platform::Flushes();
      const RunSummary summary = RunBatch(dir / "in", names, out, options, log, progress);
      const platform::FlushCount after = platform::Flushes();
      EXPECT_EQ(summary.copied, kPhotos);
      EXPECT_LE(after.fileSystems - before.fileSystems, kPhotos / 256 + 2);
      EXPECT_GE(after.fileSystems - before.fileSystems, 1u);  // at the end, for the names
      EXPECT_EQ(after.files - before.files, 0u);
      if (*folders) {
        EXPECT_TRUE(std::filesystem::exists(dir / "out/2024/03/04/20240304-IMG_0999.JPG"));
      }
    }
  // Made at their turns instead, each copy is flushed alone before its name.
  test::TempDir dir;
  dir.Mkdir("in");
  std::vector<std::string> names;
  for (int i = 0; i < 20; ++i) {
    names.push_back("IMG_" + std::to_string(i) + ".JPG");
    dir.Write("in/" + names.back(), test::CameraJpeg("2024:01:01 10:00:00"));
  }
  RunOptions options;
  options.copyAhead = false;
  test::RecordingLog log;
  test::RecordingProgress progress;
  const platform::FlushCount before = platform::Flushes();
  EXPECT_EQ(RunBatch(dir / "in", names, dir.Mkdir("out"), options, log, progress).copied, 20);
  EXPECT_EQ(platform::Flushes().files - before.files, 20u);
}

// A burst of shots that all get one name under the counter: each copy is made ahead like any
// other and named at its turn under the next free counter after a flush of many, none of its
// own; a name that another run took in the middle is passed and left as it is; the JPEG and
// the RAW file of a shot share their counter. Photos after the burst whose copies are there
// already move no data, nor does a run again, which finds every copy there, nor one with a new
// photo first, nor one under the rule that refuses a taken name. Each run reads a few photos'
// worth for each photo, not one for every name before it.
TEST(ReadAhead, BurstOfOneNameIsMadeAheadAndNamedUnderTheCounter) {
  // More than are read ahead (1,024), so that readings come after the first name is taken.
  constexpr int kShots = 1100, kThere = 50;
  constexpr std::size_t kSize = 6000;  // one size for all, each with its own last bytes
  test::TempDir dir;
  dir.Mkdir("in");
  std::vector<std::string> names;
  std::map<std::string, std::string> card;
  const auto add = [&](const std::string& name, std::string bytes, int i) {
    const std::string end = std::to_string(10000000 + i);
    bytes += std::string(kSize - bytes.size() - end.size(), 'x') + end;
    dir.Write("in/" + name, bytes);
    card[name] = bytes;
    return name;
  };
  for (int i = 0; i < kShots; ++i) {
    char stem[32];
    std::snprintf(stem, sizeof stem, "IMG_%04d", i);
    names.push_back(add(std::string(stem) + ".JPG", test::CameraJpeg("2024:01:01 10:00:00"), i));
    if (i % 5 == 0)
      names.push_back(add(std::string(stem) + ".CR2",
                          test::JpegBuilder().Date("2024:01:01 10:00:00").Tiff(), i));
  }
  const std::size_t burst = names.size();
  std::map<std::string, std::string> there;  // copies of an earlier run, by their names
  for (int i = 0; i < kThere; ++i) {
    char name[32], date[32], copy[32];
    std::snprintf(name, sizeof name, "DSC_%04d.JPG", i);
    std::snprintf(date, sizeof date, "2024:%02d:%02d 10:00:00", 2 + i / 28, 1 + i % 28);
    std::snprintf(copy, sizeof copy, "2024%02d%02d.JPG", 2 + i / 28, 1 + i % 28);
    names.push_back(add(name, test::CameraJpeg(date), i));
    there[copy] = card[name];
  }
  const std::string first = add("AAA_0000.JPG", test::CameraJpeg("2024:01:01 10:00:00"), -1);
  for (const int workers : {0, 2}) {
    SCOPED_TRACE(testing::Message() << workers << " threads reading ahead");
    const std::string folder = "out" + std::to_string(workers);
    const std::string out = dir.Mkdir(folder);
    dir.Write(folder + "/20240101-3.JPG", "from another run");
    for (const auto& [name, bytes] : there) dir.Write(folder + "/" + name, bytes);
    RunOptions options;
    options.workers = workers;
    options.clash = ClashRule::Counter;
    options.name.Minus1 = false;
    options.name.FN = false;
    test::RecordingLog log;
    test::RecordingProgress progress;
    const platform::FlushCount before = platform::Flushes();
    std::uint64_t written = BytesWritten();
    std::uint64_t read = test::ProcessIo("rchar:");
    const RunSummary summary = RunBatch(dir / "in", names, out, options, log, progress);
    const platform::FlushCount after = platform::Flushes();
    EXPECT_LT(test::ProcessIo("rchar:") - read, 8 * names.size() * kSize);
    EXPECT_LT(BytesWritten() - written, (burst + 2) * kSize);
    EXPECT_EQ(summary.copied, static_cast<int>(burst));
    EXPECT_EQ(summary.alreadyThere, kThere);
    EXPECT_EQ(after.files - before.files, 0u);
    EXPECT_LE(after.fileSystems - before.fileSystems, names.size() / 256 + 2);
    // Each copy holds its own photo, under a counter of its shot's alone.
    std::map<std::string, std::string> shotOf;  // by the copy's name without its extension
    for (const std::string& line : log.lines) {
      const auto arrow = line.find("-->");
      if (arrow == std::string::npos || line.find(' ', arrow) != std::string::npos) continue;
      const std::string name = line.substr(0, arrow), target = line.substr(arrow + 3);
      EXPECT_EQ(test::ReadFile(out + "/" + target), card[name]) << line;
      const std::string shot = name.substr(0, name.size() - 4);
      EXPECT_EQ(shotOf.emplace(target.substr(0, target.size() - 4), shot).first->second, shot)
          << line;
    }
    EXPECT_EQ(shotOf.size(), std::size_t{kShots});
    EXPECT_FALSE(shotOf.contains("20240101-3"));
    EXPECT_EQ(test::ReadFile(out + "/20240101-3.JPG"), "from another run");

    // With one file after another the readings follow the turns in turn: after the new photo's
    // copy, those of the next ring find their copies there and move nothing either.
    std::vector<std::string> again = names;
    if (workers == 0) again.insert(again.begin(), first);
    log = {};
    written = BytesWritten();
    read = test::ProcessIo("rchar:");
    const RunSummary repeated = RunBatch(dir / "in", again, out, options, log, progress);
    EXPECT_EQ(repeated.alreadyThere, static_cast<int>(names.size()));
    EXPECT_EQ(repeated.copied, workers == 0 ? 1 : 0);
    EXPECT_LT(BytesWritten() - written, 3 * kSize);
    EXPECT_LT(test::ProcessIo("rchar:") - read, 8 * again.size() * kSize);

    // The rule that refuses a taken name makes no copy ahead for one: the burst is refused but
    // for its first shot, found there, and no data move.
    options.clash = ClashRule::Skip;
    log = {};
    written = BytesWritten();
    const RunSummary refused = RunBatch(dir / "in", names, out, options, log, progress);
    EXPECT_EQ(refused.alreadyThere, 2 + kThere);  // its JPEG and RAW file
    EXPECT_EQ(refused.refused, static_cast<int>(burst) - 2);
    EXPECT_LT(BytesWritten() - written, 2 * kSize);
  }
}

// Where no thread can be started (here a limit on memory, elsewhere one on processes), the run
// goes one file after another and still copies every photo.
TEST(ReadAhead, WithoutThreadsToBeHadGoesOneFileAfterAnother) {
  constexpr std::size_t kStack = std::size_t{256} << 20;
  const Scenario scenario{"copies", [](RunOptions& o) { o.fallback = true; }, nullptr};
  const Result alone = RunWith(scenario, {0, false}, 40);
  const pid_t child = ::fork();
  if (child == 0) {
    ::alarm(60);  // a run that waits for readers that never started ends here
    // Threads that ended earlier in this process leave their stacks cached for the next
    // ones, which then need no new memory: stacks larger than those, and room for the run
    // but not for one such stack.
    pthread_attr_t attr;
    ::pthread_attr_init(&attr);
    ::pthread_attr_setstacksize(&attr, kStack);
    ::pthread_setattr_default_np(&attr);
    const rlimit limit{test::AddressSpace() + kStack / 8, RLIM_INFINITY};
    ::setrlimit(RLIMIT_AS, &limit);
    int code = 2;  // the run threw
    try {
      try {
        std::thread([] {}).join();
        ::_exit(77);  // threads are still to be had: the test would show nothing
      } catch (const std::system_error&) {
      }
      const Result ahead = RunWith(scenario, {2, true}, 40);
      code = ahead.lines == alone.lines && ahead.output == alone.output ? 0 : 1;
    } catch (...) {
    }
    ::_exit(code);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the run did not end (signal " << WTERMSIG(status) << ")";
  ASSERT_NE(WEXITSTATUS(status), 77) << "a thread could still be started under the limit";
  EXPECT_NE(WEXITSTATUS(status), 2) << "the run failed with an exception";
  EXPECT_NE(WEXITSTATUS(status), 1) << "the run differs from one file after another";
}

}  // namespace
}  // namespace fotarel
