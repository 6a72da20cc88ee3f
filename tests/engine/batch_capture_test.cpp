// SPDX-License-Identifier: GPL-3.0-or-later
// The batch run with fotarel-cli's options: the reader of every format, sub-seconds, a shift
// per camera and names in another zone, on real files in temporary folders.
#include <gtest/gtest.h>
#include <unistd.h>

#include "BatchRun.h"
#include "JpegBuilder.h"
#include "RecordingSinks.h"
#include "ScopedTz.h"
#include "TempDir.h"

namespace fotarel {
namespace {

using Lines = std::vector<std::string>;

NameOptions ToTheSecond() {
  NameOptions name;
  name.HH = name.MIN = name.SS = name.Minus2 = true;
  return name;
}

Zone Named(std::string_view name) {
  return Zone::Parse(name).value();
}

class BatchCapture : public ::testing::Test {
 protected:
  void SetUp() override {
    in_ = dir_.Mkdir("in");
    out_ = dir_.Mkdir("out");
  }
  void Photo(const std::string& name, std::string_view date, std::string_view model = "",
             std::string_view subsec = "", std::string_view offset = "") {
    test::SetLastWrite(dir_.Write("in/" + name, test::CameraJpeg(date, model, subsec, offset)),
                       1000000000);  // 2001-09-09 01:46:40 UTC
  }
  Lines Run(const std::vector<std::string>& names, RunOptions options) {
    options.dryRun = true;
    test::RecordingLog log;
    test::RecordingProgress progress;
    RunBatch(in_, names, out_, options, log, progress);
    return log.lines;
  }
  test::TempDir dir_;
  std::string in_, out_;
};

TEST_F(BatchCapture, TheRunsReaderReadsTheFile) {
  // CreateDate alone: the reader of every format falls back to it, TExif reads
  // DateTimeOriginal alone.
  test::SetLastWrite(dir_.Write("in/digitized.jpg", test::JpegBuilder()
                                                        .Ifd0Text(0x0110, "X")
                                                        .ExifText(0x9004, "2006:08:30 18:42:11")
                                                        .Build()),
                     1000000000);
  Photo("a.jpg", "2006:08:31 07:00:05");
  RunOptions window;
  RunOptions every;
  every.reader = PhotoReader::AllFormats;
  EXPECT_EQ(Run({"a.jpg", "digitized.jpg"}, window),
            (Lines{"a.jpg-->20060831-a.jpg", "digitized.jpg--> No EXIF found", "Finished."}));
  EXPECT_EQ(
      Run({"a.jpg", "digitized.jpg"}, every),
      (Lines{"a.jpg-->20060831-a.jpg", "digitized.jpg-->20060830-digitized.jpg", "Finished."}));
  EXPECT_EQ(Run({"gone.jpg"}, every), (Lines{"gone.jpg--> File not found, skipping", "Finished."}));
}

TEST_F(BatchCapture, EachCameraItsShift) {
  Photo("canon.jpg", "2006:08:31 23:00:00", "Canon EOS 40D");
  Photo("nikon.jpg", "2006:08:31 23:00:00", "NIKON D70");
  Photo("anon.jpg", "2006:08:31 23:00:00");
  dir_.Write("in/nodate.jpg", test::JpegBuilder().Ifd0Text(0x0110, "NIKON D70").Build());
  test::SetLastWrite(dir_ / "in/nodate.jpg", 1000000000);
  // The window's JPEG reader knows the camera too.
  for (const PhotoReader reader : {PhotoReader::AllFormats, PhotoReader::Jpeg}) {
    SCOPED_TRACE(reader == PhotoReader::Jpeg ? "JPEG reader" : "reader of every format");
    RunOptions options;
    options.reader = reader;
    options.name = ToTheSecond();
    options.fallback = true;
    options.shift = ShiftOfSeconds(10);
    options.cameras = {{"Canon EOS 40D", ShiftOfSeconds(3600), ""},
                       {"nikon d70", ShiftOfSeconds(-86400 - 60), "clock.jpg"}};
    {
      test::ScopedTz tz("UTC");
      EXPECT_EQ(
          Run({"anon.jpg", "canon.jpg", "nikon.jpg", "nodate.jpg"}, options),
          (Lines{"Canon EOS 40D: +0:01:00:00", "nikon d70: -1:00:01:00 (from the photo clock.jpg)",
                 "Other photos: +0:00:00:10", "anon.jpg-->20060831-230010-anon.jpg",
                 "canon.jpg-->20060901-000000-canon.jpg", "nikon.jpg-->20060830-225900-nikon.jpg",
                 "nodate.jpg--> No EXIF found",
                 // A file time is the machine's clock, not the camera's: the general shift.
                 "nodate.jpg-->20010909-014650-nodate.jpg", "Finished."}));
    }
    options.cameras.clear();
    EXPECT_EQ(Run({"canon.jpg"}, options),
              (Lines{"canon.jpg-->20060831-230010-canon.jpg", "Finished."}));
  }
}

TEST_F(BatchCapture, NamesInAnotherZone) {
  Photo("offset.jpg", "2021:07:01 12:00:00", "X", "", "+05:30");
  Photo("local.jpg", "2021:03:28 02:30:00", "X");
  dir_.Write("in/file.txt", "no photo");
  test::SetLastWrite(dir_ / "in/file.txt", 1000000000);
  // A video's mvhd time, 2023-10-21 10:20:01 UTC.
  ASSERT_EQ(::symlink(FOTAREL_FORMATS_DIR "/Panasonic_DS-CAMERA.mov", (in_ + "/video.mov").c_str()),
            0);
  RunOptions options;
  options.reader = PhotoReader::AllFormats;
  options.name = ToTheSecond();
  options.fallback = true;
  options.shift = ShiftOfSeconds(3600);
  options.zones = ZoneOptions{Named("America/New_York"), Named("Europe/Ljubljana")};
  test::ScopedTz tz("Asia/Tokyo");  // the machine's zone: that of the file time
  EXPECT_EQ(
      Run({"file.txt", "local.jpg", "offset.jpg", "video.mov"}, options),
      (Lines{"file.txt--> No EXIF found", "file.txt-->20010908-224640-file.txt",
             // 02:30 + 1 h is 03:30 summer time in Ljubljana, 01:30 UTC.
             "local.jpg-->20210327-213000-local.jpg", "offset.jpg-->20210701-033000-offset.jpg",
             "video.mov-->20231021-072001-video.mov", "Finished."}));
  // Without names zone: the cameras' clocks as stored, and the video's UTC time, 11:20:01
  // after the shift, in the camera zone: the machine's, or the one given.
  options.zones.reset();
  EXPECT_EQ(
      Run({"local.jpg", "offset.jpg", "video.mov"}, options),
      (Lines{"local.jpg-->20210328-033000-local.jpg", "offset.jpg-->20210701-130000-offset.jpg",
             "video.mov-->20231021-202001-video.mov", "Finished."}));
  options.cameraZone = Named("Europe/Ljubljana");
  EXPECT_EQ(Run({"offset.jpg", "video.mov"}, options),
            (Lines{"offset.jpg-->20210701-130000-offset.jpg",
                   "video.mov-->20231021-132001-video.mov", "Finished."}));
  options.cameraZone.reset();
  test::ScopedTz rule("EST+5EDT,M3.2.0/2,M11.1.0/2");  // a rule of its own: no zone of the database
  EXPECT_EQ(Run({"video.mov"}, options),
            (Lines{"video.mov-->20231021-072001-video.mov", "Finished."}));
}

// With --set-file-time a copy named in another zone's time still gets the moment of its name.
TEST_F(BatchCapture, TheCopysTimeIsTheMomentOfItsName) {
  Photo("offset.jpg", "2021:07:01 13:00:00", "X", "", "+05:30");  // 07:30 UTC
  RunOptions options;
  options.reader = PhotoReader::AllFormats;
  options.name = ToTheSecond();
  options.setFileTime = true;
  options.zones = ZoneOptions{Named("America/New_York"), Named("UTC")};
  test::ScopedTz tz("Asia/Tokyo");
  test::RecordingLog log;
  test::RecordingProgress progress;
  RunBatch(in_, {"offset.jpg"}, out_, options, log, progress);
  EXPECT_EQ(log.lines, (Lines{"offset.jpg-->20210701-033000-offset.jpg", "Finished."}));
  EXPECT_EQ(test::LastWriteSeconds(out_ + "/20210701-033000-offset.jpg"),
            CalendarSeconds({2021, 7, 1, 7, 30, 0}));
  // Named in the camera zone's time: a video's UTC time, and a photo's clock.
  ASSERT_EQ(::symlink(FOTAREL_FORMATS_DIR "/Panasonic_DS-CAMERA.mov", (in_ + "/video.mov").c_str()),
            0);
  Photo("local.jpg", "2021:07:01 13:00:00", "X");
  options.zones.reset();
  options.cameraZone = Named("Europe/Ljubljana");
  log.lines.clear();
  RunBatch(in_, {"local.jpg", "video.mov"}, out_, options, log, progress);
  EXPECT_EQ(log.lines, (Lines{"local.jpg-->20210701-130000-local.jpg",
                              "video.mov-->20231021-122001-video.mov", "Finished."}));
  EXPECT_EQ(test::LastWriteSeconds(out_ + "/20231021-122001-video.mov"),
            CalendarSeconds({2023, 10, 21, 10, 20, 1}));
  EXPECT_EQ(test::LastWriteSeconds(out_ + "/20210701-130000-local.jpg"),
            CalendarSeconds({2021, 7, 1, 11, 0, 0}));
}

// Two frames of one second are told apart by their sub-seconds, whichever reader names them.
TEST_F(BatchCapture, SubSecondsWhateverTheReader) {
  Photo("b.jpg", "2020:04:17 10:03:42", "iPhone XR", "262", "-06:00");
  Photo("a.jpg", "2020:04:17 10:03:42", "iPhone XR", "042", "-06:00");
  Photo("c.jpg", "2020:04:17 10:03:42", "iPhone XR", "", "-06:00");
  const struct Case {
    std::string_view name;
    PhotoReader reader;
    bool NameOptions::*piece;
    Lines lines;
  } cases[] = {
      {"every format, as stored", PhotoReader::AllFormats, &NameOptions::subsec,
       {"a.jpg-->20200417-100342042-a.jpg", "b.jpg-->20200417-100342262-b.jpg",
        "c.jpg-->20200417-100342-c.jpg", "Finished."}},
      {"only JPEG, as stored", PhotoReader::Jpeg, &NameOptions::subsec,
       {"a.jpg-->20200417-100342042-a.jpg", "b.jpg-->20200417-100342262-b.jpg",
        "c.jpg-->20200417-100342-c.jpg", "Finished."}},
      {"every format, hundredths", PhotoReader::AllFormats, &NameOptions::hundredths,
       {"a.jpg-->20200417-10034204-a.jpg", "b.jpg-->20200417-10034226-b.jpg",
        "c.jpg-->20200417-10034200-c.jpg", "Finished."}},
      {"only JPEG, hundredths", PhotoReader::Jpeg, &NameOptions::hundredths,
       {"a.jpg-->20200417-10034204-a.jpg", "b.jpg-->20200417-10034226-b.jpg",
        "c.jpg-->20200417-10034200-c.jpg", "Finished."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunOptions options;
    options.reader = c.reader;
    options.name = ToTheSecond();
    options.name.*c.piece = true;
    EXPECT_EQ(Run({"a.jpg", "b.jpg", "c.jpg"}, options), c.lines);
  }
}

// The pieces for bursts and events come from the file that names the shot: its sidecar, which
// stores no camera and no sub-seconds, shares every one of them, and the date folder too.
TEST_F(BatchCapture, AShotsFilesShareEveryPiece) {
  Photo("IMG_0042.JPG", "2020:04:17 10:03:42", "iPhone XR", "262");
  dir_.Write("in/IMG_0042.XMP", "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>");
  Photo("IMG_0043.JPG", "2020:04:17 10:03:42", "iPhone XR", "5");
  RunOptions options;
  options.reader = PhotoReader::AllFormats;
  options.name = ToTheSecond();
  options.name.hundredths = options.name.number = options.name.model = true;
  options.name.eventPiece = true;
  options.name.event = "Trip";
  options.folders = "year/model_event";
  EXPECT_EQ(Run({"IMG_0042.JPG", "IMG_0042.XMP", "IMG_0043.JPG"}, options),
            (Lines{"IMG_0042.JPG-->2020/iPhone XR_Trip/20200417-10034226-IMG_0042_0042_iPhone "
                   "XR_Trip.JPG",
                   "IMG_0042.XMP-->2020/iPhone XR_Trip/20200417-10034226-IMG_0042_0042_iPhone "
                   "XR_Trip.XMP",
                   "IMG_0043.JPG-->2020/iPhone XR_Trip/20200417-10034250-IMG_0043_0043_iPhone "
                   "XR_Trip.JPG",
                   "Finished."}));
}

}  // namespace
}  // namespace fotarel
