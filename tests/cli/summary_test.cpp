// SPDX-License-Identifier: GPL-3.0-or-later
#include "Summary.h"

#include <gtest/gtest.h>

namespace fotarel {
namespace {

TEST(WithThousands, GroupsOfThree) {
  struct Case {
    long long n;
    std::string_view text;
  } cases[] = {{0, "0"},         {999, "999"},        {1000, "1,000"},
               {1911, "1,911"},  {100000, "100,000"}, {1234567, "1,234,567"},
               {-1234, "-1,234"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(WithThousands(c.n), c.text);
  }
}

TEST(SummaryLine, SaysEachCountOnce) {
  struct Case {
    std::string_view name;
    SummaryCounts counts;
    bool counter, dryRun;
    std::optional<double> seconds;  // none: the window's, without the time
    std::string_view line;
  } cases[] = {
      {"a card",
       {1911, 0, 0, 1089, 0, 0, std::nullopt, 0, 0, 0, std::nullopt},
       false,
       false,
       0.334,
       "1,911 copied, 0 already there, 1,089 without a date (skipped), 0 refused, in 0.33 s"},
      {"with the counter",
       {12, 3, 2, 0, 0, 1, std::nullopt, 0, 0, 0, std::nullopt},
       true,
       false,
       1.5,
       "12 copied, 3 already there, 2 renamed with a counter, 0 without a date (skipped), "
       "1 refused, in 1.50 s"},
      {"empty files",
       {1, 0, 0, 0, 2, 0, std::nullopt, 0, 0, 0, std::nullopt},
       false,
       false,
       0,
       "1 copied, 0 already there, 0 without a date (skipped), 2 empty or gone (skipped), "
       "0 refused, in 0.00 s"},
      {"a dry run",
       {5, 1, 1, 0, 0, 0, std::nullopt, 0, 0, 0, std::nullopt},
       true,
       true,
       0.01,
       "5 to copy, 1 already there, 1 to rename with a counter, 0 without a date (skipped), "
       "0 refused, in 0.01 s (dry run, nothing written)"},
      {"copies read back, two found damaged and removed",
       {298, 0, 0, 0, 0, 2, 298, 2, 0, 0, std::nullopt},
       false,
       false,
       2.0,
       "298 copied, 0 already there, 0 without a date (skipped), 2 refused, 298 verified, "
       "2 failed verification, in 2.00 s"},
      {"photos imported before skipped",
       {3, 0, 0, 0, 0, 0, std::nullopt, 0, 0, 0, 7},
       false,
       false,
       0.5,
       "3 copied, 0 already there, 7 imported before (skipped), 0 without a date (skipped), "
       "0 refused, in 0.50 s"},
      {"the window's check",
       {5, 1, 1, 0, 0, 2, std::nullopt, 0, 0, 0, std::nullopt},
       true,
       true,
       std::nullopt,
       "5 to copy, 1 already there, 1 to rename with a counter, 0 without a date (skipped), "
       "2 refused (dry run, nothing written)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SummaryLine(c.counts, c.counter, c.dryRun, c.seconds), c.line);
  }
}

}  // namespace
}  // namespace fotarel
