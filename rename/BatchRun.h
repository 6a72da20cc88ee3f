// SPDX-License-Identifier: GPL-3.0-or-later
// The batch run: every listed file to a capture time, a new name and a copy, with log lines.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "CameraShifts.h"
#include "CaptureSource.h"
#include "Destination.h"
#include "Folders.h"
#include "Listing.h"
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
  // Folders that get a copy of each photo too, under the names and in the date folders that
  // its copy in the output folder got, from the same read of the photo.
  std::vector<std::string> backups;
  // After the copies are on the disk, each one read back from the disk and compared with its
  // photo; the run ends with a verdict on whether the card may be formatted.
  bool verify = false;
  // The import history's store: each copy into the output folder recorded once on the disk,
  // and a photo whose recorded copy is there unchanged found there without reading it again.
  // Empty: no history (the front ends give history::HistoryFile()).
  std::string historyFile;
  // A photo the history knows as copied into the output folder before is not copied again,
  // even where that copy has gone since (culled).
  bool skipImported = false;
};

// The output folder's counts, and the run's own.
struct RunSummary : DestinationSummary {
  bool emptyList = false;  // nothing was listed: nothing logged, the caller tells the user
  int skipped = 0;         // by the options: zero size, no Exif date without the fallback, gone
  // Of the skipped, with skipImported: copied into the output folder by an earlier run, and of
  // those the ones whose recorded copy is no longer there as it was.
  int importedBefore = 0, importedBeforeGone = 0;
  bool skippingImported = false;
  int withoutDate = 0;     // of the skipped: no capture time
  bool stopped = false;    // asked to stop: the files after the last one logged had no turn
  // Why the run stopped before its first copy (a folder without room, a backup folder that
  // cannot be had), as its last line says; empty when it did not.
  std::string notStarted;
  // Listed files that had no turn: after a stop, or all of them when the run did not start.
  int withoutTurn = 0;
  std::vector<DestinationSummary> backups;

  // Every file copied, already there or skipped by the options, into every folder, and every
  // copy on disk (and found whole there, when verified).
  bool AllDone() const {
    for (const DestinationSummary& backup : backups) {
      if (!backup.AllDone()) return false;
    }
    return notStarted.empty() && DestinationSummary::AllDone();
  }
  // The copies of the run that were verified, and that failed, in every folder.
  int Verified() const;
  int FailedVerification() const;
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
// The same over the files of an import's listing, each with its size as listed.
RunSummary RunBatch(const std::string& listFolder, const InputListing& listing,
                    const std::string& outputFolder, const RunOptions& options, LogSink& log,
                    ProgressSink& progress);

}  // namespace fotarel
