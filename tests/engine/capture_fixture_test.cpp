// SPDX-License-Identifier: GPL-3.0-or-later
// The capture-time reader on small built files, one detail per case, for what the corpus
// lacks: JPEG, the TIFF-based RAW formats, RAF, PNG, WebP, and the failures.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>

#include "CameraFiles.h"
#include "CaptureFixtures.h"
#include "Exif.h"
#include "FormatsCorpus.h"

// g++ 12 warns on designated initializers that leave members to their defaults, which is
// what the case tables below are written for.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace fotarel::capture {
namespace {

using namespace fixture;
using test::JpegBuilder;
using O = JpegBuilder::Order;

const std::string kDate = "2004:05:06 07:08:09";
const std::string kOther = "1999:12:31 23:59:58";

Want WithSubSeconds(Want w, std::string subSeconds, std::string offset) {
  w.subSeconds = std::move(subSeconds);
  w.offset = std::move(offset);
  return w;
}

TEST(CaptureJpeg, DateTagsInTheirOrder) {
  ExpectCases({
      {"shutter moment with sub-seconds and offset",
       Camera(kDate).ExifText(0x9291, "042").ExifText(0x9011, "+02:00").Build(),
       WithSubSeconds(Found(kDate, "Cam", "JPEG"), "042", "+02:00")},
      {"DateTimeOriginal wins over a later CreateDate",
       Camera(kDate).ExifText(0x9004, kOther).ExifText(0x9292, "11").Build(), Found(kDate)},
      {"CreateDate first in the directory still loses",
       JpegBuilder().Ifd0Text(0x0110, "Cam").ExifText(0x9004, kOther).Date(kDate).Build(),
       Found(kDate)},
      {"CreateDate, with its own sub-seconds and offset, when DateTimeOriginal is missing",
       JpegBuilder()
           .Ifd0Text(0x0110, "Cam")
           .ExifText(0x9004, kOther)
           .ExifText(0x9292, "5")
           .ExifText(0x9012, "-05:00")
           .ExifText(0x9291, "9")
           .Build(),
       WithSubSeconds(Found(kOther), "5", "-05:00")},
      {"a DateTimeOriginal of zeros is none",
       Camera("0000:00:00 00:00:00").ExifText(0x9004, kOther).Build(), Found(kOther)},
      {"a blank DateTimeOriginal is none",
       Camera("    :  :     :  :  ").ExifText(0x9004, kOther).Build(), Found(kOther)},
      {"zeros everywhere: no date, the model still read",
       Camera("0000:00:00 00:00:00").Build(),
       {.model = "Cam"}},
      {"a later Exif pointer replaces one past the end",
       JpegBuilder().Ifd0Text(0x0110, "Cam").Ifd0Raw(0x8769, 4, 1, 0x7000).Date(kDate).Build(),
       Found(kDate)},
      {"model trimmed of trailing spaces", Camera(kDate, "EOS 5D   ").Build(),
       Found(kDate, "EOS 5D")},
      {"byte-order mark neither II nor MM is read as II",
       [] {
         std::string b = Camera(kDate).Build();
         b.replace(Camera(kDate).TiffBase(), 2, "XX");
         return b;
       }(),
       Found(kDate)},
      {"big-endian", Camera(kDate).ByteOrder(O::MM).Build(), Found(kDate)},
      {"no Exif segment", JpegBuilder().WithoutExif().Build(), {.format = "JPEG"}},
  });
}

// The one walk of the marker segments, under both the window's reader and the reader of
// every format: any number of 0xFF fill bytes before a marker, markers without a length, and
// the start of scan, after which no Exif is looked for.
TEST(CaptureJpeg, TheMarkerWalkOfBothReaders) {
  const std::string photo = Camera(kDate).Jfif().Build();
  auto after = [&](std::string_view markers) {
    return photo.substr(0, 2) + std::string(markers) + photo.substr(2);
  };
  using namespace std::string_view_literals;
  struct Case {
    std::string_view name;
    std::string bytes;
    bool dated;
  } cases[] = {
      {"a fill byte", Camera(kDate).Jfif().FillBytes(1).Build(), true},
      {"two fill bytes", Camera(kDate).Jfif().FillBytes(2).Build(), true},
      {"seven fill bytes", Camera(kDate).Jfif().FillBytes(7).Build(), true},
      {"a restart marker", after("\xFF\xD3"sv), true},
      {"a TEM marker", after("\xFF\x01"sv), true},
      {"a restart marker after fill bytes", after("\xFF\xFF\xD0"sv), true},
      {"the start of scan before the Exif", after("\xFF\xDA\x00\x02"sv), false},
      {"the end of image before the Exif", after("\xFF\xD9"sv), false},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Write("photo.jpg", c.bytes);
    TExif exif;
    exif.ReadFromFile(path);
    EXPECT_EQ(exif.HasExif(), c.dated);
    EXPECT_EQ(exif.DateTimeOriginal(), c.dated ? kDate : "");
    ExpectRead(c.bytes, c.dated ? Found(kDate, "Cam", "JPEG") : Want{.format = "JPEG"});
  }
  // Past an Exif without a date, on to the XMP, fill bytes between.
  Want fromXmp = Found("2010:10:21 11:22:48", "Cam", "JPEG");
  fromXmp.offset = "+01:00";
  ExpectRead(JpegBuilder()
                 .Ifd0Text(0x0110, "Cam")
                 .FillBytes(3)
                 .Xmp(test::XmpPacket(" exif:DateTimeOriginal=\"2010-10-21T11:22:48+01:00\""))
                 .Build(),
             fromXmp);
}

// A text whose offset points past the end of the APP1 segment is not read, even where the
// file goes on.
TEST(CaptureJpeg, TextsEndWithTheirSegment) {
  const JpegBuilder b = JpegBuilder().Ifd0Text(0x0110, "Cam");
  std::string bytes = JpegBuilder(b).ExifRaw(0x9003, 2, 20, 0).Build();
  const std::uint32_t outside = static_cast<std::uint32_t>(bytes.size() - b.TiffBase());
  bytes = JpegBuilder(b).ExifRaw(0x9003, 2, 20, outside).Build() + kDate + '\0';
  ExpectRead(bytes, {.model = "Cam"});
}

// The TIFF block as a file: the header's magic number names the format, and IFD0 stands
// wherever the header points.
TEST(CaptureTiff, RawFormatsAndWhereIfd0Stands) {
  auto patched = [](std::string tiff, std::size_t at, std::string_view bytes) {
    tiff.replace(at, bytes.size(), bytes);
    return tiff;
  };
  using namespace std::string_view_literals;
  ExpectCases({
      {"TIFF", Camera(kDate).Tiff(), Found(kDate, "Cam", "TIFF")},
      {"IFD0 at 0x40", Camera(kDate).Ifd0At(0x40).Tiff(), Found(kDate, "Cam", "TIFF")},
      {"big-endian, IFD0 at 0x100", Camera(kDate).ByteOrder(O::MM).Ifd0At(0x100).Tiff(),
       Found(kDate, "Cam", "TIFF")},
      {"CR2: IFD0 at 16 after the CR mark",
       patched(Camera(kDate).Ifd0At(16).Tiff(), 8, "CR\x02\x00\x00\x00\x00\x00"sv),
       Found(kDate, "Cam", "CR2")},
      {"ORF, IIRO", patched(Camera(kDate).Ifd0At(0x20).Tiff(), 0, "IIRO"),
       Found(kDate, "Cam", "ORF")},
      {"ORF, MMOR", patched(Camera(kDate).ByteOrder(O::MM).Tiff(), 0, "MMOR"),
       Found(kDate, "Cam", "ORF")},
      {"RW2, IIU", patched(Camera(kDate).Ifd0At(0x18).Tiff(), 0, "IIU\0"sv),
       Found(kDate, "Cam", "RW2")},
      {"DNG", Camera(kDate).Ifd0Raw(0xC612, 1, 4, 0x0401).Tiff(), Found(kDate, "Cam", "DNG")},
      {"DateTimeOriginal in IFD0 alone (TIFF/EP)",
       JpegBuilder().Ifd0Text(0x0110, "Cam").Ifd0Text(0x9003, kDate).Tiff(), Found(kDate)},
      {"the Exif IFD wins over IFD0", Camera(kDate).Ifd0Text(0x9003, kOther).Tiff(), Found(kDate)},
      {"an Exif pointer past the end",
       // IFD0's second entry, the Exif pointer, has its value field at 30.
       patched(Camera(kDate).Tiff(), 30, Le(0xFFFFFF00, 4)),
       {.model = "Cam"}},
      {"a head of 8 bytes", Camera(kDate).Tiff().substr(0, 8), {}},
  });
}

// A RAW head whose directory runs past the end of the file keeps the entries before the cut.
TEST(CaptureTiff, DirectoryCutShortKeepsWhatCameBefore) {
  std::string tiff = Camera(kDate).Tiff();
  // IFD0 holds Model and the Exif pointer, so the Exif IFD's count stands at 8+2+24+4.
  tiff.replace(38, 2, Le(3000, 2));
  ExpectRead(tiff, Found(kDate));
}

std::string RafHeader(std::uint32_t jpegAt, std::uint32_t jpegLength) {
  std::string h = "FUJIFILMCCD-RAW 0201FF129502X-T1";
  h.resize(84, '\0');
  h += Be(jpegAt, 4) + Be(jpegLength, 4);
  h.resize(jpegAt < 160 ? jpegAt : 160, '\0');
  return h;
}

TEST(CaptureRaf, TheHeaderPointsAtAJpeg) {
  const std::string jpeg = Camera(kDate).Build();
  const auto n = static_cast<std::uint32_t>(jpeg.size());
  ExpectCases({
      {"JPEG at 160", RafHeader(160, n) + jpeg, Found(kDate, "Cam", "RAF")},
      {"JPEG pointer past the end", RafHeader(160, n), {.format = "RAF"}},
      {"JPEG length ends before the Exif", RafHeader(160, 8) + jpeg, {.format = "RAF"}},
  });
}

// PNG: chunks of length, type, data and CRC (left 0: the reader does not check it).
std::string Chunk(std::string_view type, std::string_view data) {
  return Be(data.size(), 4) + std::string(type) + std::string(data) + Be(0, 4);
}
std::string Png(const std::string& chunks) {
  return "\x89PNG\r\n\x1A\n" + Chunk("IHDR", std::string(13, '\1')) + chunks + Chunk("IEND", "");
}

// The legacy profile: "\nexif\n", the length in 8 columns, then hex in lines of 72.
std::string HexProfile(std::string_view bytes, bool upper = false) {
  char length[16];
  std::snprintf(length, sizeof length, "%8zu", bytes.size());
  std::string text = "\nexif\n" + std::string(length) + "\n";
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    text += digits[b >> 4];
    text += digits[b & 15];
    if (i % 36 == 35) text += '\n';
  }
  return text + "\n";
}

