// SPDX-License-Identifier: GPL-3.0-or-later
// The names of a run's copies, kept as what each adds to its listed file's name: every name
// comes back whole and is found again in its own folder only.
#include "CopyNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fotarel {
namespace {

TEST(CopyNames, EachNameComesBackAndIsFoundInItsFolderOnly) {
  const std::string longLast = std::string(300, 'x') + ".JPG";
  const platform::NameList listed{
      "IMG_0001.JPG", "DCIM/100CANON/IMG_0001.JPG", "DCIM/101CANON/IMG_0001.JPG",
      "a.jpg",        "DCIM/" + longLast,           "folder/"};
  struct Case {
    std::string_view name;
    std::uint32_t file;
    std::string copy;
    std::uint32_t folder;
  } cases[] = {
      {"ends with the last part", 0, "20060830-IMG_0001.JPG", 0},
      {"in a date folder, from a subfolder", 1, "2006/08/20060830-IMG_0001.JPG", 1},
      // Another file of the same last part, into the same name of another folder.
      {"same name, another folder", 2, "2006/08/20060830-IMG_0001.JPG", 2},
      {"a counter before the extension", 0, "20060830-IMG_0001-2.JPG", 0},
      {"shares nothing", 3, "20060830-184211", 0},
      {"is the last part itself", 3, "a.jpg", 1},
      {"a shared end longer than a byte counts", 4, "20060830-" + longLast, 0},
      {"a listed path that ends with a slash", 5, "20060830-x", 0},
      {"empty", 3, "", 3},
  };
  for (const bool findable : {false, true}) {
    for (const platform::NameList* with :
         {&listed, static_cast<const platform::NameList*>(nullptr)}) {
      SCOPED_TRACE(std::string(findable ? "findable" : "kept") +
                   (with ? ", sharing ends" : ", whole"));
      CopyNames names(with, findable);
      for (const Case& c : cases) names.Add(c.file, c.copy, c.folder);
      ASSERT_EQ(names.size(), std::size(cases));
      for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(names.Name(i), c.copy);
        EXPECT_EQ(names.File(i), c.file);
        if (!findable) {
          EXPECT_FALSE(names.Find(c.copy, c.folder));
          continue;
        }
        EXPECT_EQ(names.Find(c.copy, c.folder), i);
        EXPECT_FALSE(names.Find(c.copy, c.folder + 10));
        // Names that differ from a kept one in its added part, in its shared end, or are
        // cut short of it, are other names.
        if (!c.copy.empty()) {
          std::string head = c.copy, tail = c.copy;
          head.front() = head.front() == 'q' ? 'r' : 'q';
          tail.back() = tail.back() == 'q' ? 'r' : 'q';
          EXPECT_FALSE(names.Find(head, c.folder));
          EXPECT_FALSE(names.Find(tail, c.folder));
          EXPECT_FALSE(names.Find(c.copy.substr(0, c.copy.size() - 1), c.folder));
          EXPECT_FALSE(names.Find(c.copy + "x", c.folder));
        }
      }
    }
  }
}

// Growing its index many times over, every name is found again in each folder it went to,
// never in another: each name goes to two of three folders, so that its two copies often
// meet on one another's way through the index.
TEST(CopyNames, ManyNamesOverAFewFolders) {
  platform::NameList listed;
  constexpr int kFiles = 50'000;
  const auto name = [](int i) { return "20060830-IMG_" + std::to_string(i) + ".JPG"; };
  for (int i = 0; i < kFiles; ++i) listed.Add("DCIM/100CANON/IMG_" + std::to_string(i) + ".JPG");
  CopyNames names(&listed, true);
  for (int i = 0; i < kFiles; ++i) {
    names.Add(i, name(i), i % 3);
    names.Add(i, name(i), (i + 1) % 3);
  }
  int found = 0, strays = 0;
  for (int i = 0; i < kFiles; ++i) {
    found += names.Find(name(i), i % 3) == static_cast<std::size_t>(2 * i);
    found += names.Find(name(i), (i + 1) % 3) == static_cast<std::size_t>(2 * i + 1);
    strays += names.Find(name(i), (i + 2) % 3).has_value();
    strays += names.Find("20060831-IMG_" + std::to_string(i) + ".JPG", i % 3).has_value();
  }
  EXPECT_EQ(found, 2 * kFiles);
  EXPECT_EQ(strays, 0);
}

// One name in each of many folders, as a year/month/day tree gets IMG_0001 of every day:
// each copy is found in its own folder only.
TEST(CopyNames, OneNameInManyFolders) {
  const platform::NameList listed{"IMG_0001.JPG"};
  constexpr std::uint32_t kFolders = 5'000;
  CopyNames names(&listed, true);
  for (std::uint32_t f = 0; f < kFolders; ++f) names.Add(0, "20060830-IMG_0001.JPG", f);
  int found = 0, strays = 0;
  for (std::uint32_t f = 0; f < kFolders; ++f) {
    found += names.Find("20060830-IMG_0001.JPG", f) == f;
    strays += names.Find("20060830-IMG_0001.JPG", kFolders + f).has_value();
  }
  EXPECT_EQ(found, static_cast<int>(kFolders));
  EXPECT_EQ(strays, 0);
}

}  // namespace
}  // namespace fotarel
