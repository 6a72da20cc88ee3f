// SPDX-License-Identifier: GPL-3.0-or-later
// The embedded preview of real camera files, against exiftool's reading of the same picture,
// and of small files that show how a damaged directory is met.
#include <gtest/gtest.h>

#include <filesystem>

#include "Files.h"
#include "FormatsCorpus.h"
#include "JpegBuilder.h"
#include "Preview.h"
#include "RunProgram.h"
#include "TempDir.h"

namespace fotarel::capture {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Pictures compared by their size first, so that a failure does not print them whole.
#define EXPECT_SAME_BYTES(a, b)                \
  do {                                         \
    const std::string x = (a), y = (b);        \
    EXPECT_EQ(x.size(), y.size());             \
    EXPECT_TRUE(x == y) << "the bytes differ"; \
  } while (false)

std::string Preview(const std::string& path) {
  const std::vector<unsigned char> bytes = ReadPreview(path);
  return std::string(bytes.begin(), bytes.end());
}

// exiftool's bytes of the picture `tag` ("ThumbnailImage", "PreviewImage"), empty when none.
std::string Exiftool(const std::string& tag, const std::string& path) {
  const test::TempDir scratch;
  const test::ProgramResult r =
      test::RunProgram("/usr/bin/exiftool", {"-b", "-" + tag, path}, scratch.path());
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

// A JPEG's Exif thumbnail is IFD1's, byte for byte, in every photo of the corpus.
TEST(Preview, JpegCorpusGivesExiftoolsThumbnail) {
  int withThumbnail = 0;
  for (const auto& entry : fs::directory_iterator(test::CorpusDir())) {
    if (entry.path().extension() != ".jpg") continue;
    const std::string path = entry.path().string();
    SCOPED_TRACE(path);
    const std::string expected = Exiftool("ThumbnailImage", path);
    EXPECT_SAME_BYTES(Preview(path), expected);
    withThumbnail += !expected.empty();
  }
  EXPECT_GT(withThumbnail, 10);  // the corpus is there
}

// A RAW keeps several JPEGs; the smallest whole one is taken. A file cut before its preview
// ends has none of that size.
TEST(Preview, RawFilesGiveTheirSmallestJpeg) {
  struct Case {
    const char* file;
    const char* tag;  // exiftool's name of the picture expected; empty: none
  };
  const Case cases[] = {
      {"Canon_EOS-1DsMkIII_truncated.cr2", "ThumbnailImage"},
      {"Nikon_D70s_jpeg-content.nef", "ThumbnailImage"},
      {"Sony_SLT-A55V_truncated.arw", "ThumbnailImage"},
      {"Sony_ZV-E10_truncated100k.arw", "ThumbnailImage"},
      {"Nikon_header128_broken.nef", ""},
      {"Apple_iPhone6.mov", ""},
      // A HEIF keeps its thumbnail as an item; only a JPEG one is read here. The iPhone's
      // is HEVC.
      {"Sony_ILCE-1.hif", "ThumbnailImage"},
      {"Apple_iPhone13Pro.heic", ""},
      {"Canon_EOS70D_converted.avif", ""},
  };
  for (const Case& c : cases) {
    const std::string path = test::FormatsDirs().front() + "/" + c.file;
    SCOPED_TRACE(path);
    const std::string preview = Preview(path);
    if (*c.tag == 0) {
      EXPECT_EQ(preview, "");
      continue;
    }
    EXPECT_SAME_BYTES(preview, Exiftool(c.tag, path));
    EXPECT_EQ(preview.substr(0, 2), "\xFF\xD8");
  }
}

// exiftool gives a CR3's picture with the zeros that pad its box; the stored JPEG is the same
// bytes without them.
void ExpectPaddedSame(const std::string& preview, const std::string& padded) {
  ASSERT_LE(preview.size(), padded.size());
  EXPECT_GT(preview.size(), padded.size() - 8);
  EXPECT_SAME_BYTES(preview, padded.substr(0, preview.size()));
  EXPECT_EQ(padded.find_first_not_of('\0', preview.size()), std::string::npos);
  EXPECT_EQ(preview.substr(preview.size() - 2), "\xFF\xD9");
}

// A CR3 holds a 160 x 120 thumbnail in THMB and a larger preview in PRVW: the smaller is
// taken, the other where the first is missing or damaged. The files are changed in copies.
TEST(Preview, Cr3GivesItsThumbnailElseItsPreview) {
  const std::string folder = test::FormatsDirs().front() + "/";
  // Finds `from` after `after` in the file and writes `to` over it.
  auto changed = [](std::string bytes, const std::string& after, const std::string& from,
                    const std::string& to) {
    const std::size_t at = bytes.find(from, bytes.find(after));
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) bytes.replace(at, to.size(), to);
    return bytes;
  };
  struct Case {
    const char* name;
    const char* file;
    std::string (*change)(decltype(changed)&, std::string);
    const char* tag;  // exiftool's name of the picture expected; empty: none
  };
  const Case cases[] = {
      {"as stored", "Canon_EOS-R6_pruned.cr3", [](auto&, std::string b) { return b; },
       "ThumbnailImage"},
      {"cut in its photo data", "Canon_EOS-R6_truncated.cr3",
       [](auto&, std::string b) { return b; }, "ThumbnailImage"},
      {"no THMB", "Canon_EOS-R6_pruned.cr3",
       [](auto& c, std::string b) { return c(b, "CMT4", "THMB", "free"); }, "PreviewImage"},
      {"THMB longer than its box", "Canon_EOS-R6_pruned.cr3",
       [](auto& c, std::string b) { return c(b, "CMT4", "THMB\0\0\0\0\0\xa0\0\x78"s,
                                             "THMB\0\0\0\0\0\xa0\0\x78\0\x01"s); },
       "PreviewImage"},
      {"neither", "Canon_EOS-R6_pruned.cr3",
       [](auto& c, std::string b) {
         return c(c(b, "CMT4", "THMB", "free"), "CMT4", "PRVW", "free");
       },
       ""},
      {"a preview that is no JPEG", "Canon_EOS-R6_pruned.cr3",
       [](auto& c, std::string b) {
         return c(c(b, "CMT4", "THMB", "free"), "PRVW", "\xFF\xD8", "\0\0"s);
       },
       ""},
      // Cut inside PRVW: only THMB is whole.
      {"no THMB, PRVW cut", "Canon_EOS-R_truncated128k.cr3",
       [](auto& c, std::string b) { return c(b, "CMT4", "THMB", "free"); }, ""},
  };
  const test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string original = folder + c.file;
    const std::string copy = dir.Write(c.file, c.change(changed, test::ReadFile(original)));
    const std::string preview = Preview(copy);
    if (*c.tag == 0) {
      EXPECT_EQ(preview.size(), 0u);
      continue;
    }
    ExpectPaddedSame(preview, Exiftool(c.tag, original));
  }
}

