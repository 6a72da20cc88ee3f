// SPDX-License-Identifier: GPL-3.0-or-later
// The capture-time reader on small built ISO base media files: HEIF stills, CR3, videos.
#include <gtest/gtest.h>

#include <optional>

#include "CameraFiles.h"
#include "CaptureFixtures.h"
#include "TempDir.h"

// g++ 12 warns on designated initializers that leave members to their defaults, which is
// what the case tables below are written for.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace fotarel::capture {
namespace {

using namespace fixture;
using test::JpegBuilder;

const std::string kDate = "2004:05:06 07:08:09";

std::string Ftyp(std::string_view brand) {
  return Box("ftyp", std::string(brand) + Be(0, 4) + "mif1" + std::string(brand));
}

// How the iloc box and the file place the Exif item.
struct Heif {
  int ilocVersion = 0;
  int infeVersion = 2;
  int offsetSize = 4, lengthSize = 4, baseSize = 0;
  int method = 0;                       // 1: the data is in the meta box's idat
  std::uint64_t base = 0;               // taken off the extent offset, given as the base offset
  std::int64_t shift = 0;               // added to the extent offset, to point elsewhere
  std::optional<std::uint64_t> length;  // the extent length; default: the data's size
  bool exifItem = true;
  bool meta64 = false;  // the meta box with a 64-bit size
  int metaShortBy = 0;  // the meta box ends this many bytes before its last child does
  std::string brand = "heic";
};

std::string Infe(const Heif& h, std::uint32_t id, std::string_view type) {
  return FullBox("infe", h.infeVersion,
                 Be(id, h.infeVersion == 2 ? 2 : 4) + Be(0, 2) + std::string(type) + '\0');
}

std::string IlocItem(const Heif& h, std::uint32_t id, std::uint64_t offset, std::uint64_t length) {
  const int idSize = h.ilocVersion == 2 ? 4 : 2;
  std::string item = Be(id, idSize);
  if (h.ilocVersion > 0) item += Be(static_cast<std::uint64_t>(h.method), 2);
  item += Be(0, 2) + Be(h.base, h.baseSize) + Be(1, 2);
  return item + Be(offset, h.offsetSize) + Be(length, h.lengthSize);
}

// ftyp, meta (hdlr, iinf, [idat], iloc) and mdat with an image and then the Exif item data.
std::string HeifFile(const Heif& h, const std::string& exifData) {
  const std::string image = "image data";
  const std::string idat = h.method == 1 ? Box("idat", exifData) : "";
  auto build = [&](std::uint64_t exifAt, std::uint64_t imageAt) {
    std::string infes = Infe(h, 1, "hvc1");
    if (h.exifItem) infes += Infe(h, 7, "Exif");
    const std::string iinf = FullBox("iinf", 0, Be(h.exifItem ? 2 : 1, 2) + infes);
    const int count = h.exifItem ? 2 : 1;
    std::string items = IlocItem(h, 1, imageAt, image.size());
    if (h.exifItem) {
      items += IlocItem(h, 7, exifAt - h.base + static_cast<std::uint64_t>(h.shift),
                        h.length.value_or(exifData.size()));
    }
    const std::string iloc =
        FullBox("iloc", h.ilocVersion,
                Be(static_cast<std::uint64_t>(h.offsetSize << 4 | h.lengthSize), 1) +
                    Be(static_cast<std::uint64_t>(h.baseSize << 4), 1) +
                    Be(count, h.ilocVersion == 2 ? 4 : 2) + items);
    const std::string hdlr = FullBox("hdlr", 0, Be(0, 4) + "pict" + std::string(13, '\0'));
    const std::string body = Be(0, 4) + hdlr + iinf + idat + iloc;
    std::string meta = h.meta64 ? Box64("meta", body) : Box("meta", body);
    if (h.metaShortBy) meta.replace(0, 4, Be(meta.size() - h.metaShortBy, 4));
    return Ftyp(h.brand) + meta + Box("mdat", image + (h.method == 1 ? "" : exifData));
  };
  // The sizes do not depend on the offsets: build once to learn where the data lands.
  const std::string first = build(0, 0);
  const std::uint64_t mdatBody =
      first.size() - image.size() - (h.method == 1 ? 0 : exifData.size());
  if (h.method == 1) {
    const std::uint64_t inIdat = 0;
    return build(inIdat, mdatBody);
  }
  return build(mdatBody + image.size(), mdatBody);
}

// The Exif item's data: the offset of the TIFF header after these 4 bytes, "Exif\0\0", TIFF.
std::string ExifItem(const std::string& tiff) {
  return Be(6, 4) + std::string("Exif\0\0", 6) + tiff;
}

TEST(CaptureHeif, TheExifItemThroughIinfAndIloc) {
  const std::string item = ExifItem(JpegBuilder()
                                        .ByteOrder(JpegBuilder::Order::MM)
                                        .Ifd0Text(0x0110, "Cam")
                                        .Date(kDate)
                                        .ExifText(0x9291, "042")
                                        .ExifText(0x9011, "-06:00")
                                        .Tiff());
  Want want = Found(kDate, "Cam", "HEIC");
  want.subSeconds = "042";
  want.offset = "-06:00";
  const Want none = {.format = "HEIC"};
  const std::size_t tiffHeader = 4 + 6 + 8;
  ExpectCases({
      {"iloc version 0", HeifFile({}, item), want},
      {"iloc version 1 with a base offset",
       HeifFile({.ilocVersion = 1, .baseSize = 4, .base = 40}, item), want},
      {"iloc version 2, item ids of 32 bits", HeifFile({.ilocVersion = 2, .infeVersion = 3}, item),
       want},
      {"64-bit extent offset and length", HeifFile({.offsetSize = 8, .lengthSize = 8}, item), want},
      {"extent length 0: to the end of the file", HeifFile({.length = 0}, item), want},
      {"construction method 1: in the meta box's idat",
       HeifFile({.ilocVersion = 1, .method = 1}, item), want},
      {"meta box of 64-bit size", HeifFile({.meta64 = true}, item), want},
      {"AVIF", HeifFile({.brand = "avif"}, item),
       [&] {
         Want avif = want;
         avif.format = "AVIF";
         return avif;
       }()},
      {"no Exif item", HeifFile({.exifItem = false}, item), none},
      {"iloc pointing outside the file", HeifFile({.shift = 1 << 20}, item), none},
      {"base and extent offsets that wrap around to the data",
       HeifFile({.ilocVersion = 1, .offsetSize = 8, .baseSize = 8, .base = ~std::uint64_t{15}},
                item),
       none},
      {"extent running past the end of the file", HeifFile({.length = item.size() + 1}, item),
       none},
      {"extent ending inside its TIFF: nothing after it is read",
       HeifFile({.length = tiffHeader}, item), none},
      {"iloc running past the end of its meta box", HeifFile({.metaShortBy = 8}, item), none},
      {"Exif offset past the item",
       HeifFile({}, Be(1000, 4) + std::string("Exif\0\0", 6) + JpegBuilder().Date(kDate).Tiff()),
       none},
  });
}

std::string Mvhd(int version, std::uint64_t seconds) {
  const int n = version == 1 ? 8 : 4;
  return FullBox("mvhd", version,
                 Be(seconds, n) + Be(seconds, n) + Be(600, 4) + Be(0, n) + std::string(80, '\0'));
}

// QuickTime metadata: hdlr, keys (names) and ilst (values by the names' index, from 1).
std::string Keys(const std::vector<std::pair<std::string, std::string>>& entries,
                 bool versioned = false) {
  std::string names, values;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    names += Be(8 + entries[i].first.size(), 4) + "mdta" + entries[i].first;
    values += Box(Be(i + 1, 4), Box("data", Be(1, 4) + Be(0, 4) + entries[i].second));
  }
  const std::string hdlr = FullBox("hdlr", 0, Be(0, 4) + "mdta" + std::string(13, '\0'));
  const std::string body =
      hdlr + FullBox("keys", 0, Be(entries.size(), 4) + names) + Box("ilst", values);
  return Box("meta", versioned ? Be(0, 4) + body : body);
}

