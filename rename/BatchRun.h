// The batch run: every listed file to a capture time, a new name and a copy, with log lines.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "CameraShifts.h"
#include "CaptureSource.h"
#include "Folders.h"
#include "LogSink.h"
#include "NewName.h"
#include "Placement.h"
#include "TimeShift.h"
#include "Zones.h"

namespace fotarel {

enum class TimeSource { Exif = 0, FileTime = 1 };

struct RunOptions {
  TimeSource source = TimeSource::Exif;
  bool fallback = false;  // with the Exif source, use the file time when there is no date
  ShiftOptions shift;
  NameOptions name;
  PhotoReader reader = PhotoReader::Jpeg;
  std::vector<CameraShift> cameras;  // over `shift`, for the photos of these cameras
  std::optional<ZoneOptions> zones;  // names in another zone's local time
  // Without `zones` names carry the cameras' clocks; a time stored only in UTC (most videos'
  // movie header) is named in this zone's local time; unset: the machine's.
  std::optional<Zone> cameraZone;
  // Write nothing, but check and log everything as the real run would, refusals included.
  bool dryRun = false;
  ClashRule clash = ClashRule::Skip;  // a name that another file has: refuse, or count on
  std::string folders;       // date folders below the output folder ("year/month"); empty: none
  bool setFileTime = false;  // a copy's last-write time is the capture time of its name
  // Threads that read the next files, and copy their data, while one file is named: none
  // for one file after another on the calling thread; -1 for as many as help on this
  // machine and the output's file system.
  int workers = -1;
  // Whether those threads also copy the data ahead, each file then only named at its turn
  // (unset: yes). Without, each copy is made at its turn, as on file systems without
  // unnamed files.
  std::optional<bool> copyAhead;
};

struct RunSummary {
  bool emptyList = false;  // nothing was listed: nothing logged, the caller tells the user
  int copied = 0;          // counted ones included; in a dry run: would be copied
  int countered = 0;       // copied under a counter name
  int alreadyThere = 0;    // an identical copy was there: nothing written
  int refused = 0;         // copies refused and files not read
  int skipped = 0;         // by the options: zero size, no Exif date without the fallback, gone
  int withoutDate = 0;     // of the skipped: no capture time
  int timeNotSet = 0;      // copied, but the last-write time could not be set
  int flushError = 0;      // errno when the copies could not be flushed to disk
  bool stopped = false;    // asked to stop: the files after the last one logged had no turn

  // Every file copied, already there or skipped by the options, and every copy on disk.
  bool AllDone() const { return refused == 0 && flushError == 0 && timeNotSet == 0; }
};

// What the user is told when the list is empty.
extern const char* const kNoValidFilesText;

// Runs the batch over `names`, the listed files of `listFolder`, into `outputFolder`. A name
// may hold folders below the list folder ("DCIM/100CANON/IMG_0001.JPG"): the log shows it so,
// and the new name is made from its last part. With camera shifts, the log opens with the
// shift each camera gets. Before "Finished." every copy is flushed to disk; when that fails,
// the failure is logged instead. A stop asked through `progress` ends the run between two
// files, the copies made so far flushed likewise, with "Stopped." for "Finished.". `names[i]`
// is a string made for the call.
RunSummary RunBatch(const std::string& listFolder, const platform::NameList& names,
                    const std::string& outputFolder, const RunOptions& options, LogSink& log,
                    ProgressSink& progress);

}  // namespace fotarel
