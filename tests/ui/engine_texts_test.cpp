// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's lines in the window's language: runs of the real engine through the real
// window, in English (each line as the engine wrote it, and known to the table of the
// engine's texts) and in German (each line with words translated).
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTranslator>

#include <cerrno>
#include <filesystem>

#include "CameraShifts.h"
#include "EngineTexts.h"
#include "History.h"
#include "Import.h"
#include "JpegBuilder.h"
#include "Options.h"
#include "RecordingSinks.h"
#include "Room.h"
#include "ScopedEnv.h"
#include "Summary.h"
#include "System.h"
#include "Text.h"
#include "Verdict.h"
#include "WindowFixture.h"

using fotarel::test::OptionNamed;

using fotarel::TForm1;
using fotarel::test::TempDir;

namespace {


// The lines the runs below do not meet, each made by the engine's own builders from real
// folders and files; those that only a failing disk gives (a flush, a read-back, a file time
// refused), as the run writes them.
// The engine's English words left in a translated line, the names and paths it carries
// aside.
QStringList EnglishIn(const QString& line) {
  static const QRegularExpression english(
      "\\b(the|not|copied|copy|copies|could|cannot|be|to|of|into|from|with|folder|disk|"
      "verified|photo|photos|file|files|error|space|free|history|damaged|read|written|kept|"
      "flushed|removed|denied|but|already|there|left|run|again)\\b");
  QStringList words;
  for (const QString& word : line.split(' '))
    if (!word.contains(QRegularExpression("[/._]"))) words << word;
  QStringList found;
  for (auto match = english.globalMatch(words.join(' ')); match.hasNext();)
    found << match.next().captured(1);
  return found;
}

struct Built {
  const char* name;
  std::string line;
  bool words = true;  // beyond the names and numbers it carries: to be translated
};

std::vector<Built> BuiltLines(const TempDir& dir) {
  namespace fs = std::filesystem;
  const std::string missing = dir.path() + "/missing", file = dir.Write("a leaf", "x");
  const std::string out = dir.path() + "/out", backup = dir.path() + "/backup, old";
  fs::create_directories(out);
  fs::create_directories(backup);
  std::vector<Built> lines;
  const auto add = [&](const char* name, std::string line, bool words = true) {
    if (!line.empty()) lines.push_back({name, std::move(line), words});
  };

  fotarel::LeftOnTheCard left;
  left.leftOutByMask = 1, left.leftOutBySelection = 2, left.formatsNotRead = 1;
  left.foldersNotEntered = 2, left.foldersNotRead = 1, left.withoutDate = 3, left.refused = 1;
  left.notCopied = 2, left.importedBeforeGone = 1;
  left.notFromDisk = {{backup, 1}, {out, 1234}};
  add("verdict, every kind left", fotarel::VerdictLine(left, 7));
  left = {};
  left.formatsNotRead = 2, left.foldersNotEntered = 1, left.foldersNotRead = 2;
  left.failedVerification = 1, left.notFromDisk = {{out, 2}};
  add("verdict, the other forms", fotarel::VerdictLine(left, 0));

  fotarel::SummaryCounts counts{.copied = 1234,
                                .alreadyThere = 1,
                                .countered = 2,
                                .withoutDate = 3,
                                .otherSkipped = 4,
                                .refused = 5,
                                .verified = 6,
                                .failedVerification = 7,
                                .notCopied = 8,
                                .cameraFiles = 9,
                                .importedBefore = 10};
  add("summary, every count", fotarel::SummaryLine(counts, true, false, 1.25));
  add("summary of a check, every count", fotarel::SummaryLine(counts, true, true, std::nullopt));

  const fotarel::ShiftOptions hour{fotarel::ShiftMode::Add, 1, 0, 0, 0};
  for (const std::string& line : fotarel::CameraShiftLines(
           {{"Canon EOS 40D", hour, ""}, {"NIKON D70", hour, "DSC_0001.JPG"}}, {}))
    add("camera clocks", line,
        line.find(": +0:01:00:00") == std::string::npos || line.find("(") != std::string::npos);

  add("backup folder missing", fotarel::CheckBackups(out, {missing}));
  add("backup folder a file", fotarel::CheckBackups(out, {file}));
  add("backup folder the output", fotarel::CheckBackups(out, {out}));
  add("backup folder twice", fotarel::CheckBackups(out, {backup, backup}));
  add("output folder missing", fotarel::CheckOutput(missing));
  add("output folder a file", fotarel::CheckOutput(file));
  add("output on the card", fotarel::CheckOffTheCard(dir.path(), out, {}));
  add("backup on the card", fotarel::CheckOffTheCard(dir.path(), "/proc", {backup}));
  const fotarel::platform::NameList none;
  const fotarel::Destination into(
      out, fotarel::ClashRule::Skip, false, true, [](std::uint32_t) { return std::string(); },
      none);
  add("not enough space", fotarel::CheckPlannedRoom({&into}, {std::uint64_t{1} << 62}));

  fotarel::test::RecordingLog log;
  fotarel::test::RecordingProgress progress;
  fotarel::Import({.inputFolder = file, .listing = {}, .outputFolder = out, .run = {}}, log,
                  progress);
  for (const std::string& line : log.lines) add("input folder a file", line);

  std::string note;
  dir.Write("damaged.sqlite", std::string(4096, 'x'));
  fotarel::history::History::Open(dir.path() + "/damaged.sqlite", note, false);
  add("history damaged", note);
  fotarel::history::History::Open(file + "/history.sqlite", note, true);
  add("history below a file", note);
  fs::create_directories(dir.path() + "/folder.sqlite");
  fotarel::history::History::Open(dir.path() + "/folder.sqlite", note, true);
  add("history a folder", note);

  const std::string copy = "IMG_0001.JPG-->20060830-IMG_0001.JPG";
  const std::pair<const char*, std::string> failing[] = {
      {"flush of a copy", copy + " (not copied: not flushed to disk: Input/output error)"},
      {"flush", "The copies could not be flushed to disk: Input/output error"},
      {"flush of a folder",
       "The copies in " + backup + " could not be flushed to disk: " + "No space left on device"},
      {"copy read back, not removed",
       copy + " (not copied: the copy could not be read back: Input/output error; it could not "
              "be removed: Read-only file system)"},
      {"copy there before, read back",
       copy + " (already there, but " + backup +
           ": the copy could not be read back: " + "Input/output error)"},
      {"photo not read again",
       copy + " (" + backup +
           ": not verified: the photo could not be read again: " + "Input/output error)"},
      {"no such date", copy + " (last-write time not set: no such date)"},
      {"time refused",
       copy + " (" + backup + ": last-write time not set: Operation not permitted)"},
      {"too large", copy + " (not copied: File too large: this file system holds files of up to "
                           "4,294,967,295 bytes)"},
      {"date folder not made",
       "IMG_0001.JPG-->2006/20060830-IMG_0001.JPG (not copied: cannot "
       "make the folder 2006: No space left on device)"},
      {"sidecar", "IMG_0001.THM-->20060830-IMG_0001.THM (not copied: its photo was not copied)"},
      {"photo not read", "IMG_0001.JPG--> not read: Input/output error"},
      {"history not read", "The import history /h cannot be read (disk I/O error)."},
      {"history not written",
       "The import history /h cannot be written (database or disk is "
       "full)."},
      {"history not set aside",
       "The import history /h is damaged (its check failed) and cannot "
       "be set aside (Permission denied): this run keeps none."},
      {"history not begun",
       "The import history /h was damaged (file is not a database) and is "
       "kept as /h.1; a new one cannot be begun (unable to open database "
       "file): this run keeps none."},
      {"free room unknown", out + ": 1 file, 4 kB to copy, free room unknown: Stale file handle"},
  };
  for (const auto& [name, line] : failing) add(name, line);
  return lines;
}

}  // namespace

