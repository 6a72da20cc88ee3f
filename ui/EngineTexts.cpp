// SPDX-License-Identifier: GPL-3.0-or-later
#include "EngineTexts.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

#include "Text.h"

namespace fotarel {

namespace {

const char* const kContext = "fotarel::EngineTexts";

// A line of the engine: its English text with %1, %2, ... where the line has its own parts,
// and what each part is, a letter for each: "t" a text kept as it is (a name, a folder), "r"
// a reason (below, translated), "e" the system's words for an error (translated where the
// table below has them), "c" the count that picks the plural form (%n in the text; it keeps
// the engine's digit grouping), "f" a count of files ("1 file"), "s" a size ("4 kB", "512
// bytes"), "v" what keeps a verdict from promising more, "h" a clock shift ("+0:01:00:00").
struct Template {
  const char* text;
  const char* parts = "";
};

const Template kLines[] = {
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts", "Finished.")},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts", "Stopped.")},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts", "%1--> No EXIF found"), "t"},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts", "%1--> Zero file size, skipping"), "t"},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts", "%1--> File not found, skipping"), "t"},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts", "%1-->%2 (already there, identical)"), "tt"},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts", "%1-->%2 (already there, but %3)"), "ttr"},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts", "%1-->%2 (imported before, on %3, into %4)"),
     "tttt"},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts", "%1-->%2 (not copied to %3: %4)"), "tttr"},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts", "%1-->%2 (not copied: %3)"), "ttr"},
    // A copy with a note: its file time not set, or a backup folder's copy not made.
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts", "%1-->%2 (%3)"), "ttr"},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts", "%1--> %2"), "tr"},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts", "The input folder %1 does not exist"), "t"},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts", "The input folder %1 is not a folder"), "t"},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts", "Cannot read the input folder %1: %2"), "te"},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts", "Cannot read the folder %1: %2"), "te"},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts", "The output folder %1 does not exist"), "t"},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts", "The output folder %1 is not a folder"), "t"},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts", "The backup folder %1 does not exist"), "t"},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts", "The backup folder %1 is not a folder"), "t"},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts", "The backup folder %1 cannot take copies: %2"),
     "te"},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts", "The backup folder %1 is the output folder"), "t"},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts", "The backup folder %1 is named twice"), "t"},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts", "Not enough space in %1: %2 MB needed, %3 MB free"),
     "ttt"},
    // The flush after the last copy.
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts", "The copies could not be flushed to disk: %1"),
     "e"},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts",
                       "The copies in %1 could not be flushed to disk: %2"),
     "te"},
    // The camera clocks a run puts right, before its first file.
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts", "Other photos: %1"), "h"},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts", "%1: %2 (from the photo %3)"), "tht"},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts", "%1: %2"), "th"},
    // The import history's notes.
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts",
                       "The import history %1 cannot be opened (%2): this run keeps none."),
     "te"},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts", "The import history %1 is damaged (%2)."), "te"},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts",
                       "The import history %1 is damaged (%2) and cannot be set aside (%3): this "
                       "run keeps none."),
     "tee"},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts",
                       "The import history %1 was damaged (%2) and is kept as %3; a new one "
                       "cannot be begun (%4): this run keeps none."),
     "tete"},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts",
                       "The import history %1 was damaged (%2): it is kept as %3, and a new one "
                       "begun."),
     "tet"},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts", "The import history %1 cannot be read (%2)."),
     "te"},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts", "The import history %1 cannot be written (%2)."),
     "te"},
    // The verdict, and what keeps it from promising more.
    {QT_TRANSLATE_N_NOOP("fotarel::EngineTexts",
                         "All %n copies verified: the card can be formatted."),
     "c"},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts",
                       "All %1 photos imported before are in the archive as recorded: the card "
                       "can be formatted."),
     "t"},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts",
                       "No copies verified, nothing was copied: do not format the card.")},
    {QT_TRANSLATE_N_NOOP("fotarel::EngineTexts",
                         "All %n copies verified, but %1: do not format the card."),
     "cv"},
    {QT_TRANSLATE_N_NOOP("fotarel::EngineTexts", "%n copies verified, but %1: do not format the card."),
     "cv"},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts",
                       "The output folder %1 is on the card's disk: formatting the card would "
                       "wipe its copies"),
     "t"},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts",
                       "The backup folder %1 is on the card's disk: formatting the card would "
                       "wipe its copies"),
     "t"},
    // The plan a check ends with.
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts", "Date folders to fill: %1"), "t"},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts", "  %1: %2, %3"), "tfs"},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts",
                       "%1: %2, %3 to copy, %4 free (%5 with the other folders there), not "
                       "enough room"),
     "tfsss"},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts",
                       "%1: %2, %3 to copy, %4 free (%5 with the other folders there)"),
     "tfsss"},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts", "%1: %2, %3 to copy, %4 free, not enough room"),
     "tfss"},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts", "%1: %2, %3 to copy, %4 free"), "tfss"},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts", "%1: %2, %3 to copy, free room unknown: %4"),
     "tfse"},
};

