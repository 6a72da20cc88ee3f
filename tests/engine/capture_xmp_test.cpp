// SPDX-License-Identifier: GPL-3.0-or-later
// XMP's capture dates, read only where the Exif holds none: inside JPEG, TIFF, PNG, HEIF and
// WebP, and as a sidecar of its own.
#include <gtest/gtest.h>

#include <cerrno>

#include "CameraFiles.h"
#include "CaptureFixtures.h"

// g++ 12 warns on designated initializers that leave members to their defaults, which is
// what the case tables below are written for.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace fotarel::capture {
namespace {

using namespace fixture;
using test::JpegBuilder;
using test::XmpPacket;

const std::string kOriginal = " exif:DateTimeOriginal=\"2010-10-21T11:22:48+01:00\"";
const std::string kCreated = " photoshop:DateCreated=\"2009-01-02T03:04:05\"";

Want Xmp(std::string dateTime, std::string subSeconds, std::string offset, bool utc = false,
         std::string format = "") {
  return {true, std::move(dateTime), std::move(subSeconds), std::move(offset), utc,
          "",   std::move(format)};
}

std::string JpegXmp(const std::string& packet) {
  return JpegBuilder().WithoutExif().Xmp(packet).Build();
}

// What a packet may say, in a JPEG.
TEST(CaptureXmp, ThePropertiesAndTheirForms) {
  const Want original = Xmp("2010:10:21 11:22:48", "", "+01:00");
  ExpectCases({
      {"an attribute", JpegXmp(XmpPacket(kOriginal)), original},
      {"in single quotes", JpegXmp(XmpPacket(" exif:DateTimeOriginal='2010-10-21T11:22:48+01:00'")),
       original},
      {"an element",
       JpegXmp(XmpPacket("",
                         "   <exif:DateTimeOriginal>\n    2010-10-21T11:22:48+01:00\n"
                         "   </exif:DateTimeOriginal>\n")),
       original},
      {"DateTimeOriginal over DateCreated, whichever comes first",
       JpegXmp(XmpPacket(kCreated + kOriginal)), original},
      {"DateCreated alone", JpegXmp(XmpPacket(kCreated)), Xmp("2009:01:02 03:04:05", "", "")},
      {"DateCreated when DateTimeOriginal is no date",
       JpegXmp(XmpPacket(" exif:DateTimeOriginal=\"unknown\"" + kCreated)),
       Xmp("2009:01:02 03:04:05", "", "")},
      {"in Exif's colon form", JpegXmp(XmpPacket(" exif:DateTimeOriginal=\"2002:07:13 15:58:28\"")),
       Xmp("2002:07:13 15:58:28", "", "")},
      {"in the colon form with a zone",
       JpegXmp(XmpPacket(" photoshop:DateCreated=\"2002:07:13 15:58:28-04:00\"")),
       Xmp("2002:07:13 15:58:28", "", "-04:00")},
      {"dashes and colons mixed are no date",
       JpegXmp(XmpPacket(" exif:DateTimeOriginal=\"2002-07:13 15:58:28\"")),
       {.format = "JPEG"}},
      {"a fraction and UTC",
       JpegXmp(XmpPacket(" exif:DateTimeOriginal=\"2010-10-21T10:22:48.125Z\"")),
       Xmp("2010:10:21 10:22:48", "125", "+00:00", true)},
      {"without seconds", JpegXmp(XmpPacket(" exif:DateTimeOriginal=\"2010-10-21T11:22-05:00\"")),
       Xmp("2010:10:21 11:22", "", "-05:00")},
      {"a fraction without seconds",
       JpegXmp(XmpPacket(" exif:DateTimeOriginal=\"2010-10-21T11:22.5\"")),
       {.format = "JPEG"}},
      {"a date alone is no capture time: no midnight made up",
       JpegXmp(XmpPacket(" photoshop:DateCreated=\"2003-08-31\"")), {.format = "JPEG"}},
      {"a year alone is no date",
       JpegXmp(XmpPacket(" photoshop:DateCreated=\"2003\"")),
       {.format = "JPEG"}},
      {"another namespace's property of the same name",
       JpegXmp(XmpPacket(" exifEX:DateTimeOriginal=\"2010-10-21T11:22:48+01:00\"")),
       {.format = "JPEG"}},
      {"another property that ends so",
       JpegXmp(XmpPacket(" myexif:DateTimeOriginal=\"2010-10-21T11:22:48+01:00\"")),
       {.format = "JPEG"}},
      {"a value too long for a date",
       JpegXmp(
           XmpPacket(" exif:DateTimeOriginal=\"2010-10-21T11:22:48" + std::string(80, ' ') + "\"")),
       {.format = "JPEG"}},
  });
}

// A date without its time of day is a capture time only with the time of day the same file
// holds: IPTC's TimeCreated.
TEST(CaptureXmp, ADateAloneTakesTheTimeOfDayOfTheFile) {
  const auto jpeg = [](std::string_view xmpDate, std::string_view iptcDate,
                       std::string_view iptcTime) {
    JpegBuilder b;
    b.WithoutExif().SegmentBefore(0xED, test::PhotoshopIptc(iptcDate, iptcTime));
    if (!xmpDate.empty())
      b.Xmp(XmpPacket(" photoshop:DateCreated=\"" + std::string(xmpDate) + "\""));
    return b.Build();
  };
  const Want none{.format = "JPEG"};
  ExpectCases({
      {"XMP date, IPTC time with its zone", jpeg("2006-10-29", "20061029", "062751-0500"),
       Xmp("2006:10:29 06:27:51", "", "-05:00")},
      {"XMP date, IPTC time without a zone", jpeg("2006-10-29", "", "062751"),
       Xmp("2006:10:29 06:27:51", "", "")},
      {"XMP date, no IPTC time", jpeg("2006-10-29", "20061029", ""), none},
      {"XMP date and time: the IPTC time is not asked",
       jpeg("2006-10-29T08:00:00", "20061029", "062751-0500"), Xmp("2006:10:29 08:00:00", "", "")},
      {"IPTC alone, date and time", jpeg("", "20061029", "062751+0100"),
       Xmp("2006:10:29 06:27:51", "", "+01:00")},
      {"IPTC date alone", jpeg("", "20061029", ""), none},
      {"IPTC time that is no time", jpeg("", "20061029", "06:27"), none},
      {"IPTC date that is no date", jpeg("", "2006-10-", "062751"), none},
  });
}

// The packet is read a window at a time: a property on a window's edge is whole in the next,
// wherever the edge falls in it (the windows are 8 KiB).
TEST(CaptureXmp, APropertyAcrossTheReadersWindows) {
  for (std::size_t before = 7700; before < 8300; before += 7) {
    SCOPED_TRACE(before);
    const std::string packet = XmpPacket(std::string(before, ' ') + kOriginal);
    ExpectRead(JpegXmp(packet), Xmp("2010:10:21 11:22:48", "", "+01:00"));
    ExpectRead(test::PngWithXmp(packet), Xmp("2010:10:21 11:22:48", "", "+01:00"));
  }
}

// The Exif's date wins; the XMP is read only when the Exif has none.
TEST(CaptureXmp, InEveryContainerOnlyWithoutAnExifDate) {
  const std::string packet = XmpPacket(kOriginal);
  const Want xmp = Xmp("2010:10:21 11:22:48", "", "+01:00");
  auto in = [](Want w, std::string format) {
    w.format = std::move(format);
    return w;
  };
  const std::string exif = "2004:05:06 07:08:09";
  const std::string xmpSegment = std::string("http://ns.adobe.com/xap/1.0/\0", 29) + packet;
  ExpectCases({
      {"JPEG, the Exif's date first", Camera(exif).Xmp(packet).Build(), Found(exif, "Cam", "JPEG")},
      {"JPEG, an Exif without a date", JpegBuilder().Ifd0Text(0x0110, "Cam").Xmp(packet).Build(),
       [&] {
         Want w = in(xmp, "JPEG");
         w.model = "Cam";
         return w;
       }()},
      {"JPEG, the XMP before an Exif without a date",
       JpegBuilder().SegmentBefore(0xE1, xmpSegment).Ifd0Text(0x0110, "Cam").Build(),
       [&] {
         Want w = in(xmp, "JPEG");
         w.model = "Cam";
         return w;
       }()},
      {"JPEG, the XMP before an Exif with a date",
       Camera(exif).SegmentBefore(0xE1, xmpSegment).Build(), Found(exif, "Cam", "JPEG")},
      {"TIFF", JpegBuilder().Ifd0Bytes(0x02BC, 1, packet).Tiff(), in(xmp, "TIFF")},
      {"TIFF with an Exif date", Camera(exif).Ifd0Bytes(0x02BC, 1, packet).Tiff(),
       Found(exif, "Cam", "TIFF")},
      {"TIFF, the packet past the end",
       JpegBuilder().Ifd0Bytes(0x02BC, 1, packet).Tiff().substr(0, 200),
       {.format = "TIFF"}},
      {"PNG", test::PngWithXmp(packet), in(xmp, "PNG")},
      {"PNG, compressed against XMP's rules",
       Replaced(test::PngWithXmp(packet), std::string("xmp\0\0", 5), std::string("xmp\0\1", 5)),
       {.format = "PNG"}},
      {"HEIF", test::HeifWithXmp(packet), in(xmp, "HEIC")},
      {"WebP", test::WebpWithXmp(packet), in(xmp, "WEBP")},
  });
}

TEST(CaptureXmp, ASidecarOfItsOwn) {
  test::TempDir dir;
  const std::string path =
      dir.Write("IMG_0003.xmp", XmpPacket(" exif:DateTimeOriginal=\"2015-07-16T15:38:54.25\""
                                          " photoshop:DateCreated=\"2015-07-16\""));
  const CaptureTime t = ReadXmpSidecar(path);
  EXPECT_TRUE(t.found);
  EXPECT_EQ(t.dateTime, "2015:07:16 15:38:54");
  EXPECT_EQ(t.subSeconds, "25");
  EXPECT_EQ(t.format, "XMP");
  EXPECT_FALSE(ReadXmpSidecar(dir.Write("empty.xmp", XmpPacket(""))).found);
  // Whatever the file holds, it is read as XMP: a photo's Exif is not its date here.
  EXPECT_FALSE(ReadXmpSidecar(dir.Write("photo.xmp", Camera("2004:05:06 07:08:09").Build())).found);
  try {
    ReadXmpSidecar(dir / "gone.xmp");
    ADD_FAILURE() << "no exception";
  } catch (const CaptureReadError& e) {
    EXPECT_EQ(e.error(), ENOENT);
  }
}

}  // namespace
}  // namespace fotarel::capture