class EngineTextsTest : public QObject {
  Q_OBJECT
  fotarel::test::WindowFixture fixture;
  TForm1& form() { return fixture.form(); }
  std::unique_ptr<TempDir> card, sorted, spare;

  // A card with a photo of each kind a run tells of, into an output folder that already holds
  // one copy and another file under a copy's name; twice with the counter, once as a check,
  // once verified into a backup folder. Every line the window showed.
  QStringList Runs(const char* translation) {
    QTranslator translator;
    if (translation) {
      if (!translator.load(translation, ":/translations")) {
        QTest::qFail("the translation is not built in", __FILE__, __LINE__);
        return {};
      }
      QCoreApplication::installTranslator(&translator);
    }
    // An import history of these runs' own, which the runs in each language start without.
    fixture.Prepare();
    const fotarel::test::ScopedEnv data("XDG_DATA_HOME", fixture.home().path() + "/data");
    fixture.Start();
    card = std::make_unique<TempDir>();
    sorted = std::make_unique<TempDir>();
    spare = std::make_unique<TempDir>();
    card->Write("IMG_0001.JPG", fotarel::test::CameraJpeg("2006:08:30 18:42:11"));
    card->Write("IMG_0002.JPG", fotarel::test::CameraJpeg("2006:08:30 18:42:12"));
    card->Write("IMG_0003.JPG", "");
    card->Write("IMG_0004.JPG", fotarel::test::JpegBuilder().WithoutExif().Build());
    card->Write("IMG_0005.JPG", fotarel::test::CameraJpeg("2006:08:30 18:42:15"));
    sorted->Write("20060830-IMG_0002.JPG", fotarel::test::CameraJpeg("2006:08:30 18:42:12"));
    sorted->Write("20060830-IMG_0005.JPG", "another photo");
    for (auto [button, folder] :
         {std::pair{form().Button1, card.get()}, {form().Button2, sorted.get()}}) {
      fixture.seams.Pick(folder->path());
      QTest::mouseClick(button, Qt::LeftButton);
    }
    QStringList lines;
    auto run = [&](QAction* how) {
      how ? how->trigger() : QTest::mouseClick(form().Button3, Qt::LeftButton);
      lines << form().Memo1->toPlainText().split('\n');
    };
    run(nullptr);
    form().Options->ChoiceAction(OptionNamed("clash"), 1)->trigger();
    run(form().Check1);
    run(nullptr);
    form().Options->Action(OptionNamed("verify"))->trigger();
    fixture.seams.Pick(spare->path());
    form().Options->Action(OptionNamed("backup"))->trigger();
    std::filesystem::remove_all(sorted->path());
    std::filesystem::create_directory(sorted->path());
    sorted->Write("20060830-IMG_0005.JPG", "another photo");
    run(nullptr);
    // Not verified (the card and the copies share a disk here), into year folders, where a
    // file and a link stand under the year's name.
    form().Options->Action(OptionNamed("verify"))->trigger();
    form().Options->ChoiceAction(OptionNamed("folders"), 1)->trigger();
    sorted->Write("2006", "not a folder");
    std::filesystem::create_directory_symlink(sorted->path(), spare->path() + "/2006");
    run(nullptr);
    // The photos copied before are skipped; then the history is found damaged.
    form().Options->Action(OptionNamed("skipimported"))->trigger();
    run(nullptr);
    fotarel::test::WriteFile(fotarel::history::HistoryFile(), std::string(4096, 'x'));
    run(nullptr);
    if (translation) QCoreApplication::removeTranslator(&translator);
    fixture.Finish();
    return lines;
  }

