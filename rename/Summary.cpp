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

SummaryCounts CountsOf(const RunSummary& run, int unreadFolders) {
  return {.copied = run.copied,
          .alreadyThere = run.alreadyThere,
          .countered = run.countered,
          .withoutDate = run.withoutDate,
          .otherSkipped = run.skipped - run.withoutDate,
          .refused = run.refused + unreadFolders};
}

std::string SummaryLine(const SummaryCounts& c, bool counterOn, bool dryRun, double seconds) {
  auto part = [](long long n, const char* what) { return WithThousands(n) + " " + what + ", "; };
  std::string line = part(c.copied, dryRun ? "to copy" : "copied");
  line += part(c.alreadyThere, "already there");
  if (counterOn)
    line += part(c.countered, dryRun ? "to rename with a counter" : "renamed with a counter");
  line += part(c.withoutDate, "without a date (skipped)");
  if (c.otherSkipped > 0) line += part(c.otherSkipped, "empty or gone (skipped)");
  line += part(c.refused, "refused");
  char time[32];
  std::snprintf(time, sizeof time, "in %.2f s", seconds);
  return line + time + (dryRun ? " (dry run, nothing written)" : "");
}

}  // namespace fotarel
