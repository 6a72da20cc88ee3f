#include "BatchRun.h"

#include <cerrno>
#include <optional>
#include <set>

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

class Run {
 public:
  Run(const std::string& listFolder, const std::string& outputFolder, const RunOptions& options,
      LogSink& log, ProgressSink& progress)
      : listFolder_(listFolder),
        outputFolder_(outputFolder),
        options_(options),
        log_(log),
        progress_(progress),
        placer_(options.clash, options.dryRun),
        input_(listFolder) {}

  void File(int index, const std::string& name) {
    const std::string source = platform::JoinPath(listFolder_, name);
    // One open serves the status, the header and the copy.
    platform::ReadOnlyFile file;
    const bool opened = file.Open(input_, name) == platform::ReadOnlyFile::OpenResult::Opened;
    platform::FileStatus status;
    if (opened) {
      status = {true, true, file.size(), file.lastWriteSeconds(), file.lastWriteNanoseconds()};
    } else {
      // Only now the status, to tell a file that is gone from one that is there but refused.
      status = platform::StatFile(source);
      if (!status.exists && !Gone(status.error)) return NotRead(name, status.error);
      if (!status.exists || !status.regular) return Skip(name, "--> File not found, skipping");
      if (status.size != 0 && options_.source != TimeSource::FileTime)
        return NotRead(name, file.error());
      // The file time is there to see without reading the file; the copy is then refused.
    }
    if (status.size == 0) return Skip(name, "--> Zero file size, skipping");

    // Cleared for every file: nothing of another file's time ever reaches this one's name.
    FileMoment moment;
    SourceOutcome time;
    const platform::ReadOnlyFile* open = opened ? &file : nullptr;
    if (options_.source == TimeSource::Exif) {
      time = ReadContent(name, file, moment);
      if (time.result == SourceResult::NoDate) {
        if (!options_.fallback) {
          ++summary.withoutDate;
          return Skip(name, nullptr);
        }
        // A fresh look at the file by its name: what is no longer a photo there now is not
        // named from a time that it once had.
        time = FileTime(name, nullptr, status, moment);
      }
    } else {
      time = FileTime(name, open, status, moment);
    }
    if (time.result == SourceResult::Missing) return Skip(name, "--> File not found, skipping");
    if (time.result == SourceResult::NotRead) return NotRead(name, time.error);

    // A camera's own shift puts its clock right first; the zone then moves the right time.
    TPhotoTime& PhotoTime = moment.PhotoTime;
    ShiftPhotoTime(PhotoTime, ShiftFor(options_.cameras, moment.model, options_.shift));
    if (options_.zones) ToNamesZone(PhotoTime, moment.offset, *options_.zones);
    const std::string_view listed = LastPart(name);
    const std::string newName =
        ComposeNewName(PhotoTime, options_.name, listed, moment.subSeconds);
    const std::string folder =
        options_.folders.empty() ? std::string() : DateFolder(PhotoTime, options_.folders);

    std::string line = name + "-->" + (folder.empty() ? "" : folder + "/");
    std::string refusal;
    const Placement p = Place(source, open, folder, newName, Extension(listed), refusal);
    line += p.name;
    if (p.result == Placement::Result::Copied) {
      ++summary.copied;
      summary.countered += p.counter > 0;
      if (options_.setFileTime && !options_.dryRun) SetFileTime(p.name, PhotoTime, line);
      log_.Line(line);
    } else if (p.result == Placement::Result::AlreadyThere) {
      ++summary.alreadyThere;
      log_.Line(line + " (already there, identical)");
    } else {
      ++summary.refused;
      log_.Refusal(line + " (not copied: " + refusal + ")");
    }
    progress_.Position(index);
  }

  RunSummary summary;

 private:
  static bool Gone(int error) { return error == ENOENT || error == ENOTDIR; }

  // Only a file that opened gets here: one that did not is refused, or skipped, before.
  SourceOutcome ReadContent(const std::string& name, platform::ReadOnlyFile& file,
                            FileMoment& moment) {
    if (options_.reader == PhotoReader::AllFormats) return ObdelajCapture(file, name, moment, log_);
    return ObdelajEXIF(file, name, moment.PhotoTime, log_);
  }

