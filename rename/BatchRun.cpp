// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchRun.h"

#include <algorithm>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "Flush.h"
#include "ReadAhead.h"
#include "ReadBacks.h"
#include "Room.h"
#include "ShotReader.h"
#include "Shots.h"
#include "Summary.h"
#include "System.h"
#include "Turns.h"

namespace fotarel {

const char* const kNoValidFilesText =
    "You have selected a folder with no valid files. Change the file extension preference or "
    "change the folder.";

namespace {

// Each file holds open its own descriptor and one for its copy into each of the
// `destinations`, a shot mostly one or two files.
constexpr std::size_t kFilesAShot = 3;
constexpr std::size_t kOtherFiles = 128;  // the date folders kept open, the log, the libraries
std::size_t FilesAShot(std::size_t destinations) {
  return (1 + destinations) * kFilesAShot;
}

// How many shots are read ahead of their turn, at most, a multiple of kAheadBatch. The copies
// written ahead are named after one flush for many: the more of them wait for it, the fewer
// flushes (on ext4, 20,000 small files took 3.7 s with 64 read ahead, 1.3 s with 256 and
// 1.0 s with 1,024, against 1.1 s for cp and sync). The limit on open files bounds them too.
std::size_t ShotsAhead(std::size_t destinations) {
  constexpr std::size_t kMost = 1024, kLeast = 64;
  const std::size_t perShot = FilesAShot(destinations);
  const std::size_t allowed = platform::AllowOpenFiles(perShot * kMost + kOtherFiles);
  const std::size_t room = allowed > kOtherFiles ? (allowed - kOtherFiles) / perShot : 0;
  return std::max(kLeast, std::min(kMost, room) / kAheadBatch * kAheadBatch);
}

// Reads the `n` shots ahead of their turn on `workers` threads, while this thread gives each
// shot its turn in the list's order; with none, this thread reads each shot and gives it its
// turn. Only the reading and the writing of the data overlap with the naming. `copyAhead`: the
// copies written ahead are named after a flush of their folder's file system.
void ReadShotsAhead(const ShotReader& reader, Turns& turns, std::size_t n, int workers,
                    const Destinations& destinations, bool copyAhead) {
  const std::size_t ahead = ShotsAhead(destinations.size());
  // Before the first thread, which would make each growth of the table wait (1,000 small
  // files: 0.08 s on three readers, of which 0.06 s waited for the table).
  platform::ReserveOpenFiles(std::min(n, ahead) * FilesAShot(destinations.size()) + kOtherFiles);
  std::vector<ShotReading> readings(ahead);
  // The copies written ahead reach the disk while the next ones are written.
  std::vector<std::jthread> flushers;
  std::vector<platform::FolderSync*> flushes;
  for (const auto& d : destinations) {
    platform::FolderSync* flush = d->flush();
    if (!copyAhead || !flush) continue;
    flushes.push_back(flush);
    flush->Flusher(true);
    try {
      flushers.emplace_back([flush](std::stop_token stop) { flush->FlushWhileWritten(stop); });
    } catch (const std::system_error&) {  // then the turns flush as they need
      flush->Flusher(false);
    }
  }
  ReadAhead(
      n, ahead, workers,
      [&](std::size_t i) {
        // The reading whose turn came last in this place let go here, not at its turn: its
        // descriptors closed (a copy never named vanishes) and its memory freed off the thread
        // that names the copies.
        ShotReading& reading = readings[i % ahead];
        reading = ShotReading{};
        reader.Read(i, reading);
      },
      [&](std::size_t i) {
        if (!turns.MayGoOn()) return false;
        turns.Take(i, readings[i % ahead]);
        return true;
      },
      // While no reader writes, the copies that wait need not wait for their group.
      [&](bool idle) {
        for (platform::FolderSync* flush : flushes) flush->ReadersIdle(idle);
      });
}

int WorkersFor(const RunOptions& options, std::size_t files) {
  if (files < 2) return 0;
  if (options.workers >= 0) return options.workers;
  // Measured on ext4 and XFS: three readers copy small files no faster than two, and more
  // make them slower; camera photos and dry runs gain up to three or four.
  const int processors = platform::UsableProcessors();
  return processors >= 4 ? 3 : processors >= 2 ? 2 : 0;
}

}  // namespace

int RunSummary::Verified() const {
  int n = verified;
  for (const DestinationSummary& backup : backups) n += backup.verified;
  return n;
}

int RunSummary::FailedVerification() const {
  int n = failedVerification;
  for (const DestinationSummary& backup : backups) n += backup.failedVerification;
  return n;
}

namespace {

// Takes what a run logs and reports, and keeps none of it: the run that plans the real one.
class Silent : public LogSink, public ProgressSink {
 public:
  void Line(std::string_view) override {}
  void Begin(int) override {}
  void Position(int) override {}
  void End() override {}
};

// The run that stops before its first copy, saying why.
RunSummary NotStarted(const std::string& why, LogSink& log) {
  RunSummary summary;
  summary.notStarted = why;
  log.Refusal(why);
  return summary;
}

// The bytes that `options`' run would copy into each of its folders, from a dry run of it.
std::vector<std::uint64_t> PlannedBytes(const std::string& listFolder, const ListedFiles& files,
                                        const std::string& outputFolder, RunOptions options);

// The folders the run copies into: the output folder, then the backup folders.
Destinations MakeDestinations(const std::string& outputFolder, const RunOptions& options,
                              const SourceOf& sourceOf, const platform::NameList& listed) {
  Destinations destinations;
  destinations.push_back(std::make_unique<Destination>(outputFolder, options.clash, false,
                                                       options.dryRun, sourceOf, listed));
  for (const std::string& backup : options.backups)
    destinations.push_back(std::make_unique<Destination>(backup, options.clash, true,
                                                         options.dryRun, sourceOf, listed));
  return destinations;
}

std::vector<const Destination*> Pointers(const Destinations& destinations) {
  std::vector<const Destination*> all;
  for (const auto& d : destinations) all.push_back(d.get());
  return all;
}

// After the last file: a dry run's judgement of the room, the last line, the counts of every
// folder and the files without a turn.
RunSummary TheEnd(const Destinations& destinations, const Turns& turns, std::size_t listed,
                  const RunOptions& options, bool checkRoom, LogSink& log) {
  RunSummary summary = turns.summary;
  // A dry run copies nothing before it ends, so it judges the room from the sizes its own
  // walk had, without looking at every file a second time first.
  if (checkRoom && options.dryRun && !summary.stopped) {
    std::vector<std::uint64_t> bytes;
    for (const auto& d : destinations) bytes.push_back(d->summary.bytes);
    summary.notStarted = CheckPlannedRoom(Pointers(destinations), bytes);
  }
  // The real run would stop before its first copy: that is how the dry run ends.
  if (summary.notStarted.empty())
    SayTheEnd(destinations, summary.stopped, log);
  else
    log.Refusal(summary.notStarted);
  static_cast<DestinationSummary&>(summary) = destinations.front()->summary;
  for (std::size_t d = 1; d < destinations.size(); ++d)
    summary.backups.push_back(destinations[d]->summary);
  summary.withoutTurn = static_cast<int>(listed) - turns.FilesDone();
  return summary;
}

RunSummary RunInto(const std::string& listFolder, const ListedFiles& files,
                   const std::string& outputFolder, const RunOptions& options, LogSink& log,
                   ProgressSink& progress, bool checkRoom) {
  if (files.empty()) {
    RunSummary summary;
    summary.emptyList = true;
    return summary;
  }
  if (const std::string why = CheckBackups(outputFolder, options.backups); !why.empty())
    return NotStarted(why, log);
  // Each source's path is made from the listing where it is needed, and kept no longer.
  const SourceOf sourceOf = [&](std::uint32_t file) {
    return platform::JoinPath(listFolder, files.paths().View(file));
  };
  Destinations destinations = MakeDestinations(outputFolder, options, sourceOf, files.paths());
  if (!files.empty()) {
    const std::string sample = sourceOf(0);
    for (const auto& d : destinations) d->ClonesFrom(sample);
  }
  if (checkRoom && !options.dryRun) {
    const std::string why = CheckRoom(files, Pointers(destinations), [&] {
      return PlannedBytes(listFolder, files, outputFolder, options);
    });
    if (!why.empty()) return NotStarted(why, log);
  }
  const platform::NameList& names = files.paths();
  for (const std::string& line : CameraShiftLines(options.cameras, options.shift)) log.Line(line);
  progress.Begin(static_cast<int>(names.size()) - 1);
  const Shots shots(names);
  const int workers = WorkersFor(options, shots.size());
  // Only the run itself keeps a history: the dry run that plans its room has none.
  RunOptions own = options;
  if (!checkRoom) own.historyFile.clear();
  RunHistory history(own, listFolder, outputFolder, log);
  history.FlushedBy(destinations.front()->flush());
  Turns turns(names, shots, destinations, options, log, progress, &history);
  turns.summary.skippingImported = history.on() && options.skipImported;
  ReadShotsAhead(ShotReader(listFolder, names, shots, destinations, options, sourceOf, &history),
                 turns, shots.size(), workers, destinations, options.copyAhead.value_or(true));
  for (const auto& d : destinations) d->Flush(names, log);
  if (options.verify && !options.dryRun) {
    // The photos read whole again from the card: their hashes go into the history.
    std::vector<std::uint64_t> wholes(history.on() ? names.size() : 0);
    ReadBacks(destinations, names.size(), sourceOf)
        .Run(names, log, progress, workers, history.on() ? &wholes : nullptr);
    history.Wholes(std::move(wholes));
  }
  RunSummary summary = TheEnd(destinations, turns, names.size(), options, checkRoom, log);
  // Recorded once the copies are on the disk, and read back whole under verification.
  history.Record(summary, log);
  progress.End();
  return summary;
}

std::vector<std::uint64_t> PlannedBytes(const std::string& listFolder, const ListedFiles& files,
                                        const std::string& outputFolder, RunOptions options) {
  options.dryRun = true;
  options.verify = false;
  Silent silent;
  const RunSummary planned =
      RunInto(listFolder, files, outputFolder, options, silent, silent, false);
  std::vector<std::uint64_t> bytes{planned.bytes};
  for (const DestinationSummary& backup : planned.backups) bytes.push_back(backup.bytes);
  return bytes;
}

}  // namespace

RunSummary RunBatch(const std::string& listFolder, const platform::NameList& names,
                    const std::string& outputFolder, const RunOptions& options, LogSink& log,
                    ProgressSink& progress) {
  // Listed as given, each file's size from a look at it, as a listing of the folder has it.
  platform::GrowingBlock<std::uint64_t> sizes;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const platform::FileStatus status =
        platform::StatFile(platform::JoinPath(listFolder, names.View(i)));
    const std::uint64_t size = status.exists && status.regular ? status.size : 0;
    sizes.Append(&size, 1);
  }
  return RunInto(listFolder, ListedFiles(names, std::move(sizes)), outputFolder, options, log,
                 progress, true);
}

RunSummary RunBatch(const std::string& listFolder, const InputListing& listing,
                    const std::string& outputFolder, const RunOptions& options, LogSink& log,
                    ProgressSink& progress) {
  return RunInto(listFolder, listing.files, outputFolder, options, log, progress, true);
}

}  // namespace fotarel