 private slots:
  void englishLinesKnownAndUnchanged();
  void germanLines();
  void englishPlurals();
  void linesOfEveryBuilder();
  void systemWords();
};

// With no translation, each line is the engine's own; each is one the table knows, so that a
// new text of the engine fails here until it has its row and its translation.
void EngineTextsTest::englishLinesKnownAndUnchanged() {
  const QStringList lines = Runs(nullptr);
  QVERIFY(lines.size() > 20);
  for (QString line : lines) {
    line.remove(QRegularExpression("^[0-9]+ refused, see above: "));  // the window's own
    const std::string bytes = fotarel::Bytes(line);
    QVERIFY2(fotarel::KnownLine(bytes), qPrintable("not in the table: " + line));
    QCOMPARE(fotarel::TranslatedLine(bytes), line);
  }
}

// Every line with words is German; names, folders and counts are as the engine gave them.
void EngineTextsTest::germanLines() {
  const QStringList english = Runs(nullptr);
  const QStringList german = Runs("fotarel_de");
  QCOMPARE(german.size(), english.size());
  for (int i = 0; i < german.size(); ++i) {
    const bool words = english[i].contains(QRegularExpression("[a-z]{3,}[ .]")) &&
                       !english[i].contains(QRegularExpression("^[^ ]+-->[^ ]+$"));
    if (words) QVERIFY2(german[i] != english[i], qPrintable(german[i]));
    QVERIFY2(EnglishIn(german[i]).isEmpty(), qPrintable(german[i]));
  }
  for (const QString& line :
       {QString("IMG_0003.JPG--> Datei ist leer, übersprungen"),
        QString("IMG_0004.JPG--> Keine EXIF-Zeit gefunden"),
        QString("IMG_0002.JPG-->20060830-IMG_0002.JPG (schon da, gleich)"),
        QString("IMG_0005.JPG-->20060830-IMG_0005.JPG (nicht kopiert: eine Datei dieses Namens "
                "gibt es schon)"),
        QString("Fertig."),
        QString("1 abgelehnt, siehe oben: 1 kopiert, 1 schon da, 1 ohne Datum (übersprungen), "
                "1 leer oder fort (übersprungen), 1 abgelehnt"),
        QString("1 zu kopieren, 2 schon da, 1 mit Zähler umzubenennen, 1 ohne Datum "
                "(übersprungen), 1 leer oder fort (übersprungen), 0 abgelehnt (Probelauf, nichts "
                "geschrieben)"),
        QString("0 Kopien geprüft, aber 5 nicht kopiert: Formatieren Sie die Karte nicht.")})
    QVERIFY2(german.contains(line), qPrintable(line + "\nnot in\n" + german.join("\n").right(900)));
}