// What the engine says of a file it did not copy, or of a copy that is not safe.
const char* const kReasons[] = {
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "a file of that name already exists"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "the output folder does not exist"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "the name is not a valid file name"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts",
                      "read back from the disk, the copy differs from the photo"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "no capture time"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "its photo was not copied"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "last-write time not set: no such date"),
};

// Reasons with parts of their own, as kLines' rows.
const Template kReasonLines[] = {
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts", "cannot make the folder %1: %2"), "te"},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts", "%1 is a symbolic link"), "t"},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts", "%1 is not a folder"), "t"},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts",
                       "%1: this file system holds files of up to %2 bytes"),
     "et"},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts", "last-write time not set: %1"), "e"},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts", "%1; it could not be removed: %2"), "re"},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts", "not flushed to disk: %1"), "e"},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts", "the copy could not be read back: %1"), "e"},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts",
                       "not verified: the photo could not be read again: %1"),
     "e"},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts", "not read: %1"), "e"},
};

// The system's words for the errors that files, folders and disks give (the C library's, as
// strerror says them in English), SQLite's for the import history, and the history's own.
const char* const kSystemWords[] = {
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "Operation not permitted"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "No such file or directory"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "Input/output error"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "No such device or address"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "Bad file descriptor"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "Resource temporarily unavailable"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "Cannot allocate memory"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "Permission denied"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "Device or resource busy"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "File exists"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "Invalid cross-device link"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "No such device"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "Not a directory"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "Is a directory"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "Invalid argument"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "Too many open files in system"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "Too many open files"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "Text file busy"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "File too large"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "No space left on device"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "Read-only file system"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "Too many links"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "File name too long"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "Directory not empty"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "Too many levels of symbolic links"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "Value too large for defined data type"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "Operation not supported"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "Transport endpoint is not connected"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "Connection timed out"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "Stale file handle"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "Disk quota exceeded"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "Interrupted system call"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "No medium found"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "Structure needs cleaning"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "Invalid or incomplete multibyte or wide character"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "Function not implemented"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "No data available"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "Remote I/O error"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "disk I/O error"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "database is locked"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "database disk image is malformed"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "file is not a database"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "database or disk is full"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "attempt to write a readonly database"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "unable to open database file"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "out of memory"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "it is not a file"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "it is read-only"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "its check failed"),
};

// The parts of a summary line, "1,234 copied, 0 already there, ...", each a count and what.
const char* const kCounts[] = {
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "%1 copied"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "%1 to copy"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "%1 already there"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "%1 renamed with a counter"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "%1 to rename with a counter"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "%1 without a date (skipped)"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "%1 empty or gone (skipped)"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "%1 refused"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "%1 verified"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "%1 failed verification"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "%1 imported before (skipped)"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "%1 not to copy"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "%1 not copied"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "%1 of the camera's own files left"),
};

// The parts of a verdict that keep it from promising more: "1 refused, 2 without a date".
const char* const kLeft[] = {
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "%1 left out by the mask"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "%1 left out by the selection"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "%1 of a format not read"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "%1 of formats not read"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "%1 folder not entered"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "%1 folders not entered"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "%1 folder not read"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "%1 folders not read"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "%1 without a date"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "%1 refused"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "%1 not copied"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts",
                      "%1 imported before and no longer in the archive as recorded"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "%1 failed verification"),
    // Copies read back whole, perhaps from memory: the disk was never asked.
    QT_TRANSLATE_NOOP("fotarel::EngineTexts",
                      "%1 copy in %2 not read from the disk (unplug and plug in %3's disk, then "
                      "run again with --verify)"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts",
                      "%1 copies in %2 not read from the disk (unplug and plug in %3's disk, "
                      "then run again with --verify)"),
};
const char* const kDryRun = QT_TRANSLATE_NOOP("fotarel::EngineTexts", " (dry run, nothing written)");

