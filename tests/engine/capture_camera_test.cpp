// SPDX-License-Identifier: GPL-3.0-or-later
// The capture-time reader on the camera formats with no Exif of their own or no public sample:
// MRW, X3F, CRW, camera AVI, AVCHD streams and DV, built as cameras write them, one detail
// per case; and XMP dates, inside files and as a sidecar.
#include <gtest/gtest.h>

#include "CameraFiles.h"
#include "CaptureFixtures.h"

// g++ 12 warns on designated initializers that leave members to their defaults, which is
// what the case tables below are written for.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace fotarel::capture {
namespace {

using namespace fixture;
using test::JpegBuilder;

const std::string kDate = "2005:03:04 10:11:12";

Want Clock(std::string dateTime, std::string model, std::string format) {
  return {true, std::move(dateTime), "", "", false, std::move(model), std::move(format)};
}
Want Zoned(std::string dateTime, std::string offset, std::string format) {
  return {true, std::move(dateTime), "", std::move(offset), false, "", std::move(format)};
}

std::uint32_t Be32(std::string_view b) {
  return static_cast<std::uint32_t>(
      static_cast<unsigned char>(b[0]) << 24 | static_cast<unsigned char>(b[1]) << 16 |
      static_cast<unsigned char>(b[2]) << 8 | static_cast<unsigned char>(b[3]));
}

TEST(CaptureMrw, TheTiffBlockOfItsTtwBlock) {
  const std::string mrw = test::MinoltaMrw(kDate);
  const std::size_t ttw = mrw.find(std::string("\0TTW", 4));
  // The TIFF block ends with the Exif's texts, CreateDate last, after DateTimeOriginal.
  const std::size_t ttwEnd = ttw + 8 + Be32(mrw.substr(ttw + 4, 4));
  ExpectCases({
      {"as the camera writes it", mrw, Clock(kDate, "DYNAX 7D", "MRW")},
      {"cut inside the TTW block, after DateTimeOriginal", mrw.substr(0, ttwEnd - 10),
       Clock(kDate, "DYNAX 7D", "MRW")},
      {"no TTW block",
       Replaced(mrw, std::string("\0TTW", 4), std::string("\0TTX", 4)),
       {.format = "MRW"}},
      {"a block that claims more than the blocks hold",
       Replaced(mrw, std::string("\0PRD\0\0\0\x18", 8), std::string("\0PRD\x7F\0\0\0", 8)),
       {.format = "MRW"}},
  });
}

TEST(CaptureX3f, TheJpegPreviewsExifThenTheTimeProperty) {
  // The preview's Exif says otherwise than TIME, to tell which one was read.
  const std::string dp1 = test::SigmaX3f("1213180200", "SIGMA DP1",
                                         test::CameraJpeg("2008:06:11 19:30:00", "SIGMA DP1"));
  const std::string sd10 = test::SigmaX3f("1096545045", "SIGMA SD10");
  std::string pointerPastTheEnd = sd10;
  pointerPastTheEnd.replace(sd10.size() - 4, 4, std::string("\xFF\xFF\x00\x00", 4));
  ExpectCases({
      {"the preview's Exif wins", dp1, Clock("2008:06:11 19:30:00", "SIGMA DP1", "X3F")},
      {"a preview without Exif: TIME",
       test::SigmaX3f("1213180200", "SIGMA DP1", JpegBuilder().WithoutExif().Build()),
       Clock("2008:06:11 10:30:00", "SIGMA DP1", "X3F")},
      {"no preview: TIME", sd10, Clock("2004:09:30 11:50:45", "SIGMA SD10", "X3F")},
      {"TIME of zero is none",
       test::SigmaX3f("0", "SIGMA SD10"),
       {.model = "SIGMA SD10", .format = "X3F"}},
      {"TIME that is no number",
       test::SigmaX3f("12a45", "SIGMA SD10"),
       {.model = "SIGMA SD10", .format = "X3F"}},
      {"the directory pointer past the end", pointerPastTheEnd, {.format = "X3F"}},
      {"the directory cut short",
       sd10.substr(0, sd10.size() - 20) + sd10.substr(sd10.size() - 4),
       {.format = "X3F"}},
  });
}

TEST(CaptureCrw, TheTimeStampRecordInItsHeap) {
  const std::uint32_t seconds = 1114278876;  // 2005-04-23 17:54:36, the camera's clock
  const std::string crw = test::CanonCrw(seconds, "Canon PowerShot S40");
  // The root heap's table, after its data; its records' data offsets count from byte 26.
  const std::string lastFour = crw.substr(crw.size() - 4);
  ExpectCases({
      {"little-endian", crw, Clock("2005:04:23 17:54:36", "Canon PowerShot S40", "CRW")},
      {"big-endian", test::CanonCrw(seconds, "Canon PowerShot S40", true),
       Clock("2005:04:23 17:54:36", "Canon PowerShot S40", "CRW")},
      {"a time stamp of zero is none",
       test::CanonCrw(0, "Canon PowerShot S40"),
       {.model = "Canon PowerShot S40", .format = "CRW"}},
      {"the root table past the end",
       crw.substr(0, crw.size() - 4) + std::string("\xF0\xFF\xFF\x0F", 4),
       {.format = "CRW"}},
      {"the file cut before its table",
       crw.substr(0, crw.size() - 30) + lastFour,
       {.format = "CRW"}},
  });
}

// A heap whose record points at the heap itself: the walk ends, and what it found counts.
TEST(CaptureCrw, HeapsThatHoldThemselvesEnd) {
  std::string crw = "II" + Le(26, 4) + "HEAPCCDR" + Le(0x00010002, 4) + std::string(8, '\0');
  // The root heap: the time stamp's 12 bytes, then a table of two records: the time stamp and
  // a heap of type 0x3000 that is the whole root heap again.
  const std::string data = Le(1114278876, 4) + Le(0, 4) + Le(0, 4);
  const std::string table = Le(2, 2) + Le(0x180e, 2) + Le(12, 4) + Le(0, 4) + Le(0x300a, 2) +
                            Le(12 + 2 + 20 + 4, 4) + Le(0, 4);
  crw += data + table + Le(data.size(), 4);
  ExpectRead(crw, Clock("2005:04:23 17:54:36", "", "CRW"));
}

TEST(CaptureAvi, TheIditChunkInEachCamerasForm) {
  auto avi = [](std::string_view idit) { return test::CameraAvi(idit); };
  ExpectCases({
      {"the standard form", avi("SAT MAY 19 11:57:26 2007\n"),
       Clock("2007:05:19 11:57:26", "", "AVI")},
      {"in mixed case with a zero after it", avi(std::string("Mon Mar 10 15:04:43 2003\n\0", 26)),
       Clock("2003:03:10 15:04:43", "", "AVI")},
      {"a one-digit day", avi("Sun Jul  4 09:00:00 2004"), Clock("2004:07:04 09:00:00", "", "AVI")},
      {"Casio, minutes only, a slash after the day", avi("2005/11/28/ 09:19"),
       Clock("2005:11:28 09:19:00", "", "AVI")},
      {"Casio, in the afternoon", avi("2001/ 1/27  1:42PM"),
       Clock("2001:01:27 13:42:00", "", "AVI")},
      {"Casio, just after midnight", avi("2001/ 1/27 12:42AM"),
       Clock("2001:01:27 00:42:00", "", "AVI")},
      {"Casio, just after noon", avi("2001/ 1/27 12:42PM"),
       Clock("2001:01:27 12:42:00", "", "AVI")},
      {"Casio, in the morning", avi("2001/ 1/27 11:59AM"),
       Clock("2001:01:27 11:59:00", "", "AVI")},
      {"Konica, with dashes", avi(std::string("2002-12-16  15:35:01\0\0", 22)),
       Clock("2002:12:16 15:35:01", "", "AVI")},
      {"with colons", avi("2001:11:10 09:52:20"), Clock("2001:11:10 09:52:20", "", "AVI")},
      {"no date in it", avi("recorded yesterday"), {.format = "AVI"}},
      {"a date of zeros", avi("0000:00:00 00:00:00"), {.format = "AVI"}},
      {"no IDIT", avi(""), {.format = "AVI"}},
  });
}

TEST(CaptureAvi, TheExifOfAStreamsDataWins) {
  const std::string strd = test::FujifilmStrd("2007:06:12 18:02:44", "FinePix Z5fd");
  const std::string both = test::CameraAvi("SAT MAY 19 11:57:26 2007\n", strd);
  ExpectCases({
      {"Exif alone", test::CameraAvi("", strd),
       Clock("2007:06:12 18:02:44", "FinePix Z5fd", "AVI")},
      {"Exif over IDIT", both, Clock("2007:06:12 18:02:44", "FinePix Z5fd", "AVI")},
      {"stream data of another kind: IDIT", Replaced(both, "AVIF", "CASI"),
       Clock("2007:05:19 11:57:26", "", "AVI")},
      {"the file cut inside the header list",
       both.substr(0, both.find("IDIT") - 100),
       {.format = "AVI"}},
  });
}

TEST(CaptureTransportStream, TheMdpmOfTheFirstPictures) {
  const test::MdpmTime sony{2009, 5, 1, 12, 34, 56, 0x12};
  ExpectCases({
      {"192-byte packets, east of UTC", test::AvchdStream(sony),
       Zoned("2009:05:01 12:34:56", "+09:00", "M2TS")},
      {"188-byte packets", test::AvchdStream(sony, {.timeCodes = false}),
       Zoned("2009:05:01 12:34:56", "+09:00", "TS")},
      {"west of UTC, daylight saving on: an hour more",
       test::AvchdStream({2010, 7, 4, 20, 15, 0, 0x6A}),
       Zoned("2010:07:04 20:15:00", "-04:00", "M2TS")},
      {"a half hour", test::AvchdStream({2011, 1, 2, 3, 4, 5, 0x0B}),
       Zoned("2011:01:02 03:04:05", "+05:30", "M2TS")},
      {"the SEI across two packets", test::AvchdStream(sony, {.fillerBeforeSei = 112}),
       Zoned("2009:05:01 12:34:56", "+09:00", "M2TS")},
      {"the SEI in the second picture", test::AvchdStream(sony, {.seiInFirstPicture = false}),
       Zoned("2009:05:01 12:34:56", "+09:00", "M2TS")},
      {"a month that is no BCD",
       Replaced(test::AvchdStream(sony), "\x18\x12\x20\x09\x05", "\x18\x12\x20\x09\x1A"),
       {.format = "M2TS"}},
      {"no MDPM", Replaced(test::AvchdStream(sony), "MDPM", "MDPX"), {.format = "M2TS"}},
  });
}

TEST(CaptureDv, TheVauxPacksOfTheFrame) {
  const std::string frame = test::DvFrame(2004, 8, 30, 18, 42, 11);
  // Every sequence's VAUX blocks hold the date pack and the time pack right after it.
  const std::string datePack("\x62\xFF\xF0\xE8\x04", 5), timePack("\x63\xD2\x91\xC2\xD8", 5);
  auto everyPack = [&](std::string bytes, const std::string& from, const std::string& to) {
    for (auto at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + 1))
      bytes.replace(at, from.size(), to);
    return bytes;
  };
  const std::string none(5, '\xFF');
  std::string firstSequenceBlank = frame;
  for (auto at = frame.find(datePack); at < 150 * 80; at = frame.find(datePack, at + 1))
    firstSequenceBlank.replace(at, 10, none + none);
  ExpectCases({
      {"625/50", frame, Clock("2004:08:30 18:42:11", "", "DV")},
      {"a year of the 1990s", test::DvFrame(1998, 12, 24, 23, 59, 58),
       Clock("1998:12:24 23:59:58", "", "DV")},
      {"525/60",
       Replaced(frame, std::string("\x1F\x07\x00\xBF", 4), std::string("\x1F\x07\x00\x3F", 4)),
       Clock("2004:08:30 18:42:11", "", "DV")},
      {"the time pack not right after the date pack",
       everyPack(frame, datePack + timePack + none, datePack + none + timePack),
       {.format = "DV"}},
      {"a day that is no BCD",
       everyPack(frame, datePack, std::string("\x62\xFF\xFA\xE8\x04", 5)),
       {.format = "DV"}},
      {"unset packs in the first sequence, the date in the next", firstSequenceBlank,
       Clock("2004:08:30 18:42:11", "", "DV")},
      {"cut inside the first VAUX block", frame.substr(0, 3 * 80 + 10), {.format = "DV"}},
  });
}

}  // namespace
}  // namespace fotarel::capture
