// SPDX-License-Identifier: GPL-3.0-or-later
// The window and fotarel-cli are two front ends of one engine: for the same options on the
// same photos they must write the same log lines and leave the same output tree. One table
// of option sets, each run by both: the real window on the offscreen platform, clicked as a
// user would, and the real fotarel-cli program.
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>

#include "Arguments.h"
#include "Cards.h"
#include "Folders.h"
#include "History.h"
#include "Import.h"
#include "Options.h"
#include "RunProgram.h"
#include "ScopedEnv.h"
#include "Settings.h"
#include "WindowFixture.h"

using fotarel::TForm1;
using fotarel::test::TempDir;

namespace {

enum class Photos { Formats, Samples, Card };

struct OptionSet {
  const char* name;
  Photos photos;
  std::vector<std::string> cli;         // the options after the two folders
  std::function<void(TForm1&)> window;  // the same options, set by clicks
  std::vector<std::string> among = {};  // lines of the log, as the corpus's table dates them
  bool check = false;                   // File, Check in the window; --dry-run
  // Options of the window's store, as a run before left them (for those set in a dialog).
  std::map<std::string, std::string> stored = {};
  int runs = 1;                    // the lines of the last run are compared
  const char* last = "Finished.";  // the log's last line
  bool noOutput = false;           // both are given an output folder that does not exist
  bool damagedHistory = false;     // each front end finds the import history damaged
  // Before each front end's run, a run with the same options into its folder, stopped once
  // this many files had their turns, as Stop stops it: the front end's run resumes it.
  int stoppedAfter = 0;
};

// The import history's store, as the runs of this test find it.
std::string HistoryFile() {
  return fotarel::history::HistoryFile();
}

// What is each run's own in its lines: its output folder, the time of an earlier import, the
// time in the name that a damaged history is set aside under.
std::vector<std::string> Normalized(std::vector<std::string> lines) {
  for (std::string& line : lines) {
    line = std::regex_replace(line, std::regex(", into [^)]*\\)$"), ", into OUTPUT)");
    line = std::regex_replace(line, std::regex(" on [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2},"),
                              " on DATE,");
    line = std::regex_replace(line, std::regex("\\.damaged-[0-9]{8}-[0-9]{6}(-[0-9]+)?"),
                              ".damaged-DATE");
    for (std::size_t at; (at = line.find(HistoryFile())) != std::string::npos;)
      line.replace(at, HistoryFile().size(), "HISTORY");
  }
  return lines;
}

void Click(QWidget* control) {
  QTest::mouseClick(control, Qt::LeftButton);
}

void AllFiles(TForm1& form) {
  Click(form.RadioGroup2->Item(TForm1::AllFiles));
}

const fotarel::OptionItem& Item(std::string_view value) {
  for (const fotarel::OptionItem& item : fotarel::OptionItems())
    if (item.values[0] == value) return item;
  throw std::logic_error(std::string(value));
}

// All files of the card, its subfolders, names to the second without the camera's name.
void CardClicks(TForm1& form) {
  AllFiles(form);
  form.Options->Action(Item("subfolders"))->trigger();
  for (QCheckBox* piece : {form.HH, form.MIN, form.SS, form.FN}) Click(piece);
}
const std::vector<std::string> kCard = {"--all-files", "--recursive",
                                        "--pieces=year,month,day,dash1,hour,minute,second"};
std::vector<std::string> CardArgs(std::vector<std::string> more) {
  more.insert(more.begin(), kCard.begin(), kCard.end());
  return more;
}

void MonthsWithCounter(TForm1& form) {
  CardClicks(form);
  form.Options->ChoiceAction(Item("folders"), 2)->trigger();
  form.Options->ChoiceAction(Item("clash"), 1)->trigger();
}

const OptionSet kOptionSets[] = {
    {"every format under all files",
     Photos::Formats,
     {"--all-files"},
     AllFiles,
     {"Canon_EOS-R6_pruned.cr3-->20210512-Canon_EOS-R6_pruned.cr3",
      "Apple_iPhone8.heic-->20180205-Apple_iPhone8.heic",
      "Canon_EOS-R5.hif-->20210218-Canon_EOS-R5.hif", "HTC_Desire.webp-->20110506-HTC_Desire.webp",
      "Nikon_D70_zTXt-legacy.png-->20060204-Nikon_D70_zTXt-legacy.png",
      "unknown_nodate.webp--> No EXIF found"}},
    {"every format under all files, with the fallback",
     Photos::Formats,
     {"--all-files", "--fallback"},
     [](TForm1& form) {
       AllFiles(form);
       Click(form.CheckBox1);
     }},
    {"the JPEGs among every format", Photos::Formats, {"--jpeg-only"}, [](TForm1&) {}},
    {"JPEG samples, the file time",
     Photos::Samples,
     {"--jpeg-only", "--file-time"},
     [](TForm1& form) { Click(form.RadioGroup3->Item(TForm1::FileTime)); }},
    {"a check of every format", Photos::Formats, {"--all-files", "--dry-run"}, AllFiles, {}, true},
    {"a card into month folders, a burst with a counter",
     Photos::Card,
     CardArgs({"--folders=year/month", "--on-clash=counter"}),
     MonthsWithCounter,
     {"DCIM/101APPLE/IMG_3581.JPG-->2020/04/20200417-100342-1.JPG"}},
    {"the card again: everything already there",
     Photos::Card,
     CardArgs({"--folders=year/month", "--on-clash=counter"}),
     MonthsWithCounter,
     {"DCIM/101APPLE/IMG_3581.JPG-->2020/04/20200417-100342-1.JPG (already there, identical)"},
     false,
     {},
     2},
    {"a check of the card into day folders, a burst skipped",
     Photos::Card,
     CardArgs({"--folders=year/month/day", "--dry-run"}),
     [](TForm1& form) {
       CardClicks(form);
       form.Options->ChoiceAction(Item("folders"), 3)->trigger();
     },
     {},
     true},
    {"the card into year folders with the copies' file times set", Photos::Card,
     CardArgs({"--folders=year", "--set-file-time"}),
     [](TForm1& form) {
       CardClicks(form);
       form.Options->ChoiceAction(Item("folders"), 1)->trigger();
       form.Options->Action(Item("setfiletime"))->trigger();
     }},
    {"the card named in another zone",
     Photos::Card,
     CardArgs({"--zone=Asia/Tokyo", "--camera-zone=Europe/Ljubljana"}),
     CardClicks,
     {},
     false,
     {{"zone", "Asia/Tokyo"}, {"camerazone", "Europe/Ljubljana"}}},
    {"the card with its cameras' clocks put right",
     Photos::Card,
     CardArgs({"--shift-camera=Canon EOS R6=+0:01:00:00", "--shift-camera=iPhone XR=-1:00:00:30",
               "--add=0:00:05"}),
     [](TForm1& form) {
       CardClicks(form);
       Click(form.RadioGroup1->Item(1));
       QTest::keyClicks(form.SpinEdit3, "5");
     },
     {"Canon EOS R6: +0:01:00:00", "iPhone XR: -1:00:00:30", "Other photos: +0:00:00:05"},
     false,
     {{"cameras", "Canon EOS R6=+0:01:00:00\niPhone XR=-1:00:00:30\n"}}},
    {"the card, its copies read back from the disk",
     Photos::Card,
     CardArgs({"--verify"}),
     [](TForm1& form) {
       CardClicks(form);
       form.Options->Action(Item("verify"))->trigger();
     },
     {"Finished."}},
    {"the card again, skipping the photos imported before",
     Photos::Card,
     CardArgs({"--skip-imported"}),
     [](TForm1& form) {
       CardClicks(form);
       form.Options->Action(Item("skipimported"))->trigger();
     },
     {"DCIM/101APPLE/IMG_3580.JPG-->20200417-100342.JPG (imported before, on DATE, into OUTPUT)"},
     false,
     {},
     2},
    {"a damaged import history, set aside",
     Photos::Card,
     CardArgs({}),
     CardClicks,
     {"The import history HISTORY was damaged (file is not a database): it is kept as "
      "HISTORY.damaged-DATE, and a new one begun."},
     false,
     {},
     1,
     "Finished.",
     false,
     true},
    // The photos copied before the stop are found there as the history recorded them, without
    // a comparison, and only the rest is copied.
    {"a resume after Stop",
     Photos::Card,
     CardArgs({}),
     CardClicks,
     {"DCIM/101APPLE/IMG_3580.JPG-->20200417-100342.JPG (already there, identical)",
      "DCIM/101APPLE/IMG_3589.MOV-->20200417-100347.MOV"},
     false,
     {},
     1,
     "Finished.",
     false,
     false,
     4},
    // Said once before any file, in the same words, and nothing made; the last line is
    // checked below, since it names the folder.
    {"an output folder that is not there",
     Photos::Card,
     CardArgs({}),
     CardClicks,
     {},
     false,
     {},
     1,
     nullptr,
     true},
};

// Asks to stop once `after` files have had their turns.
class StopAfter : public fotarel::ProgressSink {
 public:
  explicit StopAfter(int after) : after_(after) {}
  void Begin(int) override {}
  void Position(int) override {}
  void Done(int files) override { done_ = files; }
  void End() override {}
  bool StopRequested() override { return done_ >= after_; }