const std::string kCreation = "com.apple.quicktime.creationdate";
const std::string kModel = "com.apple.quicktime.model";

std::string Movie(std::string_view brand, const std::string& moovBody) {
  return Box("ftyp", std::string(brand) + Be(0, 4) + std::string(brand)) + Box("mdat", "frames") +
         Box("moov", moovBody);
}

Want Utc(std::string dateTime, std::string format = "") {
  return {true, std::move(dateTime), "", "+00:00", true, "", std::move(format)};
}
Want Local(std::string dateTime, std::string subSeconds, std::string offset,
           std::string model = "") {
  return {true,  std::move(dateTime), std::move(subSeconds), std::move(offset),
          false, std::move(model)};
}

TEST(CaptureVideo, WhichTimeWins) {
  const std::string mvhd = Mvhd(0, 3660681600);  // 2020-01-01 00:00:00 UTC
  const std::string apple = "2019-07-24T11:25:40+0300";
  ExpectCases({
      {"mvhd version 0", Movie("isom", mvhd), Utc("2020:01:01 00:00:00", "MP4")},
      {"mvhd version 1, a leap day", Movie("qt  ", Mvhd(1, 3792054896)),
       Utc("2024:02:29 12:34:56", "MOV")},
      {"mvhd version 1, past 32 bits", Movie("3gp5", Mvhd(1, 6190387200)),
       Utc("2100:03:01 00:00:00", "3GP")},
      {"mvhd counts from 1904", Movie("M4V ", Mvhd(0, 86400)), Utc("1904:01:02 00:00:00", "M4V")},
      {"mvhd of zero is no date", Movie("qt  ", Mvhd(0, 0)), {.format = "MOV"}},
      {"mvhd of the Unix epoch is no date", Movie("isom", Mvhd(0, 2082844800)), {.format = "MP4"}},
      {"mvhd a second after the Unix epoch", Movie("isom", Mvhd(1, 2082844801)),
       Utc("1970:01:01 00:00:01")},
      {"QuickTime creation date and model over mvhd",
       Movie("qt  ", mvhd + Keys({{kModel, "iPhone 6"}, {kCreation, apple}})),
       Local("2019:07:24 11:25:40", "", "+03:00", "iPhone 6")},
      {"keys in a meta box with a version field",
       Movie("qt  ", mvhd + Keys({{kCreation, apple}}, true)),
       Local("2019:07:24 11:25:40", "", "+03:00")},
      {"creation date in UTC, with a fraction",
       Movie("qt  ", mvhd + Keys({{kCreation, "2019-07-24T08:25:40.25Z"}})),
       {true, "2019:07:24 08:25:40", "25", "+00:00", true}},
      {"creation date with a colon in the offset",
       Movie("qt  ", mvhd + Keys({{kCreation, "2019-07-24T11:25:40-05:30"}})),
       Local("2019:07:24 11:25:40", "", "-05:30")},
      {"a creation date that is no date gives way to mvhd",
       Movie("qt  ", mvhd + Keys({{kCreation, "yesterday"}})), Utc("2020:01:01 00:00:00")},
      {"udta date over mvhd",
       Movie("mp42", mvhd + Box("udta", Box("date", "2020-11-20T15:04:02+0100"))),
       Local("2020:11:20 15:04:02", "", "+01:00")},
      {"QuickTime creation date over the udta date",
       Movie("qt  ", mvhd + Box("udta", Box("date", "2020-11-20T15:04:02+0100")) +
                         Keys({{kCreation, apple}})),
       Local("2019:07:24 11:25:40", "", "+03:00")},
      {"QuickTime without ftyp", Box("mdat", "frames") + Box("moov", mvhd),
       Utc("2020:01:01 00:00:00", "MOV")},
      {"moov of 64-bit size", Box("ftyp", "isom") + Box64("moov", mvhd),
       Utc("2020:01:01 00:00:00")},
      {"moov of size 0, to the end of the file", Box("ftyp", "isom") + BoxToEnd("moov", mvhd),
       Utc("2020:01:01 00:00:00")},
      {"moov running past the end of the file",
       [&] {
         const std::string file = Movie("isom", mvhd);
         return file.substr(0, file.size() - 1);
       }(),
       {}},
      {"mvhd running past the end of moov",
       [&] {
         std::string moov = Box("moov", mvhd);
         moov.replace(0, 4, Be(moov.size() - 4, 4));
         return Box("ftyp", "isom") + moov + Be(0, 4);
       }(),
       {}},
  });
}

