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
  if (c.notCopied > 0) part(c.notCopied, dryRun ? "not to copy" : "not copied");
  if (c.verified) part(*c.verified, "verified");
  if (c.failedVerification > 0) part(c.failedVerification, "failed verification");
  if (c.cameraFiles > 0) part(c.cameraFiles, "of the camera's own files left");
  if (seconds) {
    char time[32];
    std::snprintf(time, sizeof time, ", in %.2f s", *seconds);
    line += time;
  }
  return line + (dryRun ? " (dry run, nothing written)" : "");
}

}  // namespace fotarel
