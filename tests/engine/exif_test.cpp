// SPDX-License-Identifier: GPL-3.0-or-later
#include "Exif.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>

#include "Files.h"
#include "JpegBuilder.h"
#include "TempDir.h"

// g++ 12 warns on designated initializers that leave members to their defaults, which is
// what the case table below is written for.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace fotarel {
namespace {

using test::JpegBuilder;

struct CorpusRow {
  std::string path, date;
};

std::vector<CorpusRow> ExpectedDates() {
  std::ifstream in(test::CorpusFile("expected-dates.tsv"));
  std::vector<CorpusRow> rows;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    CorpusRow row;
    std::getline(fields, row.path, '\t');
    std::getline(fields, row.date, '\t');
    rows.push_back(row);
  }
  return rows;
}

// Where the reader deliberately differs from the list. This photo stores its Exif pointer
// with the type of a text; the reader takes the pointer from the value field whatever the
// type says, and the sub-directory it points to holds this date (the XMP packet agrees).
const std::map<std::string, std::string> kReaderDiffers = {
    {"tests/30-type_error.jpg", "2013:07:05 03:18:27"},
};

// Every photo of the corpus gives the DateTimeOriginal its Exif sub-directory holds; both
// byte orders and cameras that put the Exif pointer late in IFD0 are among them. Read by its
// name, and from a file that the caller opened (as the batch run does, once per file).
TEST(ExifCorpus, EveryPhotoGivesItsStoredDate) {
  auto rows = ExpectedDates();
  if (rows.empty()) GTEST_SKIP() << "no corpus at " << test::CorpusDir();
  for (auto& row : rows) {
    SCOPED_TRACE(row.path);
    if (auto it = kReaderDiffers.find(row.path); it != kReaderDiffers.end()) row.date = it->second;
    const std::string path = test::CorpusFile(row.path);
    for (const bool opened : {false, true}) {
      SCOPED_TRACE(opened ? "from an open file" : "by name");
      TExif exif;
      platform::ReadOnlyFile file;
      try {
        if (!opened) {
          exif.ReadFromFile(path);
        } else if (file.Open(path) == platform::ReadOnlyFile::OpenResult::Opened) {
          exif.ReadFromFile(file, path);
        }
      } catch (const ExifReadError&) {
        // Broken files may fail; what was read before the failure still counts.
      }
      EXPECT_EQ(exif.DateTimeOriginal(), row.date);
    }
  }
}

// The broken photos give a clean outcome: a date, no date, or an ExifReadError; never a
// crash, a hang or another exception.
TEST(ExifCorpus, BrokenFilesEndCleanly) {
  for (const char* folder : {"invalid", "tests"}) {
    const auto dir = test::CorpusFile(folder);
    if (!std::filesystem::exists(dir)) GTEST_SKIP() << "no corpus at " << dir;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      SCOPED_TRACE(entry.path().string());
      TExif exif;
      try {
        exif.ReadFromFile(entry.path());
      } catch (const ExifReadError&) {
      }
    }
  }
}

TEST(ExifCorpus, OrientationOfBothByteOrders) {
  for (int value = 1; value <= 8; ++value) {
    for (const char* kind : {"landscape", "portrait"}) {
      const auto path = test::CorpusFile("orientation/" + std::string(kind) + "_" +
                                         std::to_string(value) + ".jpg");
      if (!std::filesystem::exists(path)) GTEST_SKIP();
      SCOPED_TRACE(path);
      TExif exif;
      exif.ReadFromFile(path);
      EXPECT_EQ(exif.Orientation(), value);
      EXPECT_EQ(exif.OrientationText(), OrientationTexts(value));
    }
  }
}

struct Fields {
  bool hasExif = true;
  std::string date, make, model, description, dateTime, rights, digitized, comment;
  int orientation = 1;
  std::string orientationText = "Normal";
  std::string subsec = "";
};

// Bytes written over the built file, at an offset from its TIFF header, for a damage that
// the builder does not make.
struct Patch {
  std::size_t atTiff = 0;
  std::string bytes;
};

struct FixtureCase {
  std::string_view name;
  JpegBuilder builder;
  Fields expected;
  std::optional<Patch> patch;
};