std::string Deflated(std::string_view text) {
  uLongf n = compressBound(text.size());
  std::string out(n, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(text.data()),
           text.size());
  out.resize(n);
  return out;
}

const std::string kKeyword = std::string("Raw profile type exif") + '\0';

TEST(CapturePng, ExifChunkAndTheLegacyTextChunks) {
  const std::string tiff = Camera(kDate).ExifText(0x9291, "37").Tiff();
  const std::string app1 = std::string("Exif\0\0", 6) + tiff;
  // A long description before the date: the decoder must go on past its first part.
  const std::string large =
      Camera(kDate).ExifText(0x9291, "37").Ifd0Text(0x010E, std::string(10000, 'x')).Tiff();
  const Want want = WithSubSeconds(Found(kDate, "Cam", "PNG"), "37", "");
  const std::string idat = Chunk("IDAT", "xxxx");
  ExpectCases({
      {"eXIf before the image data", Png(Chunk("eXIf", tiff) + idat), want},
      {"eXIf after the image data", Png(idat + Chunk("eXIf", tiff)), want},
      {"eXIf with an Exif header", Png(Chunk("eXIf", app1)), want},
      {"tEXt, lower-case hex", Png(Chunk("tEXt", kKeyword + HexProfile(tiff)) + idat), want},
      {"tEXt, upper-case hex with an Exif header",
       Png(Chunk("tEXt", kKeyword + HexProfile(app1, true))), want},
      {"zTXt", Png(Chunk("zTXt", kKeyword + '\0' + Deflated(HexProfile(app1)))), want},
      {"iTXt, not compressed",
       Png(Chunk("iTXt", kKeyword + std::string(4, '\0') + HexProfile(tiff))), want},
      {"iTXt, compressed, with a language",
       Png(Chunk("iTXt",
                 kKeyword + std::string("\1\0en\0Exif\0", 10) + Deflated(HexProfile(tiff)))),
       want},
      {"zTXt, the date 10 KiB into the profile",
       Png(Chunk("zTXt", kKeyword + '\0' + Deflated(HexProfile(large)))), want},
      {"tEXt, the date 10 KiB into the profile", Png(Chunk("tEXt", kKeyword + HexProfile(large))),
       want},
      {"another keyword",
       Png(Chunk("tEXt", "Comment" + std::string(1, '\0') + HexProfile(tiff))),
       {.format = "PNG"}},
      {"hex broken before the date",
       [&] {
         std::string text = HexProfile(tiff);
         text[text.find('\n', 7) + 20] = 'g';
         return Png(Chunk("tEXt", kKeyword + text));
       }(),
       {.format = "PNG"}},
      {"eXIf past the end of the file",
       [&] {
         std::string png = Png(Chunk("eXIf", tiff));
         return png.substr(0, png.size() - 20);
       }(),
       {.format = "PNG"}},
  });
}

