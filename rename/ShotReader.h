// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a shot ahead of its turn: its files opened, the time that names it, the new name
// of each file, and their copies made ahead where they can be.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "BatchRun.h"
#include "CopyWays.h"
#include "Destination.h"
#include "Files.h"
#include "Folders.h"
#include "ImportHistory.h"
#include "PhotoTime.h"
#include "Shots.h"
#include "TimeSources.h"

namespace fotarel {

// Why a file is skipped: how its log line ends, and the same for a program to read.
struct SkipReason {
  const char* line;
  const char* note;
};

// What a file's reading made of it, ahead of its turn: whether it is placed and, when it
// can be made already, its copy. Its turn then does the rest in the list's order.
struct Reading {
  enum class Step { Place, Skip, WithoutDate, NotRead };
  Step step = Step::Place;
  const SkipReason* skipped = nullptr;  // Skip: why; none: a silent skip
  int error = 0;                        // NotRead
  std::string source;                   // its path, made once for the reading and the copies
  platform::ReadOnlyFile file;
  bool opened = false;
  platform::FileStatus status;
  std::string newName;
  std::vector<platform::PreparedCopy> copies;  // made ahead, one for each folder copied into
  std::vector<std::string> lines;  // logged by the reading, to go out at the file's turn
  bool saidNoDate = false;         // its reading has logged that it holds no date
  std::size_t part = 0;            // the part of its shot it is named with
  std::optional<history::PhotoIdentity> identity;  // with a history, when its head was read
  RunHistory::Known known;                         // what the history knows of it
};

// The time and date folder that the files of one part of a shot share.
struct PartReading {
  TPhotoTime PhotoTime;  // shifted, in the names' zone
  std::string folder;
};

// A shot's reading: each of its files', and its parts': files of one name whose own times
// disagree are named apart (PartsOf).
struct ShotReading {
  std::vector<Reading> files;  // by their place in the shot
  std::vector<PartReading> parts{1};
};

// Reads the shots of a run. Touches nothing of the run but the folders' flags, so that the
// next shots can be read on other threads while one is placed; what a reading logs goes out
// at its shot's turn.
class ShotReader {
 public:
  // `sourceOf`: a listed file's path.
  ShotReader(const std::string& listFolder, const platform::NameList& names, const Shots& shots,
             const Destinations& destinations, const RunOptions& options, SourceOf sourceOf,
             const RunHistory* history = nullptr);

  // Reads the files of shot `i` into `s`.
  void Read(std::size_t i, ShotReading& s) const;

 private:
  void Open(std::uint32_t file, Reading& r) const;
  void ReadShot(const Shot& shot, ShotReading& s) const;
  void NamePart(const Shot& shot, ShotReading& s, std::size_t giver, FileMoment& moment,
                std::size_t part) const;
  void Prepare(const std::string& folder, Reading& r) const;
  ShotParts TimesOfShot(const Shot& shot, ShotReading& s, std::vector<FileMoment>& moments) const;
  std::optional<std::size_t> FirstFileTime(ShotReading& s, const std::vector<std::size_t>& order,
                                           bool fresh, std::vector<FileMoment>& moments) const;
  SourceOutcome ReadContent(const std::string& name, platform::ReadOnlyFile& file, bool xmpSidecar,
                            FileMoment& moment, LogSink& log) const;
  // `source`: the file's path.
  SourceOutcome FileTime(const std::string& source, const platform::ReadOnlyFile* file,
                         const platform::FileStatus& status, FileMoment& moment) const;

  const platform::NameList& names_;
  const Shots& shots_;
  const Destinations& destinations_;
  const RunOptions& options_;
  const SourceOf sourceOf_;
  const platform::Folder input_;
  const bool copyAhead_;
  const RunHistory* history_;
  const bool headsFirst_;  // only the heads are read until the history has been asked
};

}  // namespace fotarel
