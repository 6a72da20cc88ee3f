#include "CameraShifts.h"

#include <gtest/gtest.h>

namespace fotarel {
namespace {

constexpr ShiftMode kAdd = ShiftMode::Add, kSub = ShiftMode::Subtract;

// Shifts compare by what they do: the direction and the whole span.
std::optional<std::int64_t> Span(const std::optional<ShiftOptions>& shift) {
  if (!shift) return std::nullopt;
  return ShiftSeconds(*shift);
}

TEST(ParseShiftAmount, HoursMinutesSecondsAndDays) {
  struct Case {
    std::string_view text;
    ShiftMode mode;
    std::optional<std::int64_t> seconds;
  } cases[] = {
      {"1:30:00", kAdd, 5400},
      {"0:0:1", kSub, -1},
      {"100:0:0", kAdd, 360000},
      {"2:1:30:0", kAdd, 2 * 86400 + 5400},
      {"400:0:0:0", kSub, -400 * 86400LL},
      {"0:23:59:59", kAdd, 86399},
      {"1:24:0:0", kAdd, {}},  // with days, an hour count of a day or more is a typing slip
      {"1:60:0", kAdd, {}},
      {"1:0:60", kAdd, {}},
      {"1:0", kAdd, {}},
      {"1:0:0:0:0", kAdd, {}},
      {"+1:0:0", kAdd, {}},
      {"-1:0:0", kAdd, {}},
      {"1::0", kAdd, {}},
      {"1:0:0 ", kAdd, {}},
      {"a:0:0", kAdd, {}},
      {"", kAdd, {}},
      {"99999999:0:0:0", kAdd, {}},  // more hours than the shift can hold
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Span(ParseShiftAmount(c.text, c.mode)), c.seconds);
  }
}

TEST(ParseCameraShift, ModelAndSignedShift) {
  struct Case {
    std::string_view text;
    std::string_view model;
    std::optional<std::int64_t> seconds;
  } cases[] = {
      {"Canon EOS 40D=+0:01:30:00", "Canon EOS 40D", 5400},
      {"NIKON D70=-0:0:5", "NIKON D70", -5},
      {"iPhone XR=1:0:0", "iPhone XR", 3600},
      {"A=B=-1:0:0:0", "A=B", -86400},
      {" padded =+0:0:1", "padded", 1},
      {"=+1:0:0", "", {}},
      {"Canon EOS 40D", "", {}},
      {"Canon EOS 40D=", "", {}},
      {"Canon EOS 40D=+1:75:0", "", {}},
      {"Canon EOS 40D=+-1:0:0", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = ParseCameraShift(c.text);
    EXPECT_EQ(parsed ? std::optional(ShiftSeconds(parsed->shift)) : std::nullopt, c.seconds);
    if (parsed) {
      EXPECT_EQ(parsed->model, c.model);
    }
  }
}

TEST(ParseSyncPhoto, FileAndCalendarMoment) {
  const auto photo = ParseSyncPhoto("IMG_0001.JPG=2006:08:30 18:42:11");
  ASSERT_TRUE(photo);
  EXPECT_EQ(photo->file, "IMG_0001.JPG");
  EXPECT_EQ(photo->trueTime, (TPhotoTime{2006, 8, 30, 18, 42, 11}));
  const auto dashed = ParseSyncPhoto("dir/a=b.jpg=2004-02-29 00:00:00");
  ASSERT_TRUE(dashed);
  EXPECT_EQ(dashed->file, "dir/a=b.jpg");
  EXPECT_EQ(dashed->trueTime, (TPhotoTime{2004, 2, 29, 0, 0, 0}));
  for (std::string_view bad :
       {"IMG_0001.JPG", "=2006:08:30 18:42:11", "a.jpg=2006:02:29 10:00:00",
        "a.jpg=2006:08:30T18:42:11", "a.jpg=2006:08:30 18:42", "a.jpg=2006:08:30 24:00:00",
        "a.jpg=2006:08:30 18-42-11", "a.jpg=2006:08:30 18:42:11 "})
    EXPECT_FALSE(ParseSyncPhoto(bad)) << bad;
}

TEST(ShiftText, SignDaysHoursMinutesSeconds) {
  struct Case {
    std::int64_t seconds;
    std::string_view text;
  } cases[] = {
      {5400, "+0:01:30:00"},
      {-5, "-0:00:00:05"},
      {0, "+0:00:00:00"},
      {90061, "+1:01:01:01"},
      {-400 * 86400LL, "-400:00:00:00"},
      {86399, "+0:23:59:59"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const ShiftOptions shift = ShiftOfSeconds(c.seconds);
    EXPECT_EQ(ShiftSeconds(shift), c.seconds);
    EXPECT_EQ(ShiftText(shift), c.text);
  }
  EXPECT_EQ(ShiftOfSeconds(0).mode, ShiftMode::Keep);
}

TEST(ShiftFor, OnlyTheNamedCamera) {
  const std::vector<CameraShift> cameras{
      {"Canon EOS 40D", ShiftOfSeconds(5400), "IMG_0001.JPG"},
      {"NIKON D70", ShiftOfSeconds(-5), ""},
  };
  const ShiftOptions general = ShiftOfSeconds(3600);
  struct Case {
    std::string_view model;
    std::int64_t seconds;
  } cases[] = {
      {"Canon EOS 40D", 5400},
      {"canon eos 40d", 5400},
      {std::string_view("Canon EOS 40D  \0", 16), 5400},
      {"NIKON D70", -5},
      {"NIKON D70s", 3600},
      {"Canon EOS 40", 3600},
      {"", 3600},  // a photo without a Model never matches
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    EXPECT_EQ(ShiftSeconds(ShiftFor(cameras, c.model, general)), c.seconds);
  }
  EXPECT_FALSE(SameCamera("", ""));
  EXPECT_EQ(CameraShiftLines(cameras, general),
            (std::vector<std::string>{"Canon EOS 40D: +0:01:30:00 (from the photo IMG_0001.JPG)",
                                      "NIKON D70: -0:00:00:05", "Other photos: +0:01:00:00"}));
  EXPECT_TRUE(CameraShiftLines({}, general).empty());
}

}  // namespace
}  // namespace fotarel