// WebP: RIFF chunks of type, little-endian size and data, padded to an even length.
std::string RiffChunk(std::string_view type, std::string_view data) {
  std::string out = std::string(type) + Le(data.size(), 4) + std::string(data);
  if (data.size() % 2) out += '\0';
  return out;
}
std::string WebP(const std::string& chunks) {
  return "RIFF" + Le(4 + chunks.size(), 4) + "WEBP" + chunks;
}

TEST(CaptureWebP, ExifChunk) {
  const std::string tiff = Camera(kDate).ByteOrder(O::MM).Tiff();
  const std::string vp8x = RiffChunk("VP8X", std::string(10, '\0'));
  const std::string odd = RiffChunk("VP8L", std::string(7, 'x'));
  ExpectCases({
      {"after an odd-sized chunk", WebP(vp8x + odd + RiffChunk("EXIF", tiff)),
       Found(kDate, "Cam", "WEBP")},
      {"with an Exif header", WebP(vp8x + RiffChunk("EXIF", std::string("Exif\0\0", 6) + tiff)),
       Found(kDate)},
      {"no EXIF chunk", WebP(vp8x + odd), {.format = "WEBP"}},
      {"EXIF chunk past the end",
       WebP(vp8x + RiffChunk("EXIF", tiff)).substr(0, 12 + vp8x.size() + 30),
       {}},
  });
}

