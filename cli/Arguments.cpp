// SPDX-License-Identifier: GPL-3.0-or-later
#include "Arguments.h"

#include <getopt.h>

#include <array>
#include <string_view>

#include "Import.h"

namespace fotarel::cli {

const char* const kVersionText =
    "fotarel-cli " FOTAREL_VERSION
    "\n"
    "Copyright (C) 2026 Brenlow\n"
    "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// The one description of every option: --help prints it and the man page is made from it.
const char* const kUsage =
    "Usage: fotarel-cli INPUT_FOLDER OUTPUT_FOLDER [OPTION]...\n"
    "Copies the photos of INPUT_FOLDER into OUTPUT_FOLDER under names that carry their\n"
    "capture time, such as 20060830-IMG_0001.JPG. Sources are never changed and an existing\n"
    "file is never replaced. Options may come before, between or after the folders.\n"
    "\n"
    "      --all-files       list every file, not only the photo and video formats known\n"
    "                        and their sidecars (XMP, THM, AAE, LRV, WAV, SRT and a Sony\n"
    "                        clip's XML)\n"
    "      --jpeg-only       list only *.jpg, *.jpeg and *.jpe and read them as the window\n"
    "                        does (with --all-files: every file, read so)\n"
    "  -r, --recursive       the input folder's subfolders too, each file shown by its path\n"
    "                        below INPUT_FOLDER (hidden folders, links to folders and the\n"
    "                        output folder are not entered)\n"
    "      --file-time       name from the file's last-write time instead of its Exif date\n"
    "      --fallback        use the file's last-write time when a photo has no Exif date\n"
    "      --pieces=LIST     the pieces of the name, comma-separated, in this order:\n"
    "                        prefix,year,month,day,dash1,hour,minute,second,subsec,\n"
    "                        hundredths,dash2,name,number,model,event,suffix (subsec: the\n"
    "                        sub-second digits the camera stored; hundredths: the same in\n"
    "                        two digits, 00 when none; number: the digits that end the\n"
    "                        camera's name of the file; model: the camera's; event: the\n"
    "                        text of --event; these three each after a _)\n"
    "                        (default year,month,day,dash1,name; none: only the extension)\n"
    "      --prefix=TEXT     text before the name (turns the prefix piece on)\n"
    "      --suffix=TEXT     text after the name (turns the suffix piece on)\n"
    "      --event=TEXT      the event's text (\"2024-07-14 Wedding\") for the event piece\n"
    "                        of the name and of the folders\n"
    "      --add=H:M:S       move the capture time forward; D:H:M:S also D days, along\n"
    "                        the calendar\n"
    "      --subtract=H:M:S  move the capture time back; D:H:M:S also D days\n"
    "      --shift-camera=CAMERA  CAMERA is MODEL=+H:M:S (or -, or D:H:M:S): the shift of\n"
    "                        the photos whose Exif Model is MODEL, in place of the general\n"
    "                        one; repeatable. Photos without a Model never match\n"
    "      --sync-photo=PHOTO  PHOTO is 'FILE=YYYY:MM:DD HH:MM:SS': FILE shows a clock at\n"
    "                        this true time, and the shift of its camera is the difference;\n"
    "                        repeatable. FILE is a file of INPUT_FOLDER, or else a path\n"
    "      --zone=ZONE       names in ZONE's local time: a zone of the system's database\n"
    "                        (Europe/Ljubljana) or an offset (+02:00); each file's moment\n"
    "                        from its own offset, a video's from its UTC time\n"
    "      --camera-zone=ZONE  the zone of the cameras' clocks (default: the machine's):\n"
    "                        with --zone, that of the photos that store no offset; without,\n"
    "                        the zone in whose local time a time stored only in UTC is named\n"
    "      --folders=PIECES  copy into date folders below OUTPUT_FOLDER, made as needed:\n"
    "                        year, month, day, event and model separated by /, - or _,\n"
    "                        e.g. year/month gives OUTPUT_FOLDER/2006/08/20060830-IMG_0001.JPG\n"
    "                        and year/year-month-day_event 2006/2006-08-30_Wedding/...\n"
    "      --on-clash=RULE   when another file has the new name: skip (the default) refuses\n"
    "                        the copy; counter takes the first free NAME-1.ext, NAME-2.ext...\n"
    "                        A file already there with the same bytes is the earlier copy:\n"
    "                        nothing is written, under any of those names\n"
    "      --set-file-time   set each copy's last-write time to the capture time of its name\n"
    "      --backup=FOLDER   also copy each photo into FOLDER, under the same name and date\n"
    "                        folders as into OUTPUT_FOLDER, from the same read of the photo;\n"
    "                        up to two. Only what goes wrong there is logged, naming FOLDER\n"
    "      --verify          when the copies are on disk, read each one back from the disk\n"
    "                        and compare it with its photo; a copy that differs is removed\n"
    "                        and refused. The last line on standard output says whether the\n"
    "                        card can be formatted\n"
    "      --skip-imported   do not copy a photo that the import history knows as copied\n"
    "                        into OUTPUT_FOLDER before, even where that copy has gone since;\n"
    "                        its line says when, and the summary counts it\n"
    "      --no-history      neither read nor write the import history for this run\n"
    "      --history         list the imports of the history (date, input, destination,\n"
    "                        counts) and exit\n"
    "      --forget-history=FOLDER  forget what the history knows of the copies in FOLDER\n"
    "                        and exit\n"
    "      --eject           when that line says the card can be formatted, eject the card\n"
    "                        the input folder is on: unmount it and power its drive off\n"
    "                        (through UDisks2 where it runs); never otherwise\n"
    "  -n, --dry-run         check and print what would be done, write nothing\n"
    "  -q, --quiet           print only the refusals and the summary\n"
    "  -0, --null            for scripts: in place of the log, one record for each file on\n"
    "                        standard output, of four fields each ended by a NUL byte: what\n"
    "                        became of the file (copied, already-there, skipped, no-date or\n"
    "                        refused; in a dry run what would), its name below INPUT_FOLDER,\n"
    "                        its new name below OUTPUT_FOLDER (empty when it has none), both\n"
    "                        exactly as on disk, and why, or what else went wrong (mostly\n"
    "                        empty). With --quiet only the refused files\n"
    "  -h, --help            show this text and exit\n"
    "      --version         show the program's name and version and exit\n"
    "\n"
    "Which time a name carries, without --zone: a photo's as its camera's clock showed it\n"
    "(Exif DateTimeOriginal, else CreateDate, else XMP's DateTimeOriginal or DateCreated); a\n"
    "video's recording time as the camera's clock showed it (QuickTime creation date, MP4\n"
    "date, the AVI, AVCHD or DV recording time); a video that keeps only a UTC time (the\n"
    "movie header of most phones and many cameras) in the camera zone's local time; a file's\n"
    "last-write time in the machine's zone. With --zone, each in ZONE's local time.\n"
    "\n"
    "Files of one folder whose names differ only in their extensions (IMG_0002.CR2,\n"
    "IMG_0002.JPG, IMG_0002.MOV) are one shot: they get one time, the RAW's, else the\n"
    "still's, else the video's (else a THM or XMP sidecar's), and one new name and counter,\n"
    "each with its own extension. Sidecars (IMG_0002.XMP, IMG_0002.CR2.xmp, and THM, AAE,\n"
    "LRV and WAV files) go under their photo's new name.\n"
    "\n"
    "A value may follow its option after \"=\" or as the next argument; \"--\" ends the\n"
    "options. At the end a summary on standard error counts the files copied, already\n"
    "there, renamed with a counter, skipped without a date and refused, and the time taken;\n"
    "with --backup, a line for each folder. Before the first copy the run checks that the\n"
    "files not there already fit into each folder, and stops when they do not; a file larger\n"
    "than a folder's file system holds is refused there before any byte is written.\n"
    "\n"
    "The import history, $XDG_DATA_HOME/fotarel/history.sqlite (else\n"
    "~/.local/share/fotarel/history.sqlite), records each copy made into OUTPUT_FOLDER once it\n"
    "is on the disk (and verified): a photo whose recorded copy is still there with its size\n"
    "and time is already there without its bytes being read again.\n"
    "\n"
    "Exit status:\n"
    "  0  every file was copied, found already there, or skipped by the options\n"
    "  1  a copy was refused, a copy's time could not be set, a photo or a folder of the\n"
    "     input could not be read, the copies could not be flushed to disk, a copy failed\n"
    "     verification, a folder had no room or could not be had, an error stopped the run,\n"
    "     or with --eject the card was not ejected\n"
    "  2  a usage error\n";

namespace {

struct Parse {
  Arguments args;
  bool shiftGiven = false, prefixGiven = false, suffixGiven = false;
  std::optional<Zone> zone, cameraZone;
};

// `option` is the long form ("--pieces"), for messages; `value` is empty for a flag.
using Handler = void (*)(Parse&, const std::string& option, std::string_view value);

struct Piece {
  std::string_view name;
  bool NameOptions::*flag;
};

// In the order the name puts them.
constexpr std::array<Piece, 16> kPieces{{{"prefix", &NameOptions::PRE},
                                         {"year", &NameOptions::YY},
                                         {"month", &NameOptions::MM},
                                         {"day", &NameOptions::DD},
                                         {"dash1", &NameOptions::Minus1},
                                         {"hour", &NameOptions::HH},
                                         {"minute", &NameOptions::MIN},
                                         {"second", &NameOptions::SS},
                                         {"subsec", &NameOptions::subsec},
                                         {"hundredths", &NameOptions::hundredths},
                                         {"dash2", &NameOptions::Minus2},
                                         {"name", &NameOptions::FN},
                                         {"number", &NameOptions::number},
                                         {"model", &NameOptions::model},
                                         {"event", &NameOptions::eventPiece},
                                         {"suffix", &NameOptions::SUF}}};

std::string PieceOrder() {
  std::string order;
  for (const Piece& piece : kPieces) order += (order.empty() ? "" : ",") + std::string(piece.name);
  return order;
}

// The list must follow the name's own order, so that what is written is what the name shows;
// a piece named twice is a slip too.
void SetPieces(NameOptions& options, std::string_view list) {
  for (const Piece& piece : kPieces) options.*piece.flag = false;
  if (list == "none") return;
  std::size_t next = 0;  // the first piece that may still come
  while (true) {
    const auto comma = list.find(',');
    const std::string_view word = list.substr(0, comma);
    std::size_t i = 0;
    while (i < kPieces.size() && kPieces[i].name != word) ++i;
    if (i == kPieces.size())
      throw UsageError("--pieces: unknown piece '" + std::string(word) + "'");
    if (options.*kPieces[i].flag) throw UsageError("--pieces: '" + std::string(word) + "' twice");
    if (i < next)
      throw UsageError("--pieces: '" + std::string(word) + "' after '" +
                       std::string(kPieces[next - 1].name) + "'; the order is " + PieceOrder());
    options.*kPieces[i].flag = true;
    next = i + 1;
    if (comma == std::string_view::npos) return;
    list.remove_prefix(comma + 1);
  }
}

// H:M:S or D:H:M:S, whole numbers from 0: minutes and seconds to 59, hours to 23 after days.
ShiftOptions ParseShift(const std::string& option, std::string_view text, ShiftMode mode) {
  if (const auto shift = ParseShiftAmount(text, mode)) return *shift;
  throw UsageError(option +
                   ": expected H:M:S or D:H:M:S, minutes and seconds from 0 to 59, hours to 23 "
                   "after days");
}

void SetShift(Parse& p, const std::string& option, std::string_view value, ShiftMode mode) {
  if (p.shiftGiven) throw UsageError(option + ": only one of --add and --subtract");
  p.shiftGiven = true;
  p.args.run.shift = ParseShift(option, value, mode);
}

void SetZone(std::optional<Zone>& zone, const std::string& option, std::string_view value) {
  zone = Zone::Parse(value);
  if (!zone)
    throw UsageError(option + ": unknown time zone '" + std::string(value) +
                     "': a zone of /usr/share/zoneinfo such as Europe/Ljubljana, or +02:00");
}

void AddCameraShift(Parse& p, const std::string& option, std::string_view value) {
  auto camera = ParseCameraShift(value);
  if (!camera) throw UsageError(option + ": expected MODEL=+H:M:S or MODEL=-D:H:M:S");
  p.args.cameraShifts.push_back(std::move(*camera));
}

void AddBackup(Parse& p, const std::string& option, std::string_view value) {
  if (p.args.run.backups.size() == 2) throw UsageError(option + ": at most two backup folders");
  if (value.empty()) throw UsageError(option + ": a folder is missing");
  p.args.run.backups.emplace_back(value);
}

void AddSyncPhoto(Parse& p, const std::string& option, std::string_view value) {
  auto photo = ParseSyncPhoto(value);
  if (!photo) throw UsageError(option + ": expected FILE=YYYY:MM:DD HH:MM:SS");
  p.args.syncPhotos.push_back(std::move(*photo));
}

// What needs every option seen: the zones of the run, and camera shifts, which the window's
// run has none of, kept from --jpeg-only.
void Finish(Parse& p) {
  Arguments& a = p.args;
  if (a.jpegOnly && !a.cameraShifts.empty())
    throw UsageError("--shift-camera: not with --jpeg-only");
  if (a.jpegOnly && !a.syncPhotos.empty()) throw UsageError("--sync-photo: not with --jpeg-only");
  const RunZones zones = ResolveZones(p.zone, p.cameraZone);
  if (zones.cameraZoneNeeded)
    throw UsageError(
        "the machine's time zone (TZ) is not a zone of the time-zone database: give "
        "--camera-zone");
  a.run.zones = zones.zones;
  a.run.cameraZone = zones.utcNamedIn;
  a.syncZone = zones.syncZone;
}

void SetFolders(RunOptions& run, std::string_view pieces) {
  const std::string wrong = CheckFolderPieces(pieces);
  if (!wrong.empty()) throw UsageError("--folders: " + wrong);
  run.folders = pieces;
}

ClashRule ParseClashRule(std::string_view rule) {
  if (const auto named = ClashRuleNamed(rule)) return *named;
  throw UsageError("--on-clash: expected skip or counter, got '" + std::string(rule) + "'");
}

struct OptionRow {
  const char* name;
  int hasArg;      // no_argument or required_argument
  char shortName;  // 0: a long option only
  Handler apply;
};

// One row per option, in the order of the usage text above.
constexpr OptionRow kOptions[] = {
    {"all-files", no_argument, 0, [](Parse& p, auto&, auto) { p.args.allFiles = true; }},
    {"jpeg-only", no_argument, 0, [](Parse& p, auto&, auto) { p.args.jpegOnly = true; }},
    {"recursive", no_argument, 'r', [](Parse& p, auto&, auto) { p.args.recursive = true; }},
    {"file-time", no_argument, 0,
     [](Parse& p, auto&, auto) { p.args.run.source = TimeSource::FileTime; }},
    {"fallback", no_argument, 0, [](Parse& p, auto&, auto) { p.args.run.fallback = true; }},
    {"pieces", required_argument, 0,
     [](Parse& p, auto&, auto v) { SetPieces(p.args.run.name, v); }},
    {"prefix", required_argument, 0,
     [](Parse& p, auto&, auto v) {
       p.args.run.name.prefix = v;
       p.prefixGiven = true;
     }},
    {"suffix", required_argument, 0,
     [](Parse& p, auto&, auto v) {
       p.args.run.name.suffix = v;
       p.suffixGiven = true;
     }},
    {"event", required_argument, 0, [](Parse& p, auto&, auto v) { p.args.run.name.event = v; }},
    {"add", required_argument, 0,
     [](Parse& p, auto& o, auto v) { SetShift(p, o, v, ShiftMode::Add); }},
    {"subtract", required_argument, 0,
     [](Parse& p, auto& o, auto v) { SetShift(p, o, v, ShiftMode::Subtract); }},
    {"shift-camera", required_argument, 0, AddCameraShift},
    {"sync-photo", required_argument, 0, AddSyncPhoto},
    {"zone", required_argument, 0, [](Parse& p, auto& o, auto v) { SetZone(p.zone, o, v); }},
    {"camera-zone", required_argument, 0,
     [](Parse& p, auto& o, auto v) { SetZone(p.cameraZone, o, v); }},
    {"folders", required_argument, 0, [](Parse& p, auto&, auto v) { SetFolders(p.args.run, v); }},
    {"on-clash", required_argument, 0,
     [](Parse& p, auto&, auto v) { p.args.run.clash = ParseClashRule(v); }},
    {"set-file-time", no_argument, 0, [](Parse& p, auto&, auto) { p.args.run.setFileTime = true; }},
    {"backup", required_argument, 0, AddBackup},
    {"verify", no_argument, 0, [](Parse& p, auto&, auto) { p.args.run.verify = true; }},
    {"skip-imported", no_argument, 0,
     [](Parse& p, auto&, auto) { p.args.run.skipImported = true; }},
    {"no-history", no_argument, 0, [](Parse& p, auto&, auto) { p.args.keepHistory = false; }},
    {"history", no_argument, 0, [](Parse& p, auto&, auto) { p.args.listHistory = true; }},
    {"forget-history", required_argument, 0,
     [](Parse& p, auto&, auto v) { p.args.forgetHistory = std::string(v); }},
    {"eject", no_argument, 0, [](Parse& p, auto&, auto) { p.args.eject = true; }},
    {"dry-run", no_argument, 'n', [](Parse& p, auto&, auto) { p.args.run.dryRun = true; }},
    {"quiet", no_argument, 'q', [](Parse& p, auto&, auto) { p.args.quiet = true; }},
    {"null", no_argument, '0', [](Parse& p, auto&, auto) { p.args.records = true; }},
    {"help", no_argument, 'h', [](Parse& p, auto&, auto) { p.args.help = true; }},
    {"version", no_argument, 0, [](Parse& p, auto&, auto) { p.args.version = true; }},
};
constexpr int kLongCode = 256;  // getopt_long's code for row i is kLongCode + i

std::string LongName(const OptionRow& row) {
  return std::string("--") + row.name;
}

// The row of getopt_long's code for an option, or of the option's letter; null for neither.
const OptionRow* RowOf(int code) {
  if (code >= kLongCode) return &kOptions[code - kLongCode];
  for (const OptionRow& row : kOptions) {
    if (code > 0 && row.shortName == code) return &row;
  }
  return nullptr;
}

// The rows whose names begin with `word` (without its "--" and any "=value").
std::string Candidates(std::string_view word) {
  std::string names;
  for (const OptionRow& row : kOptions) {
    if (std::string_view(row.name).starts_with(word))
      names += (names.empty() ? "" : ", ") + LongName(row);
  }
  return names;
}

// getopt_long says only "unknown" or "missing"; this turns its report into a message that
// names the argument, with opterr off so that nothing else is printed.
[[noreturn]] void Refuse(int code, int optopt, std::string_view word) {
  const OptionRow* row = RowOf(optopt);
  if (code == ':') {
    const std::string shown = row && word.starts_with("--") ? LongName(*row) : std::string(word);
    throw UsageError(shown + ": a value is missing");
  }
  if (row && word.starts_with("--")) throw UsageError(LongName(*row) + ": takes no value");
  if (word.starts_with("--")) {
    const std::string_view bare = word.substr(2, word.find('=') - 2);
    const std::string candidates = Candidates(bare);
    if (candidates.find(',') != std::string::npos)
      throw UsageError(std::string(word.substr(0, bare.size() + 2)) + ": ambiguous, could be " +
                       candidates);
    throw UsageError(std::string(word.substr(0, bare.size() + 2)) + ": unknown option");
  }
  throw UsageError("-" + std::string(1, static_cast<char>(optopt)) + ": unknown option");
}

}  // namespace

Arguments ParseArguments(const std::vector<std::string>& args) {
  std::vector<std::string> words{"fotarel-cli"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  std::vector<option> longOptions;
  std::string shortOptions = ":";  // ':' reports a missing value apart from an unknown option
  for (const OptionRow& row : kOptions) {
    longOptions.push_back({row.name, row.hasArg, nullptr, kLongCode + int(&row - kOptions)});
    if (row.shortName) shortOptions += std::string(1, row.shortName) + (row.hasArg ? ":" : "");
  }
  longOptions.push_back({});

  Parse p;
  optind = 0;  // 0, not 1: glibc then also forgets the state of an earlier parse
  opterr = 0;
  const int argc = static_cast<int>(words.size());
  for (int code; (code = getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(),
                                     nullptr)) != -1;) {
    if (code == '?' || code == ':') Refuse(code, optopt, argv[optind - 1]);
    const OptionRow* row = RowOf(code);
    row->apply(p, LongName(*row), optarg ? std::string_view(optarg) : std::string_view());
  }
  Arguments& parsed = p.args;
  // After --pieces, whichever came first.
  parsed.run.name.PRE = parsed.run.name.PRE || p.prefixGiven;
  parsed.run.name.SUF = parsed.run.name.SUF || p.suffixGiven;
  parsed.run.reader = parsed.jpegOnly ? PhotoReader::Jpeg : PhotoReader::AllFormats;
  if (parsed.help || parsed.version || parsed.listHistory || parsed.forgetHistory) return parsed;
  Finish(p);
  const int folders = argc - optind;
  if (folders != 2)
    throw UsageError("expected INPUT_FOLDER and OUTPUT_FOLDER, got " + std::to_string(folders) +
                     " folder(s)");
  parsed.inputFolder = argv[optind];
  parsed.outputFolder = argv[optind + 1];
  return parsed;
}

}  // namespace fotarel::cli
