// SPDX-License-Identifier: GPL-3.0-or-later
// Where a copy goes: date folders, counter names and copies already there, on real folders.
#include "Placement.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "TempDir.h"

namespace fotarel {
namespace {

using Result = Placement::Result;

TEST(DateFolder, PiecesAndSeparators) {
  const TPhotoTime t{2006, 8, 3, 18, 42, 11};
  struct Case {
    std::string_view pieces, folder;
  } cases[] = {{"year/month", "2006/08"},
               {"year/year-month-day", "2006/2006-08-03"},
               {"day", "03"},
               {"month-year/day", "08-2006/03"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pieces);
    EXPECT_EQ(CheckFolderPieces(c.pieces), "");
    EXPECT_EQ(DateFolder(t, c.pieces), c.folder);
  }
  EXPECT_EQ(DateFolder({987, 1, 2, 0, 0, 0}, "year/month"), "0987/01");
}

// The event's text and the camera's model in folders; an empty one takes its separator with it,
// and no text leads out of the output folder.
TEST(DateFolder, EventAndModel) {
  const TPhotoTime t{2024, 7, 14, 18, 42, 11};
  struct Case {
    std::string_view name, pieces, event, model, folder;
  } cases[] = {
      {"an event after the date", "year/year-month-day_event", "Wedding", "",
       "2024/2024-07-14_Wedding"},
      {"no event", "year/year-month-day_event", "", "", "2024/2024-07-14"},
      {"a folder of the event alone, none given", "year/event/month", "", "", "2024/07"},
      {"an event that would climb out", "year/event", "..", "", "2024"},
      {"an event with a slash", "event_year", "a/b", "", "a_b_2024"},
      {"no event before the year", "event_year-month", "", "", "2024-07"},
      {"the model", "model/year-month", "", "Canon EOS 40D", "Canon EOS 40D/2024-07"},
      {"an event with blanks and dots at its ends", "event", " .Trip. ", "", "Trip"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CheckFolderPieces(c.pieces), "");
    EXPECT_EQ(DateFolder(t, c.pieces, c.event, c.model), c.folder);
  }
}

TEST(DateFolder, RefusedPieces) {
  struct Case {
    std::string_view pieces, message;
  } cases[] = {
      {"", "expected year, month and day separated by / or -"},
      {"year//month", "unknown piece '' (year, month, day, event, model separated by /, - or _)"},
      {"year/", "unknown piece '' (year, month, day, event, model separated by /, - or _)"},
      {"/year", "unknown piece '' (year, month, day, event, model separated by /, - or _)"},
      {"year/week", "unknown piece 'week' (year, month, day, event, model separated by /, - or _)"},
      {"year.month", "unknown piece 'year.month' (year, month, day, event, model separated by /, - or _)"},
      {"year/../month", "unknown piece '..' (year, month, day, event, model separated by /, - or _)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pieces);
    EXPECT_EQ(CheckFolderPieces(c.pieces), c.message);
  }
}

TEST(CounterName, AfterTheWholeNameBeforeTheExtension) {
  struct Case {
    std::string_view name, extension;
    int k;
    std::string_view counted;
  } cases[] = {{"20060830-184211.JPG", ".JPG", 1, "20060830-184211-1.JPG"},
               {"20060830-IMG.0001.jpg", ".jpg", 12, "20060830-IMG.0001-12.jpg"},
               {"20060830-README", "", 2, "20060830-README-2"},
               {".JPG", ".JPG", 3, "-3.JPG"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.counted);
    EXPECT_EQ(CounterName(c.name, c.extension, c.k), c.counted);
  }
}

class Place : public ::testing::Test {
 protected:
  void SetUp() override { out_ = dir_.Mkdir("out"); }
  std::string Source(std::string_view name, std::string_view bytes) {
    return dir_.Write(std::string("in-") + std::string(name), bytes);
  }
  test::TempDir dir_;
  std::string out_;
};

// Three photos of one second, then the same three again: the second round writes nothing.
TEST_F(Place, BurstWithCounterThenAgain) {
  const std::string burst[] = {Source("a", "first"), Source("b", "second"), Source("c", "third")};
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    for (int i = 0; i < 3; ++i) {
      const Placement p =
          Placer(ClashRule::Counter, false).Place(burst[i], out_, "20060830-184211.JPG", ".JPG");
      EXPECT_EQ(p.result, round == 0 ? Result::Copied : Result::AlreadyThere);
      EXPECT_EQ(p.counter, i);
      EXPECT_EQ(p.name,
                i == 0 ? "20060830-184211.JPG" : CounterName("20060830-184211.JPG", ".JPG", i));
    }
    EXPECT_EQ(test::ListNames(out_),
              "20060830-184211-1.JPG 20060830-184211-2.JPG 20060830-184211.JPG");
  }
  EXPECT_EQ(test::ReadFile(out_ + "/20060830-184211-2.JPG"), "third");
}

// A burst of photos of one name, placed by one run: each photo gets the next counter after a
// look at the names its run has taken, each of which is read in full only when it is alike,
// so that the run reads about a photo's worth for each photo, not one for every name before
// it. A run again finds each photo's copy under its counter.
TEST_F(Place, BurstOfOneNameCostsACopyAPhoto) {
  constexpr int kPhotos = 300;
  const std::string common(20000, 'x');  // one size for all, alike but for their ends
  std::vector<std::string> burst;
  for (int i = 0; i < kPhotos; ++i)
    burst.push_back(Source("p" + std::to_string(i), common + std::to_string(1000 + i)));
  test::WriteFile(out_ + "/n-2.JPG", common + "from another run");
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Placer placer(ClashRule::Counter, false);
    const std::uint64_t before = test::ProcessIo("rchar:");
    for (int i = 0; i < kPhotos; ++i) {
      const Placement p = placer.Place(burst[i], out_, "n.JPG", ".JPG");
      ASSERT_EQ(p.result, round == 0 ? Result::Copied : Result::AlreadyThere) << i;
      const int counter = i < 2 ? i : i + 1;  // n-2.JPG was there
      ASSERT_EQ(p.name, counter == 0 ? "n.JPG" : CounterName("n.JPG", ".JPG", counter));
    }
    const std::uint64_t read = test::ProcessIo("rchar:") - before;
    EXPECT_LT(read, 8u * kPhotos * (common.size() + 4));
  }
  EXPECT_EQ(test::ReadFile(out_ + "/n-2.JPG"), common + "from another run");
  EXPECT_EQ(test::ReadFile(out_ + "/n-3.JPG"), common + "1002");
  EXPECT_EQ(test::ReadFile(out_ + "/n-300.JPG"), common + "1299");
}

TEST_F(Place, SkipRefusesOnlyAnotherFile) {
  test::WriteFile(out_ + "/n.JPG", "another photo");
  test::WriteFile(out_ + "/m.JPG", "same");
  const Placement other =
      Placer(ClashRule::Skip, false).Place(Source("x", "mine"), out_, "n.JPG", ".JPG");
  EXPECT_EQ(other.result, Result::Refused);
  EXPECT_EQ(other.outcome.result, platform::CopyResult::Exists);
  const Placement same =
      Placer(ClashRule::Skip, false).Place(Source("y", "same"), out_, "m.JPG", ".JPG");
  EXPECT_EQ(same.result, Result::AlreadyThere);
  EXPECT_EQ(test::ListNames(out_), "m.JPG n.JPG");
  EXPECT_EQ(test::ReadFile(out_ + "/n.JPG"), "another photo");
}

// The search for an earlier copy stops at the first free name, which the copy then takes.
TEST_F(Place, CounterStopsAtTheFirstFreeName) {
  test::WriteFile(out_ + "/n.JPG", "other 0");
  test::WriteFile(out_ + "/n-1.JPG", "other 1");
  test::WriteFile(out_ + "/n-3.JPG", "mine");
  const Placement p =
      Placer(ClashRule::Counter, false).Place(Source("x", "mine"), out_, "n.JPG", ".JPG");
  EXPECT_EQ(p.result, Result::Copied);
  EXPECT_EQ(p.name, "n-2.JPG");
  EXPECT_EQ(test::ReadFile(out_ + "/n-2.JPG"), "mine");
}

// The dry run's plan: the names the real run would take, with the same clashes, and nothing
// written.
TEST_F(Place, DryRunPlansTheSameNames) {
  test::WriteFile(out_ + "/n.JPG", "first");
  const std::string a = Source("a", "first"), b = Source("b", "second"), c = Source("c", "third");
  // The plan keeps a source by its number, and asks for its path again only on a clash.
  const std::vector<std::string> listed{a, b, c};
  const SourceOf sourceOf = [&](std::uint32_t file) { return listed.at(file); };
  struct Case {
    std::string_view name;
    ClashRule rule;
    std::vector<std::uint32_t> sources;
    std::string_view plan;  // result and name of each source
  } cases[] = {
      {"counter",
       ClashRule::Counter,
       {0, 1, 2, 1},
       "there n.JPG, copy n-1.JPG, copy n-2.JPG, there n-1.JPG"},
      {"skip", ClashRule::Skip, {1, 0, 2}, "refused n.JPG, there n.JPG, refused n.JPG"},
  };
  const char* const results[] = {"copy", "there", "refused"};
  for (const auto& cs : cases) {
    SCOPED_TRACE(cs.name);
    Placer placer(cs.rule, true, nullptr, nullptr, sourceOf);
    std::string plan;
    for (const std::uint32_t source : cs.sources) {
      const Placement p =
          placer.Place(listed[source], out_, "n.JPG", ".JPG", true, nullptr, nullptr, 0, source);
      plan += (plan.empty() ? "" : ", ") + std::string(results[static_cast<int>(p.result)]) + " " +
              p.name;
    }
    EXPECT_EQ(plan, cs.plan);
  }
  Placer placer(ClashRule::Skip, true, nullptr, nullptr, sourceOf);
  const std::string year = out_ + "/2006";
  EXPECT_EQ(placer.Place(a, year, "n.JPG", ".JPG", false, nullptr, nullptr, 0, 0).result,
            Result::Copied);
  EXPECT_EQ(placer.Place(b, year, "n.JPG", ".JPG", false, nullptr, nullptr, 0, 1).result,
            Result::Refused);
  // The same name in another folder is another name, which clashes there in its turn.
  EXPECT_EQ(placer.Place(c, out_ + "/2007", "n.JPG", ".JPG", false, nullptr, nullptr, 0, 2).result,
            Result::Copied);
  EXPECT_EQ(placer.Place(b, out_ + "/2007", "n.JPG", ".JPG", false, nullptr, nullptr, 0, 1).result,
            Result::Refused);
  EXPECT_EQ(test::ListNames(out_), "n.JPG");
}

TEST_F(Place, RefusalsThatNoCounterMends) {
  const Placement gone =
      Placer(ClashRule::Counter, false).Place(dir_ / "gone", out_, "n.JPG", ".JPG");
  EXPECT_EQ(gone.result, Result::Refused);
  EXPECT_EQ(gone.outcome.result, platform::CopyResult::SystemError);
  EXPECT_EQ(gone.outcome.error, ENOENT);
  const Placement noFolder =
      Placer(ClashRule::Counter, false).Place(Source("x", "x"), dir_ / "missing", "n.JPG", ".JPG");
  EXPECT_EQ(noFolder.result, Result::Refused);
  EXPECT_EQ(noFolder.outcome.result, platform::CopyResult::NoFolder);
  EXPECT_EQ(noFolder.counter, 0);
}

// Two processes place different photos under one name at the same moment: every photo ends
// up under a name of its own, none is lost and none is replaced.
TEST_F(Place, TwoRunsAtOnceNeverShareAName) {
  constexpr int kEach = 40;
  std::vector<std::string> sources[2];
  for (int run = 0; run < 2; ++run) {
    for (int i = 0; i < kEach; ++i) {
      const std::string id = std::to_string(run) + "-" + std::to_string(i);
      sources[run].push_back(Source(id, "photo " + id));
    }
  }
  pid_t children[2];
  for (int run = 0; run < 2; ++run) {
    children[run] = ::fork();
    if (children[run] == 0) {
      int copied = 0;
      for (const std::string& s : sources[run]) {
        copied += Placer(ClashRule::Counter, false).Place(s, out_, "burst.JPG", ".JPG").result ==
                  Result::Copied;
      }
      ::_exit(copied == kEach ? 0 : 1);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::set<std::string> contents;
  for (int k = 0; k < 2 * kEach; ++k) {
    const std::string name = k == 0 ? "burst.JPG" : CounterName("burst.JPG", ".JPG", k);
    contents.insert(test::ReadFile(out_ + "/" + name));
  }
  EXPECT_EQ(contents.size(), 2u * kEach);
  EXPECT_FALSE(test::Exists(out_ + "/" + CounterName("burst.JPG", ".JPG", 2 * kEach)));
}

}  // namespace
}  // namespace fotarel
