#include "TimeSources.h"

#include <gtest/gtest.h>

#include "JpegBuilder.h"
#include "RecordingSinks.h"
#include "TempDir.h"

namespace fotarel {
namespace {

TEST(ParseExifDate, DigitsInOrder) {
  struct Case {
    std::string_view text;
    bool found;
    TPhotoTime time;
  } cases[] = {
      {"2004:05:06 07:08:09", true, {2004, 5, 6, 7, 8, 9}},
      {"2004:05:06", true, {2004, 5, 6, 0, 0, 0}},
      {"2004-05-06 07:08:09", true, {2004, 5, 6, 7, 8, 9}},
      {"2013:07:05 03:18:27Z", true, {2013, 7, 5, 3, 18, 27}},
      {"2004:13:45 25:61:99", true, {2004, 13, 45, 25, 61, 99}},
      {"2004:05:06 07:0", true, {2004, 5, 6, 7, 0, 0}},  // a half piece is missing
      {"2004:05:06 07:08:09:10", true, {2004, 5, 6, 7, 8, 9}},
      {"0000:00:00 00:00:00", true, {0, 0, 0, 0, 0, 0}},
      {"    :  :     :  :  ", false, {}},
      {"2004:05", false, {}},
      {"", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TPhotoTime t{1, 1, 1, 1, 1, 1};
    EXPECT_EQ(ParseExifDate(c.text, t), c.found);
    EXPECT_EQ(t, (c.found ? c.time : TPhotoTime{1, 1, 1, 1, 1, 1}));
  }
}

TEST(ObdelajEXIF, DateOrTheNoExifLine) {
  test::TempDir dir;
  struct Case {
    std::string_view name;
    std::string bytes;
    bool noDate;
  } cases[] = {
      {"IMG_0001.JPG", test::CameraJpeg("2006:08:30 18:42:11"), false},
      {"blank.jpg", test::CameraJpeg("    :  :     :  :  "), true},
      {"zeros.jpg", test::JpegBuilder().ExifText(0x9003, std::string(20, '\0'), 20).Build(),
       true},
      {"plain.jpg", test::JpegBuilder().Jfif().WithoutExif().Build(), true},
      {"broken.jpg", "\xFF\xD8", true},
      {"text.jpg", "not a photo at all", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write(c.name, c.bytes);
    test::RecordingLog log;
    TPhotoTime t;
    EXPECT_EQ(ObdelajEXIF(dir.path(), c.name, t, log), c.noDate);
    if (c.noDate) {
      EXPECT_EQ(log.lines, std::vector<std::string>{std::string(c.name) + "--> No EXIF found"});
      EXPECT_EQ(t, TPhotoTime{});
    } else {
      EXPECT_TRUE(log.lines.empty());
      EXPECT_EQ(t, (TPhotoTime{2006, 8, 30, 18, 42, 11}));
    }
  }
}

class LocalZone : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* tz = getenv("TZ")) saved_ = tz;
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
  }
  void TearDown() override {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  std::optional<std::string> saved_;
};

// The file's own offset counts: a file written at 12:00 in winter reads 12:00, also while
// summer time is in force; a fraction of a second is dropped.
TEST_F(LocalZone, ObdelajFileGivesTheLocalLastWriteTime) {
  test::TempDir dir;
  const std::string winter = dir.Write("winter.jpg", "x");
  test::SetLastWrite(winter, test::LocalToEpoch(2006, 1, 15, 12, 0, 0), 999000000);
  const std::string summer = dir.Write("summer.jpg", "x");
  test::SetLastWrite(summer, test::LocalToEpoch(2006, 7, 15, 12, 0, 59));
  TPhotoTime t;
  ASSERT_TRUE(ObdelajFile(dir.path(), "winter.jpg", t));
  EXPECT_EQ(t, (TPhotoTime{2006, 1, 15, 12, 0, 0}));
  ASSERT_TRUE(ObdelajFile(dir.path(), "summer.jpg", t));
  EXPECT_EQ(t, (TPhotoTime{2006, 7, 15, 12, 0, 59}));
}

TEST_F(LocalZone, ObdelajFileNeverCreatesAFile) {
  test::TempDir dir;
  TPhotoTime t{1, 2, 3, 4, 5, 6};
  EXPECT_FALSE(ObdelajFile(dir.path(), "gone.jpg", t));
  EXPECT_EQ(t, (TPhotoTime{1, 2, 3, 4, 5, 6}));
  EXPECT_FALSE(test::Exists(dir / "gone.jpg"));
}

}  // namespace
}  // namespace fotarel
