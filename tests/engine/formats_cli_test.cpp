// SPDX-License-Identifier: GPL-3.0-or-later
// fotarel-cli over the formats corpus: every dated file named as the corpus's own table says
// (exiftool's reading of each file), with sub-seconds, in other zones, with camera shifts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <map>
#include <optional>
#include <regex>
#include <sstream>

#include "CameraFiles.h"
#include "FormatsCorpus.h"
#include "JpegBuilder.h"
#include "RunProgram.h"
#include "ScopedTz.h"
#include "TempDir.h"

namespace fotarel {
namespace {

using test::ScopedTz;

const std::string kPieces = "year,month,day,dash1,hour,minute,second,subsec,dash2,name";

using Row = test::CorpusRow;

struct Fields {
  int year, month, day, hour, minute, second;
};

// What the table says of a file's capture time: the clock's reading, its sub-seconds, and
// where the clock stood (an offset, UTC, or nothing said).
struct Capture {
  Fields clock;
  std::string subSeconds;
  std::optional<int> offset;  // seconds east of UTC
  bool utc = false;           // a UTC time alone: named in the camera zone without --zone
};

std::optional<Fields> DateOf(const std::string& text) {
  Fields f{};
  if (std::sscanf(text.c_str(), "%4d:%2d:%2d %2d:%2d:%2d", &f.year, &f.month, &f.day, &f.hour,
                  &f.minute, &f.second) != 6)
    return std::nullopt;
  return f;
}

// "+01:00", "-0600" or "Z" after a date of 19 characters.
std::optional<int> OffsetOf(std::string text) {
  if (text == "Z") return 0;
  if (text.size() == 6 && text[3] == ':') text.erase(3, 1);
  int hours = 0, minutes = 0;
  if (text.size() != 5 || (text[0] != '+' && text[0] != '-') ||
      std::sscanf(text.c_str() + 1, "%2d%2d", &hours, &minutes) != 2)
    return std::nullopt;
  const int seconds = hours * 3600 + minutes * 60;
  return text[0] == '-' ? -seconds : seconds;
}

// Files that hold a date exiftool does not report: the file's own date counts.
const std::map<std::string, std::string> kOwnDates = {
    // Its note: exiftool stops at the cut JPEG, the Exif block at 160 holds the date.
    {"Fujifilm_X-T1_header65k.raf", "2014:01:30 12:49:13"},
    // IFD0 holds a DateTimeOriginal inside the file; exiftool gives up IFD0 at an entry
    // before it, a text past the cut.
    {"Leica_M10_truncated100k.dng", "2017:01:05 17:54:40"},
};

std::tm TmOf(const Fields& f) {
  std::tm tm{};
  tm.tm_year = f.year - 1900;
  tm.tm_mon = f.month - 1;
  tm.tm_mday = f.day;
  tm.tm_hour = f.hour;
  tm.tm_min = f.minute;
  tm.tm_sec = f.second;
  return tm;
}

std::int64_t AsUtc(const Fields& f) {
  std::tm tm = TmOf(f);
  return ::timegm(&tm);
}

Fields FieldsOf(const std::tm& tm) {
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

Fields UtcFields(std::int64_t t) {
  const std::time_t moment = static_cast<std::time_t>(t);
  std::tm tm{};
  ::gmtime_r(&moment, &tm);
  return FieldsOf(tm);
}

// The capture time the reader takes by the table, in its order: the Exif DateTimeOriginal of a
// photo (or a CRW's own time stamp); of a video the QuickTime creation date, then the udta
// date (each with its offset), then mvhd's UTC time; and a date that exiftool misses. The
// table's other dates (XMP, IPTC, vendor tags) are not the reader's: no date.
std::optional<Capture> Expected(const Row& row) {
  static const std::regex keys(
      R"(Keys:CreationDate=(\d{4}:\d\d:\d\d \d\d:\d\d:\d\d)([-+]\d\d:\d\d))");
  std::smatch m;
  const bool video = !row.quickTimeUtc.empty();
  if (video && std::regex_search(row.notes, m, keys))
    return Capture{*DateOf(m[1]), "", OffsetOf(m[2])};
  if (row.dateTimeOriginal.size() > 19 && row.location.find("udta") != std::string::npos) {
    const std::string zone = row.dateTimeOriginal.substr(19);
    return Capture{*DateOf(row.dateTimeOriginal), "", OffsetOf(zone), zone == "Z"};
  }
  const bool exif = row.location.find("ExifIFD") != std::string::npos ||
                    row.location.find("CIFF") != std::string::npos;
  if (row.dateTimeOriginal.size() == 19 && exif) {
    return Capture{*DateOf(row.dateTimeOriginal), row.subSeconds,
                   row.offset.empty() ? std::nullopt : OffsetOf(row.offset)};
  }
  // Sony's MTDT box stores the camera's zone beside the UTC time (exiftool's
  // QuickTime:TimeZone, which the table's columns do not show): the clock is UTC moved by it.
  static const std::map<std::string, int> kStoredZones = {{"Sony_A7_xavc_header.mp4", 3600}};
  if (video && kStoredZones.count(row.file)) {
    const int zone = kStoredZones.at(row.file);
    return Capture{UtcFields(AsUtc(*DateOf(row.quickTimeUtc)) + zone), "", zone};
  }
  if (video && row.quickTimeUtc != "1904:01:01 00:00:00")
    return Capture{*DateOf(row.quickTimeUtc), "", 0, true};
  if (kOwnDates.count(row.file)) return Capture{*DateOf(kOwnDates.at(row.file)), "", std::nullopt};
  return std::nullopt;
}

// The C library's reading of the zone database, as the oracle of the zone conversion.
std::int64_t MomentIn(const char* zone, const Fields& f) {
  ScopedTz tz(zone);
  std::tm tm = TmOf(f);
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

Fields LocalIn(const char* zone, std::int64_t t) {
  ScopedTz tz(zone);
  const std::time_t moment = static_cast<std::time_t>(t);
  std::tm tm{};
  ::localtime_r(&moment, &tm);
  return FieldsOf(tm);
}

std::string NameOf(const Fields& f, const std::string& subSeconds, const std::string& file) {
  const auto dot = file.rfind('.');
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", f.year, f.month, f.day, f.hour,
                f.minute, f.second);
  return stamp + subSeconds + "-" + file.substr(0, dot) + file.substr(dot);
}

// How a run is set: the options, and how the oracle moves a file's time for them.
struct Setting {
  std::string name;
  std::vector<std::string> options;
  const char* machineZone;  // TZ of the run
  const char* namesZone;    // nullptr: no --zone
  const char* cameraZone;   // where a photo without an offset was taken
  std::int64_t (*shift)(const Row&);
  std::vector<std::string> opening = {};  // the log's lines before the files'
};

std::int64_t NoShift(const Row&) {
  return 0;
}

Fields Oracle(const Setting& s, const Capture& c, const Row& row) {
  const std::int64_t clock = AsUtc(c.clock) + s.shift(row);  // the clock, put right
  if (!s.namesZone) return c.utc ? LocalIn(s.machineZone, clock) : UtcFields(clock);
  const std::int64_t moment =
      c.offset ? clock - *c.offset : MomentIn(s.cameraZone, UtcFields(clock));
  return LocalIn(s.namesZone, moment);
}

std::vector<std::string> Lines(const std::string& out) {
  std::vector<std::string> lines;
  std::stringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Each line by the last part of its file's name.
std::map<std::string, std::string> LinesByFile(const std::string& out) {
  std::map<std::string, std::string> lines;
  std::stringstream in(out);
  for (std::string line; std::getline(in, line);) {
    const auto arrow = line.find("-->");
    if (arrow == std::string::npos) continue;
    const auto slash = line.rfind('/', arrow);
    const auto start = slash == std::string::npos ? 0 : slash + 1;
    lines[line.substr(start, arrow - start)] = line.substr(arrow + 3);
  }
  return lines;
}

// Every file of both tables, each in a folder of its own below one input folder, so that each
// is named from its own reading: files of one folder that differ only in their extensions are
// one shot, and the corpus holds such names for files of different moments (Nikon_D1X.tif and
// Nikon_D1X.webp).
std::string CorpusFolder(const test::TempDir& dir, const std::vector<Row>& rows) {
  const std::string in = dir.Mkdir("corpus");
  for (const Row& row : rows) {
    const std::string folder = dir.Mkdir("corpus/" + row.file);
    EXPECT_EQ(::symlink(row.path.c_str(), (folder + "/" + row.file).c_str()), 0) << row.path;
  }
  return in;
}

TEST(FormatsCorpus, EveryDatedFileNamedAsTheTableSays) {
  const std::vector<Row> rows = test::FormatsRows();
  ASSERT_EQ(rows.size(), 71u);
  const test::TempDir corpus;
  const std::string in = CorpusFolder(corpus, rows);
  const Setting settings[] = {
      {"as stored, with sub-seconds; UTC times in the machine's zone",
       {},
       "Europe/Ljubljana",
       nullptr,
       nullptr,
       NoShift},
      {"in New York, the cameras in Ljubljana",
       {"--zone", "America/New_York", "--camera-zone", "Europe/Ljubljana"},
       "Asia/Tokyo",
       "America/New_York",
       "Europe/Ljubljana",
       NoShift},
      {"in a fixed zone, the cameras in the machine's zone",
       {"--zone", "+05:30"},
       "America/New_York",
       "Asia/Kolkata",
       "America/New_York",
       NoShift},
      {"one camera an hour on, the others ten seconds",
       {"--shift-camera", "iPhone XR=+1:00:00", "--add", "0:0:10"},
       "UTC",
       nullptr,
       nullptr,
       [](const Row& row) -> std::int64_t { return row.model == "iPhone XR" ? 3600 : 10; },
       {"iPhone XR: +0:01:00:00", "Other photos: +0:00:00:10"}},
      {"a day and a second back, in UTC",
       {"--subtract", "1:0:0:1", "--zone", "UTC"},
       "Europe/Ljubljana",
       "UTC",
       "Europe/Ljubljana",
       [](const Row&) -> std::int64_t { return -86401; }},
  };
  for (const Setting& s : settings) {
    SCOPED_TRACE(s.name);
    test::TempDir out, scratch;
    std::vector<std::string> args{in, out.path(), "--recursive", "--dry-run", "--pieces", kPieces};
    args.insert(args.end(), s.options.begin(), s.options.end());
    test::ProgramResult r;
    {
      ScopedTz tz(s.machineZone);
      r = test::RunProgram(FOTAREL_CLI, args, scratch.path());
    }
    EXPECT_EQ(r.status, 0) << r.err;
    const auto lines = LinesByFile(r.out);
    int dated = 0;
    for (const Row& row : rows) {
      SCOPED_TRACE(row.file);
      ASSERT_TRUE(lines.count(row.file)) << "not listed";
      const auto capture = Expected(row);
      if (!capture) {
        EXPECT_EQ(lines.at(row.file), " No EXIF found");
        continue;
      }
      ++dated;
      EXPECT_EQ(lines.at(row.file),
                NameOf(Oracle(s, *capture, row), capture->subSeconds, row.file));
    }
    EXPECT_EQ(dated, 56);
    const std::vector<std::string> all = Lines(r.out);
    ASSERT_GE(all.size(), s.opening.size());
    EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + s.opening.size()), s.opening);
    EXPECT_EQ(lines.size(), rows.size());
  }
}

// The camera files of the formats no sample exists for, listed by their extensions and named
// from their own times: as the camera's clock showed, or in UTC.
TEST(FormatsCorpus, CameraFilesOfEveryFormatListedAndNamed) {
  test::TempDir dir, out, scratch;
  const std::string in = dir.Mkdir("in");
  for (const test::CameraFile& file : test::CameraFiles()) {
    if (!file.name.ends_with(".xmp")) dir.Write("in/" + file.name, file.bytes);
  }
  struct Case {
    std::string name;
    std::vector<std::string> options;
    std::map<std::string, std::string> stamps;  // empty: no date
  } cases[] = {
      {"the cameras' clocks; UTC in the machine's zone",
       {},
       {{"Canon_PowerShotSD400_IDIT.avi", "20070519-115726"},
        {"Canon_EOS5DMkII_CNMN.mov", "20231021-233000"},
        {"DJI_FC6310_mdl.mp4", "20231021-233000"},
        {"GoPro_HERO7_FIRM.mp4", "20231021-233000"},
        {"Sony_ILCE-7M3_MTDT.mp4", "20231021-183000"},
        {"Sony_C0001M01.XML", "20260426-102515"},
        {"Jxl_exif-box.jxl", "20210304-050607"},
        {"Jxl_xml-box.jxl", "20101021-112248"},
        {"Casio_EX-Z30_IDIT.avi", "20051128-091900"},
        {"Casio_EX-Z30_IDIT_midnight.avi", "20010127-004200"},
        {"Casio_EX-Z30_IDIT_noon.avi", "20010127-124200"},
        {"Editor_xmp-colons.jpg", "20020713-155828"},
        {"Iptc_only.jpg", "20061029-062751"},
        {"Iptc_xmp-date-alone.jpg", ""},
        {"Iptc_xmp-date-and-time.jpg", "20061029-062751"},
        {"Fujifilm_FinePixZ5fd_strd.avi", "20070612-180244"},
        {"Konica_KD500Z_IDIT.avi", "20021216-153501"},
        {"Lightroom_xmp-element.tif", "20060204-160930"},
        {"Minolta_DYNAX7D.mrw", "20050304-101112"},
        {"Panasonic_HDC-SD9_dst.m2ts", "20100704-201500"},
        {"Photoshop_xmp-only.jpg", "20101021-112248"},
        {"Sigma_DP1.x3f", "20080611-103000"},
        {"Sigma_SD10.x3f", "20040930-115045"},
        {"Sony_DCR-PC110.dv", "20040830-184211"},
        {"Sony_HDR-SR1.mts", "20090501-123456"},
        {"Xmp_chunk.webp", "20101021-112248"},
        {"Xmp_item.heic", "20121231-053510"},
        {"Xmp_itxt.png", "20101021-112248"},
        {"ffmpeg_epoch-date.mp4", ""}}},
      {"in UTC, the cameras in the machine's zone",
       {"--zone", "UTC"},
       {{"Canon_PowerShotSD400_IDIT.avi", "20070519-095726"},
        {"Canon_EOS5DMkII_CNMN.mov", "20231021-213000"},
        {"DJI_FC6310_mdl.mp4", "20231021-213000"},
        {"GoPro_HERO7_FIRM.mp4", "20231021-213000"},
        {"Sony_ILCE-7M3_MTDT.mp4", "20231021-233000"},
        {"Sony_C0001M01.XML", "20260426-092515"},
        {"Jxl_exif-box.jxl", "20210304-040607"},
        {"Jxl_xml-box.jxl", "20101021-102248"},
        {"Casio_EX-Z30_IDIT.avi", "20051128-081900"},
        {"Casio_EX-Z30_IDIT_midnight.avi", "20010126-234200"},
        {"Casio_EX-Z30_IDIT_noon.avi", "20010127-114200"},
        {"Editor_xmp-colons.jpg", "20020713-135828"},
        {"Iptc_only.jpg", "20061029-052751"},
        {"Iptc_xmp-date-alone.jpg", ""},
        {"Iptc_xmp-date-and-time.jpg", "20061029-112751"},
        {"Fujifilm_FinePixZ5fd_strd.avi", "20070612-160244"},
        {"Konica_KD500Z_IDIT.avi", "20021216-143501"},
        {"Lightroom_xmp-element.tif", "20060204-150930"},
        {"Minolta_DYNAX7D.mrw", "20050304-091112"},
        {"Panasonic_HDC-SD9_dst.m2ts", "20100705-001500"},
        {"Photoshop_xmp-only.jpg", "20101021-102248"},
        {"Sigma_DP1.x3f", "20080611-083000"},
        {"Sigma_SD10.x3f", "20040930-095045"},
        {"Sony_DCR-PC110.dv", "20040830-164211"},
        {"Sony_HDR-SR1.mts", "20090501-033456"},
        {"Xmp_chunk.webp", "20101021-102248"},
        {"Xmp_item.heic", "20121231-043510"},
        {"Xmp_itxt.png", "20101021-102248"},
        {"ffmpeg_epoch-date.mp4", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args{in, out.path(), "--dry-run", "--pieces",
                                  "year,month,day,dash1,hour,minute,second,dash2,name"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    test::ProgramResult r;
    {
      ScopedTz tz("Europe/Ljubljana");
      r = test::RunProgram(FOTAREL_CLI, args, scratch.path());
    }
    EXPECT_EQ(r.status, 0) << r.err;
    const auto lines = LinesByFile(r.out);
    EXPECT_EQ(lines.size(), c.stamps.size());
    for (const auto& [file, stamp] : c.stamps) {
      SCOPED_TRACE(file);
      ASSERT_TRUE(lines.count(file)) << "not listed";
      EXPECT_EQ(lines.at(file), stamp.empty() ? " No EXIF found" : stamp + "-" + file);
    }
  }
}

// A shot saved twice, as RAW and JPEG or as a live photo's still and movie, gets one stem.
TEST(FormatsCorpus, OneShotOneStem) {
  test::TempDir dir, scratch;
  const std::string in = dir.Mkdir("in"), out = dir.Mkdir("out");
  auto link = [&](const std::string& corpusFile, const std::string& name) {
    const std::string path = std::string(FOTAREL_FORMATS_DIR) + "/" + corpusFile;
    ASSERT_EQ(::symlink(path.c_str(), (in + "/" + name).c_str()), 0);
  };
  link("Canon_EOS-1DsMkIII_truncated.cr2", "IMG_0001.CR2");
  dir.Write("in/IMG_0001.JPG",
            test::CameraJpeg("2007:10:18 13:44:32", "Canon EOS-1Ds Mark III", "00"));
  link("Apple_iPhoneXR_IMG_3589_live.heic", "IMG_3589.HEIC");
  link("Apple_iPhoneXR_IMG_3589_live.mov", "IMG_3589.MOV");
  struct Case {
    std::string name;
    std::vector<std::string> options;
    std::map<std::string, std::string> stems;
  } cases[] = {
      {"the default pieces",
       {},
       {{"IMG_0001.CR2", "20071018-IMG_0001"},
        {"IMG_0001.JPG", "20071018-IMG_0001"},
        {"IMG_3589.HEIC", "20200417-IMG_3589"},
        {"IMG_3589.MOV", "20200417-IMG_3589"}}},
      {"to the minute, in UTC",
       {"--pieces", "year,month,day,dash1,hour,minute,dash2,name", "--zone", "UTC", "--camera-zone",
        "Europe/Berlin"},
       {{"IMG_0001.CR2", "20071018-1144-IMG_0001"},
        {"IMG_0001.JPG", "20071018-1144-IMG_0001"},
        {"IMG_3589.HEIC", "20200417-1603-IMG_3589"},
        {"IMG_3589.MOV", "20200417-1603-IMG_3589"}}},
      {"RAW and JPEG to the sub-second",
       {"--pieces", kPieces},
       {{"IMG_0001.CR2", "20071018-13443200-IMG_0001"},
        {"IMG_0001.JPG", "20071018-13443200-IMG_0001"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args{in, out, "--dry-run"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const test::ProgramResult r = test::RunProgram(FOTAREL_CLI, args, scratch.path());
    EXPECT_EQ(r.status, 0) << r.err;
    const auto lines = LinesByFile(r.out);
    for (const auto& [file, stem] : c.stems) {
      const std::string& name = lines.at(file);
      EXPECT_EQ(name.substr(0, name.rfind('.')), stem) << file;
    }
  }
}

}  // namespace
}  // namespace fotarel