std::vector<FixtureCase> FixtureCases() {
  using O = JpegBuilder::Order;
  const std::string d = "2004:05:06 07:08:09";
  return {
      {"sub-seconds of the original, not of the digitized",
       JpegBuilder().Date(d).ExifText(0x9291, "042").ExifText(0x9292, "77"),
       {.date = d, .subsec = "042"}},
      {"little-endian camera photo",
       JpegBuilder().Ifd0Text(0x010F, "Canon").Date(d),
       {.date = d, .make = "Canon"}},
      {"big-endian camera photo",
       JpegBuilder().ByteOrder(O::MM).Ifd0Text(0x0110, "DiMAGE").Ifd0Short(0x0112, 6).Date(d),
       {.date = d, .model = "DiMAGE", .orientation = 6, .orientationText = "Rotated 90 right"}},
      {"JFIF APP0 first", JpegBuilder().Jfif().Date(d), {.date = d}},
      {"APP0 with a thumbnail, then APP1",
       JpegBuilder().SegmentBefore(0xE0, std::string(3000, 'x')).Date(d),
       {.date = d}},
      {"XMP APP1 before the Exif APP1",
       JpegBuilder().SegmentBefore(0xE1, "http://ns.adobe.com/xap/1.0/\0<x/>").Date(d),
       {.date = d}},
      {"Exif pointer as 13th entry of IFD0", JpegBuilder().Ifd0Filler(12).Date(d), {.date = d}},
      {"date after 24 other Exif entries",
       [&] {
         JpegBuilder b;
         for (int i = 0; i < 24; ++i) b.ExifRaw(0xA000 + i, 4, 1, 0);
         return b.Date(d);
       }(),
       {.date = d}},
      {"later entry overwrites an earlier one",
       JpegBuilder().Date("1999:01:01").Date(d),
       {.date = d}},
      {"a later Exif pointer overwrites one past the end",
       JpegBuilder().Ifd0Raw(0x8769, 4, 1, 0x7000).Date(d),
       {.date = d}},
      {"text in a zero-filled area of count 32",
       JpegBuilder().ExifText(0x9003, d + std::string(13, '\0'), 32),
       {.date = d}},
      {"19-byte date without its terminating zero",
       JpegBuilder().ExifText(0x9003, d, 19),
       {.date = d}},
      {"text of count 1 is empty",
       JpegBuilder().ExifText(0x9003, std::string(1, '\0'), 1),
       {.date = ""}},
      {"text of count 0 is empty", JpegBuilder().ExifText(0x9003, "", 0), {.date = ""}},
      {"text of 4 bytes or fewer stands in the value field",
       JpegBuilder().Ifd0Text(0x010F, "Leic" /* count 4, no zero */, 4).Ifd0Text(0x0110, "M9"),
       {.make = "Leic", .model = "M9"}},
      {"text of count 4294967295 ends at its zero byte",
       JpegBuilder().ExifText(0x9003, d + std::string(1, '\0'), 0xFFFFFFFFu),
       {.date = d}},
      {"text offset past the end of the file",
       JpegBuilder().Ifd0Text(0x010F, "Canon").ExifRaw(0x9003, 2, 20, 0x7FFFFFF0u),
       {.make = "Canon"}},
      {"all other fields",
       JpegBuilder()
           .Ifd0Text(0x010E, "A lizard")
           .Ifd0Text(0x0132, "2004:05:07 10:00:00")
           .Ifd0Text(0x8298, "(c) someone")
           .ExifText(0x9004, "2004:05:06 07:08:10")
           .ExifText(0x9286, std::string("ASCII\0\0\0hello", 13), 13),
       {.description = "A lizard",
        .dateTime = "2004:05:07 10:00:00",
        .rights = "(c) someone",
        .digitized = "2004:05:06 07:08:10",
        .comment = "ASCII"}},
      {"orientation 262 is 6 and Unknown",
       JpegBuilder().Ifd0Raw(0x0112, 3, 1, 262),
       {.orientation = 6, .orientationText = "Unknown"}},
      {"orientation 0 is Unknown",
       JpegBuilder().Ifd0Raw(0x0112, 3, 1, 0),
       {.orientation = 0, .orientationText = "Unknown"}},
      {"orientation 9 is Unknown",
       JpegBuilder().Ifd0Raw(0x0112, 3, 1, 9),
       {.orientation = 9, .orientationText = "Unknown"}},
      {"no Exif segment", JpegBuilder().Jfif().WithoutExif(), {.hasExif = false}},
      {"byte-order mark XX reads as II",
       JpegBuilder().Ifd0Text(0x010F, "Canon").Date(d),
       {.date = d, .make = "Canon"},
       Patch{0, "XX"}},
      {"byte-order mark Mm reads as II",
       JpegBuilder().Ifd0Text(0x010F, "Canon").Date(d),
       {.date = d, .make = "Canon"},
       Patch{0, "Mm"}},
      // Counts cut by one: the entry just past the stored count is data, not an entry.
      {"IFD0 entry past its count",
       JpegBuilder().Ifd0Text(0x010F, "Canon").Ifd0Text(0x0110, "EOS"),
       {.make = "Canon"},
       Patch{8, std::string("\x01\x00", 2)}},
      {"Exif entry past its count",
       JpegBuilder().ExifText(0x9004, "2004:05:06 07:08:10").Date(d),
       {.date = "", .digitized = "2004:05:06 07:08:10"},
       Patch{8 + 2 + 12 + 4 /* IFD0 holds only the pointer */, std::string("\x01\x00", 2)}},
  };
}