namespace fotarel::capture {
namespace {

// A Sony clip's XML: its CreationDate with the zone, and the camera's model.
TEST(CaptureClipXml, TheClipsTimeAndCamera) {
  const auto xml = [](std::string_view date, std::string_view device) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<NonRealTimeMeta xmlns=\"urn:schemas-professionalDisc:nonRealTimeMeta:ver.2.20\">\n"
           "\t<Duration value=\"250\"/>\n\t<CreationDate value=\"" +
           std::string(date) + "\"/>\n\t<Device " + std::string(device) +
           "/>\n</NonRealTimeMeta>\n";
  };
  const std::string sony = "manufacturer=\"Sony\" modelName=\"ILCE-7M3\" serialNo=\"1\"";
  ExpectCases({
      {"the zone east", xml("2026-04-26T10:25:15+01:00", sony),
       {true, "2026:04:26 10:25:15", "", "+01:00", false, "ILCE-7M3", "XML"}},
      {"the zone west, no model", xml("2020-01-02T03:04:05-05:00", "manufacturer=\"Sony\""),
       {true, "2020:01:02 03:04:05", "", "-05:00", false, "", "XML"}},
      {"a date alone is none", xml("2020-01-02", sony), {.model = "ILCE-7M3", .format = "XML"}},
      {"no date", xml("soon", sony), {.model = "ILCE-7M3", .format = "XML"}},
      {"another XML", "<?xml version=\"1.0\"?>\n<CreationDate value=\"2020-01-02T03:04:05\"/>",
       {.format = "XML"}},
  });
}

}  // namespace
}  // namespace fotarel::capture
