// SPDX-License-Identifier: GPL-3.0-or-later
// What fotarel-cli gives a script: records of NUL-ended fields with the names as they are on
// disk (--null), and a missing output folder said once, before any file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "JpegBuilder.h"
#include "RunProgram.h"
#include "TempDir.h"

namespace fotarel {
namespace {

using Record = std::vector<std::string>;  // outcome, name, new name, note

// Standard output cut into records of four fields, each field ended by a NUL. A record cut
// short, or bytes after the last NUL, fail the test.
std::vector<Record> Records(const std::string& out) {
  std::vector<Record> records;
  Record fields;
  std::size_t start = 0;
  for (std::size_t end; (end = out.find('\0', start)) != std::string::npos; start = end + 1) {
    fields.push_back(out.substr(start, end - start));
    if (fields.size() == 4) records.push_back(std::move(fields)), fields.clear();
  }
  EXPECT_TRUE(fields.empty()) << "a record of " << fields.size() << " fields";
  EXPECT_EQ(start, out.size()) << "bytes after the last record";
  std::sort(records.begin(), records.end());
  return records;
}

class CliRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    in_ = dir_.Mkdir("in");
    const std::string photo = test::CameraJpeg("2006:08:30 18:42:11");
    // A newline and bytes that are no UTF-8 reach the records as they are.
    dir_.Write("in/a\nb.jpg", photo);
    dir_.Write("in/\xE9t\xE9.jpg", photo);
    dir_.Write("in/empty.jpg", "");
    dir_.Write("in/nodate.jpg", test::JpegBuilder().WithoutExif().Build());
    dir_.Write("in/same.jpg", photo);
    dir_.Write("in/taken.jpg", photo);
  }

  // An output folder that holds a copy of one photo already, and another file under the
  // new name of a second.
  std::string Output(const std::string& name) {
    const std::string out = dir_.Mkdir(name);
    dir_.Write(name + "/20060830-same.jpg", test::CameraJpeg("2006:08:30 18:42:11"));
    dir_.Write(name + "/20060830-taken.jpg", "another photo");
    return out;
  }

  test::ProgramResult Run(std::vector<std::string> args) {
    return test::RunProgram(FOTAREL_CLI, args, scratch_.path());
  }

  test::TempDir dir_, scratch_;
  std::string in_;
};

TEST_F(CliRecords, OneRecordForEachFileWithTheNamesAsOnDisk) {
  const std::vector<std::string> kAllCopies{"20060830-a\nb.jpg", "20060830-same.jpg",
                                            "20060830-taken.jpg", "20060830-\xE9t\xE9.jpg"};
  const Record taken{"refused", "taken.jpg", "20060830-taken.jpg",
                     "a file of that name already exists"};
  const struct Case {
    const char* name;
    std::vector<std::string> options;
    std::vector<Record> records;
    std::vector<std::string> copies;  // what the output folder holds after the run
    bool refused = true;              // the taken name, unless the names go elsewhere
  } cases[] = {
      {"copies",
       {"--null"},
       {{"already-there", "same.jpg", "20060830-same.jpg", ""},
        {"copied", "a\nb.jpg", "20060830-a\nb.jpg", ""},
        {"copied", "\xE9t\xE9.jpg", "20060830-\xE9t\xE9.jpg", ""},
        {"no-date", "nodate.jpg", "", ""},
        taken,
        {"skipped", "empty.jpg", "", "zero file size"}},
       kAllCopies},
      {"a dry run, into date folders",
       {"-0", "-n", "--folders=year"},
       {{"copied", "a\nb.jpg", "2006/20060830-a\nb.jpg", ""},
        {"copied", "same.jpg", "2006/20060830-same.jpg", ""},
        {"copied", "taken.jpg", "2006/20060830-taken.jpg", ""},
        {"copied", "\xE9t\xE9.jpg", "2006/20060830-\xE9t\xE9.jpg", ""},
        {"no-date", "nodate.jpg", "", ""},
        {"skipped", "empty.jpg", "", "zero file size"}},
       {"20060830-same.jpg", "20060830-taken.jpg"},
       false},
      {"quiet: the refusals alone", {"-0q"}, {taken}, kAllCopies},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = Output(std::string("out-") + c.name);
    std::vector<std::string> args{in_, out};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const test::ProgramResult r = Run(args);
    EXPECT_EQ(r.status, c.refused ? 1 : 0) << r.err;
    EXPECT_EQ(Records(r.out), c.records);
    // The log's lines are not written besides, nor the summary into the records.
    EXPECT_EQ(r.out.find("Finished."), std::string::npos);
    std::string names;
    for (const std::string& name : c.copies) names += (names.empty() ? "" : " ") + name;
    EXPECT_EQ(test::ListNames(out), names);
  }
}

// Said once, before the first file, and nothing is made: no folder, no date folder, no line.
TEST_F(CliRecords, MissingOutputFolderIsSaidOnceAndStopsTheRun) {
  const std::string file = dir_.Write("a-file", "not a folder");
  const struct Case {
    const char* name;
    std::string folder;
    std::vector<std::string> options;
    const char* said;
  } cases[] = {
      {"missing", dir_ / "gone", {}, "does not exist"},
      {"missing, into date folders", dir_ / "gone", {"--folders=year/month"}, "does not exist"},
      {"missing, a dry run", dir_ / "gone", {"-n"}, "does not exist"},
      {"below a file", file + "/out", {}, "does not exist"},
      {"a file", file, {}, "is not a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args{in_, c.folder};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const test::ProgramResult r = Run(args);
    EXPECT_EQ(r.status, 1);
    const std::string said = "The output folder " + c.folder + " " + c.said;
    EXPECT_EQ(r.out, said + "\n");
    EXPECT_EQ(r.err.substr(0, r.err.find(',')),
              c.options.empty() || c.options[0] != "-n" ? "0 copied" : "0 to copy");
    EXPECT_FALSE(test::Exists(dir_ / "gone"));
    EXPECT_EQ(test::ReadFile(file), "not a folder");
  }
}

}  // namespace
}  // namespace fotarel
