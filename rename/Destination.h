// SPDX-License-Identifier: GPL-3.0-or-later
// One folder that a run copies into, the output folder or a backup folder, with what the run
// keeps of it while the copies go there and after the last file: its date folders kept open,
// its placer, its flush, the copies made into it and its counts.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "CopyNames.h"
#include "CopyWays.h"
#include "Disk.h"
#include "Files.h"
#include "Folders.h"
#include "LogSink.h"
#include "OutputFolder.h"
#include "Placement.h"

namespace fotarel {

// What a dry run would put into one date folder.
struct FolderPlan {
  int files = 0;
  std::uint64_t bytes = 0;  // in whole blocks
};

struct DestinationSummary {
  std::string folder;
  int copied = 0;        // counted ones included; in a dry run: would be copied
  int countered = 0;     // copied under a counter name
  int alreadyThere = 0;  // an identical copy was there: nothing written
  int refused = 0;       // copies refused (in the output folder's, files not read too)
  int timeNotSet = 0;    // copied, but the last-write time could not be set
  int flushError = 0;    // errno when its copies could not be flushed to disk
  int verified = 0;      // copies read back from the disk and found whole
  int failedVerification = 0;
  int refusedByVerification = 0;  // of the refused: copies removed as their read-back failed
  // Copies read back whole, but perhaps from memory: a FUSE file system whose disk this
  // process cannot reach past its daemon's cache.
  int notFromDisk = 0;
  std::uint64_t bytes = 0;  // the copies take, or in a dry run would take, in whole blocks
  // In a dry run: each date folder it would copy into ("" for the folder itself), by name.
  std::map<std::string, FolderPlan> plan;

  bool AllDone() const {
    return refused == 0 && flushError == 0 && timeNotSet == 0 && failedVerification == 0 &&
           notFromDisk == 0;
  }
};

// A copy that a run made into a folder, as what the run does with it after the last file
// sees it: flush it alone when the flush of all of them failed, read it back from the disk.
struct MadeCopy {
  std::uint32_t file;  // the listed file's number
  std::string path;    // below the folder: "2006/08/20060830-IMG_0001.JPG"
  bool found = false;  // there already: an earlier run's, read back too, never removed
};

class Destination {
 public:
  // `backup`: a folder that takes the names that the output folder's copies got, never a
  // counter of its own; its lines name it. `dryRun`: nothing is written. `sourceOf`: a listed
  // file's path, for the dry run's clashes and the read-back. `listed`: the run's listed
  // paths, which outlive this.
  Destination(const std::string& folder, ClashRule rule, bool backup, bool dryRun,
              SourceOf sourceOf, const platform::NameList& listed);
  Destination(const Destination&) = delete;
  Destination& operator=(const Destination&) = delete;

  const std::string& folder() const { return summary.folder; }
  bool backup() const { return backup_; }
  // The flush of its file system; none in a dry run.
  platform::FolderSync* flush() { return sync_.get(); }
  const platform::DiskRoom& room() const { return room_; }
  // Whether the copies of the run's files, like `sample`, are clones here: no room taken.
  void ClonesFrom(const std::string& sample);
  bool clones() const { return clones_; }

  // On any thread, ahead of the file's turn: its copy to `dateFolder/newName` made in an
  // unnamed file, where the file system has them, unless the name is taken already.
  void Prepare(const platform::ReadOnlyFile& file, const std::string& dateFolder,
               const std::string& newName, platform::PreparedCopy& copy) const;

  // The copy of `source` into `dateFolder` (empty: the folder itself) under `newName`, or
  // under a counter name from `from` on; `refusal` says why not.
  Placement Place(const std::string& source, const platform::ReadOnlyFile* file,
                  const std::string& dateFolder, const std::string& newName,
                  std::string_view extension, std::string& refusal,
                  platform::PreparedCopy* prepared, int from, std::uint32_t number);
  // The counter the files of a shot share (see Placer::SharedCounter); 0 when the date
  // folder cannot be had.
  int SharedCounter(const std::vector<Placer::ShotFile>& files, const std::string& dateFolder);
  // Sets the last-write time of the copy just placed as `name`; what went wrong, or empty.
  std::string SetFileTime(const std::string& name, const platform::LocalTime& t);
  // The copy of listed file `file` just placed as `name`, in `size` bytes.
  void Made(std::uint32_t file, std::uint64_t size, const std::string& dateFolder,
            const std::string& name);
  // The copy of listed file `file` found already there as `name`, which the verification
  // reads back too: the verdict stands on it as on a copy made now.
  void Found(std::uint32_t file, const std::string& dateFolder, const std::string& name);