// Whether a line is translated only where every part of it is known (what the tests ask), or
// also where a part not known may stand as the engine wrote it (what the window shows).
enum class Known { Every, AsWritten };

QString Tr(const char* text, int n = -1) {
  return QCoreApplication::translate(kContext, text, nullptr, n);
}

// The text as a pattern that takes each part whole: "%1-->%2 (x)" is ^(.*)-->(.*) \(x\)$.
QRegularExpression PatternOf(const char* text) {
  static const QRegularExpression part(R"(%(\d|n))");
  QStringList pieces;
  for (const QString& literal : QString::fromUtf8(text).split(part))
    pieces << QRegularExpression::escape(literal);
  return QRegularExpression('^' + pieces.join("(.*)") + '$',
                            QRegularExpression::DotMatchesEverythingOption);
}

const char* TextOf(const Template& row) { return row.text; }
const char* TextOf(const char* text) { return text; }

// Made once for each table: a run's log is thousands of lines, looked at as they come.
template <const auto& table>
const std::vector<QRegularExpression>& Patterns() {
  static const std::vector<QRegularExpression> patterns = [] {
    std::vector<QRegularExpression> all;
    for (const auto& row : table) all.push_back(PatternOf(TextOf(row)));
    return all;
  }();
  return patterns;
}

template <std::size_t N>
std::optional<QString> FromTable(const QString& text, const char* const (&table)[N]) {
  for (const char* known : table)
    if (text == QLatin1String(known)) return Tr(known);
  return std::nullopt;
}

std::optional<QString> FromTemplate(const Template& row, const QRegularExpression& pattern,
                                    const QString& line, Known known);

std::optional<QString> Words(const QString& words, Known known) {
  if (auto translated = FromTable(words, kSystemWords)) return translated;
  if (known == Known::AsWritten) return words;
  return std::nullopt;
}

std::optional<QString> Reason(const QString& reason, Known known) {
  if (auto translated = FromTable(reason, kReasons)) return translated;
  for (std::size_t i = 0; i < std::size(kReasonLines); ++i)
    if (auto translated = FromTemplate(kReasonLines[i], Patterns<kReasonLines>()[i], reason, known))
      return translated;
  if (auto translated = Words(reason, Known::Every)) return translated;
  // A backup folder's: "FOLDER: reason", where the folder (a path from the root, as the
  // window's picker gives it) may hold ": " itself.
  for (qsizetype colon = reason.startsWith('/') ? reason.indexOf(": ") : -1; colon >= 0;
       colon = reason.indexOf(": ", colon + 2))
    if (auto translated = Reason(reason.mid(colon + 2), Known::Every))
      return reason.left(colon + 2) + *translated;
  if (known == Known::AsWritten) return reason;
  return std::nullopt;
}

// The translation of a text with a count, or nothing where no translation has it (the
// engine's English then stands as it is).
std::optional<QString> Counted(const char* text, const QString& grouped) {
  const int n = QString(grouped).remove(',').toInt();
  QString translated = Tr(text, n);
  if (translated == QString::fromUtf8(text).replace("%n", QString::number(n))) return std::nullopt;
  return translated.replace(QString::number(n), grouped);
}

QString Filled(QString text, const QStringList& values);

// "1,234 copied, 0 already there": each piece a count and one of `table`'s texts. A piece's
// own text may hold ", " (a folder's name, a note); the next piece starts with a count.
template <const auto& table>
std::optional<QString> Pieces(const QString& list, Known known) {
  static const QRegularExpression next(R"(, (?=[0-9]))");
  static const QRegularExpression count(R"(^[0-9][0-9,]*$)");
  QStringList translated;
  for (const QString& piece : list.split(next)) {
    std::optional<QString> text;
    for (std::size_t i = 0; i < std::size(table) && !text; ++i) {
      const QRegularExpressionMatch match = Patterns<table>()[i].match(piece);
      if (!match.hasMatch() || !count.match(match.captured(1)).hasMatch()) continue;
      text = Filled(Tr(table[i]), match.capturedTexts().mid(1));
    }
    if (!text && known == Known::AsWritten && piece.contains(QRegularExpression("^[0-9]")))
      text = piece;
    if (!text) return std::nullopt;
    translated << *text;
  }
  return translated.join(", ");
}

