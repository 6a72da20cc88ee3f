// SPDX-License-Identifier: GPL-3.0-or-later
// The turns of a run's shots, in the list's order: each file's lines, its copy placed into
// every folder of the run and counted there, and the bar moved on.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "BatchRun.h"
#include "Destination.h"
#include "Folders.h"
#include "LogSink.h"
#include "ShotReader.h"
#include "Shots.h"

namespace fotarel {

class Turns {
 public:
  Turns(const platform::NameList& names, const Shots& shots, Destinations& destinations,
        const RunOptions& options, LogSink& log, ProgressSink& progress,
        RunHistory* history = nullptr);

  // The turn of shot `i`, read into `s`: its files' lines, their names taken and their copies
  // named.
  void Take(std::size_t i, ShotReading& s);

  // Whether the next shot may have its turn: not once a stop was asked. A stop never comes
  // between the files of one shot.
  bool MayGoOn();

  int FilesDone() const { return filesDone_; }

  RunSummary summary;  // the run's own counts; each folder keeps its own

 private:
  // Whether the output folder has no copy of the file: refused or not read.
  bool TakeFile(std::uint32_t index, std::string_view tail, Reading& r, const PartReading& s,
                int from);
  // The file's copy into every folder: the output folder's under its new name or a counter
  // name from `from` on, the backups' under the name that one got (or was refused). Whether
  // the output folder refused it.
  bool Place(std::uint32_t index, const std::string& name, std::string_view tail, Reading& r,
             const PartReading& s, int from);
  // A sidecar whose photo or video was refused: refused too, in every folder, so that it
  // never lies beside another photo under that photo's name.
  void RefuseWithItsPhoto(std::uint32_t index, const Reading& r, const PartReading& s);
  std::string Made(Destination& to, std::uint32_t index, const Reading& r, const PartReading& s,
                   const std::string& newName);
  int SharedCounter(const Shot& shot, const ShotReading& s, std::size_t part);
  // A photo of the history not copied again, with its line.
  void ImportedBefore(const std::string& name, const RunHistory::Known& known);
  platform::LocalTime CopyTime(const TPhotoTime& t) const;

  const platform::NameList& names_;
  const Shots& shots_;
  const Destinations& destinations_;
  const RunOptions& options_;
  HeldLog held_;  // a shot's lines in the list's order, its sidecars taken after its photos
  bool holding_ = false;
  LogSink& log_;
  ProgressSink& progress_;
  int position_ = 0;   // of the bar
  int filesDone_ = 0;  // that have had their turns
  RunHistory* history_;
};

}  // namespace fotarel
