// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file's text on its own: every byte of every name and value comes back as it
// was written, edited files read as meant, and what is not understood is said to be so.
#include "SettingsFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace fotarel::platform {
namespace {

TEST(SettingsFormat, EveryByteComesBack) {
  std::string every;
  for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
  Hive hive;
  hive["Software\\Brenlow\\Fotarel"]["input"] = {kTextValue,
                                                 std::string("/home/ana/Photos\0\0", 18)};
  hive["Software\\Brenlow\\Fotarel"][every] = {kBinaryValue, every};
  hive["K\xC3\xA9y [\"x\"]"]["empty"] = {0x12345678, ""};
  const std::string text = FormatHive(hive);
  // One line a value: no byte of the data may break a line.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 10) << text;
  const auto parsed = ParseHive(text);
  ASSERT_TRUE(parsed);
  EXPECT_TRUE(parsed->complete);
  EXPECT_EQ(parsed->hive, hive);
  EXPECT_EQ(FormatHive(parsed->hive), text);
}

TEST(SettingsFormat, EditedAndDamagedTexts) {
  const std::string value = "\"input\" = sz \"/x\"";
  const struct Case {
    const char* name;
    std::string text;
    bool store;     // a settings text at all
    bool complete;  // every line understood
    std::size_t values;
  } cases[] = {
      {"as written", "fotarel-settings 1\n[A\\B]\n" + value + "\n", true, true, 1},
      {"byte-order mark, CRLF, blanks",
       "\xEF\xBB\xBF"
       "fotarel-settings 1\r\n  [A\\B] \r\n\t" +
           value + "  \r\n",
       true, true, 1},
      {"comments and empty lines", "fotarel-settings 1\n# note\n\n[A\\B]\n\n" + value, true, true,
       1},
      {"empty", "", true, true, 0},
      {"no header", "[A\\B]\n" + value + "\n", false, false, 0},
      {"another header", "fotarel-settings 2\n[A\\B]\n" + value, false, false, 0},
      {"a value before any key", "fotarel-settings 1\n" + value + "\n[A\\B]\n" + value, true, false,
       1},
      {"a key that is no key", "fotarel-settings 1\n[A\\\\B]\n" + value, true, false, 0},
      {"a key that is no key, alone", "fotarel-settings 1\n[A\\\\B]\n", true, false, 0},
      {"an unknown type", "fotarel-settings 1\n[A\\B]\n\"input\" = text \"/x\"", true, false, 0},
      {"a cut quote", "fotarel-settings 1\n[A\\B]\n\"input\" = sz \"/x", true, false, 0},
      {"a bad escape", "fotarel-settings 1\n[A\\B]\n\"input\" = sz \"\\xZZ\"", true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto parsed = ParseHive(c.text);
    ASSERT_EQ(parsed.has_value(), c.store);
    if (!parsed) continue;
    EXPECT_EQ(parsed->complete, c.complete);
    std::size_t values = 0;
    for (const auto& [key, named] : parsed->hive) values += named.size();
    EXPECT_EQ(values, c.values);
  }
}

TEST(SettingsFormat, NamesIgnoreTheCaseOfAsciiLettersOnly) {
  Hive hive;
  hive["Software\\Brenlow"]["Input"] = {kTextValue, "a"};
  EXPECT_TRUE(hive.contains("SOFTWARE\\brenlow"));
  EXPECT_TRUE(hive["software\\BRENLOW"].contains("INPUT"));
  hive["\xC3\xA9"]["x"] = {kTextValue, "b"};
  EXPECT_FALSE(hive.contains("\xC3\x89"));  // é and É are other bytes
}

}  // namespace
}  // namespace fotarel::platform