TEST(ExifFixtures, FieldsOfEachLayout) {
  test::TempDir dir;
  // One reader for all: nothing of a photo read before stays in the fields.
  TExif exif;
  for (const auto& c : FixtureCases()) {
    SCOPED_TRACE(c.name);
    std::string bytes = c.builder.Build();
    if (c.patch)
      bytes.replace(c.builder.TiffBase() + c.patch->atTiff, c.patch->bytes.size(), c.patch->bytes);
    const std::string path = dir.Write("photo.jpg", bytes);
    EXPECT_NO_THROW(exif.ReadFromFile(path));
    const Fields& e = c.expected;
    EXPECT_EQ(exif.HasExif(), e.hasExif);
    EXPECT_EQ(exif.DateTimeOriginal(), e.date);
    EXPECT_EQ(exif.Make(), e.make);
    EXPECT_EQ(exif.Model(), e.model);
    EXPECT_EQ(exif.ImageDescription(), e.description);
    EXPECT_EQ(exif.DateTime(), e.dateTime);
    EXPECT_EQ(exif.RightsNotice(), e.rights);
    EXPECT_EQ(exif.DateTimeDigitized(), e.digitized);
    EXPECT_EQ(exif.UserComment(), e.comment);
    EXPECT_EQ(exif.Orientation(), e.orientation);
    EXPECT_EQ(exif.OrientationText(), e.orientationText);
    EXPECT_EQ(exif.SubSecTimeOriginal(), e.subsec);
  }
}

// Files that end inside a part of the header that must be there raise ExifReadError and
// keep what was read before; files that are no JPEG return quietly.
TEST(ExifFixtures, ShortAndForeignFiles) {
  const std::string photo = test::CameraJpeg("2004:05:06 07:08:09");
  const std::size_t tiff = JpegBuilder().TiffBase();
  struct Case {
    std::string_view name;
    std::string bytes;
    bool throws;
    bool hasExif;
  } cases[] = {
      {"only FF D8", "\xFF\xD8", true, false},
      {"one byte", "\xFF", true, false},
      {"empty file", "", true, false},
      {"not a JPEG", "GIF89a....", false, false},
      {"ends inside the TIFF header", photo.substr(0, tiff + 4), true, true},
      {"ends inside IFD0", photo.substr(0, tiff + 8 + 2 + 12), true, true},
      {"marker walk leaves the file", std::string("\xFF\xD8\xFF\xE0\xFF\xF0", 6), true, false},
      {"start of scan before any Exif", std::string("\xFF\xD8\xFF\xDA\x00\x02", 6), false, false},
  };
  test::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Write("photo.jpg", c.bytes);
    TExif exif;
    if (c.throws) {
      EXPECT_THROW(exif.ReadFromFile(path), ExifReadError);
    } else {
      EXPECT_NO_THROW(exif.ReadFromFile(path));
    }
    EXPECT_EQ(exif.HasExif(), c.hasExif);
    EXPECT_EQ(exif.DateTimeOriginal(), "");
  }
}

