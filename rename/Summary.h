// SPDX-License-Identifier: GPL-3.0-or-later
// The line that sums up a run: fotarel-cli's last on standard error, the window's last in
// its log.
#pragma once

#include <optional>
#include <string>

#include "BatchRun.h"

namespace fotarel {

struct SummaryCounts {
  long long copied = 0;        // the counter's renamed ones included
  long long alreadyThere = 0;  // an identical copy was found; nothing written
  long long countered = 0;     // copied under NAME-1.ext, NAME-2.ext, ...
  long long withoutDate = 0;   // skipped: no capture time and no fallback
  long long otherSkipped = 0;  // skipped: empty, or gone since the listing
  long long refused = 0;
  // With the copies read back from the disk: those found whole, and those not.
  std::optional<long long> verified;
  long long failedVerification = 0;
  long long notCopied = 0;    // listed, but without a turn: after a stop, or not started
  long long cameraFiles = 0;  // the camera's own files, never listed, left on the card
  // With the history's photos skipped: those copied by an earlier run.
  std::optional<long long> importedBefore;
};

// The counts of `run` in its output folder; subfolders of the input that could not be read
// count as refused. `verify`: its copies were read back.
SummaryCounts CountsOf(const RunSummary& run, int unreadFolders, bool verify = false);
// The counts of `run` in one of its backup folders.
SummaryCounts CountsOf(const RunSummary& run, const DestinationSummary& backup, bool verify);

// "1,911 copied, 0 already there, 1,089 without a date (skipped), 0 refused, in 0.33 s",
// the counter's part only when it is on, the time only when `seconds` is given; a dry run
// says what would be done.
std::string SummaryLine(const SummaryCounts& counts, bool counterOn, bool dryRun,
                        std::optional<double> seconds);

// How a verdict that allows formatting ends.
inline constexpr const char* kCardCanBeFormatted = ": the card can be formatted.";

// 1234567 as "1,234,567".
std::string WithThousands(long long n);

}  // namespace fotarel
