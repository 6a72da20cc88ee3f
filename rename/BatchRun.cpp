#include "BatchRun.h"

#include <cerrno>
#include <optional>
#include <unordered_set>

#include "Files.h"
#include "Folders.h"
#include "TimeSources.h"

namespace fotarel {

const char* const kNoValidFilesText =
    "You have selected a folder with no valid files. Change the file extension preference or "
    "change the folder.";

namespace {

std::string RefusalReason(const platform::CopyOutcome& outcome) {
  switch (outcome.result) {
    case platform::CopyResult::Copied: return {};
    case platform::CopyResult::Exists: return "a file of that name already exists";
    case platform::CopyResult::NoFolder: return "the output folder does not exist";
    case platform::CopyResult::BadName: return "the name is not a valid file name";
    case platform::CopyResult::SystemError: return platform::ErrorText(outcome.error);
  }
  return {};
}

class Run {
 public:
  Run(const std::string& listFolder, const std::string& outputFolder, const RunOptions& options,
      LogSink& log, ProgressSink& progress)
      : listFolder_(listFolder), outputFolder_(outputFolder), options_(options), log_(log),
        progress_(progress) {}

  void File(int index, const std::string& name) {
    const std::string source = platform::JoinPath(listFolder_, name);
    const platform::FileStatus status = platform::StatFile(source);
    if (!status.exists && !Gone(status.error)) return NotRead(name, status.error);
    if (!status.exists || !status.regular) return Skip(name, "--> File not found, skipping");
    if (status.size == 0) return Skip(name, "--> Zero file size, skipping");

    // Cleared for every file: nothing of another file's time ever reaches this one's name.
    TPhotoTime PhotoTime;
    SourceOutcome time;
    if (options_.source == TimeSource::Exif) {
      time = ObdelajEXIF(listFolder_, name, PhotoTime, log_);
      if (time.result == SourceResult::NoDate) {
        if (!options_.fallback) return Skip(name, nullptr);
        time = ObdelajFile(listFolder_, name, PhotoTime);
      }
    } else {
      time = ObdelajFile(listFolder_, name, PhotoTime);
    }
    if (time.result == SourceResult::Missing) return Skip(name, "--> File not found, skipping");
    if (time.result == SourceResult::NotRead) return NotRead(name, time.error);

    ShiftPhotoTime(PhotoTime, options_.shift);
    const std::string newName = ComposeNewName(PhotoTime, options_.name, name);
    std::string line = name + "-->" + newName;
    const platform::CopyOutcome outcome = Copy(source, newName);
    if (outcome.result == platform::CopyResult::Copied) {
      ++summary.copied;
    } else {
      ++summary.refused;
      line += " (not copied: " + RefusalReason(outcome) + ")";
    }
    log_.Line(line);
    progress_.Position(index);
  }

  RunSummary summary;

 private:
  static bool Gone(int error) { return error == ENOENT || error == ENOTDIR; }

  platform::CopyOutcome Copy(const std::string& source, const std::string& newName) {
    // No name may reach outside the output folder.
    if (!IsValidFileName(newName)) return {platform::CopyResult::BadName, 0};
    if (outputFolder_.empty()) return {platform::CopyResult::NoFolder, 0};
    const std::string target = platform::JoinPath(outputFolder_, newName);
    if (!options_.dryRun) return platform::CopyNoReplace(source, target);
    // The plan: a name that an earlier file of this run would have taken is taken.
    if (planned_.contains(newName)) return {platform::CopyResult::Exists, EEXIST};
    const platform::CopyOutcome outcome = platform::CheckCopy(source, target);
    if (outcome.result == platform::CopyResult::Copied) planned_.insert(newName);
    return outcome;
  }

  void Skip(const std::string& name, const char* why) {
    ++summary.skipped;
    if (why) log_.Line(name + why);
  }

  void NotRead(const std::string& name, int error) {
    ++summary.refused;
    log_.Line(name + "--> not read: " + platform::ErrorText(error));
  }

  const std::string& listFolder_;
  const std::string& outputFolder_;
  const RunOptions& options_;
  LogSink& log_;
  ProgressSink& progress_;
  std::unordered_set<std::string> planned_;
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
  progress.Begin(static_cast<int>(names.size()) - 1);
  Run run(listFolder, outputFolder, options, log, progress);
  for (std::size_t i = 0; i < names.size(); ++i) run.File(static_cast<int>(i), names[i]);
  // "Finished." promises that every copy is on disk.
  if (sync && run.summary.copied > 0) run.summary.flushError = sync->Sync();
  if (run.summary.flushError == 0) {
    log.Line("Finished.");
  } else {
    log.Line("The copies could not be flushed to disk: " +
             platform::ErrorText(run.summary.flushError));
  }
  progress.End();
  return run.summary;
}

}  // namespace fotarel
