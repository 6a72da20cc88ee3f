// SPDX-License-Identifier: GPL-3.0-or-later
// The moments that phones write into file names, for the files that hold no date inside.
#include <gtest/gtest.h>

#include "NameDates.h"

namespace fotarel {
namespace {

TEST(NameMoment, ThePatternsPhonesWrite) {
  const struct Case {
    std::string_view name;
    std::optional<TPhotoTime> time;
    std::string_view subSeconds = "";
    bool utc = false;
  } cases[] = {
      {"IMG_20230101_120000.jpg", TPhotoTime{2023, 1, 1, 12, 0, 0}},
      {"DCIM/Camera/IMG_20230101_120000_HDR.jpg", TPhotoTime{2023, 1, 1, 12, 0, 0}},
      {"img_20230101_235959.JPG", TPhotoTime{2023, 1, 1, 23, 59, 59}},
      {"VID_20221231_235900.mp4", TPhotoTime{2022, 12, 31, 23, 59, 0}},
      {"PXL_20230101_120000123.jpg", TPhotoTime{2023, 1, 1, 12, 0, 0}, "123", true},
      {"PXL_20230101_120000123.MP.jpg", TPhotoTime{2023, 1, 1, 12, 0, 0}, "123", true},
      {"Screenshot_20230102-030405.png", TPhotoTime{2023, 1, 2, 3, 4, 5}},
      {"Screenshot_20230102_030405_Chrome.jpg", TPhotoTime{2023, 1, 2, 3, 4, 5}},
      {"Screenshot_2017-05-06-07-08-09.png", TPhotoTime{2017, 5, 6, 7, 8, 9}},
      {"Screenshot 2023-01-02 at 03.04.05.png", TPhotoTime{2023, 1, 2, 3, 4, 5}},
      // A date alone is no moment.
      {"IMG-20230101-WA0001.jpg", std::nullopt},
      {"IMG_20230101.jpg", std::nullopt},
      // Numbers that are no moment, and names no phone writes so.
      {"IMG_20231301_120000.jpg", std::nullopt},
      {"IMG_20230132_120000.jpg", std::nullopt},
      {"IMG_20230101_250000.jpg", std::nullopt},
      {"IMG_20230101_126000.jpg", std::nullopt},
      {"IMG_2023010_1120000.jpg", std::nullopt},
      {"IMG_0001.JPG", std::nullopt},
      {"PXL_20230101_12000012.jpg", std::nullopt},
      {"holiday_IMG_20230101_120000.jpg", std::nullopt},
      {"IMG_20230101_120000/IMG_0001.JPG", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<FileMoment> moment = NameMoment(c.name);
    ASSERT_EQ(moment.has_value(), c.time.has_value());
    if (!moment) continue;
    EXPECT_EQ(moment->PhotoTime, *c.time);
    EXPECT_EQ(moment->subSeconds, c.subSeconds);
    EXPECT_EQ(moment->utc, c.utc);
    EXPECT_EQ(moment->offset, c.utc ? std::optional<std::int32_t>(0) : std::nullopt);
  }
}

}  // namespace
}  // namespace fotarel
