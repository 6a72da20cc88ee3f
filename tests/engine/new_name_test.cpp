// SPDX-License-Identifier: GPL-3.0-or-later
#include "NewName.h"

#include <gtest/gtest.h>

namespace fotarel {
namespace {

NameOptions Only(std::initializer_list<bool NameOptions::*> on) {
  NameOptions o;
  for (auto flag :
       {&NameOptions::PRE, &NameOptions::YY, &NameOptions::MM, &NameOptions::DD,
        &NameOptions::Minus1, &NameOptions::HH, &NameOptions::MIN, &NameOptions::SS,
        &NameOptions::subsec, &NameOptions::Minus2, &NameOptions::FN, &NameOptions::SUF})
    o.*flag = false;
  for (auto flag : on) o.*flag = true;
  return o;
}

NameOptions Every(std::string prefix = "", std::string suffix = "") {
  NameOptions o = Only({&NameOptions::PRE, &NameOptions::YY, &NameOptions::MM, &NameOptions::DD,
                        &NameOptions::Minus1, &NameOptions::HH, &NameOptions::MIN,
                        &NameOptions::SS, &NameOptions::Minus2, &NameOptions::FN,
                        &NameOptions::SUF});
  o.prefix = std::move(prefix);
  o.suffix = std::move(suffix);
  return o;
}

const TPhotoTime kExampleTime{2006, 8, 30, 18, 42, 11};

TEST(ComposeNewName, PiecesInTheirOrder) {
  struct Case {
    std::string_view name;
    NameOptions options;
    TPhotoTime time;
    std::string_view listed, expected;
  } cases[] = {
      {"defaults", NameOptions{}, kExampleTime, "IMG_0001.JPG", "20060830-IMG_0001.JPG"},
      {"every piece, empty texts", Every(), kExampleTime, "IMAGE.JPG", "20060830-184211-IMAGE.JPG"},
      {"prefix and suffix as typed", Every(" my/", "_x "), kExampleTime, "a.jpg",
       " my/20060830-184211-a_x .jpg"},
      {"every piece off", Only({}), kExampleTime, "IMG_0001.JPG", ".JPG"},
      {"only the time", Only({&NameOptions::HH, &NameOptions::MIN, &NameOptions::SS}),
       kExampleTime, "x.jpeg", "184211.jpeg"},
      {"dots in the name", Only({&NameOptions::FN}), kExampleTime, "a.b.jpg", "a.b.jpg"},
      {"no extension", NameOptions{}, kExampleTime, "README", "20060830-README"},
      {"only an extension", NameOptions{}, kExampleTime, ".jpg", "20060830-.jpg"},
      {"year 0 and month 0", NameOptions{}, TPhotoTime{}, "a.jpg", "00000000-a.jpg"},
      {"five-digit year, day 32", NameOptions{}, {20061, 8, 32, 0, 0, 0}, "a.jpg",
       "200610832-a.jpg"},
      {"negative day", NameOptions{}, {2006, 8, -1, 0, 0, 0}, "a.jpg", "200608-01-a.jpg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ComposeNewName(c.time, c.options, c.listed), c.expected);
  }
}

// A burst in one second: the stored digits right after the second keep the shots apart and
// in their order.
TEST(ComposeNewName, SubSecondsAfterTheSecond) {
  const NameOptions withSubsec =
      Only({&NameOptions::HH, &NameOptions::MIN, &NameOptions::SS, &NameOptions::subsec,
            &NameOptions::Minus2, &NameOptions::FN});
  struct Case {
    std::string_view name;
    NameOptions options;
    std::string_view subSeconds, listed, expected;
  } cases[] = {
      {"three digits, zeros kept", withSubsec, "042", "IMG_3579.HEIC", "184211042-IMG_3579.HEIC"},
      {"two digits", withSubsec, "29", "a.jpg", "18421129-a.jpg"},
      {"none stored", withSubsec, "", "a.jpg", "184211-a.jpg"},
      {"only the digits of a padded tag", withSubsec, std::string_view(" 64\0", 4), "a.jpg",
       "18421164-a.jpg"},
      {"no separator reaches the name", withSubsec, "1/2", "a.jpg", "18421112-a.jpg"},
      {"the piece off", NameOptions{}, "042", "a.jpg", "20060830-a.jpg"},
      {"every piece", Every("p", "s"), "144", "a.jpg", "p20060830-184211-as.jpg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ComposeNewName(kExampleTime, c.options, c.listed, c.subSeconds), c.expected);
  }
  NameOptions everyWithSubsec = Every();
  everyWithSubsec.subsec = true;
  EXPECT_EQ(ComposeNewName(kExampleTime, everyWithSubsec, "a.jpg", "144"),
            "20060830-184211144-a.jpg");
  EXPECT_EQ(ComposeExample(everyWithSubsec), "20060830-18421100-IMAGE.JPG");
  EXPECT_LT(ComposeNewName(kExampleTime, withSubsec, "x.jpg", "042"),
            ComposeNewName(kExampleTime, withSubsec, "x.jpg", "144"));
}

// The pieces after the name, each after a "_" unless a separator is there already, and the
// sub-seconds in two digits.
TEST(ComposeNewName, PiecesForBurstsAndEvents) {
  const auto with = [](std::initializer_list<bool NameOptions::*> on, std::string event = "") {
    NameOptions o = Only(on);
    o.event = std::move(event);
    return o;
  };
  using N = NameOptions;
  struct Case {
    std::string_view name;
    NameOptions options;
    std::string_view subSeconds, model, listed, expected;
  } cases[] = {
      {"hundredths of three digits", with({&N::SS, &N::hundredths}), "042", "", "a.jpg", "1104.jpg"},
      {"hundredths of one digit are tenths", with({&N::SS, &N::hundredths}), "5", "", "a.jpg",
       "1150.jpg"},
      {"hundredths, none stored", with({&N::SS, &N::hundredths}), "", "", "a.jpg", "1100.jpg"},
      {"the camera's number", with({&N::DD, &N::Minus1, &N::number}), "", "", "IMG_0042.JPG",
       "30-0042.JPG"},
      {"a name without a number", with({&N::DD, &N::number}), "", "", "scan.jpg", "30.jpg"},
      {"the model, made safe", with({&N::DD, &N::model}), "", " Canon EOS 40D/x\0", "a.jpg",
       "30_Canon EOS 40D_x.jpg"},
      {"no model stored", with({&N::DD, &N::model}), "", "", "a.jpg", "30.jpg"},
      {"the event after the name", with({&N::FN, &N::eventPiece}, "2024-07-14 Wedding"), "", "",
       "IMG_1.JPG", "IMG_1_2024-07-14 Wedding.JPG"},
      {"every piece after the name",
       with({&N::DD, &N::Minus2, &N::FN, &N::number, &N::model, &N::eventPiece, &N::SUF},
            "Trip:1"),
       "", "X100", "DSC_0007.JPG", "30-DSC_0007_0007_X100_Trip_1.JPG"},
      {"an event alone", with({&N::eventPiece}, "Trip"), "", "", "a.jpg", "Trip.jpg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ComposeNewName(kExampleTime, c.options, c.listed, c.subSeconds, c.model),
              c.expected);
  }
}

TEST(ComposeExample, FollowsTheSwitches) {
  EXPECT_EQ(ComposeExample(NameOptions{}), "20060830-IMAGE.JPG");
  EXPECT_EQ(ComposeExample(Only({})), ".JPG");
  EXPECT_EQ(ComposeExample(Only({&NameOptions::HH, &NameOptions::MIN, &NameOptions::SS})),
            "184211.JPG");
  NameOptions prefixOn = NameOptions{};
  prefixOn.PRE = true;
  EXPECT_EQ(ComposeExample(prefixOn), "20060830-IMAGE.JPG");  // an empty prefix adds nothing
  prefixOn.prefix = "Trip_";
  EXPECT_EQ(ComposeExample(prefixOn), "Trip_20060830-IMAGE.JPG");
  // The real name of a file listed as IMAGE.JPG at the example's time is the example.
  EXPECT_EQ(ComposeExample(Every()), ComposeNewName(kExampleTime, Every(), "IMAGE.JPG"));
}

TEST(IsValidFileName, OnlyNamesInsideTheFolder) {
  for (std::string_view good : {"a.jpg", ".JPG", "..a", "a b", "\xE9t\xE9.jpg"})
    EXPECT_TRUE(IsValidFileName(good)) << good;
  for (std::string_view bad : {"", ".", "..", "a/b.jpg", "../x.jpg", "/etc/passwd"})
    EXPECT_FALSE(IsValidFileName(bad)) << bad;
  EXPECT_FALSE(IsValidFileName(std::string_view("a\0b", 3)));
}

}  // namespace
}  // namespace fotarel
