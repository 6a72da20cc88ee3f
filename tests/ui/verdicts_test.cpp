// SPDX-License-Identifier: GPL-3.0-or-later
// The verdict, the last line a photographer formats the card on, in both front ends: one
// table of real card trees, each run with its copies read back by fotarel-cli and by the
// window (clicked as a user would). Each row gives the last line, the same in both, and
// fotarel-cli's exit status. Only a card whose every photo, video and sidecar is in the
// archive, read back from the disk in this run, may be formatted.
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <functional>
#include <memory>

#include "Cards.h"
#include "FaultyDisk.h"
#include "JpegBuilder.h"
#include "LoopVolume.h"
#include "Options.h"
#include "RefusedReads.h"
#include "RunProgram.h"
#include "WindowFixture.h"

using fotarel::TForm1;
using fotarel::test::TempDir;

namespace {

namespace fs = std::filesystem;

const std::string kPhoto = std::string(FOTAREL_CORPUS_DIR) + "/Canon_40D.jpg";
const std::string kOtherPhoto = std::string(FOTAREL_CORPUS_DIR) + "/Nikon_D70.jpg";

// What a row's card and folders are, kept alive through both runs.
struct Stand {
  std::string card;                                          // the input folder
  std::function<std::string(const std::string&)> output;     // of "cli" or "window"
  std::function<void(const std::string& output)> beforeRun;  // before each front end's run
  std::string skip;                                          // why the row cannot run here
  std::vector<std::shared_ptr<void>> keep;                   // volumes, faults, listeners, in order

