#include "Arguments.h"

#include <array>
#include <string_view>

namespace fotarel::cli {

const char* const kUsage =
    "Usage: fotarel-cli INPUT_FOLDER OUTPUT_FOLDER [options]\n"
    "Copies the photos of INPUT_FOLDER into OUTPUT_FOLDER under names that carry their\n"
    "capture time, such as 20060830-IMG_0001.JPG. Sources are never changed and an existing\n"
    "file is never replaced.\n"
    "\n"
    "  --all-files        list every file, not only *.jpg, *.jpeg and *.jpe\n"
    "  --file-time        name from the file's last-write time instead of its Exif date\n"
    "  --fallback         use the file's last-write time when a photo has no Exif date\n"
    "  --pieces LIST      the pieces of the name, comma-separated, from\n"
    "                     prefix,year,month,day,dash1,hour,minute,second,dash2,name,suffix\n"
    "                     (always in that order; default year,month,day,dash1,name;\n"
    "                     none: only the extension)\n"
    "  --prefix TEXT      text before the name (turns the prefix piece on)\n"
    "  --suffix TEXT      text after the name (turns the suffix piece on)\n"
    "  --add H:M:S        move the capture time forward\n"
    "  --subtract H:M:S   move the capture time back\n"
    "  --dry-run          check and print what would be done, write nothing\n"
    "  --help             show this text\n"
    "\n"
    "Exit status: 0 every file was copied or skipped by the options, 1 a copy was refused, a\n"
    "photo or the input folder could not be read, the copies could not be flushed to disk or\n"
    "an error stopped the run, 2 a usage error.\n";

namespace {

struct Piece {
  std::string_view name;
  bool NameOptions::*flag;
};

constexpr std::array<Piece, 11> kPieces{{{"prefix", &NameOptions::PRE},
                                         {"year", &NameOptions::YY},
                                         {"month", &NameOptions::MM},
                                         {"day", &NameOptions::DD},
                                         {"dash1", &NameOptions::Minus1},
                                         {"hour", &NameOptions::HH},
                                         {"minute", &NameOptions::MIN},
                                         {"second", &NameOptions::SS},
                                         {"dash2", &NameOptions::Minus2},
                                         {"name", &NameOptions::FN},
                                         {"suffix", &NameOptions::SUF}}};

void SetPieces(NameOptions& options, std::string_view list) {
  for (const Piece& piece : kPieces) options.*piece.flag = false;
  if (list == "none") return;
  while (true) {
    const auto comma = list.find(',');
    const std::string_view word = list.substr(0, comma);
    bool known = false;
    for (const Piece& piece : kPieces) {
      if (piece.name == word) options.*piece.flag = known = true;
    }
    if (!known) throw UsageError("--pieces: unknown piece '" + std::string(word) + "'");
    if (comma == std::string_view::npos) return;
    list.remove_prefix(comma + 1);
  }
}

// H:M:S, hours a whole number from 0, minutes and seconds from 0 to 59.
ShiftOptions ParseShift(const std::string& flag, std::string_view text, ShiftMode mode) {
  ShiftOptions shift{mode};
  std::int32_t* parts[] = {&shift.hours, &shift.minutes, &shift.seconds};
  for (int i = 0; i < 3; ++i) {
    const auto colon = i < 2 ? text.find(':') : std::string_view::npos;
    const std::string_view digits = text.substr(0, colon);
    const auto value = ParseWholeNumber(digits);
    const bool digitsOnly = !digits.empty() && digits.find_first_not_of("0123456789") ==
                                                   std::string_view::npos;
    if (!value || !digitsOnly || (i > 0 && *value > 59) || (i < 2 && colon == text.npos))
      throw UsageError(flag + ": expected H:M:S, minutes and seconds from 0 to 59");
    *parts[i] = *value;
    text.remove_prefix(i < 2 ? colon + 1 : text.size());
  }
  return shift;
}

}  // namespace

Arguments ParseArguments(const std::vector<std::string>& args) {
  Arguments parsed;
  std::vector<std::string> folders;
  bool shiftGiven = false, prefixGiven = false, suffixGiven = false, optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (optionsEnded) {
      folders.push_back(a);
      continue;
    }
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError(a + ": a value is missing");
      return args[++i];
    };
    if (a == "--") {
      optionsEnded = true;
    } else if (a == "--help" || a == "-h") {
      parsed.help = true;
    } else if (a == "--all-files") {
      parsed.allFiles = true;
    } else if (a == "--file-time") {
      parsed.run.source = TimeSource::FileTime;
    } else if (a == "--fallback") {
      parsed.run.fallback = true;
    } else if (a == "--dry-run") {
      parsed.run.dryRun = true;
    } else if (a == "--pieces") {
      SetPieces(parsed.run.name, value());
    } else if (a == "--prefix") {
      parsed.run.name.prefix = value();
      prefixGiven = true;
    } else if (a == "--suffix") {
      parsed.run.name.suffix = value();
      suffixGiven = true;
    } else if (a == "--add" || a == "--subtract") {
      if (shiftGiven) throw UsageError(a + ": only one of --add and --subtract");
      shiftGiven = true;
      parsed.run.shift = ParseShift(a, value(), a == "--add" ? ShiftMode::Add : ShiftMode::Subtract);
    } else if (a.size() > 1 && a[0] == '-') {
      throw UsageError(a + ": unknown option");
    } else {
      folders.push_back(a);
    }
  }
  // After --pieces, whichever came first.
  parsed.run.name.PRE = parsed.run.name.PRE || prefixGiven;
  parsed.run.name.SUF = parsed.run.name.SUF || suffixGiven;
  if (parsed.help) return parsed;
  if (folders.size() != 2)
    throw UsageError("expected INPUT_FOLDER and OUTPUT_FOLDER, got " +
                     std::to_string(folders.size()) + " folder(s)");
  parsed.inputFolder = folders[0];
  parsed.outputFolder = folders[1];
  return parsed;
}

}  // namespace fotarel::cli
