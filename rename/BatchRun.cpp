// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchRun.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <system_error>
#include <thread>

#include "CopyWays.h"
#include "Files.h"
#include "Folders.h"
#include "OutputFolder.h"
#include "ReadAhead.h"
#include "Room.h"
#include "Shots.h"
#include "Summary.h"
#include "System.h"
#include "TimeSources.h"

namespace fotarel {

const char* const kNoValidFilesText =
    "You have selected a folder with no valid files. Change the file extension preference or "
    "change the folder.";

namespace {

std::string_view LastPart(std::string_view name) {
  const auto slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

platform::LocalTime AsLocalTime(const TPhotoTime& t) {
  return {t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second};
}

// Why a file is skipped: how its log line ends, and the same for a program to read.
struct SkipReason {
  const char* line;
  const char* note;
};
constexpr SkipReason kZeroSize{"--> Zero file size, skipping", "zero file size"};
constexpr SkipReason kNotFound{"--> File not found, skipping", "file not found"};

// What a file's reading made of it, ahead of its turn: whether it is placed and, when it
// can be made already, its copy. Its turn then does the rest in the list's order.
struct Reading {
  enum class Step { Place, Skip, WithoutDate, NotRead };
  Step step = Step::Place;
  const SkipReason* skipped = nullptr;  // Skip: why; none: a silent skip
  int error = 0;                        // NotRead
  platform::ReadOnlyFile file;
  bool opened = false;
  platform::FileStatus status;
  std::string newName;
  std::vector<platform::PreparedCopy> copies;  // made ahead, one for each folder copied into
  std::vector<std::string> lines;  // logged by the reading, to go out at the file's turn
  bool saidNoDate = false;         // its reading has logged that it holds no date
};

// A shot's reading: each of its files', and the time and date folder they share.
struct ShotReading {
  std::vector<Reading> files;  // by their place in the shot
  TPhotoTime PhotoTime;        // shifted, in the names' zone
  std::string folder;
};

// Keeps what a reading logs, so that it goes out with its file's other lines.
class Recorder : public LogSink {
 public:
  explicit Recorder(std::vector<std::string>& lines) : lines_(lines) {}
  void Line(std::string_view line) override { lines_.emplace_back(line); }

 private:
  std::vector<std::string>& lines_;
};

class Run {
 public:
  Run(const std::string& listFolder, const platform::NameList& names, const Shots& shots,
      Destinations& destinations, const RunOptions& options, LogSink& log, ProgressSink& progress)
      : listFolder_(listFolder),
        names_(names),
        shots_(shots),
        destinations_(destinations),
        output_(*destinations.front()),
        options_(options),
        log_(log),
        progress_(progress),
        input_(listFolder),
        copyAhead_(!options.dryRun && options.copyAhead.value_or(true)) {}

  // Reads the files of shot `i` into `s`. Touches nothing of the run but the folders' flags,
  // so that the next shots can be read on other threads while this one is placed. What the
  // reading logs goes out at the shot's turn; with `log` (one shot after another), a file
  // alone logs there at once.
  void Read(std::size_t i, ShotReading& s, LogSink* log = nullptr) const {
    const Shot shot = shots_[i];
    s.files.resize(shot.size());
    for (std::size_t k = 0; k < shot.size(); ++k) Open(names_[shot[k].index], s.files[k]);
    ReadShot(shot, s, shot.size() == 1 ? log : nullptr);
    // What will not be copied is let go here, not at its turn.
    for (Reading& r : s.files) {
      if (r.step != Reading::Step::Place || options_.dryRun) r.file.Close();
    }
  }

  // The shot's turn: its files' log lines, their names taken and their copies named.
  void Finish(std::size_t i, ShotReading& s) {
    const Shot shot = shots_[i];
    const int from = options_.clash == ClashRule::Counter ? SharedCounter(shot, s) : 0;
    for (std::size_t k = 0; k < shot.size(); ++k) {
      const std::string name = names_[shot[k].index];
      FinishFile(static_cast<int>(shot[k].index), name, Tail(name, shot[k]), s.files[k], s, from);
    }
    filesDone_ += static_cast<int>(shot.size());
    progress_.Done(filesDone_);
  }

  // Whether the next shot may have its turn: not once a stop was asked. A stop never comes
  // between the files of one shot.
  bool MayGoOn() {
    if (progress_.StopRequested()) summary.stopped = true;
    return !summary.stopped;
  }

  int FilesDone() const { return filesDone_; }

  RunSummary summary;  // the run's own counts; each folder keeps its own

 private:
  static std::string_view Tail(std::string_view name, const ShotMember& m) {
    return name.substr(name.size() - m.tail);
  }

  void FinishFile(int index, const std::string& name, std::string_view tail, Reading& r,
                  const ShotReading& s, int from) {
    using Outcome = FileRecord::Outcome;
    for (const std::string& line : r.lines) log_.Line(line);
    switch (r.step) {
      case Reading::Step::Skip:
        ++summary.skipped;
        if (r.skipped) log_.Line(name + r.skipped->line);
        log_.File({Outcome::Skipped, name, {}, r.skipped ? r.skipped->note : ""});
        return;
      case Reading::Step::WithoutDate:
        ++summary.skipped;
        ++summary.withoutDate;
        log_.File({Outcome::WithoutDate, name, {}, {}});
        return;
      case Reading::Step::NotRead: {
        ++output_.summary.refused;
        const std::string why = "not read: " + platform::ErrorText(r.error);
        log_.Refusal(name + "--> " + why);
        log_.File({Outcome::Refused, name, {}, why});
        return;
      }
      case Reading::Step::Place:
        break;
    }
    const std::string source = platform::JoinPath(listFolder_, name);
    const platform::ReadOnlyFile* file = r.opened ? &r.file : nullptr;
    r.copies.resize(destinations_.size());
    std::string refusal;
    const Placement p =
        output_.Place(source, file, s.folder, r.newName, tail, refusal, &r.copies[0], from);
    const std::string target = (s.folder.empty() ? "" : s.folder + "/") + p.name;
    const std::string line = name + "-->" + target;
    DestinationSummary& counts = output_.summary;
    if (p.result == Placement::Result::Copied) {
      ++counts.copied;
      counts.countered += p.counter > 0;
      std::string note = Made(output_, index, r, s, p.name);
      log_.Line(note.empty() ? line : line + " (" + note + ")");
      log_.File({Outcome::Copied, name, target, note});
    } else if (p.result == Placement::Result::AlreadyThere) {
      ++counts.alreadyThere;
      output_.Found(static_cast<std::uint32_t>(index), s.folder, p.name, LastPart(name));
      log_.Line(line + " (already there, identical)");
      log_.File({Outcome::AlreadyThere, name, target, {}});
    } else {
      ++counts.refused;
      log_.Refusal(line + output_.NotCopied(refusal));
      log_.File({Outcome::Refused, name, target, refusal});
    }
    // The backups take the name that the output folder's copy got, or was refused.
    for (std::size_t d = 1; d < destinations_.size(); ++d)
      Back(*destinations_[d], source, file, name, index, r, s, p.name, r.copies[d]);
    // A shot's files may stand apart in the list: the bar never moves back.
    position_ = std::max(position_, index);
    progress_.Position(position_);
  }

  // The copy into a backup folder, which logs only what goes wrong.
  void Back(Destination& to, const std::string& source, const platform::ReadOnlyFile* file,
            const std::string& name, int index, const Reading& r, const ShotReading& s,
            const std::string& newName, platform::PreparedCopy& prepared) {
    std::string refusal;
    const Placement q = to.Place(source, file, s.folder, newName, {}, refusal, &prepared);
    const std::string target = (s.folder.empty() ? "" : s.folder + "/") + q.name;
    if (q.result == Placement::Result::Copied) {
      ++to.summary.copied;
      if (std::string note = Made(to, index, r, s, q.name); !note.empty())
        log_.Refusal(name + "-->" + target + " (" + to.folder() + ": " + note + ")");
    } else if (q.result == Placement::Result::AlreadyThere) {
      ++to.summary.alreadyThere;
      to.Found(static_cast<std::uint32_t>(index), s.folder, q.name, LastPart(name));
    } else {
      ++to.summary.refused;
      log_.Refusal(name + "-->" + target + to.NotCopied(refusal));
    }
  }

  // The copy just made into `to` as `newName`, kept for after the last file; what went wrong
  // with its time, or empty.
  std::string Made(Destination& to, int index, const Reading& r, const ShotReading& s,
                   const std::string& newName) {
    to.Made(static_cast<std::uint32_t>(index), r.status.size, s.folder, newName,
            LastPart(names_.View(static_cast<std::size_t>(index))));
    if (!options_.setFileTime || options_.dryRun) return {};
    return to.SetFileTime(newName, CopyTime(s.PhotoTime));
  }

  // The counter the files of a shot share: the first under which all their names are free.  // The
  // counter the files of a shot share: the first under which all their names are free. One file
  // alone, and the rule that refuses a taken name, need none.
  int SharedCounter(const Shot& shot, const ShotReading& s) {
    std::vector<std::string> sources;
    std::vector<std::size_t> placed;
    for (std::size_t k = 0; k < shot.size(); ++k) {
      if (s.files[k].step != Reading::Step::Place || !IsValidFileName(s.files[k].newName)) continue;
      placed.push_back(k);
      sources.push_back(platform::JoinPath(listFolder_, names_[shot[k].index]));
    }
    if (placed.size() < 2) return 0;
    std::vector<Placer::ShotFile> files;
    for (std::size_t j = 0; j < placed.size(); ++j) {
      const Reading& r = s.files[placed[j]];
      files.push_back(
          {sources[j], r.newName,
           std::string_view(r.newName).substr(r.newName.size() - shot[placed[j]].tail)});
    }
    return output_.SharedCounter(files, s.folder);
  }

  // One open serves the status, the header and the copy; a file that is not to be placed
  // says why.
  void Open(const std::string& name, Reading& r) const {
    r.opened = r.file.Open(input_, name) == platform::ReadOnlyFile::OpenResult::Opened;
    // Read once for all the folders it goes to.
    if (r.opened && destinations_.size() > 1) r.file.CopiedMoreThanOnce();
    // A dry run reads the header alone.
    if (r.opened && options_.dryRun) r.file.ReadOnlyWhatIsAsked();
    platform::FileStatus& status = r.status;
    if (r.opened) {
      status = {true, true, r.file.size(), r.file.lastWriteSeconds(),
                r.file.lastWriteNanoseconds()};
    } else {
      // Only now the status, to tell a file that is gone from one that is there but refused.
      status = platform::StatFile(platform::JoinPath(listFolder_, name));
      if (!status.exists && !Gone(status.error)) return NotRead(r, status.error);
      if (!status.exists || !status.regular) return Skip(r, kNotFound);
      if (status.size != 0 && options_.source != TimeSource::FileTime)
        return NotRead(r, r.file.error());
      // The file time is there to see without reading the file; the copy is then refused.
    }
    if (status.size == 0) return Skip(r, kZeroSize);
  }

  // The shot's time, and from it the new name of each of its files, which share all of it
  // but their own extensions.
  void ReadShot(const Shot& shot, ShotReading& s, LogSink* log) const {
    // Cleared for every shot: nothing of another file's time ever reaches this one's name.
    FileMoment moment;
    const std::optional<std::size_t> giver = TimeOfShot(shot, s, moment, log);
    if (!giver) return;
    // A camera's own shift puts its clock right first; the zone then moves the right time.
    TPhotoTime& PhotoTime = moment.PhotoTime;
    ShiftPhotoTime(PhotoTime, ShiftFor(options_.cameras, moment.model, options_.shift));
    if (options_.zones) {
      ToNamesZone(PhotoTime, moment.offset, *options_.zones);
    } else if (moment.utc) {
      ToCameraClock(PhotoTime, options_.cameraZone);
    }
    s.PhotoTime = PhotoTime;
    const std::string name = names_[shot[*giver].index];
    const std::string_view last = LastPart(name);
    const std::string stem =
        ComposeNewStem(PhotoTime, options_.name, last.substr(0, last.size() - shot[*giver].tail),
                       moment.subSeconds);
    if (!options_.folders.empty()) s.folder = DateFolder(PhotoTime, options_.folders);
    for (std::size_t k = 0; k < shot.size(); ++k) {
      Reading& r = s.files[k];
      if (r.step != Reading::Step::Place) continue;
      r.newName = stem + std::string(Tail(names_.View(shot[k].index), shot[k]));
      Prepare(s.folder, r);
    }
  }

  // Into each folder one after the other, so that the photo is read from the card once: the
  // later copies find it in memory.
  void Prepare(const std::string& folder, Reading& r) const {
    if (!copyAhead_ || !r.opened) return;
    r.copies.resize(destinations_.size());
    for (std::size_t d = 0; d < destinations_.size(); ++d)
      destinations_[d]->Prepare(r.file, folder, r.newName, r.copies[d]);
  }

  // The file whose time names the shot, by its place in the shot: with the Exif source the
  // first of its RAW, still, video, THM and XMP files that holds a date. A shot without one
  // is named from the file time of its first file with the fallback, and else each of its
  // files is without a date. The files whose content was read without a date say so only
  // when the shot has none.
  std::optional<std::size_t> TimeOfShot(const Shot& shot, ShotReading& s, FileMoment& moment,
                                        LogSink* direct) const {
    const std::vector<std::size_t> order = shot.TimeOrder();
    if (options_.source == TimeSource::FileTime)
      return FirstFileTime(shot, s, order, false, moment);
    for (const std::size_t k : order) {
      Reading& r = s.files[k];
      if (r.step != Reading::Step::Place || !shot.GivesTime(k)) continue;
      Recorder recorder(r.lines);
      const bool sidecar = shot.size() > 1 && shot[k].role == ShotRole::Xmp;
      const SourceOutcome time =
          ReadContent(names_[shot[k].index], r.file, sidecar, moment, direct ? *direct : recorder);
      if (time.result == SourceResult::Found) {
        for (Reading& other : s.files) other.lines.clear();
        return k;
      }
      r.saidNoDate = time.result == SourceResult::NoDate;
      Settle(r, time);
    }
    if (options_.fallback) return FirstFileTime(shot, s, order, true, moment);
    for (std::size_t k = 0; k < shot.size(); ++k) {
      Reading& r = s.files[k];
      if (r.step != Reading::Step::Place) continue;
      r.step = Reading::Step::WithoutDate;
      if (!r.saidNoDate) r.lines.push_back(names_[shot[k].index] + "--> No EXIF found");
    }
    return std::nullopt;
  }

  // The first file in `order` whose file time can be read. `fresh`: a fresh look at the file
  // by its name, so that what is no longer a photo there now is not named from a time that
  // it once had.
  std::optional<std::size_t> FirstFileTime(const Shot& shot, ShotReading& s,
                                           const std::vector<std::size_t>& order, bool fresh,
                                           FileMoment& moment) const {
    for (const std::size_t k : order) {
      Reading& r = s.files[k];
      if (r.step != Reading::Step::Place) continue;
      const platform::ReadOnlyFile* open = r.opened && !fresh ? &r.file : nullptr;
      const SourceOutcome time = FileTime(names_[shot[k].index], open, r.status, moment);
      if (time.result == SourceResult::Found) return k;
      Settle(r, time);
    }
    return std::nullopt;
  }

  // A file whose time could not be had: gone, or refused.
  static void Settle(Reading& r, const SourceOutcome& time) {
    if (time.result == SourceResult::Missing) Skip(r, kNotFound);
    if (time.result == SourceResult::NotRead) NotRead(r, time.error);
  }

  static bool Gone(int error) { return error == ENOENT || error == ENOTDIR; }
  static void Skip(Reading& r, const SkipReason& why) {
    r.step = Reading::Step::Skip;
    r.skipped = &why;
  }
  static void NotRead(Reading& r, int error) {
    r.step = Reading::Step::NotRead;
    r.error = error;
  }

  // Only a file that opened gets here: one that did not is refused, or skipped, before.
  // `xmpSidecar`: the XMP file of a photo, read as one.
  SourceOutcome ReadContent(const std::string& name, platform::ReadOnlyFile& file, bool xmpSidecar,
                            FileMoment& moment, LogSink& log) const {
    if (options_.reader == PhotoReader::Jpeg)
      return ObdelajEXIF(file, name, moment.PhotoTime, log, &moment.model);
    if (xmpSidecar) return ObdelajXmpSidecar(file, name, moment, log);
    return ObdelajCapture(file, name, moment, log);
  }

  // A file time is the machine's local time, so its offset is what separates it from the
  // file's time stamp. It names no camera: the general shift applies.
  SourceOutcome FileTime(const std::string& name, const platform::ReadOnlyFile* file,
                         const platform::FileStatus& status, FileMoment& moment) const {
    moment = {};
    const SourceOutcome time = file ? ObdelajFile(*file, moment.PhotoTime)
                                    : ObdelajFile(listFolder_, name, moment.PhotoTime);
    if (const auto local = CalendarSeconds(moment.PhotoTime); local && options_.zones)
      moment.offset = static_cast<std::int32_t>(*local - status.lastWriteSeconds);
    return time;
  }

  // The moment of the name. A name in another zone's time, or the camera zone's, is turned
  // back into the machine's local time, in which the time stamps are set.
  platform::LocalTime CopyTime(const TPhotoTime& t) const {
    const Zone* names = options_.zones        ? &options_.zones->names
                        : options_.cameraZone ? &*options_.cameraZone
                                              : nullptr;
    if (names) {
      if (const auto moment = names->MomentOf(t)) {
        if (const auto local = platform::ToLocalTime(*moment)) return *local;
      }
    }
    return AsLocalTime(t);
  }

  const std::string& listFolder_;
  const platform::NameList& names_;
  const Shots& shots_;
  const Destinations& destinations_;
  Destination& output_;  // the first of them
  const RunOptions& options_;
  LogSink& log_;
  ProgressSink& progress_;
  int position_ = 0;   // of the bar
  int filesDone_ = 0;  // that have had their turns
  const platform::Folder input_;
  const bool copyAhead_;
};

// How many shots are read ahead of their turn, at most, a multiple of kAheadBatch. The copies
// written ahead are named after one flush for many: the more of them wait for it, the fewer
// flushes (on ext4, 20,000 small files took 3.7 s with 64 read ahead, 1.3 s with 256 and
// 1.0 s with 1,024, against 1.1 s for cp and sync). Each file holds open its own descriptor
// and one for its copy into each of the `destinations`, a shot mostly one or two files, so
// the limit on open files bounds them too.
std::size_t ShotsAhead(std::size_t destinations) {
  constexpr std::size_t kMost = 1024, kLeast = 64;
  constexpr std::size_t kFilesAShot = 3;
  constexpr std::size_t kOtherFiles = 128;  // the date folders kept open, the log, the libraries
  const std::size_t perShot = (1 + destinations) * kFilesAShot;
  const std::size_t allowed = platform::AllowOpenFiles(perShot * kMost + kOtherFiles);
  const std::size_t room = allowed > kOtherFiles ? (allowed - kOtherFiles) / perShot : 0;
  return std::max(kLeast, std::min(kMost, room) / kAheadBatch * kAheadBatch);
}

// Reads the `n` shots ahead of their turn on `workers` threads, while this thread gives each
// shot its turn in the list's order. Reading, copying and naming stay the same steps as one
// shot after another; only the reading and the writing of the data overlap with the naming.
// The first shot goes alone, so that a run into a folder that holds its copies already moves
// the data of that one shot only, before the copies made ahead start looking first. False
// when no thread could be started, and nothing was done. `flushes`: of the folders copied
// into, whose copies written ahead are named after them.
bool ReadShotsAhead(Run& run, std::size_t n, int workers, std::size_t destinations,
                    const std::vector<platform::FolderSync*>& flushes) {
  const std::size_t ahead = ShotsAhead(destinations);
  std::vector<ShotReading> readings(ahead);
  // The copies written ahead reach the disk while the next ones are written.
  std::vector<std::jthread> flushers;
  for (platform::FolderSync* flush : flushes) {
    try {
      flushers.emplace_back([flush](std::stop_token stop) { flush->FlushWhileWritten(stop); });
    } catch (const std::system_error&) {  // then the turns flush as they need
    }
  }
  return ReadAhead(
      n, ahead, workers, [&](std::size_t i) { run.Read(i, readings[i % ahead]); },
      [&](std::size_t i) {
        if (!run.MayGoOn()) return false;
        ShotReading& reading = readings[i % ahead];
        run.Finish(i, reading);
        reading = ShotReading{};  // its descriptors closed: a copy never named vanishes
        return true;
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

namespace {}  // namespace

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
std::vector<std::uint64_t> PlannedBytes(const std::string& listFolder,
                                        const platform::NameList& names,
                                        const std::string& outputFolder, RunOptions options);

RunSummary RunInto(const std::string& listFolder, const platform::NameList& names,
                   const std::string& outputFolder, const RunOptions& options, LogSink& log,
                   ProgressSink& progress, bool checkRoom) {
  RunSummary summary;
  if (names.empty()) {
    summary.emptyList = true;
    return summary;
  }
  if (const std::string why = CheckBackups(outputFolder, options.backups); !why.empty())
    return NotStarted(why, log);
  Destinations destinations;
  destinations.push_back(
      std::make_unique<Destination>(outputFolder, options.clash, false, options.dryRun));
  for (const std::string& backup : options.backups)
    destinations.push_back(
        std::make_unique<Destination>(backup, options.clash, true, options.dryRun));
  std::vector<const Destination*> all;
  for (const auto& d : destinations) all.push_back(d.get());
  // A dry run copies nothing before it ends, so it judges the room from the sizes its own
  // walk had, without looking at every file a second time first.
  if (checkRoom && !options.dryRun) {
    const std::string why = CheckRoom(listFolder, names, all, [&] {
      return PlannedBytes(listFolder, names, outputFolder, options);
    });
    if (!why.empty()) return NotStarted(why, log);
  }
  for (const std::string& line : CameraShiftLines(options.cameras, options.shift)) log.Line(line);
  progress.Begin(static_cast<int>(names.size()) - 1);
  const Shots shots(names);
  Run run(listFolder, names, shots, destinations, options, log, progress);
  std::vector<platform::FolderSync*> flushes;
  if (options.copyAhead.value_or(true)) {
    for (const auto& d : destinations) {
      if (d->flush()) flushes.push_back(d->flush());
    }
  }
  const int workers = WorkersFor(options, shots.size());
  if (workers == 0 || !ReadShotsAhead(run, shots.size(), workers, destinations.size(), flushes)) {
    for (std::size_t i = 0; i < shots.size() && run.MayGoOn(); ++i) {
      ShotReading reading;
      run.Read(i, reading, &log);
      run.Finish(i, reading);
    }
  }
  for (const auto& d : destinations) d->Flush(names, log);
  const bool verify = options.verify && !options.dryRun;
  if (verify) VerifyAll(destinations, listFolder, names, log, progress, workers);
  std::string noRoom;
  if (checkRoom && options.dryRun && !run.summary.stopped) {
    std::vector<std::uint64_t> bytes;
    for (const auto& d : destinations) bytes.push_back(d->summary.bytes);
    noRoom = CheckPlannedRoom(all, bytes);
  }
  // The real run would stop before its first copy: that is how the dry run ends.
  if (noRoom.empty())
    SayTheEnd(destinations, run.summary.stopped, log);
  else
    log.Refusal(noRoom);
  summary = run.summary;
  summary.notStarted = noRoom;
  static_cast<DestinationSummary&>(summary) = destinations.front()->summary;
  for (std::size_t d = 1; d < destinations.size(); ++d)
    summary.backups.push_back(destinations[d]->summary);
  summary.withoutTurn = static_cast<int>(names.size()) - run.FilesDone();
  progress.End();
  return summary;
}

std::vector<std::uint64_t> PlannedBytes(const std::string& listFolder,
                                        const platform::NameList& names,
                                        const std::string& outputFolder, RunOptions options) {
  options.dryRun = true;
  options.verify = false;
  Silent silent;
  const RunSummary planned =
      RunInto(listFolder, names, outputFolder, options, silent, silent, false);
  std::vector<std::uint64_t> bytes{planned.bytes};
  for (const DestinationSummary& backup : planned.backups) bytes.push_back(backup.bytes);
  return bytes;
}

}  // namespace

RunSummary RunBatch(const std::string& listFolder, const platform::NameList& names,
                    const std::string& outputFolder, const RunOptions& options, LogSink& log,
                    ProgressSink& progress) {
  return RunInto(listFolder, names, outputFolder, options, log, progress, true);
}

RunSummary RunBatch(const std::string& listFolder, const InputListing& listing,
                    const std::string& outputFolder, const RunOptions& options, LogSink& log,
                    ProgressSink& progress) {
  platform::NameList names;
  for (const ListedFile& file : listing.files) names.Add(file.path);
  return RunBatch(listFolder, names, outputFolder, options, log, progress);
}

}  // namespace fotarel
