// SPDX-License-Identifier: GPL-3.0-or-later
// The one trimming of stored texts, which camera models, Exif offsets and XMP values share.
#include <gtest/gtest.h>

#include <string_view>

#include "Capture.h"

namespace fotarel::capture {
namespace {

TEST(Trimmed, DropsThePaddingOfStoredTexts) {
  using namespace std::string_view_literals;
  const struct Case {
    const char* name;
    std::string_view stored, text;
  } cases[] = {
      {"a model padded with zero bytes", "Canon EOS 40D\0\0\0"sv, "Canon EOS 40D"},
      {"a model padded with blanks", " NIKON D70 "sv, "NIKON D70"},
      {"both, mixed", "  E-M5\0 \0"sv, "E-M5"},
      {"an XMP value on lines of its own", "\n\t\t2006-08-30T18:42:11\r\n  "sv,
       "2006-08-30T18:42:11"},
      {"blanks inside stay", "Canon PowerShot  S40"sv, "Canon PowerShot  S40"},
      {"a zero inside stays", "ab\0cd"sv, "ab\0cd"sv},
      {"only padding", " \0\t\n"sv, ""},
      {"nothing", ""sv, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Trimmed(c.stored), c.text);
  }
}

}  // namespace
}  // namespace fotarel::capture
