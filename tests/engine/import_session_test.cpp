// SPDX-License-Identifier: GPL-3.0-or-later
// One import session from the choices to the summary, on real folders: what it lists and
// what it leaves out, what stops it before any file, and what it says.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "Child.h"
#include "Import.h"
#include "JpegBuilder.h"
#include "RecordingSinks.h"
#include "TempDir.h"

namespace fotarel {
namespace {

std::string Joined(const std::vector<std::string>& names) {
  std::string s;
  for (const auto& n : names) s += (s.empty() ? "" : " ") + n;
  return s;
}

std::string Paths(const ListedFiles& files) {
  std::vector<std::string> paths;
  for (const ListedFile file : files) paths.emplace_back(file.path);
  return Joined(paths);
}

class ImportSession : public ::testing::Test {
 protected:
  void SetUp() override {
    in_ = dir_.Mkdir("card");
    out_ = dir_.Mkdir("card/sorted");  // inside the input: never listed
    photo_ = test::CameraJpeg("2006:08:30 18:42:11");
    for (const char* folder : {"card/DCIM", "card/DCIM/100CANON", "card/.trash"})
      dir_.Mkdir(folder);
    for (const char* name : {"IMG_0001.JPG", "DCIM/100CANON/IMG_0002.JPG",
                             "DCIM/100CANON/.hidden.jpg", "sorted/20060101-old.jpg"})
      dir_.Write(std::string("card/") + name, photo_);
    dir_.Write("card/notes.txt", "not a photo");
    dir_.Write("card/DCIM/100CANON/IMG_0002.CR2", "a raw file");
    dir_.Write("card/.trash/IMG_0009.JPG", photo_);
    ::symlink((in_ + "/DCIM").c_str(), (in_ + "/link").c_str());
  }

  ImportResult Run(ImportRequest request) {
    if (request.inputFolder.empty()) request.inputFolder = in_;
    if (request.outputFolder.empty()) request.outputFolder = out_;
    return Import(request, log_, progress_);
  }

