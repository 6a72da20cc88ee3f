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
// and what each part is, a letter for each: "t" a text kept as it is (a name, a folder, the
// system's words), "r" one of the reasons below (translated), "c" the count that picks the
// plural form (%n in the text; it keeps the engine's digit grouping), "f" a count of files
// ("1 file"), "s" a size ("4 kB", "512 bytes").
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
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts", "%1-->%2 (not copied to %3: %4)"), "tttr"},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts", "%1-->%2 (not copied: %3)"), "ttr"},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts", "%1--> %2"), "tr"},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts", "The input folder %1 does not exist"), "t"},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts", "Cannot read the input folder %1: %2"), "tt"},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts", "Cannot read the folder %1: %2"), "tt"},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts", "The output folder %1 does not exist"), "t"},
    {QT_TRANSLATE_NOOP("fotarel::EngineTexts", "The output folder %1 is not a folder"), "t"},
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
     "tfst"},
};

// What the engine says of a file it did not copy, or of a copy that is not safe.
const char* const kReasons[] = {
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "a file of that name already exists"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "the output folder does not exist"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "the name is not a valid file name"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts",
                      "read back from the disk, the copy differs from the photo"),
    QT_TRANSLATE_NOOP("fotarel::EngineTexts", "no capture time"),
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
};
const char* const kDryRun = QT_TRANSLATE_NOOP("fotarel::EngineTexts", " (dry run, nothing written)");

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

QString Reason(const QString& reason) {
  for (const char* known : kReasons)
    if (reason == QLatin1String(known)) return Tr(known);
  return reason;
}

// The translation of a text with a count, or nothing where no translation has it (the
// engine's English then stands as it is).
std::optional<QString> Counted(const char* text, const QString& grouped) {
  const int n = QString(grouped).remove(',').toInt();
  QString translated = Tr(text, n);
  if (translated == QString::fromUtf8(text).replace("%n", QString::number(n))) return std::nullopt;
  return translated.replace(QString::number(n), grouped);
}

// "1,234 copied, 0 already there": each piece a count and one of `table`'s texts, or nothing.
template <std::size_t N>
std::optional<QString> Pieces(const QString& list, const char* const (&table)[N]) {
  static const QRegularExpression counted(R"(^([0-9][0-9,]*) (.*)$)");
  QStringList translated;
  for (const QString& piece : list.split(", ")) {
    const QRegularExpressionMatch match = counted.match(piece);
    if (!match.hasMatch()) return std::nullopt;
    const char* const* found = std::find_if(std::begin(table), std::end(table), [&](const char* what) {
      return QString::fromUtf8(what).mid(3) == match.captured(2);
    });
    if (found == std::end(table)) return std::nullopt;
    translated << Tr(*found).arg(match.captured(1));
  }
  return translated.join(", ");
}

QString Part(char kind, const QString& part) {
  static const QRegularExpression files(R"(^([0-9][0-9,]*) files?$)");
  static const QRegularExpression bytes(R"(^([0-9]+) bytes$)");
  switch (kind) {
    case 'r':
      return Reason(part);
    case 'f':
      if (const auto match = files.match(part); match.hasMatch())
        return Counted(QT_TRANSLATE_N_NOOP("fotarel::EngineTexts", "%n files"), match.captured(1))
            .value_or(part);
      return part;
    case 'v':
      return Pieces(part, kLeft).value_or(part);
    case 's':
      if (const auto match = bytes.match(part); match.hasMatch())
        return Tr(QT_TRANSLATE_NOOP("fotarel::EngineTexts", "%1 bytes")).arg(match.captured(1));
      return part;
    default:
      return part;
  }
}

std::optional<QString> FromTemplate(const Template& row, const QRegularExpression& pattern,
                                    const QString& line) {
  const QRegularExpressionMatch match = pattern.match(line);
  if (!match.hasMatch()) return std::nullopt;
  QString text = Tr(row.text);
  QStringList values;
  for (int i = 1; i <= match.lastCapturedIndex(); ++i) {
    const char kind = row.parts[i - 1];
    if (kind == 'c')
      text = Counted(row.text, match.captured(i)).value_or(line);
    else
      values << Part(kind, match.captured(i));
  }
  if (text == line) return text;  // a count with no translation: the engine's own line
  // In one pass, so that a name holding "%2" stays as it is.
  switch (values.size()) {
    case 0: return text;
    case 1: return text.arg(values[0]);
    case 2: return text.arg(values[0], values[1]);
    case 3: return text.arg(values[0], values[1], values[2]);
    case 4: return text.arg(values[0], values[1], values[2], values[3]);
    default: return text.arg(values[0], values[1], values[2], values[3], values[4]);
  }
}

// "FOLDER: " before the counts when the run has backup folders; ", in 1.23 s" after them.
std::optional<QString> FromCounts(QString line) {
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
  const auto pieces = Pieces(line, kCounts);
  if (!pieces) return std::nullopt;
  return folder + *pieces + tail;
}

// Made once: a run's log is thousands of lines, looked at as they come.
const std::vector<QRegularExpression>& Patterns() {
  static const std::vector<QRegularExpression> patterns = [] {
    std::vector<QRegularExpression> all;
    for (const Template& row : kLines) all.push_back(PatternOf(row.text));
    return all;
  }();
  return patterns;
}

std::optional<QString> Translate(std::string_view bytes) {
  const QString line = Readable(bytes);
  // A copy made, the most of any log: a name, the arrow and the copy's name, no words to
  // translate (a note in brackets after it is one of the rows).
  static const QRegularExpression copied(R"(^.+-->[^ ].*[^)]$)");
  if (copied.match(line).hasMatch()) return line;
  for (std::size_t i = 0; i < std::size(kLines); ++i)
    if (auto text = FromTemplate(kLines[i], Patterns()[i], line)) return text;
  return FromCounts(line);
}

}  // namespace

QString TranslatedLine(std::string_view line) {
  return Translate(line).value_or(Readable(line));
}

bool KnownLine(std::string_view line) {
  return Translate(line).has_value();
}

}  // namespace fotarel
