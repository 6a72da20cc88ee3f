// SPDX-License-Identifier: GPL-3.0-or-later
#include "TimeSources.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>

#include "Child.h"

#include "JpegBuilder.h"
#include "RecordingSinks.h"
#include "RefusedReads.h"
#include "TempDir.h"

namespace fotarel {
namespace {

TEST(ParseExifDate, DigitsInOrder) {
  struct Case {
    std::string_view text;
    bool found;
    TPhotoTime time;
  } cases[] = {
      {"2004:05:06 07:08:09", true, {2004, 5, 6, 7, 8, 9}},
      {"2004:05:06", true, {2004, 5, 6, 0, 0, 0}},
      {"2004-05-06 07:08:09", true, {2004, 5, 6, 7, 8, 9}},
      {"2013:07:05 03:18:27Z", true, {2013, 7, 5, 3, 18, 27}},
      {"2004:13:45 25:61:99", true, {2004, 13, 45, 25, 61, 99}},
      {"2004:05:06 07:0", true, {2004, 5, 6, 7, 0, 0}},  // a half piece is missing
      {"2004:05:06 07:08:09:10", true, {2004, 5, 6, 7, 8, 9}},
      {"0000:00:00 00:00:00", false, {}},  // a camera clock never set
      {"0000:00:00", false, {}},
      {"0000:00:00 00:00:00:07", false, {}},  // only the first 14 digits count
      {"0000:00:00 00:00:01", true, {0, 0, 0, 0, 0, 1}},
      {"2004:00:00 00:00:00", true, {2004, 0, 0, 0, 0, 0}},
      {"    :  :     :  :  ", false, {}},
      {"2004:05", false, {}},
      {"", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TPhotoTime t{1, 1, 1, 1, 1, 1};
    EXPECT_EQ(ParseExifDate(c.text, t), c.found);
    EXPECT_EQ(t, (c.found ? c.time : TPhotoTime{1, 1, 1, 1, 1, 1}));
  }
}

// A cut right after the date: the Exif directory claims 50 entries, the file ends after the
// first, DateTimeOriginal. The reader raises, and the date it read stands.
std::string CutAfterTheDate(std::string_view date) {
  test::JpegBuilder b;
  b.Date(date);
  std::string built = b.Build();
  const std::size_t exifDirectory = b.TiffBase() + 8 + 2 + 12 + 4;  // IFD0: the pointer only
  built[exifDirectory] = 50;
  return built.substr(0, exifDirectory + 2 + 12 + 4 + date.size() + 1);
}

TEST(ObdelajEXIF, DateOrTheNoExifLine) {
  test::TempDir dir;
  struct Case {
    std::string_view name;
    std::string bytes;
    bool noDate;
  } cases[] = {
      {"IMG_0001.JPG", test::CameraJpeg("2006:08:30 18:42:11"), false},
      {"cut.jpg", CutAfterTheDate("2006:08:30 18:42:11"), false},
      {"blank.jpg", test::CameraJpeg("    :  :     :  :  "), true},
      {"unset clock.jpg", test::CameraJpeg("0000:00:00 00:00:00"), true},
      {"zeros.jpg", test::JpegBuilder().ExifText(0x9003, std::string(20, '\0'), 20).Build(), true},
      {"plain.jpg", test::JpegBuilder().Jfif().WithoutExif().Build(), true},
      {"broken.jpg", "\xFF\xD8", true},
      {"cut in the header.jpg", test::CameraJpeg("2006:08:30 18:42:11").substr(0, 30), true},
      {"text.jpg", "not a photo at all", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write(c.name, c.bytes);
    test::RecordingLog log;
    TPhotoTime t;
    const SourceOutcome outcome = ObdelajEXIF(dir.path(), c.name, t, log);
    if (c.noDate) {
      EXPECT_EQ(outcome, (SourceOutcome{SourceResult::NoDate, 0}));
      EXPECT_EQ(log.lines, std::vector<std::string>{std::string(c.name) + "--> No EXIF found"});
      EXPECT_EQ(t, TPhotoTime{});
    } else {
      EXPECT_EQ(outcome, SourceOutcome{});
      EXPECT_TRUE(log.lines.empty());
      EXPECT_EQ(t, (TPhotoTime{2006, 8, 30, 18, 42, 11}));
    }
  }
}

// Allocations of at least this many bytes fail while it is not 0, as they do when memory runs
// out. The reader's buffers are that large; the test's own strings are not.
std::atomic<std::size_t> gFailingAllocations{0};

// A photo that the system would not let be read is not "No EXIF found": NotRead with the
// errno, nothing logged, PhotoTime untouched, also when the file has a date.
TEST(ObdelajEXIF, ReadFailureIsNotRead) {
  test::TempDir dir;
  ::chmod(dir.path().c_str(), 0755);
  const std::string photo = test::CameraJpeg("2006:08:30 18:42:11") + std::string(20000, 'x');
  const std::string locked = dir.Write("locked.jpg", photo);
  ::chmod(locked.c_str(), 0);
  const std::string failing = dir.Write("failing.jpg", photo);
  const std::string closed = dir.Mkdir("closed");
  dir.Write("closed/a.jpg", photo);
  ::chmod(closed.c_str(), 0600);
  dir.Write("large.jpg", photo);
  auto read = [&](std::string_view name, const std::string& folder = {}) {
    test::RecordingLog log;
    TPhotoTime t{1, 2, 3, 4, 5, 6};
    const SourceOutcome outcome = ObdelajEXIF(folder.empty() ? dir.path() : folder, name, t, log);
    return std::to_string(static_cast<int>(outcome.result)) + " " + std::to_string(outcome.error) +
           " " + std::to_string(log.lines.size()) + " " +
           (t == TPhotoTime{1, 2, 3, 4, 5, 6} ? "untouched" : "written");
  };
  auto notRead = [](int error) {
    return std::to_string(static_cast<int>(SourceResult::NotRead)) + " " + std::to_string(error) +
           " 0 untouched";
  };

  // Permission, on the file or on its folder: as a user whom the mode bits stop, root
  // included.
  const test::ChildResult denied =
      test::InChild([&] { return read("locked.jpg") + " | " + read("a.jpg", closed); }, true);
  EXPECT_EQ(denied.status, 0);
  EXPECT_EQ(denied.output, notRead(EACCES) + " | " + notRead(EACCES));

  gFailingAllocations = 4096;
  const std::string outOfMemory = read("large.jpg");
  gFailingAllocations = 0;
  EXPECT_EQ(outOfMemory, notRead(ENOMEM));

  test::RefusedReads refused(failing);
  if (!refused.available()) GTEST_SKIP() << "read errors: " << refused.why();
  EXPECT_EQ(read("failing.jpg"), notRead(refused.error()));
}

class LocalZone : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* tz = getenv("TZ")) saved_ = tz;
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
  }
  void TearDown() override {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  std::optional<std::string> saved_;
};

// The file's own offset counts: a file written at 12:00 in winter reads 12:00, also while
// summer time is in force; a fraction of a second is dropped.
TEST_F(LocalZone, ObdelajFileGivesTheLocalLastWriteTime) {
  test::TempDir dir;
  const std::string winter = dir.Write("winter.jpg", "x");
  test::SetLastWrite(winter, test::LocalToEpoch(2006, 1, 15, 12, 0, 0), 999000000);
  const std::string summer = dir.Write("summer.jpg", "x");
  test::SetLastWrite(summer, test::LocalToEpoch(2006, 7, 15, 12, 0, 59));
  TPhotoTime t;
  ASSERT_EQ(ObdelajFile(dir.path(), "winter.jpg", t), SourceOutcome{});
  EXPECT_EQ(t, (TPhotoTime{2006, 1, 15, 12, 0, 0}));
  ASSERT_EQ(ObdelajFile(dir.path(), "summer.jpg", t), SourceOutcome{});
  EXPECT_EQ(t, (TPhotoTime{2006, 7, 15, 12, 0, 59}));
}

TEST_F(LocalZone, ObdelajFileNeverCreatesAFile) {
  test::TempDir dir;
  TPhotoTime t{1, 2, 3, 4, 5, 6};
  EXPECT_EQ(ObdelajFile(dir.path(), "gone.jpg", t), (SourceOutcome{SourceResult::Missing, ENOENT}));
  EXPECT_EQ(t, (TPhotoTime{1, 2, 3, 4, 5, 6}));
  EXPECT_FALSE(test::Exists(dir / "gone.jpg"));
}

// A file whose folder may not be searched is not gone: NotRead, with the system's errno.
TEST_F(LocalZone, ObdelajFileTellsRefusedFromGone) {
  test::TempDir dir;
  ::chmod(dir.path().c_str(), 0755);
  const std::string closed = dir.Mkdir("closed");
  dir.Write("closed/a.jpg", "x");
  ::chmod(closed.c_str(), 0600);
  const test::ChildResult child = test::InChild(
      [&] {
        TPhotoTime t{1, 2, 3, 4, 5, 6};
        const SourceOutcome outcome = ObdelajFile(closed, "a.jpg", t);
        return std::to_string(static_cast<int>(outcome.result)) + " " +
               std::to_string(outcome.error) +
               (t == TPhotoTime{1, 2, 3, 4, 5, 6} ? "" : " written");
      },
      true);
  EXPECT_EQ(child.output,
            std::to_string(static_cast<int>(SourceResult::NotRead)) + " " + std::to_string(EACCES));
}

}  // namespace
}  // namespace fotarel

// The one allocator of this test program, so that a test can make allocations fail.
void* operator new(std::size_t size) {
  const std::size_t failing = fotarel::gFailingAllocations.load();
  if (failing != 0 && size >= failing) throw std::bad_alloc();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
