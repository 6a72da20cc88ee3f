// SPDX-License-Identifier: GPL-3.0-or-later
// fotarel-cli's options for sub-seconds, zones, long shifts and camera shifts, on real files in
// temporary folders.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>

#include "JpegBuilder.h"
#include "RunProgram.h"
#include "ScopedTz.h"
#include "TempDir.h"

namespace fotarel {
namespace {

using test::ScopedTz;
using Lines = std::vector<std::string>;

const std::string kToTheSubsec = "year,month,day,dash1,hour,minute,second,subsec,dash2,name";

Lines LinesOf(const std::string& out) {
  Lines lines;
  std::stringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class ZoneCli : public ::testing::Test {
 protected:
  void SetUp() override {
    in_ = dir_.Mkdir("in");
    out_ = dir_.Mkdir("out");
  }
  void Photo(const std::string& name, std::string_view date, std::string_view model = "",
             std::string_view subsec = "", std::string_view offset = "") {
    dir_.Write("in/" + name, test::CameraJpeg(date, model, subsec, offset));
  }
  test::ProgramResult Run(std::vector<std::string> options, const char* tz = "Europe/Ljubljana") {
    std::vector<std::string> args{in_, out_, "--dry-run"};
    args.insert(args.end(), options.begin(), options.end());
    ScopedTz zone(tz);
    return test::RunProgram(FOTAREL_CLI, args, scratch_.path());
  }
  test::TempDir dir_, scratch_;
  std::string in_, out_;
};

TEST_F(ZoneCli, BurstInOneSecondGetsOrderedNames) {
  Photo("IMG_3580.JPG", "2020:04:17 10:03:42", "iPhone XR", "144", "-06:00");
  Photo("IMG_3581.JPG", "2020:04:17 10:03:42", "iPhone XR", "262", "-06:00");
  Photo("IMG_3579.JPG", "2020:04:17 10:03:42", "iPhone XR", "042", "-06:00");
  Photo("IMG_3590.JPG", "2020:04:17 10:03:43", "iPhone XR");
  const test::ProgramResult r = Run({"--pieces", kToTheSubsec});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(LinesOf(r.out), (Lines{"IMG_3579.JPG-->20200417-100342042-IMG_3579.JPG",
                                   "IMG_3580.JPG-->20200417-100342144-IMG_3580.JPG",
                                   "IMG_3581.JPG-->20200417-100342262-IMG_3581.JPG",
                                   "IMG_3590.JPG-->20200417-100343-IMG_3590.JPG", "Finished."}));
}

TEST_F(ZoneCli, NamesInAnotherZone) {
  Photo("offset.jpg", "2021:07:01 12:00:00", "X", "", "+02:00");
  Photo("local.jpg", "2021:03:28 02:30:00", "X");  // skipped by Ljubljana's clocks that night
  Photo("winter.jpg", "2021:01:10 08:00:00", "X");
  dir_.Write("in/file.txt", "no photo");
  for (const char* name : {"file.txt", "local.jpg", "offset.jpg", "winter.jpg"})
    test::SetLastWrite(dir_ / ("in/" + std::string(name)), 1000000000);  // 2001-09-09 01:46:40 UTC
  struct Case {
    std::string name;
    std::vector<std::string> options;
    const char* tz;
    Lines lines;
  } cases[] = {
      {"no zone: as stored",
       {"--pieces", "year,month,day,dash1,hour,minute,second"},
       "Europe/Ljubljana",
       {"local.jpg-->20210328-023000.jpg", "offset.jpg-->20210701-120000.jpg",
        "winter.jpg-->20210110-080000.jpg", "Finished."}},
      {"New York, the cameras in the machine's zone",
       {"--pieces", "year,month,day,dash1,hour,minute,second", "--zone", "America/New_York"},
       "Europe/Ljubljana",
       {"local.jpg-->20210327-213000.jpg", "offset.jpg-->20210701-060000.jpg",
        "winter.jpg-->20210110-020000.jpg", "Finished."}},
      {"New York, the cameras in Ljubljana, whatever the machine's zone",
       {"--pieces", "year,month,day,dash1,hour,minute,second", "--zone", "America/New_York",
        "--camera-zone", "Europe/Ljubljana"},
       "Asia/Tokyo",
       {"local.jpg-->20210327-213000.jpg", "offset.jpg-->20210701-060000.jpg",
        "winter.jpg-->20210110-020000.jpg", "Finished."}},
      {"a fixed offset",
       {"--pieces", "year,month,day,dash1,hour,minute,second", "--zone", "+05:30", "--camera-zone",
        "UTC"},
       "Europe/Ljubljana",
       {"local.jpg-->20210328-080000.jpg", "offset.jpg-->20210701-153000.jpg",
        "winter.jpg-->20210110-133000.jpg", "Finished."}},
      {"a file's time, in Tokyo",
       {"--pieces", "year,month,day,dash1,hour,minute,second,dash2,name", "--file-time",
        "--all-files", "--zone", "Asia/Tokyo"},
       "America/New_York",
       {"file.txt-->20010909-104640-file.txt", "local.jpg-->20010909-104640-local.jpg",
        "offset.jpg-->20010909-104640-offset.jpg", "winter.jpg-->20010909-104640-winter.jpg",
        "Finished."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const test::ProgramResult r = Run(c.options, c.tz);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(LinesOf(r.out), c.lines);
  }
}

TEST_F(ZoneCli, JpegOnlyIsTheWindowsListAndReader) {
  // CreateDate without DateTimeOriginal: the reader of every format takes it, the window's
  // JPEG reader reads DateTimeOriginal alone.
  dir_.Write(
      "in/digitized.jpg",
      test::JpegBuilder().Ifd0Text(0x0110, "X").ExifText(0x9004, "2006:08:30 18:42:11").Build());
  Photo("a.JPE", "2006:08:30 18:42:11");
  Photo("b.jpeg", "2006:08:30 18:42:11");
  ASSERT_EQ(::symlink(FOTAREL_FORMATS_DIR "/Canon_EOS-1DsMkIII_truncated.cr2",
                      (in_ + "/raw.Cr2").c_str()),
            0);
  ASSERT_EQ(::symlink(FOTAREL_FORMATS_DIR "/Apple_iPhone8.heic", (in_ + "/phone.HEIC").c_str()), 0);
  dir_.Write("in/notes.txt", "no photo");
  struct Case {
    std::string name;
    std::vector<std::string> options;
    Lines lines;
  } cases[] = {
      {"every known format, any letter case",
       {},
       {"a.JPE-->20060830-a.JPE", "b.jpeg-->20060830-b.jpeg",
        "digitized.jpg-->20060830-digitized.jpg", "phone.HEIC-->20180205-phone.HEIC",
        "raw.Cr2-->20071018-raw.Cr2", "Finished."}},
      {"the window's list and reader",
       {"--jpeg-only"},
       {"a.JPE-->20060830-a.JPE", "b.jpeg-->20060830-b.jpeg", "digitized.jpg--> No EXIF found",
        "Finished."}},
      {"every file, the window's reader",
       {"--jpeg-only", "--all-files"},
       {"a.JPE-->20060830-a.JPE", "b.jpeg-->20060830-b.jpeg", "digitized.jpg--> No EXIF found",
        "notes.txt--> No EXIF found", "phone.HEIC--> No EXIF found", "raw.Cr2--> No EXIF found",
        "Finished."}},
      {"every file, every format",
       {"--all-files"},
       {"a.JPE-->20060830-a.JPE", "b.jpeg-->20060830-b.jpeg",
        "digitized.jpg-->20060830-digitized.jpg", "notes.txt--> No EXIF found",
        "phone.HEIC-->20180205-phone.HEIC", "raw.Cr2-->20071018-raw.Cr2", "Finished."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const test::ProgramResult r = Run(c.options);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(LinesOf(r.out), c.lines);
  }
}

TEST_F(ZoneCli, ShiftsPerCameraAndInDays) {
  Photo("canon.jpg", "2006:08:31 23:00:00", "Canon EOS 40D");
  Photo("clock.jpg", "2006:08:30 18:42:11", "NIKON D70");
  Photo("nikon.jpg", "2006:12:31 23:59:00", "NIKON D70");
  Photo("phone.jpg", "2006:08:31 12:30:00", "iPhone XR");
  Photo("anon.jpg", "2006:08:31 12:00:00");
  const std::vector<std::string> pieces{"--pieces", "year,month,day,dash1,hour,minute,second"};
  struct Case {
    std::string name;
    std::vector<std::string> options;
    Lines lines;
  } cases[] = {
      {"days along the calendar",
       {"--add", "1:2:0:0"},
       {"anon.jpg-->20060901-140000.jpg", "canon.jpg-->20060902-010000.jpg",
        "clock.jpg-->20060831-204211.jpg", "nikon.jpg-->20070102-015900.jpg",
        "phone.jpg-->20060901-143000.jpg", "Finished."}},
      {"one camera, the others the general shift",
       {"--shift-camera", "canon eos 40d=+1:30:00", "--subtract", "0:0:10"},
       {"canon eos 40d: +0:01:30:00", "Other photos: -0:00:00:10", "anon.jpg-->20060831-115950.jpg",
        "canon.jpg-->20060901-003000.jpg", "clock.jpg-->20060830-184201.jpg",
        "nikon.jpg-->20061231-235850.jpg", "phone.jpg-->20060831-122950.jpg", "Finished."}},
      {"a photo of a clock, and a camera back by days",
       {"--sync-photo", "clock.jpg=2006:08:30 18:40:11", "--shift-camera", "iPhone XR=-2:0:0:0"},
       {"iPhone XR: -2:00:00:00", "NIKON D70: -0:00:02:00 (from the photo clock.jpg)",
        "Other photos: +0:00:00:00", "anon.jpg-->20060831-120000.jpg",
        "canon.jpg-->20060831-230000.jpg", "clock.jpg-->20060830-184011.jpg",
        "nikon.jpg-->20061231-235700.jpg", "phone.jpg-->20060829-123000.jpg", "Finished."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> options = pieces;
    options.insert(options.end(), c.options.begin(), c.options.end());
    const test::ProgramResult r = Run(options);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(LinesOf(r.out), c.lines);
  }
}

// What a run cannot be made of is said before anything is copied (the parser's own messages
// are the arguments test's).
TEST_F(ZoneCli, WhatCannotBeDoneIsSaidAndNothingIsCopied) {
  Photo("anon.jpg", "2006:08:31 12:00:00");
  Photo("clock.jpg", "2006:08:30 18:42:11", "NIKON D70");
  struct Case {
    std::vector<std::string> options;
    const char* tz;
    int status;
    std::string message;
  } cases[] = {
      {{"--sync-photo", "anon.jpg=2006:08:31 12:00:00"},
       "UTC",
       2,
       "fotarel-cli: --sync-photo anon.jpg: the file names no camera (no Exif Model), so its "
       "shift fits no photo\n"},
      {{"--sync-photo", "gone.jpg=2006:08:31 12:00:00"},
       "UTC",
       1,
       "fotarel-cli: --sync-photo gone.jpg: No such file or directory\n"},
      {{"--sync-photo", "clock.jpg=2006:08:30 18:42:12", "--shift-camera", "NIKON D70=+0:0:2"},
       "UTC",
       2,
       "fotarel-cli: --sync-photo clock.jpg: NIKON D70 already gets +0:00:00:02 (from "
       "--shift-camera), not +0:00:00:01\n"},
      {{"--zone", "UTC"},
       "CET-1CEST,M3.5.0,M10.5.0/3",
       2,
       "fotarel-cli: the machine's time zone (TZ) is not a zone of the time-zone database: give "
       "--camera-zone\nTry 'fotarel-cli --help'.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const test::ProgramResult r = Run(c.options, c.tz);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(test::ListNames(out_), "");
  // A rule of its own in TZ is no hindrance where the camera zone is given.
  EXPECT_EQ(Run({"--zone", "UTC", "--camera-zone", "+01:00"}, "CET-1CEST,M3.5.0,M10.5.0/3").status,
            0);
}

}  // namespace
}  // namespace fotarel