std::optional<QString> Part(char kind, const QString& part, Known known) {
  static const QRegularExpression files(R"(^([0-9][0-9,]*) files?$)");
  static const QRegularExpression bytes(R"(^([0-9]+) bytes$)");
  static const QRegularExpression shift(R"(^[+-][0-9]+:[0-9]{2}:[0-9]{2}:[0-9]{2}$)");
  switch (kind) {
    case 'r':
      return Reason(part, known);
    case 'e':
      return Words(part, known);
    case 'f':
      if (const auto match = files.match(part); match.hasMatch())
        return Counted(QT_TRANSLATE_N_NOOP("fotarel::EngineTexts", "%n files"), match.captured(1))
            .value_or(part);
      return part;
    case 'v':
      return Pieces<kLeft>(part, known);
    case 's':
      if (const auto match = bytes.match(part); match.hasMatch())
        return Tr(QT_TRANSLATE_NOOP("fotarel::EngineTexts", "%1 bytes")).arg(match.captured(1));
      return part;
    case 'h':
      if (shift.match(part).hasMatch()) return part;
      return std::nullopt;
    default:
      return part;
  }
}

// In one pass, so that a name holding "%2" stays as it is.
QString Filled(QString text, const QStringList& values) {
  switch (values.size()) {
    case 0: return text;
    case 1: return text.arg(values[0]);
    case 2: return text.arg(values[0], values[1]);
    case 3: return text.arg(values[0], values[1], values[2]);
    case 4: return text.arg(values[0], values[1], values[2], values[3]);
    default: return text.arg(values[0], values[1], values[2], values[3], values[4]);
  }
}

std::optional<QString> FromTemplate(const Template& row, const QRegularExpression& pattern,
                                    const QString& line, Known known) {
  const QRegularExpressionMatch match = pattern.match(line);
  if (!match.hasMatch()) return std::nullopt;
  std::optional<QString> counted;
  bool withCount = false;
  QStringList values;
  for (int i = 1; i <= match.lastCapturedIndex(); ++i) {
    const char kind = row.parts[i - 1];
    if (kind == 'c') {
      withCount = true;
      counted = Counted(row.text, match.captured(i));
      continue;
    }
    const auto value = Part(kind, match.captured(i), known);
    if (!value) return std::nullopt;
    values << *value;
  }
  // A count with no translation: the engine's own line.
  if (withCount && !counted) return line;
  return Filled(withCount ? *counted : Tr(row.text), values);
}

// "FOLDER: " before the counts when the run has backup folders; ", in 1.23 s" after them.
std::optional<QString> FromCounts(QString line, Known known) {
  QString folder;
  if (const qsizetype colon = line.lastIndexOf(": "); colon >= 0) {
    folder = line.left(colon + 2);
    line = line.mid(colon + 2);
  }
  QString tail;
  if (line.endsWith(QLatin1String(kDryRun))) {
    tail = Tr(kDryRun);
    line.chop(static_cast<qsizetype>(qstrlen(kDryRun)));
  }
  static const QRegularExpression timed(R"(, in [0-9.]+ s$)");
  if (const auto match = timed.match(line); match.hasMatch()) {
    tail = match.captured(0) + tail;
    line.chop(match.capturedLength(0));
  }
  const auto pieces = Pieces<kCounts>(line, known);
  if (!pieces) return std::nullopt;
  return folder + *pieces + tail;
}

std::optional<QString> Translate(const QString& line, Known known) {
  for (std::size_t i = 0; i < std::size(kLines); ++i)
    if (auto text = FromTemplate(kLines[i], Patterns<kLines>()[i], line, known)) return text;
  return FromCounts(line, known);
}

std::optional<QString> Translate(std::string_view bytes, Known known) {
  const QString line = Readable(bytes);
  // A copy made, the most of any log: a name, the arrow and the copy's name, no words to
  // translate (a note in brackets after it is one of the rows).
  static const QRegularExpression copied(R"(^.+-->[^ ].*[^)]$)");
  if (copied.match(line).hasMatch()) return line;
  // Every part known first: a row that takes a part as written must not hide a later row
  // that knows it.
  if (auto text = Translate(line, Known::Every)) return text;
  if (known == Known::AsWritten) return Translate(line, Known::AsWritten);
  return std::nullopt;
}

}  // namespace

QString TranslatedLine(std::string_view line) {
  return Translate(line, Known::AsWritten).value_or(Readable(line));
}

bool KnownLine(std::string_view line) {
  return Translate(line, Known::Every).has_value();
}

}  // namespace fotarel
