// The batch run: every listed file to a capture time, a new name and a copy, with log lines.
#pragma once

#include <string>
#include <vector>

#include "LogSink.h"
#include "NewName.h"
#include "TimeShift.h"

namespace fotarel {

enum class TimeSource { Exif = 0, FileTime = 1 };

struct RunOptions {
  TimeSource source = TimeSource::Exif;
  bool fallback = false;  // with the Exif source, use the file time when there is no date
  ShiftOptions shift;
  NameOptions name;
  bool dryRun = false;  // log as if every copy succeeded, copy nothing
};

struct RunSummary {
  bool emptyList = false;  // nothing was listed: nothing logged, the caller tells the user
  int copied = 0;
  int refused = 0;
  int skipped = 0;
};

// What the user is told when the list is empty.
extern const char* const kNoValidFilesText;

// Runs the batch over `names`, the listed files of `listFolder`, into `outputFolder`.
RunSummary RunBatch(const std::string& listFolder, const std::vector<std::string>& names,
                    const std::string& outputFolder, const RunOptions& options, LogSink& log,
                    ProgressSink& progress);

}  // namespace fotarel