  Stand() = default;
  Stand(Stand&&) = default;
  // The last kept first: a volume before the disk under it.
  ~Stand() {
    while (!keep.empty()) keep.pop_back();
  }
};

void Put(const std::string& from, const std::string& to) {
  fs::create_directories(fs::path(to).parent_path());
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

void Text(const std::string& to, const std::string& text) {
  fs::create_directories(fs::path(to).parent_path());
  fotarel::test::WriteFile(to, text);
}

// A card of its own disk (a folder on another file system than the archive's) with two
// photos in it; the outputs beside each other in `dir`.
Stand PlainCard(const TempDir& dir, const TempDir& disk) {
  Stand s;
  s.card = disk.Mkdir("card");
  Put(kPhoto, s.card + "/IMG_0001.JPG");
  Put(kOtherPhoto, s.card + "/IMG_0002.JPG");
  s.output = [&dir](const std::string& who) { return dir.Mkdir("archive-" + who); };
  return s;
}

const fotarel::OptionItem& Item(std::string_view value) {
  for (const fotarel::OptionItem& item : fotarel::OptionItems())
    if (item.values[0] == value) return item;
  throw std::logic_error(std::string(value));
}

void Verify(TForm1& form) {
  form.Options->Action(Item("verify"))->trigger();
}
void Subfolders(TForm1& form) {
  form.Options->Action(Item("subfolders"))->trigger();
}
void AllFiles(TForm1& form) {
  QTest::mouseClick(form.RadioGroup2->Item(TForm1::AllFiles), Qt::LeftButton);
}

struct Row {
  const char* name;
  std::function<Stand(const TempDir& dir, const TempDir& disk)> make;
  std::vector<std::string> cli;  // after the folders; the window's clicks do the same
  std::function<void(TForm1&)> window;
  std::string last;
  int status;
  // Nothing listed: the window asks to change to all files at the pick (no), and says so in
  // a message at the run.
  bool emptyList = false;
};

const Row kRows[] = {
    {"all copied and verified",
     PlainCard,
     {"--jpeg-only", "--verify"},
     Verify,
     "All 2 copies verified: the card can be formatted.",
     0},
    {"a RAW left by the mask",
     [](const TempDir& dir, const TempDir& disk) {
       Stand s = PlainCard(dir, disk);
       Put(fotarel::test::kFormatsCorpus + "/Canon_EOS-1DsMkIII_truncated.cr2",
           s.card + "/IMG_0001.CR2");
       return s;
     },
     {"--jpeg-only", "--verify"},
     Verify,
     "All 2 copies verified, but 1 left out by the mask: do not format the card.",
     1},
    {"a format not read",
     [](const TempDir& dir, const TempDir& disk) {
       Stand s = PlainCard(dir, disk);
       Text(s.card + "/A001C002_240202_R0AB.CRM", std::string(4096, 'c'));
       return s;
     },
     {"--jpeg-only", "--verify"},
     Verify,
     "All 2 copies verified, but 1 of a format not read: do not format the card.",
     1},
    {"a subfolder without -r",
     [](const TempDir& dir, const TempDir& disk) {
       Stand s = PlainCard(dir, disk);
       Put(kPhoto, s.card + "/DCIM/100CANON/IMG_0003.JPG");
       return s;
     },
     {"--jpeg-only", "--verify"},
     Verify,
     "All 2 copies verified, but 1 folder not entered: do not format the card.",
     1},
    {"an unreadable subfolder",
     [](const TempDir& dir, const TempDir& disk) {
       Stand s = PlainCard(dir, disk);
       Put(kPhoto, s.card + "/DCIM/100CANON/IMG_0003.JPG");
       Put(kOtherPhoto, s.card + "/DCIM/101CANON/IMG_0004.JPG");
       auto refused = std::make_shared<fotarel::test::RefusedFolder>(s.card + "/DCIM/101CANON");
       if (!refused->available()) s.skip = refused->why();
       s.keep.push_back(refused);
       return s;
     },
     {"--jpeg-only", "--recursive", "--verify"},
     [](TForm1& form) {
       Subfolders(form);
       Verify(form);
     },
     "All 3 copies verified, but 1 folder not read: do not format the card.",
     1},
    {"camera system files only",
     [](const TempDir& dir, const TempDir& disk) {
       Stand s;
       s.card = disk.Mkdir("card");
       Text(s.card + "/DCIM/CANONMSC/M0100.CTG", std::string(512, 'm'));
       Text(s.card + "/MISC/AUTPRINT.MRK", "[HDR]\n");
       Text(s.card + "/PRIVATE/AVCHD/BDMV/INDEX.BDM", "INDX0200");
       Text(s.card + "/PRIVATE/M4ROOT/STATUS.BIN", std::string(64, '\0'));
       s.output = [&dir](const std::string& who) { return dir.Mkdir("archive-" + who); };
       return s;
     },
     {"--all-files", "--fallback", "--recursive", "--verify"},
     [](TForm1& form) {
       AllFiles(form);
       QTest::mouseClick(form.CheckBox1, Qt::LeftButton);
       Subfolders(form);
       Verify(form);
     },
     "No copies verified, nothing was copied: do not format the card.",
     1,
     true},
    {"a user's text file",
     [](const TempDir& dir, const TempDir& disk) {
       Stand s = PlainCard(dir, disk);
       Text(s.card + "/notes.txt", "the wedding, second shooter");
       return s;
     },
     {"--jpeg-only", "--verify"},
     Verify,
     "All 2 copies verified, but 1 of a format not read: do not format the card.",
     1},
    {"a refusal",
     [](const TempDir& dir, const TempDir& disk) {
       Stand s = PlainCard(dir, disk);
       s.beforeRun = [](const std::string& output) {
         fotarel::test::WriteFile(output + "/20080530-IMG_0001.JPG", "another photo");
       };
       return s;
     },
     {"--jpeg-only", "--verify"},
     Verify,
     "All 1 copies verified, but 1 refused: do not format the card.",
     1},
    {"a failed verification",
     [](const TempDir& dir, const TempDir& disk) {
       Stand s;
       auto faulty = std::make_shared<fotarel::test::FaultyDisk>(dir.Mkdir("faulty"));
       s.keep.push_back(faulty);
       if (!faulty->why().empty()) {
         s.skip = faulty->why();
         return s;
       }
       auto card = std::make_shared<fotarel::test::LoopVolume>(
           "ext4", dir.Mkdir("card"), std::uint64_t{32} << 20, std::string(), faulty->folder());
       s.keep.push_back(card);
       if (!card->why().empty()) {
         s.skip = card->why();
         return s;
       }
       s.card = card->mount() + "/DCIM";
       Put(kPhoto, s.card + "/IMG_0001.JPG");
       Put(kOtherPhoto, s.card + "/IMG_0002.JPG");
       ::sync();
       const std::int64_t at = card->ImageOffset(s.card + "/IMG_0002.JPG", 1000);
       s.output = [&dir](const std::string& who) { return dir.Mkdir("archive-" + who); };
       // Read wrong once, from a card just put in.
       s.beforeRun = [card = card.get(), faulty = faulty.get(), at](const std::string&) {
         QCOMPARE(card->Remount(), std::string());
         QCOMPARE(faulty->Set("wrong-reads-once " + std::to_string(at) + " 1"), std::string());
       };
       (void)disk;
       return s;
     },
     {"--jpeg-only", "--verify"},
     Verify,
     "1 copies verified, but 1 failed verification: do not format the card.",
     1},
    {"copies already there with a block changed on the disk",
     [](const TempDir& dir, const TempDir& disk) {
       Stand s = PlainCard(dir, disk);
       auto archive = std::make_shared<fotarel::test::LoopVolume>("ext4", dir.Mkdir("archive"),
                                                                  std::uint64_t{32} << 20);
       s.keep.push_back(archive);
       if (!archive->why().empty()) {
         s.skip = archive->why();
         return s;
       }
       s.output = [archive = archive.get()](const std::string& who) {
         const std::string folder = archive->mount() + "/" + who;
         fs::create_directories(folder);
         return folder;
       };
       // An earlier run's copies, then a block of one changed behind the page cache.
       const std::string card = s.card;
       s.beforeRun = [archive = archive.get(), card, &dir](const std::string& output) {
         const auto earlier =
             fotarel::test::RunProgram(FOTAREL_CLI, {card, output, "--jpeg-only"}, dir.path());
         QCOMPARE(earlier.status, 0);
         const std::string copy = output + "/20080530-IMG_0001.JPG";
         ::sync();
         const std::int64_t at = archive->ImageOffset(copy, 4096);
         QVERIFY(at >= 0);
         QCOMPARE(archive->WriteImage(static_cast<std::uint64_t>(at), "changed"), std::string());
       };
       return s;
     },
     {"--jpeg-only", "--verify"},
     Verify,
     "1 copies verified, but 1 failed verification: do not format the card.",
     1},
    {"a destination on the card",
     [](const TempDir& dir, const TempDir& disk) {
       Stand s = PlainCard(dir, disk);
       const std::string card = s.card;
       // Both front ends are given the same folder: neither writes a file into it.
       s.output = [card](const std::string&) {
         fs::create_directories(card + "/archive");
         return card + "/archive";
       };
       return s;
     },
     {"--jpeg-only", "--verify"},
     Verify,
     "0 copies verified, but 1 folder not entered, 2 not copied: do not format the card.",
     1},
    {"a run stopped by the room check",
     [](const TempDir& dir, const TempDir& disk) {
       Stand s;
       s.card = disk.Mkdir("card");
       for (const char* name : {"IMG_0001.JPG", "IMG_0002.JPG"})
         Text(s.card + "/" + name, fotarel::test::CameraJpeg("2006:08:30 18:42:11") +
                                       std::string(std::size_t{3} << 20, name[7]));
       const std::string small = dir.Mkdir("small");
       if (::geteuid() != 0 ||
           ::mount("fotarel-small", small.c_str(), "tmpfs", 0, "size=1m") != 0) {
         s.skip = "a small disk needs root";
         return s;
       }
       s.keep.push_back(std::shared_ptr<void>(
           nullptr, [small](void*) { ::umount2(small.c_str(), MNT_DETACH); }));
       s.output = [small](const std::string& who) {
         const std::string folder = small + "/" + who;
         fs::create_directories(folder);
         return folder;
       };
       return s;
     },
     {"--jpeg-only", "--verify"},
     Verify,
     "0 copies verified, but 2 not copied: do not format the card.",
     1},
};

}  // namespace

class VerdictsTest : public QObject {
  Q_OBJECT
  fotarel::test::WindowFixture fixture;