// CR3: the Canon box of the movie box holds CMT1 (IFD0) and CMT2 (the Exif IFD) as TIFF
// blocks; their Exif wins over the movie header.
// The maker a movie's own boxes name, for whose clock its header keeps; Sony's stored zone,
// which turns the header's UTC time into the camera's clock.
TEST(CaptureVideo, TheMakersBoxesAndSonysZone) {
  constexpr std::uint32_t k2330 = 3780775800;  // 2023-10-21 23:30:00 since 1904
  const struct Case {
    std::string_view name;
    std::string moovExtra;
    std::string dateTime, offset;
    bool utc;
    std::string maker, model;
  } cases[] = {
      {"none", "", "2023:10:21 23:30:00", "+00:00", true, "", ""},
      {"Canon's CNTH", test::MovieUserData("CNTH", "thumbnail"), "2023:10:21 23:30:00", "+00:00",
       true, "Canon", ""},
      {"Canon's CNMN names the model", test::MovieUserData("CNMN", std::string("Canon EOS 5D\0", 13)),
       "2023:10:21 23:30:00", "+00:00", true, "Canon", "Canon EOS 5D"},
      {"GoPro's firmware", test::MovieUserData("FIRM", "HD7.01.01.90.00"), "2023:10:21 23:30:00",
       "+00:00", true, "GoPro HD7.01.01.90.00", ""},
      {"DJI's model", test::MovieUserData("\xA9mdl", "FC6310"), "2023:10:21 23:30:00", "+00:00",
       true, "DJI", "FC6310"},
      {"Sony's zone, east", test::SonyZone(60), "2023:10:22 00:30:00", "+01:00", false, "", ""},
      {"Sony's zone, west", test::SonyZone(-330), "2023:10:21 18:00:00", "-05:30", false, "", ""},
      {"a zone no place has", test::SonyZone(20 * 60), "2023:10:21 23:30:00", "+00:00", true, "",
       ""},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CaptureTime t =
        ReadCaptureTime(dir.Write("clip.mov", test::MovieWithHeaderTime(k2330, c.moovExtra)));
    EXPECT_TRUE(t.found);
    EXPECT_EQ(t.dateTime, c.dateTime);
    EXPECT_EQ(t.offset, c.offset);
    EXPECT_EQ(t.utc, c.utc);
    EXPECT_TRUE(t.movieHeader);
    EXPECT_EQ(t.maker, c.maker);
    EXPECT_EQ(t.model, c.model);
  }
}

TEST(CaptureCr3, CanonBoxes) {
  const std::string canon("\x85\xc0\xb6\x87\x82\x0f\x11\xe0\x81\x11\xf4\xce\x46\x2b\x6a\x48", 16);
  const std::string cmt1 = Box("CMT1", JpegBuilder().Ifd0Text(0x0110, "Canon EOS R").Tiff());
  const std::string cmt2 = Box("CMT2", JpegBuilder()
                                           .Ifd0Text(0x9003, kDate)
                                           .Ifd0Text(0x9291, "54")
                                           .Ifd0Text(0x9011, "+08:00")
                                           .Tiff());
  const std::string mvhd = Mvhd(0, 3660681600);
  Want want = Local(kDate, "54", "+08:00", "Canon EOS R");
  want.format = "CR3";
  ExpectCases({
      {"CMT1 and CMT2", Movie("crx ", Box("uuid", canon + cmt1 + cmt2) + mvhd), want},
      {"another uuid box is not read",
       Movie("crx ", Box("uuid", std::string(16, 'x') + cmt1 + cmt2) + mvhd),
       Utc("2020:01:01 00:00:00", "CR3")},
  });
}

}  // namespace
}  // namespace fotarel::capture