TEST(ExifFixtures, DateReadBeforeTheFileEndsIsKept) {
  // The Exif directory claims 50 entries; the file ends long before.
  test::TempDir dir;
  JpegBuilder b;
  b.Date("2004:05:06 07:08:09");
  std::string built = b.Build();
  const std::size_t exifCount = b.TiffBase() + 8 + 2 + 12 + 4;  // IFD0 holds only the pointer
  built[exifCount] = 50;
  const std::string path = dir.Write("short.jpg", built);
  TExif exif;
  EXPECT_THROW(exif.ReadFromFile(path), ExifReadError);
  EXPECT_EQ(exif.DateTimeOriginal(), "2004:05:06 07:08:09");
}

// The token start of scan and end of image that the builder puts after the Exif segment.
constexpr std::size_t kAfterExifSegment = 14;

TEST(ExifFixtures, TextRunningIntoTheEndOfTheFileIsEmpty) {
  JpegBuilder b;
  b.Date("2004:05:06 07:08:09").ExifText(0x9286, "no zero byte, no end", 0xFFFFFFFFu);
  const std::string built = b.Build();
  test::TempDir dir;
  // Cut inside the comment, the last bytes of the Exif segment: the file ends before the
  // segment does.
  const std::string path =
      dir.Write("cut.jpg", built.substr(0, built.size() - kAfterExifSegment - 5));
  TExif exif;
  EXPECT_NO_THROW(exif.ReadFromFile(path));
  EXPECT_EQ(exif.DateTimeOriginal(), "2004:05:06 07:08:09");
  EXPECT_EQ(exif.UserComment(), "");
}

// A text of count 2^32 - 1 without a zero byte, in a file of 2 GiB (sparse, so it takes no
// disk) whose bytes after the Exif segment run on for 1 MiB without a zero: the text stops at
// the end of its segment, or after 64 KiB when it starts outside the segment, instead of
// running on through the file.
TEST(ExifFixtures, TextsStopAtTheEndOfTheirSegment) {
  const std::string d = "2004:05:06 07:08:09";
  const std::size_t runOn = 1 << 20;
  const std::size_t segmentEnd =
      JpegBuilder().Date(d).ExifRaw(0x9286, 2, 0xFFFFFFFFu, 0).Build().size() - kAfterExifSegment;
  const std::uint32_t pastTheSegment =
      static_cast<std::uint32_t>(segmentEnd - JpegBuilder().TiffBase() + 16);
  struct Case {
    std::string_view name;
    JpegBuilder builder;
    std::string comment;
  } cases[] = {
      {"text at the segment's end",
       JpegBuilder().Date(d).ExifText(0x9286, "no zero byte, no end", 0xFFFFFFFFu),
       "no zero byte, no end"},
      {"text outside the segment",
       JpegBuilder().Date(d).ExifRaw(0x9286, 2, 0xFFFFFFFFu, pastTheSegment),
       std::string(64 * 1024, 'A')},
  };
  test::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string built = c.builder.Build();
    const std::string path = dir.Write(
        "huge.jpg", built.substr(0, built.size() - kAfterExifSegment) + std::string(runOn, 'A'));
    ASSERT_EQ(::truncate(path.c_str(), off_t{2} << 30), 0) << std::strerror(errno);
    TExif exif;
    EXPECT_NO_THROW(exif.ReadFromFile(path));
    EXPECT_EQ(exif.DateTimeOriginal(), d);
    // The length first: a text that ran on would print a megabyte.
    ASSERT_EQ(exif.UserComment().size(), c.comment.size());
    EXPECT_TRUE(exif.UserComment() == c.comment);
  }
}

