// SPDX-License-Identifier: GPL-3.0-or-later
// The capture-time reader on real camera files: every row of the formats corpus's two tables,
// the JPEG corpus against the window's reader, and every file, with the camera files built
// for the formats no sample exists for, against exiftool.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <sstream>

#include "CameraFiles.h"
#include "Capture.h"
#include "Exif.h"
#include "FormatsCorpus.h"
#include "TempDir.h"

namespace fotarel::capture {
namespace {

struct Expected {
  bool found = false;
  std::string dateTime, subSeconds, offset;
  bool utc = false;
  std::string model, format;
};

// Compares everything but the format, which only expected.tsv names.
bool Same(const CaptureTime& t, const Expected& e) {
  return t.found == e.found && t.dateTime == e.dateTime && t.subSeconds == e.subSeconds &&
         t.offset == e.offset && t.utc == e.utc && t.model == e.model;
}

void ExpectSame(const CaptureTime& t, const Expected& e) {
  EXPECT_EQ(t.found, e.found);
  EXPECT_EQ(t.dateTime, e.dateTime);
  EXPECT_EQ(t.subSeconds, e.subSeconds);
  EXPECT_EQ(t.offset, e.offset);
  EXPECT_EQ(t.utc, e.utc);
  EXPECT_EQ(t.model, e.model);
}

// An XMP sidecar is read as one; any other file by its content.
CaptureTime Read(const std::string& path) {
  try {
    if (std::filesystem::path(path).extension() == ".xmp") return ReadXmpSidecar(path);
    return ReadCaptureTime(path);
  } catch (const CaptureReadError& e) {
    ADD_FAILURE() << e.what();
    return {};
  }
}

// Files that hold a date exiftool does not report: the file's own date counts. Both were
// checked byte by byte.
struct OwnDate {
  std::string_view file, dateTime, model, why;
};
constexpr OwnDate kOwnDates[] = {
    {"Fujifilm_X-T1_header65k.raf", "2014:01:30 12:49:13", "X-T1",
     "exiftool stops at the cut JPEG; the Exif block at 160 holds the date (see its note)"},
    {"Leica_M10_truncated100k.dng", "2017:01:05 17:54:40", "LEICA M10",
     "IFD0 entry 25 is a DateTimeOriginal at byte 2552, inside the file; exiftool gives up "
     "IFD0 at entry 17, a text past the cut, and never reaches it"},
    {"Casio_EX-Z30_IDIT_midnight.avi", "2001:01:27 00:42:00", "",
     "exiftool turns only a PM hour and leaves \"12:42AM\" at 12:42, noon; on a 12-hour "
     "clock 12:xxAM is the first hour after midnight"},
    {"Casio_EX-Z30_IDIT_noon.avi", "2001:01:27 12:42:00", "",
     "exiftool adds 12 to every PM hour and gives \"12:42PM\" as 24:42; 12:xxPM is the "
     "first hour after noon"},
    {"30-type_error.jpg", "2013:07:05 03:18:27", "",
     "IFD0's Exif pointer is typed as a text; exiftool does not follow it and gives XMP's "
     "2013-07-05T03:18:27Z, the reader follows it whatever its type, as the window's does, "
     "to the Exif's own DateTimeOriginal of the same reading, without a zone"},
};

const OwnDate* FindOwnDate(std::string_view file) {
  for (const OwnDate& own : kOwnDates) {
    if (own.file == file) return &own;
  }
  return nullptr;
}

void ApplyOwnDate(std::string_view file, Expected& e) {
  if (const OwnDate* own = FindOwnDate(file)) {
    e.found = true;
    e.dateTime = own->dateTime;
    e.subSeconds.clear();
    e.offset.clear();
    e.utc = false;
    e.model = own->model;
  }
}

// exiftool's date with its zone: "2020:11:20 15:04:02+01:00" or "...Z"; XMP's with a fraction
// before the zone, or a date alone; AVCHD's "-05:00 DST", the zone's own offset while daylight
// saving is on, which the reader counts as the hour more that the clock then shows.
void TakeZonedDate(std::string_view text, Expected& e) {
  e.found = true;
  e.dateTime = text.substr(0, std::min<std::size_t>(text.size(), 19));
  std::string_view zone = text.substr(e.dateTime.size());
  if (!zone.empty() && zone[0] == '.') {
    const std::size_t end = std::min(zone.find_first_not_of("0123456789", 1), zone.size());
    e.subSeconds = zone.substr(1, end - 1);
    zone.remove_prefix(end);
  }
  const bool dst = zone.ends_with(" DST");
  if (dst) zone.remove_suffix(4);
  if (zone == "Z") {
    e.offset = "+00:00";
    e.utc = true;
  } else if (zone.size() == 6) {
    int minutes =
        ((zone[1] - '0') * 10 + (zone[2] - '0')) * 60 + (zone[4] - '0') * 10 + (zone[5] - '0');
    minutes = (zone[0] == '-' ? -minutes : minutes) + (dst ? 60 : 0);
    char offset[16];
    std::snprintf(offset, sizeof offset, "%c%02d:%02d", minutes < 0 ? '-' : '+',
                  std::abs(minutes) / 60, std::abs(minutes) % 60);
    e.offset = offset;
  }
}

using Row = test::CorpusRow;

// A movie header's UTC time in the clock of the zone the file stores beside it, `minutes`
// east of UTC: "2026:04:26 09:25:15" and 60 are "2026:04:26 10:25:15" at "+01:00".
void InStoredZone(int minutes, Expected& e) {
  std::tm tm{};
  if (std::sscanf(e.dateTime.c_str(), "%4d:%2d:%2d %2d:%2d:%2d", &tm.tm_year, &tm.tm_mon,
                  &tm.tm_mday, &tm.tm_hour, &tm.tm_min, &tm.tm_sec) != 6)
    return;
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  const std::time_t local = ::timegm(&tm) + minutes * 60;
  ::gmtime_r(&local, &tm);
  char text[64];
  std::snprintf(text, sizeof text, "%04d:%02d:%02d %02d:%02d:%02d", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  e.dateTime = text;
  std::snprintf(text, sizeof text, "%c%02d:%02d", minutes < 0 ? '-' : '+', std::abs(minutes) / 60,
                std::abs(minutes) % 60);
  e.offset = text;
  e.utc = false;
}

// Movies that store their camera's zone beside the header's UTC time, which the table's
// columns do not show: exiftool's QuickTime:TimeZone of each (Sony's MTDT box).
const std::map<std::string, int> kStoredZones = {{"Sony_A7_xavc_header.mp4", 60}};

// What the reader must give for a row, in the reader's order: a video's QuickTime creation
// date (named in the notes), else DateTimeOriginal with its sub-seconds and offset, else the
// Exif CreateDate, else the mvhd time in UTC (zero: none).
Expected FromRow(const Row& r) {
  Expected e;
  e.model = r.model;
  static const std::map<std::string, std::string> kFormats = {
      {"Extended WEBP", "WEBP"},
      {"NEF", "TIFF"},
      {"ARW", "TIFF"},
      {"GPR", "DNG"},
      {"RAW", "RW2"},
      {"", "RAF"}};  // exiftool names RAW formats by the extension
  const auto format = kFormats.find(r.format);
  e.format = format != kFormats.end() ? format->second : r.format;
  const std::string keys = "Keys:CreationDate=";
  if (const auto at = r.notes.find(keys); at != std::string::npos) {
    TakeZonedDate(std::string_view(r.notes).substr(at + keys.size(), 25), e);
  } else if (!r.dateTimeOriginal.empty()) {
    TakeZonedDate(r.dateTimeOriginal, e);
    e.subSeconds = r.subSeconds;
    if (!r.offset.empty()) e.offset = r.offset;
  } else if (!r.createDate.empty() && r.location.find("CD[0x9004]") != std::string::npos) {
    e.found = true;
    e.dateTime = r.createDate;
  } else if (!r.quickTimeUtc.empty() && r.quickTimeUtc != "1904:01:01 00:00:00") {
    e.found = true;
    e.dateTime = r.quickTimeUtc;
    e.offset = "+00:00";
    e.utc = true;
    if (const auto zone = kStoredZones.find(r.file); zone != kStoredZones.end())
      InStoredZone(zone->second, e);
  }
  ApplyOwnDate(r.file, e);
  return e;
}

// Every row is a case: date, sub-seconds, offset, model and the format. The per-format
// tally goes to the test's output.
TEST(CaptureCorpus, EveryRowOfExpectedTsv) {
  const auto rows = test::FormatsRows();
  if (rows.empty()) GTEST_SKIP() << "no formats corpus at " << test::FormatsDirs()[0];
  std::map<std::string, std::pair<int, int>> tally;  // format: right, wrong
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    const Expected expected = FromRow(row);
    const CaptureTime time = Read(row.path);
    ExpectSame(time, expected);
    EXPECT_EQ(time.format, expected.format);
    auto& [right, wrong] = tally[expected.format];
    ++(Same(time, expected) && time.format == expected.format ? right : wrong);
  }
  std::cout << "format  files  right  wrong\n";
  for (const auto& [format, counts] : tally) {
    std::printf("%-6s  %5d  %5d  %5d\n", format.c_str(), counts.first + counts.second, counts.first,
                counts.second);
  }
}

// The JPEG photos with an Exif date give the date the window's reader gives: its
// DateTimeOriginal, or when that is missing, its DateTimeDigitized. Those without are read
// for XMP, which the window's reader does not read: exiftool checks them below.
TEST(CaptureCorpus, JpegPhotosAgreeWithTheWindowsReader) {
  std::ifstream in(test::CorpusFile("expected-dates.tsv"));
  if (!in) GTEST_SKIP() << "no corpus at " << test::CorpusDir();
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::string path = test::CorpusFile(line.substr(0, line.find('\t')));
    SCOPED_TRACE(path);
    TExif exif;
    try {
      exif.ReadFromFile(path);
    } catch (const ExifReadError&) {
      // What was read before the failure counts, as in the batch run.
    }
    const CaptureTime time = Read(path);
    const std::string& expected =
        !exif.DateTimeOriginal().empty() ? exif.DateTimeOriginal() : exif.DateTimeDigitized();
    if (expected.empty()) continue;
    EXPECT_EQ(time.dateTime, expected);
    EXPECT_TRUE(time.found);
    {
      const std::string& model = exif.Model();
      EXPECT_EQ(time.model, model.substr(0, model.find_last_not_of(' ') + 1));  // trimmed
    }
  }
}

// Every corpus file and camera file cut short and with bytes changed at random in its first
// 64 KiB gives a clean outcome, a date or none: no crash, no hang (the test's timeout), no
// exception.
TEST(CaptureCorpus, DamagedFilesEndCleanly) {
  std::mt19937 random(20260101);
  test::TempDir dir;
  std::vector<test::CameraFile> files = test::CameraFiles();
  for (const std::string& path : test::FormatsFiles())
    files.push_back({path, test::ReadFile(path)});
  for (const test::CameraFile& file : files) {
    SCOPED_TRACE(file.name);
    const std::string bytes = file.bytes.substr(0, 64 * 1024);
    for (int variant = 0; variant < 24; ++variant) {
      std::string damaged = bytes;
      if (variant % 2 == 0) {
        damaged.resize(random() % (bytes.size() + 1));
      } else {
        for (int flips = 0; flips < 8 && !damaged.empty(); ++flips)
          damaged[random() % damaged.size()] = static_cast<char>(random());
      }
      // A new file each time: rewriting one in place makes ext4 flush it at every close.
      std::filesystem::remove(dir / "damaged");
      EXPECT_NO_THROW(ReadCaptureTime(dir.Write("damaged", damaged))) << "variant " << variant;
      EXPECT_NO_THROW(ReadXmpSidecar(dir / "damaged")) << "variant " << variant;
    }
  }
}

// exiftool's -j output: an array of one object a file, its values strings or numbers; a
// number or a list is kept as its JSON text.
using Tags = std::map<std::string, std::string>;

std::vector<Tags> ParseExiftoolJson(const std::string& json) {
  std::vector<Tags> files;
  for (const auto& file : nlohmann::json::parse(json)) {
    Tags tags;
    for (const auto& [key, value] : file.items())
      tags[key] = value.is_string() ? value.get<std::string>() : value.dump();
    files.push_back(std::move(tags));
  }
  return files;
}

// What the reader must give, from exiftool's groups in the reader's order. A camera's own
// clock, as the formats without Exif keep it, comes as stored, without a zone.
Expected FromExiftool(const Tags& t) {
  auto get = [&](const char* key) {
    const auto it = t.find(key);
    return it == t.end() ? std::string() : it->second;
  };
  auto first = [&](std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
      if (!get(key).empty()) return get(key);
    }
    return std::string();
  };
  Expected e;
  e.model = first({"IFD0:Model", "Keys:Model", "UserData:Model", "CanonRaw:Model", "SigmaRaw:Model",
                   "XMP:NonRealTimeMetaDeviceModelName"});
  // A Sony clip's XML, which exiftool reads as XMP.
  const std::string clip = get("XMP:NonRealTimeMetaCreationDateValue");
  const std::string original = first({"ExifIFD:DateTimeOriginal", "IFD0:DateTimeOriginal"});
  const std::string zoned =
      first({"Keys:CreationDate", "UserData:DateTimeOriginal", "H264:DateTimeOriginal"});
  const std::string clock = first({"RIFF:DateTimeOriginal", "DV:DateTimeOriginal",
                                   "CanonRaw:DateTimeOriginal", "SigmaRaw:DateTimeOriginal"});
  std::string xmp = first({"XMP-exif:DateTimeOriginal", "XMP-photoshop:DateCreated"});
  // A date alone is a capture time only with the IPTC time of day of the same file.
  const std::string iptcTime = get("IPTC:TimeCreated");
  if (xmp.size() == 10) xmp = iptcTime.empty() ? "" : xmp + " " + iptcTime;
  if (xmp.empty() && !get("IPTC:DateCreated").empty() && !iptcTime.empty())
    xmp = get("IPTC:DateCreated") + " " + iptcTime;
  const std::string movie = get("QuickTime:CreateDate");
  if (!original.empty()) {
    e.found = true;
    e.dateTime = original;
    e.subSeconds = get("ExifIFD:SubSecTimeOriginal");
    e.offset = get("ExifIFD:OffsetTimeOriginal");
  } else if (!get("ExifIFD:CreateDate").empty()) {
    e.found = true;
    e.dateTime = get("ExifIFD:CreateDate");
    e.subSeconds = get("ExifIFD:SubSecTimeDigitized");
    e.offset = get("ExifIFD:OffsetTimeDigitized");
  } else if (!zoned.empty()) {
    TakeZonedDate(zoned, e);
  } else if (!clock.empty()) {
    e.found = true;
    e.dateTime = clock;
  } else if (!clip.empty()) {
    TakeZonedDate(clip, e);
  } else if (!xmp.empty()) {
    TakeZonedDate(xmp, e);
  } else if (!movie.empty() && !movie.starts_with("1904:01:01 00:00:00") &&
             !movie.starts_with("0000")) {
    TakeZonedDate(movie, e);
    e.utc = true;
    if (!get("QuickTime:TimeZone").empty()) InStoredZone(std::stoi(get("QuickTime:TimeZone")), e);
  }
  return e;
}

