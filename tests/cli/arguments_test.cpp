// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of fotarel-cli, parsed into the options of one run.
#include "Arguments.h"

#include <gtest/gtest.h>

#include <sstream>

namespace fotarel::cli {
namespace {

// Everything a parse decides, in one line, so that a case states all of it.
std::string Describe(const Arguments& a) {
  const NameOptions& n = a.run.name;
  const char* const mode[] = {"keep", "add", "subtract"};
  std::ostringstream s;
  s << a.inputFolder << " -> " << a.outputFolder << (a.allFiles ? " all-files" : "")
    << (a.run.source == TimeSource::FileTime ? " file-time" : "")
    << (a.run.fallback ? " fallback" : "") << (a.run.dryRun ? " dry-run" : "")
    << (a.help ? " help" : "") << (a.version ? " version" : "") << (a.recursive ? " recursive" : "")
    << (a.quiet ? " quiet" : "") << (a.run.clash == ClashRule::Counter ? " counter" : "")
    << (a.run.setFileTime ? " set-file-time" : "")
    << (a.run.folders.empty() ? "" : " folders=" + a.run.folders)
    << (a.run.reader == PhotoReader::Jpeg ? " jpeg-only" : "") << (a.run.verify ? " verify" : "")
    << (a.eject ? " eject" : "");
  for (const std::string& backup : a.run.backups) s << " backup=" << backup;
  if (a.run.zones)
    s << " zone=" << a.run.zones->names.name() << " camera=" << a.run.zones->camera.name();
  if (a.run.cameraZone) s << " utc-in=" << a.run.cameraZone->name();
  for (const CameraShift& c : a.cameraShifts)
    s << " shift-camera=" << c.model << ":" << ShiftSeconds(c.shift);
  for (const SyncPhoto& p : a.syncPhotos) {
    const TPhotoTime& t = p.trueTime;
    s << " sync-photo=" << p.file << "@" << t.Year << "-" << t.Month << "-" << t.Day << " "
      << t.Hour << ":" << t.Minute << ":" << t.Second;
  }
  s << " pieces=";
  const std::pair<bool, const char*> pieces[] = {
      {n.PRE, "P"},    {n.YY, "Y"},         {n.MM, "M"},         {n.DD, "D"},
      {n.Minus1, "-"}, {n.HH, "h"},         {n.MIN, "m"},        {n.SS, "s"},
      {n.subsec, "u"}, {n.hundredths, "c"}, {n.Minus2, "-"},     {n.FN, "N"},
      {n.number, "#"}, {n.model, "K"},      {n.eventPiece, "E"}, {n.SUF, "S"}};
  for (const auto& [on, letter] : pieces) s << (on ? letter : "");
  if (!n.prefix.empty()) s << " prefix=" << n.prefix;
  if (!n.suffix.empty()) s << " suffix=" << n.suffix;
  if (!n.event.empty()) s << " event=" << n.event;
  if (a.run.shift.mode != ShiftMode::Keep)
    s << " " << mode[static_cast<int>(a.run.shift.mode)] << "="
      << (a.run.shift.days ? std::to_string(a.run.shift.days) + "d" : "") << a.run.shift.hours
      << ":" << a.run.shift.minutes << ":" << a.run.shift.seconds;
  return s.str();
}

TEST(ParseArguments, Accepted) {
  struct Case {
    std::string_view name;
    std::vector<std::string> args;
    std::string_view parsed;
  } cases[] = {
      {"defaults", {"in", "out"}, "in -> out pieces=YMD-N"},
      {"options before, between and after the folders",
       {"--all-files", "in", "--dry-run", "out", "--fallback"},
       "in -> out all-files fallback dry-run pieces=YMD-N"},
      {"values after =",
       {"in", "out", "--pieces=year,hour,name", "--prefix=trip-", "--add=1:2:3"},
       "in -> out pieces=PYhN prefix=trip- add=1:2:3"},
      {"values as the next argument",
       {"--pieces", "year,hour,name", "--prefix", "trip-", "--add", "1:2:3", "in", "out"},
       "in -> out pieces=PYhN prefix=trip- add=1:2:3"},
      {"a value that begins with a dash",
       {"--suffix", "-x", "in", "out", "--subtract", "0:0:59"},
       "in -> out pieces=YMD-NS suffix=-x subtract=0:0:59"},
      {"an empty value still turns its piece on",
       {"--suffix=", "in", "out"},
       "in -> out pieces=YMD-NS"},
      {"the prefix before the pieces",
       {"--prefix", "p", "--pieces", "year", "in", "out"},
       "in -> out pieces=PY prefix=p"},
      {"every piece",
       {"--pieces=prefix,year,month,day,dash1,hour,minute,second,dash2,name,suffix", "i", "o"},
       "i -> o pieces=PYMD-hms-NS"},
      {"no piece", {"--pieces", "none", "i", "o"}, "i -> o pieces="},
      {"the pieces for bursts and events",
       {"--pieces=year,second,hundredths,dash2,name,number,model,event", "--event",
        "2024-07-14 Wedding", "--folders=year/year-month-day_event", "i", "o"},
       "i -> o folders=year/year-month-day_event pieces=Ysc-N#KE event=2024-07-14 Wedding"},
      {"the event's text alone adds no piece",
       {"--event=Trip", "i", "o"},
       "i -> o pieces=YMD-N event=Trip"},
      {"sub-seconds and days",
       {"--pieces=hour,minute,second,subsec,name", "--add=2:1:0:5", "i", "o"},
       "i -> o pieces=hmsuN add=2d1:0:5"},
      {"the window's list and reader", {"--jpeg-only", "i", "o"}, "i -> o jpeg-only pieces=YMD-N"},
      {"zones",
       {"--zone", "America/New_York", "--camera-zone=+0200", "i", "o"},
       "i -> o zone=America/New_York camera=+02:00 utc-in=+02:00 pieces=YMD-N"},
      {"the camera zone alone names the UTC times",
       {"--camera-zone=Asia/Tokyo", "i", "o"},
       "i -> o utc-in=Asia/Tokyo pieces=YMD-N"},
      {"camera shifts and sync photos",
       {"--shift-camera", "Canon EOS 40D=-1:0:0:5", "--shift-camera=X=+0:0:1", "--sync-photo",
        "a.jpg=2006:08:30 18:42:11", "i", "o"},
       "i -> o shift-camera=Canon EOS 40D:-86405 shift-camera=X:1 "
       "sync-photo=a.jpg@2006-8-30 18:42:11 pieces=YMD-N"},
      {"file time", {"--file-time", "i", "o"}, "i -> o file-time pieces=YMD-N"},
      {"short dry run", {"-n", "i", "o"}, "i -> o dry-run pieces=YMD-N"},
      {"short options together", {"-rqn", "i", "o"}, "i -> o dry-run recursive quiet pieces=YMD-N"},
      {"an import",
       {"i", "o", "--recursive", "--folders=year/month", "--on-clash", "counter", "--set-file-time",
        "--quiet"},
       "i -> o recursive quiet counter set-file-time folders=year/month pieces=YMD-N"},
      {"the default clash rule",
       {"--on-clash=skip", "--folders", "year/year-month-day", "i", "o"},
       "i -> o folders=year/year-month-day pieces=YMD-N"},
      {"abbreviations",
       {"--dry", "--all", "--fi", "i", "o"},
       "i -> o all-files file-time dry-run pieces=YMD-N"},
      {"backups and verification",
       {"i", "o", "--backup", "/media/a", "--verify", "--backup=/media/b"},
       "i -> o verify backup=/media/a backup=/media/b pieces=YMD-N"},
      {"eject after the verdict",
       {"i", "o", "--verify", "--eject"},
       "i -> o verify eject pieces=YMD-N"},
      {"-- ends the options", {"in", "--", "-out"}, "in -> -out pieces=YMD-N"},
      {"-- before an option's name",
       {"-n", "--", "--help", "x"},
       "--help -> x dry-run pieces=YMD-N"},
      {"a lone dash is a folder", {"-", "o"}, "- -> o pieces=YMD-N"},
      {"help needs no folders", {"-h"}, " ->  help pieces=YMD-N"},
      {"version needs no folders", {"--version"}, " ->  version pieces=YMD-N"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Describe(ParseArguments(c.args)), c.parsed);
  }
}

TEST(ParseArguments, UsageErrorsNameTheWrongArgument) {
  struct Case {
    std::string_view name;
    std::vector<std::string> args;
    std::string_view message;
  } cases[] = {
      {"one folder", {"in"}, "expected INPUT_FOLDER and OUTPUT_FOLDER, got 1 folder(s)"},
      {"three folders",
       {"a", "-n", "b", "c"},
       "expected INPUT_FOLDER and OUTPUT_FOLDER, got 3 folder(s)"},
      {"unknown long option", {"i", "o", "--colour"}, "--colour: unknown option"},
      {"unknown long option with a value", {"i", "o", "--colour=red"}, "--colour: unknown option"},
      {"unknown short option", {"-x", "i", "o"}, "-x: unknown option"},
      {"ambiguous abbreviation",
       {"--p", "x", "i", "o"},
       "--p: ambiguous, could be --pieces, --prefix"},
      {"a value for a flag", {"--dry-run=yes", "i", "o"}, "--dry-run: takes no value"},
      {"a value for --version", {"--version=2"}, "--version: takes no value"},
      {"value missing at the end", {"i", "o", "--prefix"}, "--prefix: a value is missing"},
      {"value missing after an abbreviation", {"i", "o", "--suf"}, "--suffix: a value is missing"},
      {"unknown piece",
       {"--pieces", "year,weekday", "i", "o"},
       "--pieces: unknown piece 'weekday'"},
      {"empty piece", {"--pieces=year,,name", "i", "o"}, "--pieces: unknown piece ''"},
      {"pieces out of order",
       {"--pieces", "year,dash1,month", "i", "o"},
       "--pieces: 'month' after 'dash1'; the order is "
       "prefix,year,month,day,dash1,hour,minute,second,subsec,hundredths,dash2,name,number,"
       "model,event,suffix"},
      {"name before the date",
       {"--pieces", "name,year", "i", "o"},
       "--pieces: 'year' after 'name'; the order is "
       "prefix,year,month,day,dash1,hour,minute,second,subsec,hundredths,dash2,name,number,"
       "model,event,suffix"},
      {"piece twice", {"--pieces", "year,month,year", "i", "o"}, "--pieces: 'year' twice"},
      {"minutes past 59",
       {"i", "o", "--add", "1:75:0"},
       "--add: expected H:M:S or D:H:M:S, minutes and seconds from 0 to 59, hours to 23 after "
       "days"},
      {"two parts only",
       {"i", "o", "--subtract=1:0"},
       "--subtract: expected H:M:S or D:H:M:S, minutes and seconds from 0 to 59, hours to 23 "
       "after days"},
      {"a sign",
       {"i", "o", "--add=-1:0:0"},
       "--add: expected H:M:S or D:H:M:S, minutes and seconds from 0 to 59, hours to 23 after "
       "days"},
      {"three backup folders",
       {"i", "o", "--backup=a", "--backup=b", "--backup=c"},
       "--backup: at most two backup folders"},
      {"an empty backup folder", {"i", "o", "--backup="}, "--backup: a folder is missing"},
      {"unknown clash rule",
       {"i", "o", "--on-clash=rename"},
       "--on-clash: expected skip or counter, got 'rename'"},
      {"unknown folder piece",
       {"i", "o", "--folders=year/week"},
       "--folders: unknown piece 'week' (year, month, day, event, model separated by /, - or _)"},
      {"a folder piece that climbs",
       {"i", "o", "--folders", "../year"},
       "--folders: unknown piece '..' (year, month, day, event, model separated by /, - or _)"},
      {"hours of a day past 23",
       {"i", "o", "--add=1:24:0:0"},
       "--add: expected H:M:S or D:H:M:S, minutes and seconds from 0 to 59, hours to 23 after "
       "days"},
      {"unknown zone",
       {"i", "o", "--zone=Mars/Base"},
       "--zone: unknown time zone 'Mars/Base': a zone of /usr/share/zoneinfo such as "
       "Europe/Ljubljana, or +02:00"},
      {"unknown camera zone",
       {"i", "o", "--zone=UTC", "--camera-zone", "+25:00"},
       "--camera-zone: unknown time zone '+25:00': a zone of /usr/share/zoneinfo such as "
       "Europe/Ljubljana, or +02:00"},
      {"a camera without its shift",
       {"i", "o", "--shift-camera=Canon EOS 40D"},
       "--shift-camera: expected MODEL=+H:M:S or MODEL=-D:H:M:S"},
      {"a sync photo without its time",
       {"i", "o", "--sync-photo", "a.jpg=yesterday"},
       "--sync-photo: expected FILE=YYYY:MM:DD HH:MM:SS"},
      {"camera shifts and the window's reader",
       {"i", "o", "--jpeg-only", "--shift-camera=X=+0:0:1"},
       "--shift-camera: not with --jpeg-only"},
      {"sync photos and the window's reader",
       {"i", "o", "--sync-photo=a.jpg=2006:08:30 18:42:11", "--jpeg-only"},
       "--sync-photo: not with --jpeg-only"},
      {"both shifts",
       {"i", "o", "--add", "1:0:0", "--subtract", "0:0:1"},
       "--subtract: only one of --add and --subtract"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      ParseArguments(c.args);
      ADD_FAILURE() << "accepted";
    } catch (const UsageError& e) {
      EXPECT_EQ(e.what(), c.message);
    }
  }
}

// A second parse starts afresh: getopt keeps its place in static state.
TEST(ParseArguments, EachParseStartsAfresh) {
  EXPECT_THROW(ParseArguments({"-n", "a", "b", "c"}), UsageError);
  EXPECT_EQ(Describe(ParseArguments({"x", "y"})), "x -> y pieces=YMD-N");
}

}  // namespace
}  // namespace fotarel::cli
