// SPDX-License-Identifier: GPL-3.0-or-later
// The HEVC thumbnail items of real HEIF files, decoded: the size their boxes give them (ispe,
// turned by irot), the colours where a colour chart's patches are; files without one give
// none.
#include <gtest/gtest.h>

#include <filesystem>

#include "FormatsCorpus.h"
#include "HeifThumbnail.h"
#include "TempDir.h"

namespace fotarel::capture {
namespace {

std::string Corpus(const char* name) { return test::FormatsDirs().front() + "/" + name; }

TEST(HeifThumbnail, SizeAsTheFileGivesIt) {
  struct Case {
    const char* file;
    int width, height;
  };
  const Case cases[] = {
      {"Apple_iPhone8.heic", 320, 240},
      {"Apple_iPhone13Pro.heic", 240, 320},     // 320 x 240, turned a quarter
      {"Samsung_SM-G975F.heic", 384, 512},      // 512 x 384, turned a quarter
      {"Canon_EOS-R5.hif", 320, 214},           // coded 320 x 320
      {"Sony_ILCE-1.hif", 320, 212},            // its 1616 x 1080 one is no thumbnail
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Picture p = DecodeHeifThumbnail(Corpus(c.file));
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.height);
    EXPECT_EQ(p.rgb.size(), std::size_t{3} * c.width * c.height);
  }
}

// Two iPhones photographed the same colour chart, one held on its side: a patch's colour at
// its place shows the decoder's colours and the turn.
TEST(HeifThumbnail, ColoursAndTurnOfAColourChart) {
  enum Colour { White, Brown, Teal, Blue, Green, Red };
  struct Case {
    const char* name;
    const char* file;
    int x, y;
    Colour colour;
  };
  const Case cases[] = {
      {"dark skin, top left", "Apple_iPhoneXR_IMG_3579_burst.heic", 45, 65, Brown},
      {"bluish green, top right", "Apple_iPhoneXR_IMG_3579_burst.heic", 270, 65, Teal},
      {"white, bottom left", "Apple_iPhoneXR_IMG_3579_burst.heic", 45, 185, White},
      {"white, turned to the top left", "Apple_iPhone13Pro.heic", 60, 50, White},
      {"blue beside it", "Apple_iPhone13Pro.heic", 165, 50, Blue},
      {"green below", "Apple_iPhone13Pro.heic", 165, 150, Green},
      {"red below that", "Apple_iPhone13Pro.heic", 165, 250, Red},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Picture p = DecodeHeifThumbnail(Corpus(c.file));
    ASSERT_GT(p.width, c.x + 2);
    ASSERT_GT(p.height, c.y + 2);
    int r = 0, g = 0, b = 0;  // the mean of 5 x 5 pixels
    for (int dy = -2; dy <= 2; ++dy) {
      for (int dx = -2; dx <= 2; ++dx) {
        const unsigned char* px = &p.rgb[3 * (std::size_t(c.y + dy) * p.width + c.x + dx)];
        r += px[0], g += px[1], b += px[2];
      }
    }
    r /= 25, g /= 25, b /= 25;
    SCOPED_TRACE(testing::Message() << "r " << r << " g " << g << " b " << b);
    switch (c.colour) {
      case White: EXPECT_TRUE(r > 200 && g > 200 && b > 200); break;
      case Brown: EXPECT_TRUE(r > g + 20 && g > b + 10 && r < 160); break;
      case Teal: EXPECT_TRUE(g > r + 40 && b > r + 40); break;
      case Blue: EXPECT_TRUE(b > r + 60 && b > g + 60); break;
      case Green: EXPECT_TRUE(g > r + 40 && g > b + 60); break;
      case Red: EXPECT_TRUE(r > g + 100 && r > b + 100); break;
    }
  }
}

// The iPhone 8's photo with an item's stored length (in its iloc entry: id, method, data
// reference, one extent of offset and length) made `length`, and room for it at the end.
std::string WithItemLength(std::uint16_t item, std::uint32_t length) {
  std::string bytes = test::ReadFile(Corpus("Apple_iPhone8.heic"));
  const std::string entry{'\0', static_cast<char>(item), 0, 0, 0, 0, 0, 1};
  const std::size_t at = bytes.find(entry, bytes.find("iloc"));
  EXPECT_NE(at, std::string::npos);
  if (at == std::string::npos) return bytes;
  for (int i = 0; i < 4; ++i) bytes[at + 12 + i] = static_cast<char>(length >> (24 - 8 * i));
  return bytes + std::string(length, '\0');
}

TEST(HeifThumbnail, NoneWithoutOne) {
  const test::TempDir dir;
  const std::string cut = dir / "cut.heic";
  std::filesystem::copy_file(Corpus("Apple_iPhone8.heic"), cut);
  std::filesystem::resize_file(cut, 3000);  // inside its meta box
  const std::uint32_t tooLong = kHeifReadMax + 1;
  struct Case {
    const char* name;
    std::string path;
  };
  const Case cases[] = {
      {"HEIC without a thumbnail item", Corpus("Apple_iPhone11Pro.heic")},
      {"HEIC made by a program", Corpus("Nikon_D5300_converted.heic")},
      {"AVIF", Corpus("Apple_iPhone12Pro_converted.avif")},
      {"damaged HEIF", Corpus("unknown_crash-repro_broken.heif")},
      {"cut inside its boxes", cut},
      // More to read than a thumbnail is worth: the decoder is not let read it, and the
      // program goes on (libheif would abort on a read that fails).
      {"Exif item longer than what is read", dir.Write("exif.heic", WithItemLength(51, tooLong))},
      {"thumbnail item longer than what is read",
       dir.Write("thumbnail.heic", WithItemLength(50, tooLong))},
      {"CR3, another ISO media file", Corpus("Canon_EOS-R6_pruned.cr3")},
      {"a movie", Corpus("Apple_iPhone6.mov")},
      {"a TIFF", Corpus("Nikon_D1X.tif")},
      {"a folder", dir.path()},
      {"nothing there", dir / "missing.heic"},
      {"empty", dir.Write("empty.heic", "")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Picture p = DecodeHeifThumbnail(c.path);
    EXPECT_TRUE(p.rgb.empty());
    EXPECT_EQ(p.width * p.height, 0);
  }
}

}  // namespace
}  // namespace fotarel::capture