// Damaged headers, made by changing bytes of a real camera header at random, end cleanly:
// an ExifReadError or a normal return, never a crash, a hang or another exception.
TEST(ExifFixtures, RandomlyDamagedHeadersEndCleanly) {
  std::string photo = test::CameraJpeg("2006:08:30 18:42:11");
  if (std::filesystem::exists(test::CorpusFile("Canon_40D.jpg")))
    photo = test::ReadFile(test::CorpusFile("Canon_40D.jpg")).substr(0, 16384);
  test::TempDir dir;
  std::mt19937 random(40);
  for (int round = 0; round < 3000; ++round) {
    std::string damaged = photo;
    for (int i = 0, n = 1 + static_cast<int>(random() % 8); i < n; ++i) {
      const std::size_t at = 2 + random() % std::min<std::size_t>(damaged.size() - 2, 600);
      damaged[at] = static_cast<char>(random() % 3 == 0 ? 0xFF : random());
    }
    if (random() % 4 == 0) damaged.resize(random() % damaged.size());
    const std::string path = dir.Write("damaged.jpg", damaged);
    TExif exif;
    try {
      exif.ReadFromFile(path);
    } catch (const ExifReadError&) {
    }
  }
}

// Runs `check` in a forked child that has no more rights over the files than their modes
// give: root, who may open any file for writing whatever its mode, first becomes nobody.
// The folder is opened to others so that nobody can reach its files.
enum class ChildResult { Passed, Failed, CannotDropPrivileges };

ChildResult InUnprivilegedChild(const test::TempDir& dir, const std::function<bool()>& check) {
  ::chmod(dir.path().c_str(), 0755);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
      ::_exit(2);
    bool passed = false;
    try {
      passed = check();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
    }
    ::_exit(passed ? 0 : 1);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
    return ChildResult::Failed;
  return WEXITSTATUS(status) == 0   ? ChildResult::Passed
         : WEXITSTATUS(status) == 2 ? ChildResult::CannotDropPrivileges
                                    : ChildResult::Failed;
}

// The reader never asks for more than reading: a photo that may not be written, on
// read-only media, say, still gives its date.
TEST(ExifFile, ReadOnlyPhotoIsRead) {
  test::TempDir dir;
  const std::string path = dir.Write("ro.jpg", test::CameraJpeg("2004:05:06 07:08:09"));
  ::chmod(path.c_str(), 0444);
  const ChildResult result = InUnprivilegedChild(dir, [&] {
    if (::access(path.c_str(), W_OK) == 0 || errno != EACCES) {
      std::fprintf(stderr, "the child may write %s: mode 0444 stops nothing here\n", path.c_str());
      return false;
    }
    TExif exif;
    exif.ReadFromFile(path);
    if (exif.DateTimeOriginal() == "2004:05:06 07:08:09") return true;
    std::fprintf(stderr, "read \"%s\"\n", exif.DateTimeOriginal().c_str());
    return false;
  });
  if (result == ChildResult::CannotDropPrivileges) GTEST_SKIP() << "cannot become nobody";
  EXPECT_EQ(result, ChildResult::Passed) << "the child's messages are above";
}

// A name that is no regular file changes nothing, whatever was read before.
TEST(ExifFile, NotPresentLeavesTheFields) {
  test::TempDir dir;
  const std::string photo = dir.Write("a.jpg", test::CameraJpeg("2004:05:06 07:08:09"));
  const std::string fifo = dir / "fifo.jpg";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {dir / "missing.jpg", dir.Mkdir("folder.jpg"), fifo}) {
    SCOPED_TRACE(path);
    TExif exif;
    exif.ReadFromFile(photo);
    EXPECT_NO_THROW(exif.ReadFromFile(path));
    EXPECT_EQ(exif.DateTimeOriginal(), "2004:05:06 07:08:09");
  }
}

TEST(ExifFile, UnreadableFileClearsAndThrows) {
  test::TempDir dir;
  const std::string photo = dir.Write("a.jpg", test::CameraJpeg("2004:05:06 07:08:09"));
  const std::string locked = dir.Write("b.jpg", test::CameraJpeg("2005:01:01 00:00:00"));
  ::chmod(locked.c_str(), 0);
  const ChildResult result = InUnprivilegedChild(dir, [&] {
    TExif exif;
    exif.ReadFromFile(photo);
    try {
      exif.ReadFromFile(locked);
    } catch (const ExifReadError&) {
      return exif.DateTimeOriginal().empty();
    }
    std::fprintf(stderr, "no ExifReadError for %s\n", locked.c_str());
    return false;
  });
  if (result == ChildResult::CannotDropPrivileges) GTEST_SKIP() << "cannot become nobody";
  EXPECT_EQ(result, ChildResult::Passed) << "the child's messages are above";
}

}  // namespace
}  // namespace fotarel
