// SPDX-License-Identifier: GPL-3.0-or-later
#include "CameraShifts.h"

#include <gtest/gtest.h>

#include "JpegBuilder.h"
#include "TempDir.h"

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
      {"9999999999:0:0:0", kAdd, {}},  // more days than the shift can hold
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

// Photos of clocks in a real folder: each sync photo gives its camera the difference between
// what the clock showed and what the photo stores.
class Resolve : public ::testing::Test {
 protected:
  void SetUp() override {
    in_ = dir_.Mkdir("in");
    dir_.Write("in/IMG_0001.JPG", test::CameraJpeg("2006:08:30 18:42:11", "Canon EOS 40D"));
    dir_.Write("in/IMG_0002.JPG", test::CameraJpeg("2006:08:31 23:50:00", "Canon EOS 40D"));
    dir_.Write("in/DSC_0001.JPG", test::CameraJpeg("2006:08:30 18:42:11", "NIKON D70"));
    dir_.Write("in/anon.jpg", test::CameraJpeg("2006:08:30 18:42:11", ""));
    dir_.Write("in/nodate.jpg", test::JpegBuilder().Ifd0Text(0x0110, "NIKON D70").Build());
  }
  CameraShiftsOutcome Run(const std::vector<CameraShift>& given,
                          const std::vector<std::string_view>& syncs) {
    std::vector<SyncPhoto> photos;
    for (std::string_view text : syncs) photos.push_back(ParseSyncPhoto(text).value());
    return ResolveCameraShifts(given, photos, in_, *Zone::Parse("+02:00"));
  }
  test::TempDir dir_;
  std::string in_;
};

TEST_F(Resolve, SyncPhotosMeasureTheirCamera) {
  const CameraShift nikonGiven{"nikon d70", ShiftOfSeconds(-5), ""};
  struct Case {
    std::string_view name;
    std::vector<CameraShift> given;
    std::vector<std::string_view> syncs;
    std::vector<std::string> lines;  // CameraShiftLines of the outcome, with no general shift
  } cases[] = {
      {"clock ahead of the camera",
       {},
       {"IMG_0001.JPG=2006:08:30 20:12:11"},
       {"Canon EOS 40D: +0:01:30:00 (from the photo IMG_0001.JPG)", "Other photos: +0:00:00:00"}},
      {"clock behind the camera",
       {},
       {"IMG_0001.JPG=2006:08:30 18:42:06"},
       {"Canon EOS 40D: -0:00:00:05 (from the photo IMG_0001.JPG)", "Other photos: +0:00:00:00"}},
      {"across the month's end",
       {},
       {"IMG_0002.JPG=2006:09:01 00:10:00"},
       {"Canon EOS 40D: +0:00:20:00 (from the photo IMG_0002.JPG)", "Other photos: +0:00:00:00"}},
      {"days behind, a path",
       {},
       {"" /* filled below */},
       {"Canon EOS 40D: -3:00:00:00 (from the photo " + dir_ / "in/IMG_0001.JPG" + ")",
        "Other photos: +0:00:00:00"}},
      {"two cameras, given and measured",
       {nikonGiven},
       {"IMG_0001.JPG=2006:08:30 18:43:11"},
       {"nikon d70: -0:00:00:05", "Canon EOS 40D: +0:00:01:00 (from the photo IMG_0001.JPG)",
        "Other photos: +0:00:00:00"}},
      {"two photos of one camera that agree",
       {},
       {"IMG_0001.JPG=2006:08:30 18:43:11", "IMG_0002.JPG=2006:08:31 23:51:00"},
       {"Canon EOS 40D: +0:00:01:00 (from the photo IMG_0001.JPG)", "Other photos: +0:00:00:00"}},
  };
  const std::string pathSync = dir_ / "in/IMG_0001.JPG" + "=2006:08:27 18:42:11";
  cases[3].syncs = {pathSync};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CameraShiftsOutcome outcome = Run(c.given, c.syncs);
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(CameraShiftLines(outcome.cameras, ShiftOptions{}), c.lines);
  }
}

TEST_F(Resolve, WhatCannotBeMeasuredIsSaid) {
  struct Case {
    std::string_view name;
    std::vector<CameraShift> given;
    std::vector<std::string_view> syncs;
    std::string_view error;
    int readError;
  } cases[] = {
      {"missing file",
       {},
       {"gone.jpg=2006:08:30 18:42:11"},
       "--sync-photo gone.jpg: No such file or directory",
       ENOENT},
      {"no date",
       {},
       {"nodate.jpg=2006:08:30 18:42:11"},
       "--sync-photo nodate.jpg: no capture time",
       0},
      {"no camera model",
       {},
       {"anon.jpg=2006:08:30 18:42:11"},
       "--sync-photo anon.jpg: the file names no camera (no Exif Model)",
       0},
      {"disagrees with a given shift",
       {{"Canon EOS 40D", ShiftOfSeconds(60), ""}},
       {"IMG_0001.JPG=2006:08:30 18:42:12"},
       "--sync-photo IMG_0001.JPG: Canon EOS 40D already gets +0:00:01:00 (from --shift-camera), "
       "not +0:00:00:01",
       0},
      {"two photos of one camera that disagree",
       {},
       {"IMG_0001.JPG=2006:08:30 18:43:11", "IMG_0002.JPG=2006:08:31 23:52:00"},
       "--sync-photo IMG_0002.JPG: Canon EOS 40D already gets +0:00:01:00 (from the photo "
       "IMG_0001.JPG), not +0:00:02:00",
       0},
      {"one camera given twice",
       {{"NIKON D70", ShiftOfSeconds(1), ""}, {"Nikon D70", ShiftOfSeconds(2), ""}},
       {},
       "--shift-camera: NIKON D70 already gets +0:00:00:01",
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CameraShiftsOutcome outcome = Run(c.given, c.syncs);
    EXPECT_EQ(outcome.error.substr(0, c.error.size()), c.error) << outcome.error;
    EXPECT_EQ(outcome.readError, c.readError);
  }
}

}  // namespace
}  // namespace fotarel