// A HEIF's JPEG thumbnail is the item that an iref "thmb" entry names for the primary item;
// an item stored in two pieces, or the thumbnail of another item, is not taken.
TEST(Preview, HeifThumbnailItemIsTheOneOfThePrimaryItem) {
  const std::string original = test::FormatsDirs().front() + "/Sony_ILCE-1.hif";
  const std::string bytes = test::ReadFile(original);
  const std::string thumbnail = Exiftool("ThumbnailImage", original);
  ASSERT_EQ(thumbnail.substr(0, 2), "\xFF\xD8");
  // Item 13 is the JPEG, item 10 the primary: "thmb" entries from 11, 12 (HEVC) and 13.
  const std::string ref = "thmb"s + "\0\x0d\0\x01\0\x0a"s;
  ASSERT_NE(bytes.find(ref), std::string::npos);
  // The first `from` after `after`.
  auto with = [&](const std::string& after, const std::string& from, const std::string& to) {
    std::string b = bytes;
    b.replace(b.find(from, b.find(after)), to.size(), to);
    return b;
  };
  struct Case {
    const char* name;
    std::string file;
    std::string expected;
  };
  const Case cases[] = {
      {"as stored", bytes, thumbnail},
      {"thumbnail of another item", with("iref", ref, "thmb"s + "\0\x0d\0\x01\0\x0b"s), ""},
      {"item type not jpeg", with("iinf", "jpeg", "jpex"), ""},
      // Item 13's iloc entry (id, method, data reference, count of extents) told of two; the
      // next entry's head is read as the second.
      {"in two pieces", with("iloc", "\0\x0d\0\0\0\0\0\x01"s, "\0\x0d\0\0\0\0\0\x02"s), ""},
  };
  const test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_SAME_BYTES(Preview(dir.Write("t.hif", c.file)), c.expected);
  }
}

