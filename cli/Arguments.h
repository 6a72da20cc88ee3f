// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of fotarel-cli, parsed into the options of one run.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "BatchRun.h"
#include "CameraShifts.h"
#include "Zones.h"

namespace fotarel::cli {

struct Arguments {
  std::string inputFolder;
  std::string outputFolder;
  bool allFiles = false;
  bool jpegOnly = false;  // the window's list and its reader
  bool recursive = false;
  bool quiet = false;
  bool eject = false;    // --eject: after a verdict that the card can be formatted
  bool records = false;  // --null: a record of NUL-ended fields for each file, not the log
  RunOptions run;
  // Resolved into run.cameras before the run, since a sync photo must be read first.
  std::vector<CameraShift> cameraShifts;
  std::vector<SyncPhoto> syncPhotos;
  // Where the true times of --sync-photo were read: --camera-zone, else the machine's zone.
  Zone syncZone = *Zone::Parse("UTC");
  bool help = false;
  bool version = false;
  bool keepHistory = true;                   // --no-history: this run neither reads nor writes it
  bool listHistory = false;                  // --history
  std::optional<std::string> forgetHistory;  // --forget-history=FOLDER
};

// Throws UsageError with a short message naming the wrong argument. Options and folders may
// come in any order; "--" ends the options.
Arguments ParseArguments(const std::vector<std::string>& args);

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

extern const char* const kUsage;
// The program's name and version, as --version prints it.
extern const char* const kVersionText;

}  // namespace fotarel::cli
