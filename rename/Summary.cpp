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

std::string SummaryLine(const SummaryCounts& c, bool counterOn, bool dryRun,
                        std::optional<double> seconds) {
  std::string line;
  auto part = [&](long long n, const char* what) {
    line += (line.empty() ? "" : ", ") + WithThousands(n) + " " + what;
  };
  part(c.copied, dryRun ? "to copy" : "copied");
  part(c.alreadyThere, "already there");
  if (counterOn) part(c.countered, dryRun ? "to rename with a counter" : "renamed with a counter");
  part(c.withoutDate, "without a date (skipped)");
  if (c.otherSkipped > 0) part(c.otherSkipped, "empty or gone (skipped)");
  part(c.refused, "refused");
  if (seconds) {
    char time[32];
    std::snprintf(time, sizeof time, ", in %.2f s", *seconds);
    line += time;
  }
  return line + (dryRun ? " (dry run, nothing written)" : "");
}

}  // namespace fotarel