  // A file time is the machine's local time, so its offset is what separates it from the
  // file's time stamp. It names no camera: the general shift applies.
  SourceOutcome FileTime(const std::string& name, const platform::ReadOnlyFile* file,
                         const platform::FileStatus& status, FileMoment& moment) {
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
                  std::string& refusal) {
    Placement p;
    p.name = newName;
    // No name may reach outside its folder.
    if (!IsValidFileName(newName)) {
      refusal = RefusalReason({platform::CopyResult::BadName, 0});
      return p;
    }
    if (!folderOpened_ || folder_.relative() != folder) {
      folderError_ = folder_.Open(outputFolder_, folder, !options_.dryRun);
      folderOpened_ = true;
      placer_.NewFolder();
      // A killed run may have left its temporaries in a date folder too.
      if (!folderError_ && !options_.dryRun && !folder.empty() && cleaned_.insert(folder).second)
        platform::RemoveStaleTemporaries(folder_.Path());
    }
    if (folderError_) {
      refusal = FolderRefusal(folder_, folderError_);
      return p;
    }
    p = placer_.Place(source, folder_.Path(), newName, extension, folder_.exists(), file);
    if (p.result == Placement::Result::Refused) refusal = RefusalReason(p.outcome);
    return p;
  }

  // The moment of the name. A name in another zone's time is turned back into the machine's
  // local time, in which the time stamps are set.
  platform::LocalTime CopyTime(const TPhotoTime& t) const {
    if (options_.zones) {
      if (const auto moment = options_.zones->names.MomentOf(t)) {
        if (const auto local = platform::ToLocalTime(*moment)) return *local;
      }
    }
    return AsLocalTime(t);
  }

  void SetFileTime(const std::string& name, const TPhotoTime& t, std::string& line) {
    const int error =
        platform::SetLastWriteLocal(platform::JoinPath(folder_.Path(), name), CopyTime(t));
    if (error == 0) return;
    ++summary.timeNotSet;
    line += " (last-write time not set: " +
            (error == EINVAL ? std::string("no such date") : platform::ErrorText(error)) + ")";
  }

  void Skip(const std::string& name, const char* why) {
    ++summary.skipped;
    if (why) log_.Line(name + why);
  }

  void NotRead(const std::string& name, int error) {
    ++summary.refused;
    log_.Refusal(name + "--> not read: " + platform::ErrorText(error));
  }

  const std::string& listFolder_;
  const std::string& outputFolder_;
  const RunOptions& options_;
  LogSink& log_;
  ProgressSink& progress_;
  Placer placer_;
  platform::Subfolder folder_;  // the folder of the latest copy, kept open for the next
  bool folderOpened_ = false;
  std::set<std::string> cleaned_;  // date folders rid of earlier runs' temporaries
  int folderError_ = 0;
  const platform::Folder input_;
};

}  // namespace

RunSummary RunBatch(const std::string& listFolder, const std::vector<std::string>& names,
                    const std::string& outputFolder, const RunOptions& options, LogSink& log,
                    ProgressSink& progress) {
  if (names.empty()) return RunSummary{.emptyList = true};
  if (!options.dryRun) platform::RemoveStaleTemporaries(outputFolder);  // of killed runs
  // Opened before the first copy, so that the flush reports every write-back error since.
  std::optional<platform::FolderSync> sync;
  if (!options.dryRun) sync.emplace(outputFolder.empty() ? "." : outputFolder);
  for (const std::string& line : CameraShiftLines(options.cameras, options.shift)) log.Line(line);
  progress.Begin(static_cast<int>(names.size()) - 1);
  Run run(listFolder, outputFolder, options, log, progress);
  for (std::size_t i = 0; i < names.size(); ++i) run.File(static_cast<int>(i), names[i]);
  // "Finished." promises that every copy is on disk.
  if (sync && run.summary.copied > 0) run.summary.flushError = sync->Sync();
  if (run.summary.flushError == 0) {
    log.Line("Finished.");
  } else {
    log.Refusal("The copies could not be flushed to disk: " +
                platform::ErrorText(run.summary.flushError));
  }
  progress.End();
  return run.summary;
}

}  // namespace fotarel