// A video's preview is its THM sidecar: the sidecar's own thumbnail when it has one, else the
// sidecar, which is itself a small JPEG.
TEST(Preview, VideoTakesItsThmSidecar) {
  const test::TempDir card;
  const std::string video = card / "MVI_0001.MOV";
  fs::copy_file(test::FormatsDirs().front() + "/Apple_iPhone6.mov", video);
  EXPECT_EQ(Preview(video), "");
  const std::string thm = test::CorpusFile("Canon_40D.jpg");
  fs::copy_file(thm, card / "MVI_0001.THM");
  EXPECT_SAME_BYTES(Preview(video), Exiftool("ThumbnailImage", thm));

  const std::string plain = test::JpegBuilder().WithoutExif().Build();
  card.Write("MVI_0002.thm", plain);
  fs::copy_file(video, card / "MVI_0002.MOV");
  EXPECT_SAME_BYTES(Preview(card / "MVI_0002.MOV"), plain);
  card.Write("MVI_0003.THM", "not a picture");
  fs::copy_file(video, card / "MVI_0003.MOV");
  EXPECT_EQ(Preview(card / "MVI_0003.MOV"), "");
}

// IFD1 as a JPEG's builder makes it: a thumbnail at `offset` of `length` from the TIFF
// header, in a directory chained after IFD0.
std::string WithThumbnail(std::uint32_t offset, std::uint32_t length, std::uint32_t next,
                          const std::string& thumbnail) {
  // II, IFD0 at 8 with no entries pointing to IFD1 at 14; IFD1's two entries, its next
  // offset, then the thumbnail at 44.
  std::string tiff = "II*\0\x08\0\0\0"s;
  auto u16 = [&](std::uint16_t v) {
    tiff += static_cast<char>(v & 0xFF), tiff += static_cast<char>(v >> 8);
  };
  auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  u16(0), u32(14);
  u16(2);
  u16(0x0201), u16(4), u32(1), u32(offset);
  u16(0x0202), u16(4), u32(1), u32(length);
  u32(next);
  tiff += thumbnail;
  const std::string app1 = "Exif\0\0"s + tiff;
  const std::size_t n = app1.size() + 2;
  return "\xFF\xD8\xFF\xE1"s + static_cast<char>(n >> 8) + static_cast<char>(n & 0xFF) + app1 +
         "\xFF\xD9";
}

TEST(Preview, DamagedDirectoriesGiveNone) {
  const std::string thumb = "\xFF\xD8\xFF\xD9"s;
  struct Case {
    const char* name;
    std::string file;
    std::string expected;
  };
  const Case cases[] = {
      {"whole", WithThumbnail(44, 4, 0, thumb), thumb},
      {"length past the segment", WithThumbnail(44, 400, 0, thumb), ""},
      {"offset past the segment", WithThumbnail(4000, 4, 0, thumb), ""},
      // Inside the file, which goes on after the segment, but not inside the segment.
      {"running out of the segment", WithThumbnail(44, 30, 0, thumb) + std::string(100, 'x'), ""},
      {"offset that wraps", WithThumbnail(0xFFFFFFFE, 4, 0, thumb), ""},
      {"no start of image there", WithThumbnail(44, 4, 0, "abcd"), ""},
      {"chain back to itself", WithThumbnail(44, 4, 14, thumb), thumb},
      {"chain back to IFD0", WithThumbnail(44, 4, 8, thumb), thumb},
      {"cut inside the directory", WithThumbnail(44, 4, 0, thumb).substr(0, 30), ""},
  };
  const test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Preview(dir.Write("t.jpg", c.file)), c.expected);
  }
}

}  // namespace
}  // namespace fotarel::capture
