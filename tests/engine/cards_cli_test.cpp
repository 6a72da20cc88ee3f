// SPDX-License-Identifier: GPL-3.0-or-later
// fotarel-cli over cards as cameras write them: each file lands under the time its camera
// kept, in the day's folder, with the sidecars of its shot; files that only share a name
// are named apart.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <sstream>

#include "CameraFiles.h"
#include "JpegBuilder.h"
#include "RunProgram.h"
#include "ScopedTz.h"
#include "TempDir.h"

namespace fotarel {
namespace {

// A movie header's count of seconds since 1904 for a UTC calendar time.
std::uint32_t Since1904(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  return static_cast<std::uint32_t>(::timegm(&tm) + 2082844800);
}

std::string Corpus(const char* file) {
  return test::ReadFile(std::string(FOTAREL_FORMATS_DIR) + "/" + file);
}

std::string SonyClipXml(std::string_view date) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<NonRealTimeMeta xmlns=\"urn:schemas-professionalDisc:nonRealTimeMeta:ver.2.20\">\n"
         "\t<CreationDate value=\"" +
         std::string(date) +
         "\"/>\n\t<Device manufacturer=\"Sony\" modelName=\"ILCE-7M3\"/>\n</NonRealTimeMeta>\n";
}

struct File {
  std::string path;  // below the card
  std::string bytes;
};

struct Card {
  std::string_view name;
  std::vector<File> files;
  std::vector<std::string> options;
  // Each file's landing below the output folder, or "" for a file not copied.
  std::map<std::string, std::string> lands;
};

// The log's file --> landing, by the file's path below the card.
std::map<std::string, std::string> Landings(const std::string& out) {
  std::map<std::string, std::string> lands;
  std::stringstream in(out);
  for (std::string line; std::getline(in, line);) {
    const auto arrow = line.find("-->");
    if (arrow == std::string::npos) continue;
    const std::string target = line.substr(arrow + 3);
    lands[line.substr(0, arrow)] = target.find(' ') == 0 || target.find(" (") != std::string::npos
                                       ? ""
                                       : target;
  }
  return lands;
}

TEST(Cards, EachFileUnderItsCamerasTime) {
  const std::string noExif = test::JpegBuilder().WithoutExif().Build();
  const std::string canon = "Canon EOS 5D Mark II";
  const auto canonMov = [&](std::uint32_t seconds) {
    return test::MovieWithHeaderTime(seconds, test::MovieUserData("CNMN", canon + '\0'));
  };
  const auto xmpDate = [](std::string_view iptcTime) {
    return test::JpegBuilder()
        .WithoutExif()
        .SegmentBefore(0xED, test::PhotoshopIptc("", iptcTime))
        .Xmp(test::XmpPacket(" photoshop:DateCreated=\"2006-10-29\""))
        .Build();
  };
  const Card cards[] = {
      {"a Canon movie whose header keeps the camera's clock, at 23:30, and its THM",
       {{"DCIM/100CANON/IMG_0001.JPG", test::CameraJpeg("2023:10:21 23:10:00", canon)},
        {"DCIM/100CANON/MVI_0002.MOV", canonMov(Since1904(2023, 10, 21, 23, 30, 0))},
        {"DCIM/100CANON/MVI_0002.THM", test::CameraJpeg("2023:10:21 23:30:00", canon)},
        {"DCIM/100CANON/MVI_0003.MOV", canonMov(Since1904(2023, 10, 21, 23, 40, 0))}},
       {},
       {{"DCIM/100CANON/IMG_0001.JPG", "2023-10-21/20231021-231000-IMG_0001.JPG"},
        {"DCIM/100CANON/MVI_0002.MOV", "2023-10-21/20231021-233000-MVI_0002.MOV"},
        {"DCIM/100CANON/MVI_0002.THM", "2023-10-21/20231021-233000-MVI_0002.THM"},
        {"DCIM/100CANON/MVI_0003.MOV", "2023-10-21/20231021-234000-MVI_0003.MOV"}}},
      {"the camera's shift reaches its movie through the THM's model and its own",
       {{"DCIM/100CANON/MVI_0002.MOV",
         test::MovieWithHeaderTime(Since1904(2023, 10, 21, 23, 30, 0),
                                   test::MovieUserData("CNTH", "thumbnail"))},
        {"DCIM/100CANON/MVI_0002.THM", test::CameraJpeg("2023:10:21 23:30:00", canon)},
        {"DCIM/100CANON/MVI_0003.MOV", canonMov(Since1904(2023, 10, 21, 23, 40, 0))},
        // A movie that names its own moment and zone, not its camera: it names the shot.
        {"DCIM/100CANON/MVI_0004.MOV",
         test::MovieWithHeaderTime(Since1904(2023, 10, 21, 21, 50, 0),
                                   test::MovieUserData("date", "2023-10-21T23:50:00+0200"))},
        {"DCIM/100CANON/MVI_0004.THM", test::CameraJpeg("2023:10:21 23:50:00", canon)}},
       {"--shift-camera=" + canon + "=+0:45:00"},
       {{"DCIM/100CANON/MVI_0002.MOV", "2023-10-22/20231022-001500-MVI_0002.MOV"},
        {"DCIM/100CANON/MVI_0002.THM", "2023-10-22/20231022-001500-MVI_0002.THM"},
        {"DCIM/100CANON/MVI_0003.MOV", "2023-10-22/20231022-002500-MVI_0003.MOV"},
        {"DCIM/100CANON/MVI_0004.MOV", "2023-10-22/20231022-003500-MVI_0004.MOV"},
        {"DCIM/100CANON/MVI_0004.THM", "2023-10-22/20231022-003500-MVI_0004.THM"}}},
      {"a GoPro's video, its low-resolution copy and its THM",
       {{"DCIM/100GOPRO/GL010004.LRV", "low-resolution video"},
        {"DCIM/100GOPRO/GX010004.MP4",
         test::MovieWithHeaderTime(Since1904(2023, 7, 1, 12, 0, 0),
                                   test::MovieUserData("FIRM", "HD7.01.01.90.00"))},
        {"DCIM/100GOPRO/GX010004.THM", noExif}},
       {},
       {{"DCIM/100GOPRO/GL010004.LRV", "2023-07-01/20230701-120000-GX010004.LRV"},
        {"DCIM/100GOPRO/GX010004.MP4", "2023-07-01/20230701-120000-GX010004.MP4"},
        {"DCIM/100GOPRO/GX010004.THM", "2023-07-01/20230701-120000-GX010004.THM"}}},
      {"a drone's photo, its video and the video's flight log",
       {{"DCIM/100MEDIA/DJI_0002.JPG", test::CameraJpeg("2023:08:05 14:20:10", "FC6310")},
        {"DCIM/100MEDIA/DJI_0003.MP4",
         test::MovieWithHeaderTime(Since1904(2023, 8, 5, 14, 25, 0),
                                   test::MovieUserData("\xA9mdl", "FC6310"))},
        {"DCIM/100MEDIA/DJI_0003.SRT", "1\n00:00:00,000 --> 00:00:00,033\n"}},
       {},
       {{"DCIM/100MEDIA/DJI_0002.JPG", "2023-08-05/20230805-142010-DJI_0002.JPG"},
        {"DCIM/100MEDIA/DJI_0003.MP4", "2023-08-05/20230805-142500-DJI_0003.MP4"},
        {"DCIM/100MEDIA/DJI_0003.SRT", "2023-08-05/20230805-142500-DJI_0003.SRT"}}},
      {"a Sony's RAW and JPEG, and a clip with its zone and its XML",
       {{"DCIM/100MSDCF/DSC00001.ARW",
         test::JpegBuilder().Ifd0Text(0x0110, "ILCE-7M3").Date("2026:04:26 10:20:00").Tiff()},
        {"DCIM/100MSDCF/DSC00001.JPG", test::CameraJpeg("2026:04:26 10:20:00", "ILCE-7M3")},
        {"PRIVATE/M4ROOT/CLIP/C0001.MP4",
         test::MovieWithHeaderTime(Since1904(2026, 4, 26, 9, 25, 15), test::SonyZone(60))},
        {"PRIVATE/M4ROOT/CLIP/C0001M01.XML", SonyClipXml("2026-04-26T10:25:15+01:00")},
        {"PRIVATE/M4ROOT/CLIP/C0002.MP4",
         test::MovieWithHeaderTime(Since1904(2026, 4, 26, 9, 40, 0))},
        {"PRIVATE/M4ROOT/CLIP/C0002M01.XML", SonyClipXml("2026-04-26T10:40:00+01:00")}},
       {},
       {{"DCIM/100MSDCF/DSC00001.ARW", "2026-04-26/20260426-102000-DSC00001.ARW"},
        {"DCIM/100MSDCF/DSC00001.JPG", "2026-04-26/20260426-102000-DSC00001.JPG"},
        {"PRIVATE/M4ROOT/CLIP/C0001.MP4", "2026-04-26/20260426-102515-C0001.MP4"},
        {"PRIVATE/M4ROOT/CLIP/C0001M01.XML", "2026-04-26/20260426-102515-C0001M01.XML"},
        // A clip without its zone: its XML's time, with the zone, names it.
        {"PRIVATE/M4ROOT/CLIP/C0002.MP4", "2026-04-26/20260426-104000-C0002.MP4"},
        {"PRIVATE/M4ROOT/CLIP/C0002M01.XML", "2026-04-26/20260426-104000-C0002M01.XML"}}},
      {"an iPhone's live photo and its edits",
       {{"DCIM/100APPLE/IMG_3589.AAE", "<plist/>"},
        {"DCIM/100APPLE/IMG_3589.HEIC", Corpus("Apple_iPhoneXR_IMG_3589_live.heic")},
        {"DCIM/100APPLE/IMG_3589.MOV", Corpus("Apple_iPhoneXR_IMG_3589_live.mov")}},
       {},
       {{"DCIM/100APPLE/IMG_3589.AAE", "2020-04-17/20200417-100348-IMG_3589.AAE"},
        {"DCIM/100APPLE/IMG_3589.HEIC", "2020-04-17/20200417-100348-IMG_3589.HEIC"},
        {"DCIM/100APPLE/IMG_3589.MOV", "2020-04-17/20200417-100348-IMG_3589.MOV"}}},
      {"two cameras' IMG_0001 in one folder, years apart, and two that share a stem",
       {{"Downloads/IMG_0001.HEIC", Corpus("Apple_iPhoneXR_IMG_3589_live.heic")},
        {"Downloads/IMG_0001.JPG", test::CameraJpeg("2006:08:30 18:42:11")},
        {"Downloads/FujiFilm.jpg", test::CameraJpeg("2007:05:06 07:08:09", "FinePix F30")},
        {"Downloads/FujiFilm.raf", Corpus("Fujifilm_X-T1_header65k.raf")}},
       {},
       {{"Downloads/IMG_0001.HEIC", "2020-04-17/20200417-100348-IMG_0001.HEIC"},
        {"Downloads/IMG_0001.JPG", "2006-08-30/20060830-184211-IMG_0001.JPG"},
        {"Downloads/FujiFilm.jpg", "2007-05-06/20070506-070809-FujiFilm.jpg"},
        {"Downloads/FujiFilm.raf", "2014-01-30/20140130-124913-FujiFilm.raf"}}},
      {"phone photos without Exif, named from their names",
       {{"Camera/IMG_20230101_120000.jpg", noExif},
        {"Camera/PXL_20230101_120000123.jpg", noExif},
        {"Camera/IMG-20230101-WA0001.jpg", noExif}},
       {},
       {{"Camera/IMG_20230101_120000.jpg", "2023-01-01/20230101-120000-IMG_20230101_120000.jpg"},
        // UTC, in the machine's zone (CET).
        {"Camera/PXL_20230101_120000123.jpg",
         "2023-01-01/20230101-130000-PXL_20230101_120000123.jpg"},
        // A date alone is no capture time.
        {"Camera/IMG-20230101-WA0001.jpg", ""}}},
      {"a date alone in XMP, with and without the IPTC time of day",
       {{"Edited/Edited_0001.jpg", xmpDate("062751-0500")},
        {"Edited/Edited_0002.jpg", xmpDate("")}},
       {},
       {{"Edited/Edited_0001.jpg", "2006-10-29/20061029-062751-Edited_0001.jpg"},
        {"Edited/Edited_0002.jpg", ""}}},
  };
  for (const Card& c : cards) {
    SCOPED_TRACE(c.name);
    test::TempDir dir, scratch;
    const std::string in = dir.Mkdir("card"), out = dir.Mkdir("archive");
    for (const File& f : c.files) {
      std::filesystem::create_directories(std::filesystem::path(in + "/" + f.path).parent_path());
      test::WriteFile(in + "/" + f.path, f.bytes);
    }
    std::vector<std::string> args{in, out, "-r", "--folders=year-month-day",
                                  "--pieces=year,month,day,dash1,hour,minute,second,dash2,name"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    test::ProgramResult r;
    {
      test::ScopedTz tz("Europe/Ljubljana");
      r = test::RunProgram(FOTAREL_CLI, args, scratch.path());
    }
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Landings(r.out), c.lands) << r.out;
    // What landed is each file's own bytes, and nothing else.
    std::map<std::string, std::string> expected;
    for (const File& f : c.files) {
      if (!c.lands.at(f.path).empty()) expected[c.lands.at(f.path)] = f.bytes;
    }
    EXPECT_EQ(test::FilesBelow(out), expected);
  }
}

}  // namespace
}  // namespace fotarel