// English as the engine writes it, but a count of one takes the singular: no "1 copies".
void EngineTextsTest::englishPlurals() {
  QTranslator plurals;
  QVERIFY(plurals.load("fotarel_en", ":/translations"));
  QCoreApplication::installTranslator(&plurals);
  const struct {
    std::string engine;
    QString shown;
  } rows[] = {
      {"1 copies verified, but 2 not copied: do not format the card.",
       "1 copy verified, but 2 not copied: do not format the card."},
      {"All 1 copies verified: the card can be formatted.",
       "The copy verified: the card can be formatted."},
      {"All 2,345 copies verified: the card can be formatted.",
       "All 2,345 copies verified: the card can be formatted."},
      {"/media/sorted: 1 file, 4 kB to copy, 60.4 GB free",
       "/media/sorted: 1 file, 4 kB to copy, 60.4 GB free"},
  };
  for (const auto& row : rows) QCOMPARE(fotarel::TranslatedLine(row.engine), row.shown);
  QCoreApplication::removeTranslator(&plurals);
}

// Each known, unchanged in English, and with its words in German.
void EngineTextsTest::linesOfEveryBuilder() {
  const TempDir dir;
  const auto lines = BuiltLines(dir);
  QVERIFY(lines.size() > 30);
  QTranslator german;
  QVERIFY(german.load("fotarel_de", ":/translations"));
  for (const auto& [name, line, words] : lines) {
    const QString english = fotarel::Readable(line);
    QVERIFY2(fotarel::KnownLine(line), qPrintable(QString(name) + ": " + english));
    QCOMPARE(fotarel::TranslatedLine(line), english);
    QCoreApplication::installTranslator(&german);
    const QString shown = fotarel::TranslatedLine(line);
    QCoreApplication::removeTranslator(&german);
    QVERIFY2(!words || shown != english, qPrintable(QString(name) + ": " + shown));
    QVERIFY2(EnglishIn(shown).isEmpty(), qPrintable(QString(name) + ": " + shown));
  }
}

// The errors that files, folders and disks give, in the system's words (the C library's, in
// English here), known and translated wherever a line carries them.
void EngineTextsTest::systemWords() {
  const int errors[] = {
      EPERM,     ENOENT,    EIO,        ENXIO,    EBADF,     EAGAIN,   ENOMEM,       EACCES,
      EBUSY,     EEXIST,    EXDEV,      ENODEV,   ENOTDIR,   EISDIR,   EINVAL,       ENFILE,
      EMFILE,    ETXTBSY,   EFBIG,      ENOSPC,   EROFS,     EMLINK,   ENAMETOOLONG, ENOTEMPTY,
      ELOOP,     EOVERFLOW, EOPNOTSUPP, ENOTCONN, ETIMEDOUT, ESTALE,   EDQUOT,       EINTR,
      ENOMEDIUM, EUCLEAN,   EILSEQ,     ENOSYS,   ENODATA,   EREMOTEIO};
  QTranslator german;
  QVERIFY(german.load("fotarel_de", ":/translations"));
  for (const int error : errors) {
    const std::string words = fotarel::platform::ErrorText(error);
    for (const std::string& line :
         {"Cannot read the folder /media/card/DCIM: " + words, "IMG_0001.JPG--> not read: " + words,
          "IMG_0001.JPG-->20060830-IMG_0001.JPG (not copied: " + words + ")"}) {
      QVERIFY2(fotarel::KnownLine(line), line.c_str());
      QCoreApplication::installTranslator(&german);
      const QString shown = fotarel::TranslatedLine(line);
      QCoreApplication::removeTranslator(&german);
      QVERIFY2(!shown.contains(fotarel::Readable(words)), qPrintable(shown));
    }
  }
  // Words the table has not (the C library's own German, say) stand as they are, in a line
  // translated all the same.
  const std::string own = "Cannot read the folder /media/card/DCIM: Keine Berechtigung";
  QVERIFY(!fotarel::KnownLine(own));
  QCoreApplication::installTranslator(&german);
  const QString shown = fotarel::TranslatedLine(own);
  QCoreApplication::removeTranslator(&german);
  QCOMPARE(shown,
           QString("Der Ordner /media/card/DCIM lässt sich nicht lesen: Keine Berechtigung"));
}

QTEST_MAIN(EngineTextsTest)
#include "engine_texts_test.moc"