  // After the last file: the copies flushed to the disk. When that fails, each one is flushed
  // alone, and one that fails too is removed, logged and counted as refused.
  void Flush(const platform::NameList& names, LogSink& log);
  std::size_t copies() const { return copies_.size(); }
  MadeCopy Copy(std::size_t i) const { return {copies_.File(i), copies_.Name(i), found_[i]}; }
  // Whether its copy `k` (in the order they were made or found) is to be read back: one
  // removed when the flush failed is refused already. Its listed file and its full path.
  bool ToReadBack(std::size_t k) const;
  std::uint32_t FileOf(std::size_t k) const { return copies_.File(k); }
  std::string PathOf(std::size_t k) const;
  // Its copies read back from the disk (`backs[k]` of copy k) and compared with their photos,
  // judged in their order: one that differs is removed, logged and counted as refused.
  void Judge(const std::vector<platform::ReadBackResult>& backs, const platform::NameList& names,
             LogSink& log);

  // Counts placement `p` of the listed file `name` as `target` (below the folder) and says
  // it: the output folder's lines tell every copy, a backup folder's only what went wrong.
  // `why`: the refusal, or what went wrong with the copy made.
  void Count(const Placement& p, std::string_view name, const std::string& target,
             const std::string& why, LogSink& log);

  // The end of a line that says a copy was not made here.
  std::string NotCopied(const std::string& why) const;

  DestinationSummary summary;

 private:
  const platform::Subfolder* OpenFolder(const std::string& dateFolder, std::string& refusal);
  // What a copy's read-back makes of it: verified, or refused and removed, with its line.
  void Judge(const MadeCopy& copy, const platform::ReadBackResult& back,
             const platform::NameList& names, LogSink& log);
  // Removes the copy `path` (below the folder), which turned out not to be safe, and says so.
  void Unmake(const platform::NameList& names, std::uint32_t file, const std::string& path,
              const std::string& why, LogSink& log);

  bool backup_;
  bool counting_;  // the run's names take a counter when taken (a backup's: the output's)
  bool dryRun_;
  SourceOf sourceOf_;
  // Set by the files' turns and the readings, read by the readings of the files after them.
  mutable platform::CopyPolicy policy_;
  std::unique_ptr<platform::FolderSync> sync_;  // opened before the first copy
  platform::DiskRoom room_;
  Placer placer_;
  // The date folders of the latest copies, by their name below the folder, kept open for the
  // next; `latest_` is the latest copy's.
  std::map<std::string, std::unique_ptr<platform::Subfolder>> folders_;
  const platform::Subfolder* latest_ = nullptr;
  std::set<std::string> cleaned_;   // date folders rid of earlier runs' temporaries
  const platform::Folder output_;   // where the copies made ahead are made
  CopyNames copies_;                // in the order they were made or found, by path below
  std::vector<bool> found_;         // each of them: found there already
  std::set<std::uint32_t> unmade_;  // files whose copies were removed after the flush failed
  bool fromDisk_ = true;            // its read-backs come from the disk
  bool placed_ = false;             // a copy has had its turn
  bool clones_ = false;             // the copies are clones of the files
};

// The folders a run copies into: the output folder, then the backup folders.
using Destinations = std::vector<std::unique_ptr<Destination>>;

// "Finished.", or "Stopped." when the run was stopped; unless the copies of a folder could
// not be flushed to disk, which is said instead.
void SayTheEnd(const Destinations& destinations, bool stopped, LogSink& log);
}  // namespace fotarel
