// SPDX-License-Identifier: GPL-3.0-or-later
// One import, from the choices of a front end to its summary: the listing of the input
// folder and what it could not read, the checks of the folders copied into, the run with its
// room check, verification and verdict, and the summary lines. Everything is said through
// one log and one progress sink, so that fotarel-cli and the window, which only read their
// options and show what they are told, say the same for the same situation.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "BatchRun.h"
#include "Listing.h"
#include "LogSink.h"
#include "Summary.h"

namespace fotarel {

struct ImportRequest {
  std::string inputFolder;
  ListingChoices listing;
  std::string outputFolder;
  RunOptions run;
  // The import history of the user's data folder (history::HistoryFile()) is read and written.
  bool keepHistory = true;
};

struct ImportResult {
  // The listing of the input folder, with what it left out; its files are those the run had.
  InputListing listing;
  RunSummary run;
  double seconds = 0;  // from the start of the listing to the last line
  // Whether the summary says what would be done, and what it counts.
  bool dryRun = false, counterOn = false, verified = false;

  // The run went and did everything (see RunSummary::AllDone), no folder was left unread,
  // and the input folder was read; an empty listing does nothing, and that is done. With the
  // copies read back, only when the card may be formatted.
  bool AllDone() const;
  // The output folder's counts, a folder that could not be read counted as refused.
  SummaryCounts Counts() const;
  // The summary: the output folder's line, the time it took when `timed`; with backup
  // folders it names its folder, and a line follows for each backup folder. None when the
  // input folder could not be read or nothing was listed (kNoValidFilesText is for that).
  std::vector<std::string> SummaryLines(bool timed) const;
  // The copies were verified and the verdict says the card can be formatted: the one
  // condition on which a front end offers to eject it.
  bool CardMayBeFormatted() const;
  // The lines said before the first file that are not the run's: the folders not read.
  std::vector<std::string> said;
  // With the copies read back, the last line: whether the card may be formatted (see
  // VerdictLine); SummaryLines ends with it.
  std::string verdict;
  bool formattable = false;
  // A dry run's last lines: the date folders it would fill, and what each folder copied
  // into would take against its free room (Plan.h).
  std::vector<std::string> plan;
};

ImportResult Import(const ImportRequest& request, LogSink& log, ProgressSink& progress);

// Why a run that reads its copies back cannot copy into `output` or `backups` at all: one of
// them lies on the disk of the card `input`, which formatting would wipe; or empty.
std::string CheckOffTheCard(const std::string& input, const std::string& output,
                            const std::vector<std::string>& backups);

// Why the run cannot copy into `folder` at all, as the line that stops it before any file
// ("The output folder F does not exist", "... is not a folder"), or empty.
std::string CheckOutput(const std::string& folder);

// The words of the rules for a name that another file has: "skip" and "counter".
std::optional<ClashRule> ClashRuleNamed(std::string_view word);

}  // namespace fotarel