 private:
  int after_, done_ = 0;
};

// The run of fotarel-cli's `args`, stopped after `after` files.
void StoppedRun(const std::vector<std::string>& args, int after) {
  const fotarel::cli::Arguments a = fotarel::cli::ParseArguments(args);
  const fotarel::FileKinds kinds = a.allFiles ? fotarel::FileKinds::All : fotarel::FileKinds::Known;
  class : public fotarel::LogSink {
    void Line(std::string_view) override {}
  } silent;
  StopAfter stop(after);
  const fotarel::ImportResult result = fotarel::Import(
      {a.inputFolder, {fotarel::MaskOf(kinds), a.recursive, {}}, a.outputFolder, a.run}, silent,
      stop);
  QVERIFY(result.run.stopped);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

}  // namespace

class FrontEndsTest : public QObject {
  Q_OBJECT
  fotarel::test::WindowFixture fixture;

 private slots:
  void cleanup() { fixture.Finish(); }
  void sameLinesAndTree_data();
  void sameLinesAndTree();
};

void FrontEndsTest::sameLinesAndTree_data() {
  QTest::addColumn<int>("row");
  for (std::size_t i = 0; i < std::size(kOptionSets); ++i)
    QTest::newRow(kOptionSets[i].name) << static_cast<int>(i);
}

void FrontEndsTest::sameLinesAndTree() {
  QFETCH(int, row);
  const OptionSet& set = kOptionSets[row];
  TempDir dir;
  // A history of the test's own, which both front ends keep.
  const fotarel::test::ScopedEnv data("XDG_DATA_HOME", dir / "data");
  // A run that reads its copies back takes none onto the card's own disk: the card is one.
  const bool verify = std::find(set.cli.begin(), set.cli.end(), "--verify") != set.cli.end();
  const std::string another = verify ? fotarel::test::AnotherDisk() : std::string();
  if (verify && another.empty()) QSKIP("no second file system for the card");
  const TempDir cardDisk(verify ? another : dir.path());
  const std::string in = cardDisk / "card";
  if (set.photos == Photos::Card) {
    fotarel::test::MakeCard(in);
  } else {
    fotarel::test::CopyFiles(
        set.photos == Photos::Formats ? fotarel::test::kFormatsCorpus : FOTAREL_CORPUS_DIR, in);
  }
  const std::string byCli = set.noOutput ? dir / "missing" : dir.Mkdir("by-cli");
  const std::string byWindow = set.noOutput ? byCli : dir.Mkdir("by-window");

  std::vector<std::string> args{in, byCli + "/"};
  args.insert(args.end(), set.cli.begin(), set.cli.end());
  const auto damage = [&] {
    if (!set.damagedHistory) return;
    std::filesystem::create_directories(fotarel::platform::FolderOf(HistoryFile()));
    fotarel::test::WriteFile(HistoryFile(), std::string(5000, '#'));
  };
  fotarel::test::ProgramResult cli;
  damage();
  if (set.stoppedAfter) StoppedRun(args, set.stoppedAfter);
  for (int run = 0; run < set.runs; ++run)
    cli = fotarel::test::RunProgram(FOTAREL_CLI, args, dir.path());
  damage();

  fixture.Prepare();
  for (const auto& [name, text] : set.stored)
    fotarel::platform::SetSetting("Software\\Brenlow\\Fotarel", name,
                                  {fotarel::platform::kTextValue, text + '\0'});
  fixture.Start(fotarel::test::WindowFixture::Store::AsGiven);
  TForm1& form = fixture.form();
  set.window(form);
  fixture.seams.Pick(in);
  Click(form.Button1);
  fixture.seams.Pick(byWindow);
  Click(form.Button2);
  if (set.stoppedAfter) {
    std::vector<std::string> own{in, byWindow + "/"};
    own.insert(own.end(), set.cli.begin(), set.cli.end());
    StoppedRun(own, set.stoppedAfter);
  }
  for (int run = 0; run < set.runs; ++run) set.check ? form.Check1->trigger() : Click(form.Button3);

  // The log, then the summary: the CLI's on standard error without the time it took, and the
  // window's led by the refusals when there are any.
  auto windowLines = Normalized(fotarel::test::Lines(form.Memo1->toPlainText()));
  auto cliErr = Lines(cli.err);
  // A check ends with its plan after the summary, the same in both but for the folder and
  // the free room, which are each one's own.
  if (set.check && !set.noOutput) {
    const auto plan = [](std::vector<std::string>& lines, const std::string& folder) {
      auto summary = std::find_if(lines.rbegin(), lines.rend(), [](const std::string& line) {
        return line.find("(dry run, nothing written)") != std::string::npos;
      });
      std::vector<std::string> tail(summary.base(), lines.end());
      lines.erase(summary.base(), lines.end());
      for (std::string& line : tail) {
        if (line.rfind(folder, 0) == 0) line = "OUTPUT" + line.substr(folder.size());
        line = std::regex_replace(line, std::regex(", [0-9.]+ [kMG]?B free"), ", FREE");
      }
      return tail;
    };
    const std::vector<std::string> windowPlan = plan(windowLines, byWindow);
    QVERIFY(!windowPlan.empty());
    QCOMPARE(windowPlan, plan(cliErr, byCli));
  }
  QVERIFY2(windowLines.size() >= 2, cli.err.c_str());
  // The verdict, last in both.
  if (verify) {
    QCOMPARE(windowLines.back(), cliErr.back());
    QVERIFY2(windowLines.back().find(" copies verified") != std::string::npos,
             windowLines.back().c_str());
    windowLines.pop_back();
    cliErr.pop_back();
  }
  const std::string summary =
      std::regex_replace(windowLines.back(), std::regex("^[0-9,]+ refused, see above: "), "");
  windowLines.pop_back();
  if (set.last) QCOMPARE(windowLines.back(), std::string(set.last));
  if (set.noOutput) {
    QCOMPARE(windowLines,
             std::vector<std::string>{"The output folder " + byCli + "/ does not exist"});
  }
  for (const std::string& line : set.among)
    QVERIFY2(std::find(windowLines.begin(), windowLines.end(), line) != windowLines.end(),
             (line + " not in:\n" + form.Memo1->toPlainText().toStdString()).c_str());
  QCOMPARE(windowLines, Normalized(Lines(cli.out)));
  QVERIFY(!cliErr.empty());
  QCOMPARE(summary, std::regex_replace(cliErr.back(), std::regex(", in [0-9.]+ s"), ""));
  if (set.noOutput) {
    QVERIFY(!fotarel::test::Exists(byCli));
    return;
  }
  QCOMPARE(fotarel::test::Tree(byWindow), fotarel::test::Tree(byCli));
  QCOMPARE(fotarel::test::Tree(byCli).empty(), set.check);
}

QTEST_MAIN(FrontEndsTest)
#include "front_ends_test.moc"
