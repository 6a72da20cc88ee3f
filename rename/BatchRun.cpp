#include "BatchRun.h"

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

platform::CopyOutcome Copy(const std::string& source, const std::string& outputFolder,
                           const std::string& newName) {
  // No name may reach outside the output folder.
  if (!IsValidFileName(newName)) return {platform::CopyResult::BadName, 0};
  if (outputFolder.empty()) return {platform::CopyResult::NoFolder, 0};
  return platform::CopyNoReplace(source, platform::JoinPath(outputFolder, newName));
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
    if (!status.exists || !status.regular) return Skip(name, "--> File not found, skipping");
    if (status.size == 0) return Skip(name, "--> Zero file size, skipping");

    // Cleared for every file: nothing of another file's time ever reaches this one's name.
    TPhotoTime PhotoTime;
    if (options_.source == TimeSource::Exif && ObdelajEXIF(listFolder_, name, PhotoTime, log_)) {
      if (!options_.fallback) return Skip(name, nullptr);
      if (!ObdelajFile(listFolder_, name, PhotoTime))
        return Skip(name, "--> File not found, skipping");
    } else if (options_.source == TimeSource::FileTime &&
               !ObdelajFile(listFolder_, name, PhotoTime)) {
      return Skip(name, "--> File not found, skipping");
    }
    ShiftPhotoTime(PhotoTime, options_.shift);
    const std::string newName = ComposeNewName(PhotoTime, options_.name, name);

    std::string line = name + "-->" + newName;
    const platform::CopyOutcome outcome =
        options_.dryRun ? platform::CopyOutcome{} : Copy(source, outputFolder_, newName);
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
  void Skip(const std::string& name, const char* why) {
    ++summary.skipped;
    if (why) log_.Line(name + why);
  }

  const std::string& listFolder_;
  const std::string& outputFolder_;
  const RunOptions& options_;
  LogSink& log_;
  ProgressSink& progress_;
};

}  // namespace

RunSummary RunBatch(const std::string& listFolder, const std::vector<std::string>& names,
                    const std::string& outputFolder, const RunOptions& options, LogSink& log,
                    ProgressSink& progress) {
  if (names.empty()) return RunSummary{.emptyList = true};
  if (!options.dryRun) platform::RemoveStaleTemporaries(outputFolder);  // of killed runs
  progress.Begin(static_cast<int>(names.size()) - 1);
  Run run(listFolder, outputFolder, options, log, progress);
  for (std::size_t i = 0; i < names.size(); ++i) run.File(static_cast<int>(i), names[i]);
  log.Line("Finished.");
  progress.End();
  return run.summary;
}

}  // namespace fotarel
