#include "BatchRun.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>

#include "CopyWays.h"
#include "Files.h"
#include "Folders.h"
#include "OutputFolder.h"
#include "TimeSources.h"

namespace fotarel {

const char* const kNoValidFilesText =
    "You have selected a folder with no valid files. Change the file extension preference or "
    "change the folder.";

namespace {

std::string RefusalReason(const platform::CopyOutcome& outcome) {
  switch (outcome.result) {
    case platform::CopyResult::Copied:
      return {};
    case platform::CopyResult::Exists:
      return "a file of that name already exists";
    case platform::CopyResult::NoFolder:
      return "the output folder does not exist";
    case platform::CopyResult::BadName:
      return "the name is not a valid file name";
    case platform::CopyResult::SystemError:
      return platform::ErrorText(outcome.error);
  }
  return {};
}

// Why a date folder (or the output folder itself) cannot take the copy.
std::string FolderRefusal(const platform::Subfolder& folder, int error) {
  if (folder.failedAt().empty()) {
    if (error == ENOENT || error == ENOTDIR) return "the output folder does not exist";
    return platform::ErrorText(error);
  }
  if (error == ELOOP) return folder.failedAt() + " is a symbolic link";
  if (error == ENOTDIR) return folder.failedAt() + " is not a folder";
  return "cannot make the folder " + folder.failedAt() + ": " + platform::ErrorText(error);
}

std::string_view LastPart(std::string_view name) {
  const auto slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

std::string_view Extension(std::string_view name) {
  const auto dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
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

// What a file's reading made of it, ahead of its turn: its time, its new name and, when it
// can be made already, its copy. Its turn then does the rest in the list's order.
struct Reading {
  enum class Step { Place, Skip, WithoutDate, NotRead };
  Step step = Step::Place;
  const SkipReason* skipped = nullptr;  // Skip: why; none: a silent skip
  int error = 0;                        // NotRead
  platform::ReadOnlyFile file;
  bool opened = false;
  TPhotoTime PhotoTime;  // shifted, in the names' zone
  std::string newName, folder;
  platform::PreparedCopy copy;
  std::vector<std::string> lines;  // logged by a reading ahead, to go out at the file's turn
};

// Keeps what a reading logs, so that it goes out with its file's other lines.
class Recorder : public LogSink {
 public:
  explicit Recorder(std::vector<std::string>& lines) : lines_(lines) {}
  void Line(std::string_view line) override { lines_.emplace_back(line); }

 private:
  std::vector<std::string>& lines_;
};

// Date folders kept open at once, each with two descriptors (the folder and its copier's).
constexpr std::size_t kOpenFolders = 32;

class Run {
 public:
  Run(const std::string& listFolder, const std::string& outputFolder, const RunOptions& options,
      LogSink& log, ProgressSink& progress, platform::FolderSync* flush)
      : listFolder_(listFolder),
        outputFolder_(outputFolder),
        options_(options),
        log_(log),
        progress_(progress),
        flush_(flush),
        placer_(options.clash, options.dryRun, flush),
        input_(listFolder),
        output_(options.dryRun ? std::string() : outputFolder),
        copyAhead_(!options.dryRun && options.copyAhead.value_or(true)) {}

  // Reads the file `name` into `r`, with what the reading logs into `log`. Touches nothing
  // of the run but the two flags below, so that the next files can be read on other threads
  // while this one is placed.
  void Read(const std::string& name, Reading& r, LogSink& log) const {
    ReadFile(name, r, log);
    // What will not be copied is let go here, not at its turn.
    if (r.step != Reading::Step::Place || options_.dryRun) r.file.Close();
  }

  // The file's turn: its log lines, its name taken and its copy named.
  void Finish(int index, const std::string& name, Reading& r) {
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
        ++summary.refused;
        const std::string why = "not read: " + platform::ErrorText(r.error);
        log_.Refusal(name + "--> " + why);
        log_.File({Outcome::Refused, name, {}, why});
        return;
      }
      case Reading::Step::Place:
        break;
    }
    const std::string source = platform::JoinPath(listFolder_, name);
    std::string refusal;
    const Placement p = Place(source, r.opened ? &r.file : nullptr, r.folder, r.newName,
                              Extension(LastPart(name)), refusal, &r.copy);
    // Once a name of this run has been found taken, the copies made ahead look first, so
    // that a run into a folder that holds its copies already moves no data.
    if (placer_.TargetExisted()) lookFirst_ = true;
    const std::string target = (r.folder.empty() ? "" : r.folder + "/") + p.name;
    const std::string line = name + "-->" + target;
    if (p.result == Placement::Result::Copied) {
      ++summary.copied;
      summary.countered += p.counter > 0;
      std::string note;
      if (options_.setFileTime && !options_.dryRun) note = SetFileTime(p.name, r.PhotoTime);
      log_.Line(note.empty() ? line : line + " (" + note + ")");
      log_.File({Outcome::Copied, name, target, note});
    } else if (p.result == Placement::Result::AlreadyThere) {
      ++summary.alreadyThere;
      log_.Line(line + " (already there, identical)");
      log_.File({Outcome::AlreadyThere, name, target, {}});
    } else {
      ++summary.refused;
      log_.Refusal(line + " (not copied: " + refusal + ")");
      log_.File({Outcome::Refused, name, target, refusal});
    }
    progress_.Position(index);
  }

  // Whether the next file may have its turn: not once a stop was asked.
  bool MayGoOn() {
    if (progress_.StopRequested()) summary.stopped = true;
    return !summary.stopped;
  }
  void Done(int files) { progress_.Done(files); }

  RunSummary summary;

 private:
  void ReadFile(const std::string& name, Reading& r, LogSink& log) const {
    // One open serves the status, the header and the copy.
    r.opened = r.file.Open(input_, name) == platform::ReadOnlyFile::OpenResult::Opened;
    // A dry run reads the header alone.
    if (r.opened && options_.dryRun) r.file.ReadOnlyWhatIsAsked();
    platform::FileStatus status;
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

    // Cleared for every file: nothing of another file's time ever reaches this one's name.
    FileMoment moment;
    SourceOutcome time;
    const platform::ReadOnlyFile* open = r.opened ? &r.file : nullptr;
    if (options_.source == TimeSource::Exif) {
      time = ReadContent(name, r.file, moment, log);
      if (time.result == SourceResult::NoDate) {
        if (!options_.fallback) {
          r.step = Reading::Step::WithoutDate;
          return;
        }
        // A fresh look at the file by its name: what is no longer a photo there now is not
        // named from a time that it once had.
        time = FileTime(name, nullptr, status, moment);
      }
    } else {
      time = FileTime(name, open, status, moment);
    }
    if (time.result == SourceResult::Missing) return Skip(r, kNotFound);
    if (time.result == SourceResult::NotRead) return NotRead(r, time.error);

    // A camera's own shift puts its clock right first; the zone then moves the right time.
    TPhotoTime& PhotoTime = moment.PhotoTime;
    ShiftPhotoTime(PhotoTime, ShiftFor(options_.cameras, moment.model, options_.shift));
    if (options_.zones) {
      ToNamesZone(PhotoTime, moment.offset, *options_.zones);
    } else if (moment.utc) {
      ToCameraClock(PhotoTime, options_.cameraZone);
    }
    r.PhotoTime = PhotoTime;
    r.newName = ComposeNewName(PhotoTime, options_.name, LastPart(name), moment.subSeconds);
    if (!options_.folders.empty()) r.folder = DateFolder(PhotoTime, options_.folders);

    if (copyAhead_ && open && IsValidFileName(r.newName) && unnamedFiles_) {
      const std::string target = platform::JoinPath(r.folder, r.newName);
      if (!r.copy.Prepare(output_, target, r.file, lookFirst_, flush_)) unnamedFiles_ = false;
    }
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
  SourceOutcome ReadContent(const std::string& name, platform::ReadOnlyFile& file,
                            FileMoment& moment, LogSink& log) const {
    if (options_.reader == PhotoReader::AllFormats) return ObdelajCapture(file, name, moment, log);
    return ObdelajEXIF(file, name, moment.PhotoTime, log, &moment.model);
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

  // Into the date folder `folder` (empty: the output folder itself), with the run's rule for
  // a taken name; `refusal` says why not.
  Placement Place(const std::string& source, const platform::ReadOnlyFile* file,
                  const std::string& folder, const std::string& newName, std::string_view extension,
                  std::string& refusal, platform::PreparedCopy* prepared) {
    Placement p;
    p.name = newName;
    // No name may reach outside its folder.
    if (!IsValidFileName(newName)) {
      refusal = RefusalReason({platform::CopyResult::BadName, 0});
      return p;
    }
    auto it = folders_.find(folder);
    if (it == folders_.end()) {
      // Photos of a card go to a few date folders in turn: each is opened once, while no
      // more than a few dozen are open at a time.
      if (folders_.size() >= kOpenFolders) {
        folders_.clear();
        placer_.NewFolder();
      }
      auto opened = std::make_unique<platform::Subfolder>();
      if (const int error = opened->Open(outputFolder_, folder, !options_.dryRun)) {
        // Not kept: the next photo for this folder tries again.
        refusal = FolderRefusal(*opened, error);
        return p;
      }
      // A killed run may have left its temporaries in a date folder too.
      if (!options_.dryRun && !folder.empty() && cleaned_.insert(folder).second)
        platform::RemoveStaleTemporaries(opened->Path());
      it = folders_.emplace(folder, std::move(opened)).first;
    }
    folder_ = it->second.get();
    p = placer_.Place(source, folder_->Path(), newName, extension, folder_->exists(), file,
                      prepared);
    if (p.result == Placement::Result::Refused) refusal = RefusalReason(p.outcome);
    return p;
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

  // What went wrong, or nothing.
  std::string SetFileTime(const std::string& name, const TPhotoTime& t) {
    const int error =
        platform::SetLastWriteLocal(platform::JoinPath(folder_->Path(), name), CopyTime(t));
    if (error == 0) return {};
    ++summary.timeNotSet;
    return "last-write time not set: " +
           (error == EINVAL ? std::string("no such date") : platform::ErrorText(error));
  }

  const std::string& listFolder_;
  const std::string& outputFolder_;
  const RunOptions& options_;
  LogSink& log_;
  ProgressSink& progress_;
  platform::FolderSync* flush_;  // of the output's file system; none in a dry run
  Placer placer_;
  // The date folders of the latest copies, by their name below the output folder, kept open
  // for the next; `folder_` is the latest copy's.
  std::map<std::string, std::unique_ptr<platform::Subfolder>> folders_;
  const platform::Subfolder* folder_ = nullptr;
  std::set<std::string> cleaned_;  // date folders rid of earlier runs' temporaries
  const platform::Folder input_;
  const platform::Folder output_;  // where the copies made ahead are made
  const bool copyAhead_;
  // Set by a file's turn, read by the readings of the files after it.
  mutable std::atomic<bool> lookFirst_{false};    // a name of this run was found taken
  mutable std::atomic<bool> unnamedFiles_{true};  // the output's file system has them
};

constexpr std::size_t kBatch = 8;  // files a reader takes at once

// How many files are read ahead of their turn, at most, a multiple of kBatch. The copies
// written ahead are named after one flush for many: the more of them wait for it, the fewer
// flushes (on ext4, 20,000 small files took 3.7 s with 64 read ahead, 1.3 s with 256 and
// 1.0 s with 1,024, against 1.1 s for cp and sync). Each one holds two files open, so the
// limit on open files bounds them too.
std::size_t FilesAhead() {
  constexpr std::size_t kMost = 1024, kLeast = 64;
  constexpr std::size_t kOtherFiles = 128;  // the date folders kept open, the log, the libraries
  const std::size_t allowed = platform::AllowOpenFiles(2 * kMost + kOtherFiles);
  const std::size_t room = allowed > kOtherFiles ? (allowed - kOtherFiles) / 2 : 0;
  return std::max(kLeast, std::min(kMost, room) / kBatch * kBatch);
}

// Reads the files ahead of their turn on `workers` threads, while this thread gives each
// file its turn in the list's order. Reading, copying and naming stay the same steps as one
// file after another; only the reading and the writing of the data overlap with the naming.
// False when no thread could be started, and nothing was done.
bool ReadAhead(Run& run, const platform::NameList& names, int workers,
               platform::FolderSync* flush) {
  const std::size_t ahead = FilesAhead();
  // Each slot of the ring is handed back and forth: a reader fills it for file `turn`, the
  // turn empties it and hands it on for file turn + ahead. A reader takes a run of kBatch
  // files at once and waits only for the last of their slots, which turns free in order, so
  // that a turn wakes a reader once a run of files, not for every file.
  struct Slot {
    Reading reading;
    std::exception_ptr failure;
    std::atomic<std::size_t> turn{0};  // the file this slot is for
    std::atomic<bool> ready{false};    // holds the reading of that file
  };
  std::vector<Slot> ring(ahead);
  for (std::size_t s = 0; s < ahead; ++s) ring[s].turn = s;
  const std::size_t n = names.size();
  // Batch 0 is the first file alone; batch b > 0 holds files 1 + (b - 1) * kBatch on. The
  // first goes alone so that a run into a folder that holds its copies already moves the data
  // of that one file only, before the copies made ahead start looking first.
  const auto first = [](std::size_t batch) { return batch == 0 ? 0 : 1 + (batch - 1) * kBatch; };
  std::atomic<std::size_t> nextBatch{0};
  std::atomic<bool> stop{false};
  // The first file's turn is over once its slot is handed on.
  const auto firstDone = [&] { return ring[0].turn.load() != 0; };
  // Readers are ahead and sleep until a turn frees their slots, without spinning first.
  std::mutex freeing;
  std::condition_variable freed;
  auto work = [&] {
    for (;;) {
      const std::size_t batch = nextBatch.fetch_add(1);
      const std::size_t from = first(batch), to = std::min(first(batch + 1), n);
      if (from >= n) return;
      const Slot& last = ring[(to - 1) % ahead];
      {
        std::unique_lock lock(freeing);
        freed.wait(lock, [&] {
          return stop || ((batch == 0 || firstDone()) && last.turn.load() == to - 1);
        });
      }
      if (stop) return;  // a turn failed, or a stop was asked: no more turns will come
      for (std::size_t i = from; i < to && !stop; ++i) {
        Slot& slot = ring[i % ahead];
        try {
          Recorder log(slot.reading.lines);
          run.Read(names[i], slot.reading, log);
        } catch (...) {
          slot.failure = std::current_exception();
        }
        slot.ready = true;
        slot.ready.notify_one();
      }
    }
  };
  // The copies written ahead reach the disk while the next ones are written.
  std::optional<std::jthread> flusher;
  if (flush) {
    try {
      flusher.emplace([flush](std::stop_token stop) { flush->FlushWhileWritten(stop); });
    } catch (const std::system_error&) {  // then the turns flush as they need
    }
  }
  std::vector<std::jthread> threads;
  // Declared after the threads, so that it runs first when a turn throws or the run stops:
  // the readers stop waiting for turns that will not come, and the threads are then joined.
  struct Stop {
    std::atomic<bool>& stop;
    std::mutex& freeing;
    std::condition_variable& freed;
    ~Stop() {
      stop = true;
      { const std::lock_guard lock(freeing); }
      freed.notify_all();
    }
  };
  for (int w = 0; w < workers; ++w) {
    try {
      threads.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no more threads to be had (a limit on processes or memory): fewer readers
    }
  }
  if (threads.empty()) return false;
  const Stop stopper{stop, freeing, freed};
  for (std::size_t i = 0; i < n && run.MayGoOn(); ++i) {
    Slot& slot = ring[i % ahead];
    slot.ready.wait(false);
    if (slot.failure) std::rethrow_exception(slot.failure);
    run.Finish(static_cast<int>(i), names[i], slot.reading);
    run.Done(static_cast<int>(i + 1));
    slot.reading = Reading{};  // its descriptors closed: a copy never named vanishes
    slot.ready = false;
    slot.turn = i + ahead;
    // Once a batch, every sleeping reader looks again whether the last slot of its batch is
    // free (a short last batch's too: its slot frees ahead - 1 turns before the end, and a
    // batch ends among them). The lock orders the hand-over before the readers' look.
    if (i % kBatch == 0) {
      { const std::lock_guard lock(freeing); }
      freed.notify_all();
    }
  }
  return true;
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

RunSummary RunBatch(const std::string& listFolder, const platform::NameList& names,
                    const std::string& outputFolder, const RunOptions& options, LogSink& log,
                    ProgressSink& progress) {
  if (names.empty()) return RunSummary{.emptyList = true};
  if (!options.dryRun) platform::RemoveStaleTemporaries(outputFolder);  // of killed runs
  // Opened before the first copy, so that the flush reports every write-back error since.
  std::optional<platform::FolderSync> sync;
  if (!options.dryRun) sync.emplace(outputFolder.empty() ? "." : outputFolder);
  for (const std::string& line : CameraShiftLines(options.cameras, options.shift)) log.Line(line);
  progress.Begin(static_cast<int>(names.size()) - 1);
  Run run(listFolder, outputFolder, options, log, progress, sync ? &*sync : nullptr);
  const int workers = WorkersFor(options, names.size());
  if (workers == 0 || !ReadAhead(run, names, workers,
                                 options.copyAhead.value_or(true) && sync ? &*sync : nullptr)) {
    for (std::size_t i = 0; i < names.size() && run.MayGoOn(); ++i) {
      Reading reading;
      run.Read(names[i], reading, log);
      run.Finish(static_cast<int>(i), names[i], reading);
      run.Done(static_cast<int>(i + 1));
    }
  }
  // "Finished." and "Stopped." promise that every copy is on disk.
  if (sync && run.summary.copied > 0) run.summary.flushError = sync->Sync();
  if (run.summary.flushError == 0) {
    log.Line(run.summary.stopped ? "Stopped." : "Finished.");
  } else {
    log.Refusal("The copies could not be flushed to disk: " +
                platform::ErrorText(run.summary.flushError));
  }
  progress.End();
  return run.summary;
}

}  // namespace fotarel