// Every file of the formats corpus and the JPEG corpus, and every camera file built for a
// format no sample exists for, as exiftool reads it: a new sample needs no hand-written
// expectation. Files that hold a date exiftool misses are the only exceptions.
TEST(CaptureCorpus, EveryFileAsExiftoolReadsIt) {
  if (std::system("exiftool -ver >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "exiftool is not installed (Debian: libimage-exiftool-perl)";
  std::vector<std::string> paths = test::FormatsFiles();
  if (paths.empty()) GTEST_SKIP() << "no formats corpus at " << test::FormatsDirs()[0];
  test::TempDir built;
  for (const test::CameraFile& file : test::CameraFiles())
    paths.push_back(built.Write(file.name, file.bytes));
  std::ifstream photos(test::CorpusFile("expected-dates.tsv"));
  for (std::string line; std::getline(photos, line);) {
    if (!line.empty() && line[0] != '#')
      paths.push_back(test::CorpusFile(line.substr(0, line.find('\t'))));
  }
  std::string files;
  for (const std::string& path : paths) files += " '" + path + "'";
  const std::string command =
      "TZ=UTC exiftool -j -n -G1 -a -api QuickTimeUTC -DateTimeOriginal -SubSecTimeOriginal "
      "-OffsetTimeOriginal -CreateDate -SubSecTimeDigitized -OffsetTimeDigitized -CreationDate "
      "-DateCreated -TimeCreated -TimeZone -Model -NonRealTimeMetaCreationDateValue "
      "-NonRealTimeMetaDeviceModelName" +
      files + " 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  ASSERT_TRUE(pipe);
  std::string json;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;)
    json.append(buffer, n);
  const auto read = ParseExiftoolJson(json);
  EXPECT_EQ(read.size(), paths.size()) << command;
  for (const Tags& tags : read) {
    const std::string path = tags.at("SourceFile");
    SCOPED_TRACE(path);
    Expected expected = FromExiftool(tags);
    ApplyOwnDate(std::filesystem::path(path).filename().string(), expected);
    ExpectSame(Read(path), expected);
  }
}

}  // namespace
}  // namespace fotarel::capture
