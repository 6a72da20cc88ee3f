// SPDX-License-Identifier: GPL-3.0-or-later
// Where a copy goes and under which name: the date folder, the rule for a name that is
// taken, and an identical copy found already there.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "CopyNames.h"
#include "CopyWays.h"
#include "Files.h"
#include "Folders.h"
#include "OutputFolder.h"
#include "PhotoTime.h"

namespace fotarel {

enum class ClashRule { Skip, Counter };

// The path of a listed file by its number in the run's listing.
using SourceOf = std::function<std::string(std::uint32_t file)>;

// Empty when `pieces` is the words year, month, day, event and model separated by single
// "/", "-" or "_" (such as "year/month" or "year/year-month-day_event"); otherwise what is
// wrong with it.
std::string CheckFolderPieces(std::string_view pieces);
// The folder for a capture time: "year/month" gives "2006/08". `pieces` passed the check.
// `event` and `model` are made fit for a file name; an empty one leaves out the separator
// before it, and a folder of nothing is left out ("year/event" without an event is "2006").
std::string DateFolder(const TPhotoTime& PhotoTime, std::string_view pieces,
                       std::string_view event = {}, std::string_view model = {});

// NAME-k.ext for the new name NAME.ext, where `extension` is the listed name's (".JPG", or
// empty for a name without one): the counter after the whole name, before the extension.
std::string CounterName(std::string_view newName, std::string_view extension, int k);

struct Placement {
  enum class Result { Copied, AlreadyThere, Refused };
  Result result = Result::Refused;
  std::string name;               // taken, or found identical; when refused, the last name tried
  int counter = 0;                // 0: the new name itself
  platform::CopyOutcome outcome;  // why it was refused
};

// Copies `source` into `folder` under `newName`, never replacing a file. A file already there
// with the same bytes is the earlier copy: nothing is written. With the counter, a name taken
// by another file moves on to the next counter name, each taken with the same no-replace
// copy, so that two runs at once never take the same name; an identical file under any of
// them is the earlier copy too.
//
// A dry run goes through the same steps, taking a name in a plan instead of on disk, so that
// two files of the run that get the same name clash as they would in the real run.
class Placer {
 public:
  // `policy`: how the copies go into the folder that the date folders are in, which a name
  // found taken sets to look first (none: the placer's own). `flush`: the flush of the
  // output's file system after which the copies made ahead are named. `sourceOf`: for a dry
  // run, the path of a source by the number it was placed with; `listed`, the listed paths
  // by those numbers, lets its plan keep less of each name.
  explicit Placer(ClashRule rule, bool dryRun, platform::CopyPolicy* policy = nullptr,
                  platform::FolderSync* flush = nullptr, SourceOf sourceOf = {},
                  const platform::NameList* listed = nullptr)
      : rule_(rule),
        dryRun_(dryRun),
        policy_(policy ? policy : &own_),
        flush_(flush),
        sourceOf_(std::move(sourceOf)),
        planned_(listed, true) {}
  Placer(const Placer&) = delete;
  Placer& operator=(const Placer&) = delete;
  // `extension` is the listed name's (".JPG", or empty); `folderExists` false in a dry run
  // for a date folder that the real run would make. `file`: the source, opened already by
  // the caller, whose one open then serves the copy too; without it the copy opens `source`.
  // `prepared`: the copy of `file` made ahead, which then only gets its name.
  // `from`: the first counter tried, 0 for the new name itself. `number`: the source's number
  // in the listing, by which a dry run's plan keeps it.
  Placement Place(const std::string& source, const std::string& folder, const std::string& newName,
                  std::string_view extension, bool folderExists = true,
                  const platform::ReadOnlyFile* file = nullptr,
                  platform::PreparedCopy* prepared = nullptr, int from = 0,
                  std::uint32_t number = 0);

  // One file of a shot, with its new name and the extension after which the counter goes.
  struct ShotFile {
    const std::string& source;
    const std::string& newName;
    std::string_view extension;
  };
  // The first counter under which every file of a shot finds its name free, or holding its
  // copy already: a shot's files share their counter. Found by looking, which the copies
  // themselves then confirm: a name that another run takes in between sends that one file on
  // to the next counter. 0 when no counter is free for all.
  int SharedCounter(const std::vector<ShotFile>& files, const std::string& folder,
                    bool folderExists);
  // The folders that the copies went to are gone from now on: a path may read as one of
  // theirs did and stand for another folder.
  void NewFolder() {
    targets_.clear();
    counters_.clear();
  }

 private:
  // The copier into a folder and the device it is on, kept while the copies go there.
  struct Target {
    std::uint64_t device = 0;
    std::unique_ptr<platform::CopyTarget> copies;
  };

  // Copies, or plans the copy; on Exists, `holder` is what holds the name.
  platform::CopyOutcome Take(const std::string& source, std::uint32_t number,
                             const std::string& folder, Target& target, const std::string& name,
                             bool folderExists, std::string& holder,
                             const platform::ReadOnlyFile* file, platform::PreparedCopy* prepared);
  Target& TargetIn(const std::string& folder);
  // Whether `name` in `folder` is free for `source`, or holds its copy already (a source that
  // cannot be read counts as free: its copy then says why not).
  bool FreeFor(const std::string& source, const std::string& folder, const std::string& name,
               bool folderExists);

  // The names of one new name's counter in one folder that the run has found taken, or taken
  // itself, each with what tells its file apart: a burst of photos of one name then costs a
  // copy each, not a try of every counter name before it.
  struct Taken {
    int counter;
    platform::Likeness like;  // unknown until needed
    bool known = false;
  };
  struct Counter {
    int next = 0;  // the first counter not found taken
    std::vector<Taken> taken;
  };
  // What holds `name` in `folder`: the file there, or in a dry run the source planned there.
  std::string HolderOf(const std::string& folder, const std::string& name) const;
  // Whether the photo `source`, alike to `mine` (read once needed), is the copy held by one
  // of the names `counter` knows; the name's counter then, else -1.
  int EarlierCopy(const std::string& source, const std::string& folder, const std::string& newName,
                  std::string_view extension, Counter& counter,
                  std::optional<platform::Likeness>& mine, platform::Comparison& same);
  // Whether `holder` holds the same bytes as `source`, looked at in full only when the two are
  // alike.
  static platform::Comparison Compare(const std::string& source, const std::string& holder,
                                      const platform::Likeness& theirs,
                                      std::optional<platform::Likeness>& mine);

  ClashRule rule_;
  bool dryRun_;
  std::unordered_map<std::string, Counter> counters_;  // by folder and new name (see NewFolder)
  platform::CopyPolicy own_;
  platform::CopyPolicy* policy_;
  platform::FolderSync* flush_;
  SourceOf sourceOf_;
  std::map<std::string, Target> targets_;  // by folder (see NewFolder)
  // The source that a dry run's plan gave `name` in `folder`, if one did.
  std::optional<std::uint32_t> PlannedFor(const std::string& folder, const std::string& name) const;

  // A dry run's plan: each name taken so far in each folder (by its number in
  // `plannedFolders_`), and the number of the source that took it, whose path is made again
  // only for a later source that meets the name.
  CopyNames planned_;
  std::unordered_map<std::string, std::uint32_t> plannedFolders_;
};

}  // namespace fotarel
