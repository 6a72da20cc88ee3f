// SPDX-License-Identifier: GPL-3.0-or-later
#include "Summary.h"

#include <cstdio>

namespace fotarel {

std::string WithThousands(long long n) {
  std::string digits = std::to_string(n < 0 ? -n : n), grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return (n < 0 ? "-" : "") + grouped;
}

SummaryCounts CountsOf(const RunSummary& run, int unreadFolders, bool verify) {
  SummaryCounts counts = CountsOf(run, run, verify);
  counts.refused += unreadFolders;
  return counts;
}

SummaryCounts CountsOf(const RunSummary& run, const DestinationSummary& folder, bool verify) {
  SummaryCounts counts;
  counts.copied = folder.copied;
  counts.alreadyThere = folder.alreadyThere;
  counts.countered = folder.countered;
  counts.withoutDate = run.withoutDate;
  counts.otherSkipped = run.skipped - run.withoutDate - run.importedBefore;
  if (run.skippingImported) counts.importedBefore = run.importedBefore;
  counts.refused = folder.refused;
  if (verify) counts.verified = folder.verified;
  counts.failedVerification = folder.failedVerification;
  return counts;
}

std::string SummaryLine(const SummaryCounts& c, bool counterOn, bool dryRun,
                        std::optional<double> seconds) {
  std::string line;
  auto part = [&](long long n, const char* what) {
    line += (line.empty() ? "" : ", ") + WithThousands(n) + " " + what;
  };
  part(c.copied, dryRun ? "to copy" : "copied");
  part(c.alreadyThere, "already there");
  if (c.importedBefore) part(*c.importedBefore, "imported before (skipped)");
  if (counterOn) part(c.countered, dryRun ? "to rename with a counter" : "renamed with a counter");
  part(c.withoutDate, "without a date (skipped)");
  if (c.otherSkipped > 0) part(c.otherSkipped, "empty or gone (skipped)");
  part(c.refused, "refused");
  if (c.verified) part(*c.verified, "verified");
  if (c.failedVerification > 0) part(c.failedVerification, "failed verification");
  if (seconds) {
    char time[32];
    std::snprintf(time, sizeof time, ", in %.2f s", *seconds);
    line += time;
  }
  return line + (dryRun ? " (dry run, nothing written)" : "");
}

// Whether the card may be formatted: every copy read back whole, and no file of the card
// left without its copies (refused, not read, without a date, or after a stop).
std::string Verdict(const RunSummary& summary, int withoutTurn) {
  const int failed = summary.FailedVerification();
  if (failed > 0)
    return WithThousands(failed) + " copies failed verification: do not format the card.";
  // A photo imported before is safe only in the copy recorded then, as it was.
  int missing = summary.refused + summary.withoutDate + withoutTurn + summary.importedBeforeGone;
  for (const DestinationSummary& backup : summary.backups) missing += backup.refused;
  const std::string all = "All " + WithThousands(summary.Verified()) + " copies verified";
  if (missing > 0)
    return all + ", but " + WithThousands(missing) +
           " files were not copied: do not format the card.";
  return all + kCardCanBeFormatted;
}

}  // namespace fotarel