TEST(CaptureContent, TheContentDecidesNotTheName) {
  ExpectRead(Camera(kDate).Tiff(), Found(kDate, "Cam", "TIFF"), "photo.jpg");
  ExpectRead(Camera(kDate).Build(), Found(kDate, "Cam", "JPEG"), "photo.nef");
  for (std::string_view bytes : {"", "plain text, not a photo", "\xFF"}) {
    SCOPED_TRACE(bytes);
    ExpectRead(std::string(bytes), {}, "photo.jpg");
  }
}

// The open refused: an exception with the errno, never "no date".
TEST(CaptureErrors, OpenRefusedThrowsWithTheErrno) {
  test::TempDir dir;
  struct ErrorCase {
    std::string_view name;
    std::string path;
    int error;
  };
  std::vector<ErrorCase> cases = {
      {"gone", dir / "missing.jpg", ENOENT},
      {"a folder", dir.Mkdir("folder.jpg"), EISDIR},
  };
  if (geteuid() != 0) {  // root reads any file whatever its mode
    const std::string locked = dir.Write("locked.jpg", Camera(kDate).Build());
    ::chmod(locked.c_str(), 0);
    cases.push_back({"no permission", locked, EACCES});
  }
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      ReadCaptureTime(c.path);
      ADD_FAILURE() << "no exception";
    } catch (const CaptureReadError& e) {
      EXPECT_EQ(e.error(), c.error);
      EXPECT_NE(std::string(e.what()).find(c.path), std::string::npos) << e.what();
    }
  }
}

// The command line lists files by these; every file of the formats corpus, and every camera
// file of the formats without a sample, must be among them. A sidecar (XMP, a clip's XML) is
// no photo.
TEST(CaptureContent, KnownExtensionsCoverTheFormatsCorpus) {
  const auto& known = KnownExtensions();
  std::vector<std::string> names = test::FormatsFiles();
  for (const test::CameraFile& file : test::CameraFiles()) names.push_back(file.name);
  for (const std::string& name : names) {
    std::string ext = std::filesystem::path(name).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    SCOPED_TRACE(name);
    const bool sidecar = ext == ".xmp" || ext == ".xml";
    EXPECT_EQ(std::find(known.begin(), known.end(), ext.substr(1)) != known.end(), !sidecar);
  }
  for (std::string_view ext : known) {
    EXPECT_EQ(ext.find('.'), std::string_view::npos);
    EXPECT_TRUE(std::none_of(ext.begin(), ext.end(), [](char c) { return std::isupper(c); }));
  }
}

}  // namespace
}  // namespace fotarel::capture