 private slots:
  void cleanup() { fixture.Finish(); }
  void lastLineInBothFrontEnds_data();
  void lastLineInBothFrontEnds();
};

void VerdictsTest::lastLineInBothFrontEnds_data() {
  QTest::addColumn<int>("row");
  for (std::size_t i = 0; i < std::size(kRows); ++i)
    QTest::newRow(kRows[i].name) << static_cast<int>(i);
}

void VerdictsTest::lastLineInBothFrontEnds() {
  QFETCH(int, row);
  const Row& r = kRows[row];
  const std::string another = fotarel::test::AnotherDisk();
  if (another.empty()) QSKIP("no second file system for the card");
  TempDir dir;
  const TempDir disk(another);
  Stand stand = r.make(dir, disk);
  if (!stand.skip.empty()) QSKIP(stand.skip.c_str());

  const std::string byCli = stand.output("cli");
  if (stand.beforeRun) stand.beforeRun(byCli);
  std::vector<std::string> args{stand.card, byCli};
  args.insert(args.end(), r.cli.begin(), r.cli.end());
  const fotarel::test::ProgramResult cli = fotarel::test::RunProgram(FOTAREL_CLI, args, dir.path());
  const std::vector<std::string> cliErr = fotarel::test::Lines(QString::fromStdString(cli.err));
  QVERIFY2(!cliErr.empty(), cli.out.c_str());
  QCOMPARE(cliErr.back(), r.last);
  QCOMPARE(cli.status, r.status);

  const std::string byWindow = stand.output("window");
  if (stand.beforeRun) stand.beforeRun(byWindow);
  fixture.Start();
  TForm1& form = fixture.form();
  r.window(form);
  fixture.seams.Pick(stand.card);
  if (r.emptyList) fixture.seams.Answer(false);
  QTest::mouseClick(form.Button1, Qt::LeftButton);
  fixture.seams.Pick(byWindow);
  QTest::mouseClick(form.Button2, Qt::LeftButton);
  if (r.emptyList) fixture.seams.Expect("Information");
  QTest::mouseClick(form.Button3, Qt::LeftButton);
  const std::vector<std::string> window = fotarel::test::Lines(form.Memo1->toPlainText());
  QVERIFY(!window.empty());
  QCOMPARE(window.back(), r.last);

  // Only a card with everything in the archive, read back from the disk, may be formatted.
  if (r.status != 0) {
    QVERIFY(r.last.find("can be formatted") == std::string::npos);
    QVERIFY(r.last.ends_with("do not format the card."));
  }
}

QTEST_MAIN(VerdictsTest)
#include "verdicts_test.moc"