  test::TempDir dir_;
  std::string in_, out_, photo_;
  test::RecordingLog log_;
  test::RecordingProgress progress_;
};

// What the listing takes and what it saw beside, for each choice: every file and folder in
// the input folder's reach is in one of the lists.
TEST_F(ImportSession, ListingRecordsWhatItLeavesOut) {
  const struct Case {
    const char* name;
    ListingChoices choices;
    const char* files;
    const char* byMask;
    const char* bySelection;
    const char* notEntered;
  } cases[] = {
      {"the top folder alone",
       {.mask = kJpegFilesMask, .subfolders = false, .selection = {}},
       "IMG_0001.JPG",
       "notes.txt",
       "",
       "DCIM link sorted"},
      {"with subfolders, the output folder not entered",
       {.mask = kJpegFilesMask, .subfolders = true, .selection = {}},
       "IMG_0001.JPG DCIM/100CANON/IMG_0002.JPG",
       "notes.txt DCIM/100CANON/IMG_0002.CR2",
       "",
       "link sorted"},
      {"every file",
       {.mask = "*.*", .subfolders = true, .selection = {}},
       "IMG_0001.JPG notes.txt DCIM/100CANON/IMG_0002.CR2 DCIM/100CANON/IMG_0002.JPG",
       "",
       "",
       "link sorted"},
      {"a selection of files",
       {.mask = "*.*",
        .subfolders = true,
        .selection = std::set<std::string>{"DCIM/100CANON/IMG_0002.JPG", "notes.txt"}},
       "notes.txt DCIM/100CANON/IMG_0002.JPG",
       "",
       "IMG_0001.JPG DCIM/100CANON/IMG_0002.CR2",
       "link sorted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunOptions options;
    options.dryRun = true;
    const ImportResult result =
        Run({.inputFolder = {}, .listing = c.choices, .outputFolder = {}, .run = options});
    const InputListing& listing = result.listing;
    EXPECT_EQ(Paths(listing.files), c.files);
    EXPECT_EQ(Joined(listing.leftOutByMask), c.byMask);
    EXPECT_EQ(Joined(listing.leftOutBySelection), c.bySelection);
    EXPECT_EQ(Joined(listing.notEntered), c.notEntered);
    EXPECT_EQ(Joined(listing.hidden),
              c.choices.subfolders ? ".trash DCIM/100CANON/.hidden.jpg" : ".trash");
    EXPECT_TRUE(listing.unread.empty());
    // A dry run's listing looks at no file's size; the listing for a copy does.
    const InputListing sized = ListInput(in_, c.choices, {});
    for (const InputListing* l : {&listing, &sized}) {
      for (std::size_t i = 0; i < l->files.size(); ++i) {
        EXPECT_EQ(l->files[i].index, i);
        if (l == &listing) continue;
        struct stat st;
        ASSERT_EQ(::stat((in_ + "/" + std::string(l->files[i].path)).c_str(), &st), 0);
        EXPECT_EQ(l->files[i].size, static_cast<std::uint64_t>(st.st_size));
      }
    }
    // The run had the listed files, and only those.
    EXPECT_EQ(result.run.copied + result.run.skipped + result.run.refused,
              static_cast<int>(listing.files.size()));
  }
}

// A file the selection leaves out is not copied, though the mask takes it.
TEST_F(ImportSession, SelectionIsHonoured) {
  const ImportResult result =
      Run({.inputFolder = {},
           .listing = {.mask = kJpegFilesMask,
                       .subfolders = true,
                       .selection = std::set<std::string>{"DCIM/100CANON/IMG_0002.JPG"}},
           .outputFolder = {},
           .run = {}});
  EXPECT_EQ(log_.lines, (std::vector<std::string>{
                            "DCIM/100CANON/IMG_0002.JPG-->20060830-IMG_0002.JPG", "Finished."}));
  EXPECT_EQ(test::ListNames(out_), "20060101-old.jpg 20060830-IMG_0002.JPG");
  EXPECT_TRUE(result.AllDone());
  EXPECT_EQ(
      result.SummaryLines(false),
      std::vector<std::string>{"1 copied, 0 already there, 0 without a date (skipped), 0 refused"});
}

// What stops the session before any file is said once, in one line, and nothing is made.
TEST_F(ImportSession, StopsBeforeAnyFile) {
  const std::string file = dir_.Write("a-file", "not a folder");
  const std::string empty = dir_.Mkdir("empty");
  const struct Case {
    const char* name;
    std::string input, output;
    std::vector<std::string> lines;
    std::vector<std::string> summary;
    bool allDone;
    bool emptyList;
  } cases[] = {
      {"no output folder",
       in_,
       dir_ / "gone",
       {"The output folder " + (dir_ / "gone") + " does not exist"},
       {"0 copied, 0 already there, 0 without a date (skipped), 0 refused, 1 not copied"},
       false,
       false},
      {"the output folder below a file",
       in_,
       file + "/out",
       {"The output folder " + file + "/out does not exist"},
       {"0 copied, 0 already there, 0 without a date (skipped), 0 refused, 1 not copied"},
       false,
       false},
      {"the output folder a file",
       in_,
       file,
       {"The output folder " + file + " is not a folder"},
       {"0 copied, 0 already there, 0 without a date (skipped), 0 refused, 1 not copied"},
       false,
       false},
      {"no input folder",
       dir_ / "no-card/",
       out_,
       {"The input folder " + (dir_ / "no-card") + " does not exist"},
       {},
       false,
       false},
      {"the input folder below a file",
       file + "/card",
       out_,
       {"The input folder " + file + "/card does not exist"},
       {},
       false,
       false},
      {"the input folder a file",
       file,
       out_,
       {"The input folder " + file + " is not a folder"},
       {},
       false,
       false},
      {"nothing listed", empty, out_, {}, {}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_.lines.clear();
    const ImportResult result =
        Run({.inputFolder = c.input, .listing = {}, .outputFolder = c.output, .run = {}});
    EXPECT_EQ(log_.lines, c.lines);
    EXPECT_EQ(result.SummaryLines(false), c.summary);
    EXPECT_EQ(result.AllDone(), c.allDone);
    EXPECT_EQ(result.run.emptyList, c.emptyList);
    EXPECT_EQ(result.run.notStarted, c.lines.empty() ? "" : c.lines.front());
    EXPECT_EQ(progress_.begins, 0);
    EXPECT_FALSE(test::Exists(dir_ / "gone"));
    EXPECT_EQ(test::ReadFile(file), "not a folder");
    EXPECT_EQ(test::ListNames(out_), "20060101-old.jpg");
  }
}

// A subfolder that cannot be read is said before the first file, counts as refused, and the
// run is not all done; its neighbours are imported. Root reads every folder, so the session
// runs in a child without that privilege.
TEST_F(ImportSession, UnreadableFolderIsSaidAndCounted) {
  dir_.Mkdir("card/DCIM/101CANON");
  dir_.Write("card/DCIM/101CANON/IMG_0003.JPG", photo_);
  for (const std::string& folder : {dir_.path(), in_, in_ + "/DCIM", in_ + "/DCIM/101CANON"})
    ::chmod(folder.c_str(), 0755);
  ::chmod((in_ + "/DCIM/101CANON/IMG_0003.JPG").c_str(), 0644);
  ::chmod(out_.c_str(), 0777);
  ::chmod((in_ + "/DCIM/100CANON").c_str(), 0);
  const test::ChildResult child = test::InChild(
      [&] {
        const ImportResult result =
            Run({.inputFolder = {},
                 .listing = {.mask = kJpegFilesMask, .subfolders = true, .selection = {}},
                 .outputFolder = {},
                 .run = {}});
        std::string said = Joined(log_.lines) + "|";
        for (const std::string& line : result.SummaryLines(false)) said += line;
        return said + "|" + (result.AllDone() ? "done" : "not done") + "|" +
               std::to_string(result.listing.unread.size());
      },
      true);
  ::chmod((in_ + "/DCIM/100CANON").c_str(), 0755);
  EXPECT_EQ(child.output,
            "Cannot read the folder " + in_ +
                "/DCIM/100CANON: Permission denied "
                "IMG_0001.JPG-->20060830-IMG_0001.JPG "
                "DCIM/101CANON/IMG_0003.JPG-->20060830-IMG_0003.JPG Finished.|"
                "2 copied, 0 already there, 0 without a date (skipped), 1 refused|not done|1");
}

// With backup folders each summary line names its folder; the time comes only when asked.
TEST_F(ImportSession, SummaryNamesTheFoldersWithBackups) {
  const std::string backup = dir_.Mkdir("backup");
  RunOptions options;
  options.backups = {backup};
  const ImportResult result =
      Run({.inputFolder = {}, .listing = {}, .outputFolder = {}, .run = options});
  const std::vector<std::string> lines = result.SummaryLines(false);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       out_ + ": 1 copied, 0 already there, 0 without a date (skipped), 0 refused",
                       backup + ": 1 copied, 0 already there, 0 without a date (skipped), 0 "
                                "refused"}));
  const std::vector<std::string> timed = result.SummaryLines(true);
  ASSERT_EQ(timed.size(), 2u);
  EXPECT_EQ(timed[0].rfind(lines[0] + ", in ", 0), 0u) << timed[0];
  EXPECT_EQ(timed[1], lines[1]);
}

TEST(ClashRuleWords, SkipAndCounter) {
  EXPECT_EQ(ClashRuleNamed("skip"), ClashRule::Skip);
  EXPECT_EQ(ClashRuleNamed("counter"), ClashRule::Counter);
  EXPECT_EQ(ClashRuleNamed("Counter"), std::nullopt);
  EXPECT_EQ(ClashRuleNamed(""), std::nullopt);
}

}  // namespace
}  // namespace fotarel
