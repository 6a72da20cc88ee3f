// SPDX-License-Identifier: GPL-3.0-or-later
// Shots: the RAW, JPEG, HEIC and movie of one press of the shutter, and the sidecars beside
// them, are named together. The grouping of names, then whole runs on real files: which file
// gives the shot's time, the counter a burst's shots share, and the sidecars that follow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "BatchRun.h"
#include "CaptureSource.h"
#include "JpegBuilder.h"
#include "RecordingSinks.h"
#include "ScopedTz.h"
#include "Shots.h"
#include "TempDir.h"

namespace fotarel {
namespace {

using Lines = std::vector<std::string>;

// Each shot as its names, with the part of each that is its own after a "|".
std::vector<Lines> Grouped(const platform::NameList& names) {
  const Shots shots(names);
  std::vector<Lines> grouped;
  for (std::size_t i = 0; i < shots.size(); ++i) {
    const Shot shot = shots[i];
    Lines files;
    for (std::size_t k = 0; k < shot.size(); ++k) {
      const std::string name = names[shot[k].index];
      files.push_back(name.substr(0, name.size() - shot[k].tail) + "|" +
                      name.substr(name.size() - shot[k].tail));
    }
    grouped.push_back(files);
  }
  return grouped;
}

TEST(Shots, GroupsTheFilesOfOneFolderByTheirNames) {
  const struct Case {
    std::string_view name;
    Lines names;
    std::vector<Lines> shots;
  } cases[] = {
      {"RAW and JPEG, letter case ignored",
       {"IMG_0002.CR2", "img_0002.jpg", "IMG_0003.JPG"},
       {{"IMG_0002|.CR2", "img_0002|.jpg"}, {"IMG_0003|.JPG"}}},
      {"a live photo with its edits",
       {"IMG_0004.AAE", "IMG_0004.HEIC", "IMG_0004.MOV"},
       {{"IMG_0004|.AAE", "IMG_0004|.HEIC", "IMG_0004|.MOV"}}},
      {"the sidecar of one file keeps that file's extension",
       {"IMG_0005.CR2", "IMG_0005.CR2.xmp", "IMG_0005.JPG", "IMG_0005.XMP"},
       {{"IMG_0005|.CR2", "IMG_0005|.CR2.xmp", "IMG_0005|.JPG", "IMG_0005|.XMP"}}},
      {"the sidecar of a file that is not listed, and sidecars without a photo",
       {"IMG_0006.CR2.xmp", "IMG_0006.JPG", "IMG_0007.THM", "IMG_0007.XMP", "IMG_0007.WAV"},
       {{"IMG_0006.CR2|.xmp"},
        {"IMG_0006|.JPG"},
        {"IMG_0007|.THM"},
        {"IMG_0007|.XMP"},
        {"IMG_0007|.WAV"}}},
      {"files of other folders, folders that differ in case",
       {"DCIM/100CANON/IMG_0008.CR2", "DCIM/101CANON/IMG_0008.JPG", "a/IMG_0009.CR2",
        "A/IMG_0009.JPG", "a/IMG_0009.LRV"},
       {{"DCIM/100CANON/IMG_0008|.CR2"},
        {"DCIM/101CANON/IMG_0008|.JPG"},
        {"a/IMG_0009|.CR2", "a/IMG_0009|.LRV"},
        {"A/IMG_0009|.JPG"}}},
      {"names that no camera writes stay alone",
       {"IMG_0010.JPG", "IMG_0010.txt", "IMG_0010", "IMG_0010.jpg.txt"},
       {{"IMG_0010|.JPG"}, {"IMG_0010|.txt"}, {"IMG_0010|"}, {"IMG_0010.jpg|.txt"}}},
      {"another name between a shot's files",
       {"IMG_0011.CR2", "IMG_0011.edit.jpg", "IMG_0011.JPG"},
       {{"IMG_0011|.CR2", "IMG_0011|.JPG"}, {"IMG_0011.edit|.jpg"}}},
      {"two files of one extension are two photos",
       {"IMG_0012.JPG", "img_0012.JPG", "IMG_0012.CR2", "img_0012.cr2"},
       {{"IMG_0012|.JPG", "IMG_0012|.CR2"}, {"img_0012|.JPG", "img_0012|.cr2"}}},
      {"or two extensions that differ in case",
       {"IMG_0014.CR2", "IMG_0014.JPG", "IMG_0014.jpg"},
       {{"IMG_0014|.CR2"}, {"IMG_0014|.JPG"}, {"IMG_0014|.jpg"}}},
      {"a drone's flight log; a GoPro's low-resolution copy under another prefix",
       {"DJI_0002.JPG", "DJI_0003.MP4", "DJI_0003.SRT", "GH010005.MP4", "GL010004.LRV",
        "GL010005.LRV", "GL010005.THM", "GX010004.MP4", "GX010004.THM"},
       {{"DJI_0002|.JPG"},
        {"DJI_0003|.MP4", "DJI_0003|.SRT"},
        {"GH010005|.MP4", "GL010005|.LRV", "GL010005|.THM"},
        {"GL010004|.LRV", "GX010004|.MP4", "GX010004|.THM"}}},
      {"a Sony clip's XML, and XML files that are none",
       {"C0001.MP4", "C0001M01.XML", "C0002M01.XML", "C0003.MP4", "C0003.XML", "MEDIAPRO.XML"},
       {{"C0001|.MP4", "C0001|M01.XML"},
        {"C0002M01|.XML"},
        {"C0003|.MP4"},
        {"C0003|.XML"},
        {"MEDIAPRO|.XML"}}},
      {"a GoPro sidecar without its video, in another folder than it",
       {"a/GX010006.MP4", "b/GL010006.LRV", "GL010007.LRV"},
       {{"a/GX010006|.MP4"}, {"b/GL010006|.LRV"}, {"GL010007|.LRV"}}},
      {"a shot stands where its first file does; dots in the stem",
       {"a.b.NEF", "a.b.edit.jpg", "a.b.JPG", "a.JPG"},
       {{"a.b|.NEF", "a.b|.JPG"}, {"a.b.edit|.jpg"}, {"a|.JPG"}}},
  };
  // A list in any order groups the same: here each one backwards.
  const auto normal = [](std::vector<Lines> shots) {
    for (Lines& shot : shots) std::sort(shot.begin(), shot.end());
    std::sort(shots.begin(), shots.end());
    return shots;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Grouped(c.names), c.shots);
    EXPECT_EQ(normal(Grouped(Lines(c.names.rbegin(), c.names.rend()))), normal(c.shots));
  }
}

// The RAW is asked first, then the still, the video and the sidecars that may hold a date.
TEST(Shots, AskTheirFilesForTheTimeRawFirst) {
  const platform::NameList names{"C.AAE", "C.JPG", "C.MOV", "C.THM", "C.XMP", "C.CR2"};
  const Shots shots(names);
  ASSERT_EQ(shots.size(), 1u);
  Lines order, givers;
  for (const std::size_t k : shots[0].TimeOrder()) {
    order.push_back(names[shots[0][k].index]);
    if (shots[0].GivesTime(k)) givers.push_back(names[shots[0][k].index]);
  }
  EXPECT_EQ(order, (Lines{"C.CR2", "C.JPG", "C.MOV", "C.THM", "C.XMP", "C.AAE"}));
  EXPECT_EQ(givers, (Lines{"C.CR2", "C.JPG", "C.MOV", "C.THM", "C.XMP"}));
}

// Files of one name are one shot when their own times agree, within the few seconds a live
// photo's movie starts before its still, and their cameras do; a movie header's time within
// a zone's offset of a photo's; a file without a time of its own joins the first shot.
TEST(Shots, FilesOfOneNameArePartedByTheirOwnTimes) {
  constexpr std::int64_t kDay = 86400, kHour = 3600;
  const std::int64_t t = 1'187'000'000;  // a clock's face, as calendar seconds
  const auto own = [](std::int64_t face, std::string_view model = "",
                      std::optional<std::int32_t> offset = std::nullopt, bool header = false) {
    return std::optional<OwnClock>(OwnClock{face, offset, header, model});
  };
  const std::optional<OwnClock> none;
  const struct Case {
    std::string_view name;
    Lines names;  // one shot, in the list's order
    std::vector<std::optional<OwnClock>> clocks;
    std::vector<std::size_t> part;
    std::vector<std::string_view> leaders;
  } cases[] = {
      {"a RAW and its JPEG three seconds apart",
       {"A.CR2", "A.JPG"},
       {own(t, "EOS"), own(t + 3, "EOS")},
       {0, 0},
       {"A.CR2"}},
      {"four seconds apart: two shots",
       {"A.CR2", "A.JPG"},
       {own(t, "EOS"), own(t + 4, "EOS")},
       {0, 1},
       {"A.CR2", "A.JPG"}},
      {"a live photo: its movie a second before the still, both with the zone",
       {"L.HEIC", "L.MOV", "L.AAE"},
       {own(t, "iPhone XR", -6 * 3600), own(t - 1, "iPhone XR", -6 * 3600), none},
       {0, 0, 0},
       {"L.HEIC"}},
      {"the same moment in two zones' clocks",
       {"Z.HEIC", "Z.MOV"},
       {own(t, "", 3600), own(t - 3600, "", 0)},
       {0, 0},
       {"Z.HEIC"}},
      {"two cameras' IMG_0001, years apart, with a sidecar",
       {"IMG_0001.HEIC", "IMG_0001.JPG", "IMG_0001.XMP"},
       {own(t + 3 * 365 * kDay, "iPhone 13"), own(t, "Canon EOS 40D"), none},
       {0, 1, 0},
       {"IMG_0001.HEIC", "IMG_0001.JPG"}},
      {"two cameras in the same second",
       {"B.CR2", "B.JPG"},
       {own(t, "EOS"), own(t, "NIKON D70")},
       {0, 1},
       {"B.CR2", "B.JPG"}},
      {"a camera that names no model joins on its time",
       {"B.CR2", "B.JPG"},
       {own(t, "EOS"), own(t + 1, "")},
       {0, 0},
       {"B.CR2"}},
      {"a movie header two hours off its THM: the THM names it",
       {"MVI_1.MOV", "MVI_1.THM"},
       {own(t + 2 * kHour, "", 0, true), own(t, "Canon")},
       {0, 0},
       {"MVI_1.THM"}},
      {"a movie header a day and more off: a shot of its own",
       {"MVI_2.MOV", "MVI_2.THM"},
       {own(t + 15 * kHour, "", 0, true), own(t, "Canon")},
       {1, 0},
       {"MVI_2.THM", "MVI_2.MOV"}},
      {"a movie header of another camera",
       {"MVI_3.MOV", "MVI_3.THM"},
       {own(t, "GoPro", 0, true), own(t, "Canon")},
       {1, 0},
       {"MVI_3.THM", "MVI_3.MOV"}},
      {"a THM without Exif joins the movie",
       {"MVI_4.MOV", "MVI_4.THM"},
       {own(t, "", 0, true), none},
       {0, 0},
       {"MVI_4.MOV"}},
      {"no time at all", {"N.JPG", "N.XMP"}, {none, none}, {0, 0}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const platform::NameList names(c.names);
    const Shots shots(names);
    ASSERT_EQ(shots.size(), 1u);
    const Shot shot = shots[0];
    // The clocks by the members' places, which follow the list.
    const ShotParts parts = PartsOf(shot, c.clocks);
    EXPECT_EQ(parts.part, c.part);
    std::vector<std::string_view> leaders;
    for (const std::size_t k : parts.leader) leaders.push_back(c.names[shot[k].index]);
    EXPECT_EQ(leaders, c.leaders);
  }
}

// Each extension that the run lists by default has a role, whatever its letters' case.
TEST(Shots, EveryListedExtensionHasItsRole) {
  const std::string mask = KnownFilesMask();
  for (std::string_view pattern : platform::SplitMask(mask)) {
    SCOPED_TRACE(pattern);
    // Only a clip's XML is a sidecar.
    const std::string stem = pattern == "*.xml" ? "DCIM/C0001M01" : "DCIM/IMG_0001";
    std::string name = stem + std::string(pattern.substr(1));
    EXPECT_NE(RoleOf(name), ShotRole::Other);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_NE(RoleOf(name), ShotRole::Other);
  }
  EXPECT_EQ(RoleOf("IMG_0001.txt"), ShotRole::Other);
  EXPECT_EQ(RoleOf("IMG_0001.xml"), ShotRole::Other);
  EXPECT_EQ(RoleOf("C0001M1.XML"), ShotRole::Other);
}

// ---- whole runs on real files --------------------------------------------------------------

std::string Corpus(const char* file) {
  return test::ReadFile(std::string(FOTAREL_FORMATS_DIR) + "/" + file);
}

// A real CR2 of 2007:10:18 13:44:32, and the other corpus files the cases use.
const std::string kCr2 = Corpus("Canon_EOS-1DsMkIII_truncated.cr2");
constexpr const char* kCr2Stamp = "20071018-134432";
// A JPEG of the CR2's camera, at `date`: its twin when that is the CR2's own second.
std::string Cr2Twin(std::string_view date = "2007:10:18 13:44:32") {
  return test::CameraJpeg(date, "Canon EOS-1Ds Mark III");
}

struct File {
  std::string name;
  std::string bytes;
  std::int64_t lastWrite = 1000000000;  // 2001-09-09 01:46:40 UTC
};

struct Case {
  std::string_view name;
  std::vector<File> files;  // in the list's order
  std::function<void(RunOptions&)> options;
  Lines lines;
  std::vector<File> before = {};  // what the output folder holds
};

struct Mode {
  const char* name;
  int workers;
  bool dryRun;
};
constexpr Mode kModes[] = {
    {"one file after another", 0, false}, {"reading ahead", 2, false}, {"a dry run", 2, true}};

// Runs the case in each mode: the lines it says; every copy holds its own file's bytes, and
// nothing else is written.
void Check(const Case& c) {
  SCOPED_TRACE(c.name);
  for (const Mode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    test::TempDir dir;
    const std::string in = dir.Mkdir("in"), out = dir.Mkdir("out");
    std::vector<std::string> names;
    for (const File& f : c.files) {
      test::SetLastWrite(dir.Write("in/" + f.name, f.bytes), f.lastWrite);
      names.push_back(f.name);
    }
    for (const File& f : c.before) {
      std::filesystem::create_directories(std::filesystem::path(out + "/" + f.name).parent_path());
      test::WriteFile(out + "/" + f.name, f.bytes);
    }
    RunOptions options;
    options.reader = PhotoReader::AllFormats;
    options.name.HH = options.name.MIN = options.name.SS = options.name.Minus2 = true;
    if (c.options) c.options(options);
    options.workers = mode.workers;
    options.dryRun = mode.dryRun;
    test::RecordingLog log;
    test::RecordingProgress progress;
    RunBatch(in, names, out, options, log, progress);
    Lines expected = c.lines;
    expected.push_back("Finished.");
    EXPECT_EQ(log.lines, expected);
    // The files of a shot may stand apart in the list; the bar never moves back.
    EXPECT_TRUE(std::is_sorted(progress.positions.begin(), progress.positions.end()));

    std::map<std::string, std::string> written = test::FilesBelow(out);
    for (const File& f : c.before) written.erase(f.name);
    std::map<std::string, std::string> copies;
    for (const std::string& line : log.lines) {
      const auto arrow = line.find("-->");
      if (arrow == std::string::npos || line.find(' ', arrow) != std::string::npos) continue;
      copies[line.substr(arrow + 3)] = test::ReadFile(in + "/" + line.substr(0, arrow));
    }
    EXPECT_EQ(written, mode.dryRun ? decltype(copies){} : copies);
  }
}

// An XMP sidecar as editors write it, with the description's properties `properties`.
std::string Xmp(const std::string& properties) {
  return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
         "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
         " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
         "  <rdf:Description rdf:about=\"\" xmlns:exif=\"http://ns.adobe.com/exif/1.0/\"\n"
         "    xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\" " +
         properties +
         "/>\n"
         " </rdf:RDF>\n"
         "</x:xmpmeta>\n"
         "<?xpacket end=\"w\"?>\n";
}

std::string Stamped(const std::string& stamp, const std::string& name) {
  return name + "-->" + stamp + "-" + name;
}

TEST(ShotRuns, TimeFromTheRawThenTheStillThenTheVideo) {
  const test::ScopedTz utc("UTC");
  const auto fallback = [](RunOptions& o) { o.fallback = true; };
  const std::string noExif = test::JpegBuilder().WithoutExif().Build();
  const std::string brokenNef = Corpus("Nikon_header128_broken.nef");
  const Case cases[] = {
      {"the RAW over its JPEG, three seconds apart",
       {{"IMG_0001.JPG", Cr2Twin("2007:10:18 13:44:35")}, {"IMG_0001.CR2", kCr2}},
       nullptr,
       {Stamped(kCr2Stamp, "IMG_0001.JPG"), Stamped(kCr2Stamp, "IMG_0001.CR2")}},
      {"a live photo's still over its movie",
       {{"IMG_3589.MOV", Corpus("Apple_iPhoneXR_IMG_3589_live.mov")},
        {"IMG_3589.HEIC", Corpus("Apple_iPhoneXR_IMG_3589_live.heic")}},
       nullptr,
       {Stamped("20200417-100348", "IMG_3589.MOV"), Stamped("20200417-100348", "IMG_3589.HEIC")}},
      {"the THM's Exif over its movie's header",
       {{"MVI_0001.THM", test::CameraJpeg("2023:10:21 10:19:58")},
        {"MVI_0001.MOV", Corpus("Panasonic_DS-CAMERA.mov")}},
       nullptr,
       {Stamped("20231021-101958", "MVI_0001.THM"), Stamped("20231021-101958", "MVI_0001.MOV")}},
      {"a movie without a date from its THM",
       {{"MVI_0002.MOV", Corpus("ffmpeg_zero-date.mov")},
        {"MVI_0002.THM", test::CameraJpeg("2008:05:06 07:08:09")}},
       nullptr,
       {Stamped("20080506-070809", "MVI_0002.MOV"), Stamped("20080506-070809", "MVI_0002.THM")}},
      {"a RAW without a date from its JPEG, an empty RAW left out",
       {{"IMG_0002.NEF", brokenNef},
        {"IMG_0002.JPG", test::CameraJpeg("2009:01:02 03:04:05")},
        {"IMG_0002.CR2", ""}},
       nullptr,
       {Stamped("20090102-030405", "IMG_0002.NEF"), Stamped("20090102-030405", "IMG_0002.JPG"),
        "IMG_0002.CR2--> Zero file size, skipping"}},
      {"a shot's files apart in the list, named at the first one's turn",
       {{"IMG_0011.CR2", kCr2},
        {"IMG_0011.edit.jpg", test::CameraJpeg("2009:01:02 03:04:05")},
        {"IMG_0011.JPG", Cr2Twin()}},
       nullptr,
       {Stamped(kCr2Stamp, "IMG_0011.CR2"), Stamped(kCr2Stamp, "IMG_0011.JPG"),
        Stamped("20090102-030405", "IMG_0011.edit.jpg")}},
      {"a RAW without a date from its XMP, which the photo's own date beats",
       {{"IMG_0007.NEF", brokenNef},
        {"IMG_0007.XMP", Xmp("exif:DateTimeOriginal=\"2012-03-04T05:06:07\"")},
        {"IMG_0008.JPG", test::CameraJpeg("2009:01:02 03:04:05")},
        {"IMG_0008.XMP", Xmp("exif:DateTimeOriginal=\"2012-03-04T05:06:07\"")}},
       nullptr,
       {Stamped("20120304-050607", "IMG_0007.NEF"), Stamped("20120304-050607", "IMG_0007.XMP"),
        Stamped("20090102-030405", "IMG_0008.JPG"), Stamped("20090102-030405", "IMG_0008.XMP")}},
      {"the date of the sidecar of one file, which keeps that file's extension",
       {{"IMG_0009.NEF", brokenNef},
        {"IMG_0009.NEF.xmp", Xmp("photoshop:DateCreated=\"2013-04-05T06:07:08\"")}},
       nullptr,
       {Stamped("20130405-060708", "IMG_0009.NEF"),
        Stamped("20130405-060708", "IMG_0009.NEF.xmp")}},
      {"an XMP file alone is no photo's sidecar",
       {{"IMG_0010.XMP", Xmp("exif:DateTimeOriginal=\"2012-03-04T05:06:07\"")}},
       nullptr,
       {"IMG_0010.XMP--> No EXIF found"}},
      {"two JPEGs that differ in case are two photos",
       {{"IMG_0013.CR2", kCr2},
        {"IMG_0013.JPG", Cr2Twin()},
        {"img_0013.JPG", test::CameraJpeg("2009:01:02 03:04:05")}},
       nullptr,
       {Stamped(kCr2Stamp, "IMG_0013.CR2"), Stamped(kCr2Stamp, "IMG_0013.JPG"),
        Stamped("20090102-030405", "img_0013.JPG")}},
      {"no file with a date: each is without one",
       {{"IMG_0005.NEF", brokenNef}, {"IMG_0005.JPG", noExif}, {"IMG_0005.AAE", "<plist/>"}},
       nullptr,
       {"IMG_0005.NEF--> No EXIF found", "IMG_0005.JPG--> No EXIF found",
        "IMG_0005.AAE--> No EXIF found"}},
      {"no file with a date, with the fallback: the RAW's file time",
       {{"IMG_0005.JPG", noExif, 1100000000},
        {"IMG_0005.NEF", brokenNef},
        {"IMG_0005.AAE", "<plist/>", 1200000000}},
       fallback,
       {"IMG_0005.JPG--> No EXIF found", Stamped("20010909-014640", "IMG_0005.JPG"),
        "IMG_0005.NEF--> No EXIF found", Stamped("20010909-014640", "IMG_0005.NEF"),
        Stamped("20010909-014640", "IMG_0005.AAE")}},
      {"the file time: the RAW's",
       {{"IMG_0006.JPG", test::CameraJpeg("2009:01:02 03:04:05"), 1100000000},
        {"IMG_0006.CR2", kCr2}},
       [](RunOptions& o) { o.source = TimeSource::FileTime; },
       {Stamped("20010909-014640", "IMG_0006.JPG"), Stamped("20010909-014640", "IMG_0006.CR2")}},
  };
  for (const Case& c : cases) Check(c);
}

// The files of a burst's shots in one second: a shot takes the first counter that is free
// for all its files.
TEST(ShotRuns, ABurstsShotsShareTheirCounters) {
  const auto counter = [](RunOptions& o) {
    o.clash = ClashRule::Counter;
    o.name.FN = o.name.Minus2 = false;
  };
  const std::string second = "2007:10:18 13:44:32";
  const std::vector<File> burst = {{"IMG_0001.JPG", Cr2Twin(second)},
                                   {"IMG_0002.CR2", kCr2},
                                   {"IMG_0002.JPG", Cr2Twin(second) + "2"},
                                   {"IMG_0003.CR2", kCr2 + "3"},
                                   {"IMG_0003.JPG", Cr2Twin(second) + "3"}};
  const std::string s = kCr2Stamp;
  const std::string taken = " (not copied: a file of that name already exists)";
  const Case cases[] = {
      {"with the counter",
       burst,
       counter,
       {"IMG_0001.JPG-->" + s + ".JPG", "IMG_0002.CR2-->" + s + "-1.CR2",
        "IMG_0002.JPG-->" + s + "-1.JPG", "IMG_0003.CR2-->" + s + "-2.CR2",
        "IMG_0003.JPG-->" + s + "-2.JPG"}},
      {"without: the free names taken, the others refused",
       burst,
       [](RunOptions& o) { o.name.FN = o.name.Minus2 = false; },
       {"IMG_0001.JPG-->" + s + ".JPG", "IMG_0002.CR2-->" + s + ".CR2",
        "IMG_0002.JPG-->" + s + ".JPG" + taken, "IMG_0003.CR2-->" + s + ".CR2" + taken,
        "IMG_0003.JPG-->" + s + ".JPG" + taken}},
      {"into date folders",
       burst,
       [&](RunOptions& o) {
         counter(o);
         o.folders = "year/month";
       },
       {"IMG_0001.JPG-->2007/10/" + s + ".JPG", "IMG_0002.CR2-->2007/10/" + s + "-1.CR2",
        "IMG_0002.JPG-->2007/10/" + s + "-1.JPG", "IMG_0003.CR2-->2007/10/" + s + "-2.CR2",
        "IMG_0003.JPG-->2007/10/" + s + "-2.JPG"}},
      {"the JPEGs imported before: each already there, the RAWs beside them",
       burst,
       counter,
       {"IMG_0001.JPG-->" + s + ".JPG (already there, identical)", "IMG_0002.CR2-->" + s + "-1.CR2",
        "IMG_0002.JPG-->" + s + "-1.JPG (already there, identical)",
        "IMG_0003.CR2-->" + s + "-2.CR2",
        "IMG_0003.JPG-->" + s + "-2.JPG (already there, identical)"},
       {{s + ".JPG", burst[0].bytes},
        {s + "-1.JPG", burst[2].bytes},
        {s + "-2.JPG", burst[4].bytes}}},
      {"another file under a shot's counter name moves the whole shot on",
       {burst[1], burst[2]},
       counter,
       {"IMG_0002.CR2-->" + s + "-2.CR2", "IMG_0002.JPG-->" + s + "-2.JPG"},
       {{s + ".JPG", "another photo"}, {s + "-1.CR2", "and another"}}},
  };
  for (const Case& c : cases) Check(c);
}

// Each kind of sidecar goes under its photo's new stem, a counter included; one without its
// photo is a file as any other.
TEST(ShotRuns, SidecarsFollowTheirPhoto) {
  const std::vector<File> card = {
      {"IMG_0003.AAE", "<plist/>"},
      {"IMG_0003.CR2", kCr2},
      {"IMG_0003.CR2.xmp", "<x:xmpmeta/>"},
      {"IMG_0003.LRV", "low-resolution video"},
      {"IMG_0003.THM", Cr2Twin()},
      {"IMG_0003.WAV", "RIFF voice memo"},
      {"IMG_0003.XMP", "<x:xmpmeta/>"},
      {"IMG_0009.XMP", "<x:xmpmeta/>"},
      {"IMG_0010.THM", test::CameraJpeg("2010:10:10 10:10:10")},
      {"IMG_0011.CR2.xmp", "<x:xmpmeta/>"},
      {"IMG_0011.JPG", test::CameraJpeg("2011:11:11 11:11:11")},
  };
  const auto plain = [](RunOptions& o) { o.name = NameOptions(); };
  const std::string d = "20071018-IMG_0003";
  const Lines alone = {"IMG_0009.XMP--> No EXIF found", "IMG_0010.THM-->20101010-IMG_0010.THM",
                       "IMG_0011.CR2.xmp--> No EXIF found", "IMG_0011.JPG-->20111111-IMG_0011.JPG"};
  const auto with = [&](Lines shot) {
    shot.insert(shot.end(), alone.begin(), alone.end());
    return shot;
  };
  const Case cases[] = {
      {"under the shot's name", card, plain,
       with({"IMG_0003.AAE-->" + d + ".AAE", "IMG_0003.CR2-->" + d + ".CR2",
             "IMG_0003.CR2.xmp-->" + d + ".CR2.xmp", "IMG_0003.LRV-->" + d + ".LRV",
             "IMG_0003.THM-->" + d + ".THM", "IMG_0003.WAV-->" + d + ".WAV",
             "IMG_0003.XMP-->" + d + ".XMP"})},
      {"under the shot's counter name",
       card,
       [&](RunOptions& o) {
         plain(o);
         o.clash = ClashRule::Counter;
       },
       with({"IMG_0003.AAE-->" + d + "-1.AAE", "IMG_0003.CR2-->" + d + "-1.CR2",
             "IMG_0003.CR2.xmp-->" + d + "-1.CR2.xmp", "IMG_0003.LRV-->" + d + "-1.LRV",
             "IMG_0003.THM-->" + d + "-1.THM", "IMG_0003.WAV-->" + d + "-1.WAV",
             "IMG_0003.XMP-->" + d + "-1.XMP"}),
       {{d + ".CR2", "another photo"}}},
      // Refused beside another photo of the name, the sidecars go with their photo: none of
      // them lies beside the other photo under its name, also the AAE listed before it.
      {"refused for another photo under the shot's name",
       card,
       plain,
       with({"IMG_0003.AAE-->" + d + ".AAE (not copied: its photo was not copied)",
             "IMG_0003.CR2-->" + d + ".CR2 (not copied: a file of that name already exists)",
             "IMG_0003.CR2.xmp-->" + d + ".CR2.xmp (not copied: its photo was not copied)",
             "IMG_0003.LRV-->" + d + ".LRV (not copied: its photo was not copied)",
             "IMG_0003.THM-->" + d + ".THM (not copied: its photo was not copied)",
             "IMG_0003.WAV-->" + d + ".WAV (not copied: its photo was not copied)",
             "IMG_0003.XMP-->" + d + ".XMP (not copied: its photo was not copied)"}),
       {{d + ".CR2", "another photo"}}},
  };
  for (const Case& c : cases) Check(c);
}

// A shot's files have their turn together: a stop asked once its first file is copied comes
// after the last, and each turn counts all of them.
TEST(ShotRuns, AStopComesBetweenShots) {
  class StopAfterOne : public test::RecordingProgress {
   public:
    bool StopRequested() override { return !positions.empty(); }
  };
  test::TempDir dir;
  const std::string in = dir.Mkdir("in"), out = dir.Mkdir("out");
  dir.Write("in/IMG_0001.CR2", kCr2);
  dir.Write("in/IMG_0001.JPG", test::CameraJpeg("2007:10:18 13:44:32"));
  dir.Write("in/IMG_0002.JPG", test::CameraJpeg("2007:10:18 13:44:33"));
  for (const int workers : {0, 2}) {
    SCOPED_TRACE(workers);
    RunOptions options;
    options.reader = PhotoReader::AllFormats;
    options.workers = workers;
    options.dryRun = true;
    test::RecordingLog log;
    StopAfterOne progress;
    const RunSummary summary =
        RunBatch(in, {"IMG_0001.CR2", "IMG_0001.JPG", "IMG_0002.JPG"}, out, options, log, progress);
    EXPECT_EQ(log.lines, (Lines{"IMG_0001.CR2-->20071018-IMG_0001.CR2",
                                "IMG_0001.JPG-->20071018-IMG_0001.JPG", "Stopped."}));
    EXPECT_EQ(progress.done, std::vector<int>{2});
    EXPECT_EQ(summary.copied, 2);
  }
}

}  // namespace
}  // namespace fotarel
