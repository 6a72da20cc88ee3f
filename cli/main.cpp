// SPDX-License-Identifier: GPL-3.0-or-later
// fotarel-cli: the window's batch run, for scripts.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "Arguments.h"
#include "History.h"
#include "Import.h"
#include "ImportHistory.h"
#include "Mounts.h"
#include "Printable.h"
#include "System.h"

namespace {

using fotarel::cli::Arguments;

// A bar on standard error, drawn only when that is a terminal, at most ten times a second.
class TerminalProgress : public fotarel::ProgressSink {
 public:
  explicit TerminalProgress(bool enabled) : enabled_(enabled) {}

  void Begin(int maximum) override {
    maximum_ = maximum;
    Draw(0);
  }
  void Position(int position) override {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::milliseconds(100) && position < maximum_) return;
    last_ = now;
    Draw(position + 1);
  }
  void End() override { Erase(); }

  // Before a log line reaches the same terminal.
  void Erase() {
    if (enabled_ && drawn_) std::fputs("\r\033[K", stderr);
    drawn_ = false;
  }

 private:
  void Draw(int done) {
    if (!enabled_) return;
    const int total = maximum_ + 1, width = 40;
    const int filled = total > 0 ? done * width / total : width;
    std::fprintf(stderr, "\r[%s%s] %d/%d", std::string(filled, '#').c_str(),
                 std::string(width - filled, ' ').c_str(), done, total);
    std::fflush(stderr);
    drawn_ = true;
  }

  bool enabled_;
  bool drawn_ = false;
  int maximum_ = 0;
  std::chrono::steady_clock::time_point last_{};
};

// The log on standard output, written whole for each line as it happens, so that a run
// killed halfway leaves the line of every finished copy and no cut line. A log that cannot
// be written stops the run: copies without their record are not wanted. With --null, the
// records of the files take the place of the lines, each written whole in the same way.
//
// A dry run copies nothing, so no line is the record of a copy: its lines are gathered and
// written in large pieces when standard output is no terminal. Flush() writes what is held;
// the run calls it before anything else is written to standard error, which may be the same
// file.
class StdoutLog : public fotarel::LogSink {
 public:
  struct Form {
    bool sharesTerminal;  // with the progress bar
    bool quiet;
    bool gather;
    bool records;
  };
  StdoutLog(TerminalProgress& progress, Form form) : progress_(progress), form_(form) {}
  void Line(std::string_view line) override {
    if (!form_.quiet && !form_.records) Print(fotarel::Printable(line) + "\n");
  }
  void Refusal(std::string_view line) override {
    if (!form_.records) Print(fotarel::Printable(line) + "\n");
  }
  void File(const fotarel::FileRecord& record) override {
    if (!form_.records) return;
    if (form_.quiet && record.outcome != fotarel::FileRecord::Outcome::Refused) return;
    std::string fields(OutcomeWord(record.outcome));
    for (const std::string_view field : {record.name, record.target, record.note}) {
      fields += '\0';
      fields += field;
    }
    Print(fields + '\0');
  }

  void Flush() {
    // Emptied first: a write that fails is not tried again on the way out.
    std::string held;
    held.swap(held_);
    Write(held);
  }

 private:
  static constexpr std::size_t kPiece = 64 * 1024;

  static std::string_view OutcomeWord(fotarel::FileRecord::Outcome outcome) {
    using Outcome = fotarel::FileRecord::Outcome;
    switch (outcome) {
      case Outcome::Copied:
        return "copied";
      case Outcome::AlreadyThere:
        return "already-there";
      case Outcome::Skipped:
        return "skipped";
      case Outcome::WithoutDate:
        return "no-date";
      case Outcome::Refused:
        return "refused";
    }
    return "refused";
  }

  void Print(const std::string& text) {
    if (form_.sharesTerminal) progress_.Erase();
    if (!form_.gather) {
      Write(text);
      return;
    }
    held_ += text;
    if (held_.size() >= kPiece) Flush();
  }

  static void Write(std::string_view text) { fotarel::platform::WriteOutput(text); }

  TerminalProgress& progress_;
  Form form_;
  std::string held_;
};

// Standard output written and flushed, or the error said as coreutils' programs say it.
int PrintText(const char* text) {
  if (std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0) return 0;
  std::fprintf(stderr, "fotarel-cli: write error: %s\n",
               fotarel::platform::ErrorText(errno).c_str());
  return 1;
}

// The camera shifts of the run, sync photos measured; before anything is copied, so that a
// photo that cannot be measured ends the run with nothing done. Returns the exit status then.
std::optional<int> ResolveCameras(Arguments& args, const std::string& folder) {
  if (args.cameraShifts.empty() && args.syncPhotos.empty()) return std::nullopt;
  const auto outcome =
      fotarel::ResolveCameraShifts(args.cameraShifts, args.syncPhotos, folder, args.syncZone);
  if (outcome.error.empty()) {
    args.run.cameras = outcome.cameras;
    return std::nullopt;
  }
  std::fprintf(stderr, "fotarel-cli: %s\n", outcome.error.c_str());
  return outcome.readError != 0 ? 1 : 2;
}

// What the session said that the records leave out, on standard error instead: the folders
// not read, a failed flush and what stopped the run before its first copy.
void SayBesideRecords(const fotarel::ImportResult& result) {
  auto say = [](const std::string& text) {
    if (!text.empty()) std::fprintf(stderr, "fotarel-cli: %s\n", fotarel::Printable(text).c_str());
  };
  for (const std::string& line : result.said) say(line);
  if (result.run.flushError)
    say("the copies could not be flushed to disk: " +
        fotarel::platform::ErrorText(result.run.flushError));
  say(result.run.notStarted);
}

// The imports, one line each on standard output; a store that cannot be had says why.
int ListHistory() {
  std::string note;
  const std::vector<std::string> lines =
      fotarel::HistoryLines(fotarel::history::HistoryFile(), note);
  if (!note.empty()) std::fprintf(stderr, "fotarel-cli: %s\n", note.c_str());
  std::string text;
  for (const std::string& line : lines) text += fotarel::Printable(line) + "\n";
  return PrintText(text.c_str()) != 0 || !note.empty() ? 1 : 0;
}

fotarel::ImportRequest RequestOf(const Arguments& args) {
  // Every file, the window's JPEGs, or the photo and video formats that the reader knows.
  const fotarel::FileKinds kinds = args.allFiles   ? fotarel::FileKinds::All
                                   : args.jpegOnly ? fotarel::FileKinds::Jpeg
                                                   : fotarel::FileKinds::Known;
  return {
      .inputFolder = args.inputFolder,
      .listing = {.mask = fotarel::MaskOf(kinds), .subfolders = args.recursive, .selection = {}},
      .outputFolder = args.outputFolder,
      .run = args.run,
      .keepHistory = args.keepHistory};
}

// --eject: only after a verdict that the card can be formatted; said either way. False when
// the card could not be ejected, or was not for that reason.
bool EjectAfter(const std::string& input, const fotarel::ImportResult& result) {
  namespace platform = fotarel::platform;
  if (!result.CardMayBeFormatted()) {
    std::fprintf(stderr, "fotarel-cli: the card is not ejected: %s\n",
                 result.verified ? "the verdict does not say it can be formatted"
                                 : "its copies were not verified (--verify)");
    return false;
  }
  const std::optional<platform::Mount> card = platform::MountOfFolder(input);
  if (!card || card->folder == "/") {
    std::fprintf(stderr, "fotarel-cli: the card is not ejected: %s is on no card's volume\n",
                 fotarel::Printable(input).c_str());
    return false;
  }
  const platform::EjectResult ejected = platform::EjectCard(*card);
  const std::string folder = fotarel::Printable(card->folder);
  if (!ejected.error.empty()) {
    std::fprintf(stderr, "fotarel-cli: cannot eject the card at %s: %s\n", folder.c_str(),
                 fotarel::Printable(ejected.error).c_str());
    return false;
  }
  std::fprintf(stderr, "fotarel-cli: the card at %s is ejected%s\n", folder.c_str(),
               ejected.poweredOff ? "; it can be taken out" : "");
  return true;
}

int Run(Arguments args) {
  if (const auto status = ResolveCameras(args, args.inputFolder)) return *status;
  const bool barShown =
      !args.quiet && fotarel::platform::IsTerminal(fotarel::platform::Stream::Error);
  TerminalProgress progress(barShown);
  const bool outToTerminal = fotarel::platform::IsTerminal(fotarel::platform::Stream::Output);
  StdoutLog log(progress, {.sharesTerminal = barShown && outToTerminal,
                           .quiet = args.quiet,
                           .gather = args.run.dryRun && !outToTerminal,
                           .records = args.records});
  try {
    const fotarel::ImportResult result = fotarel::Import(RequestOf(args), log, progress);
    log.Flush();
    if (args.records) SayBesideRecords(result);
    if (result.run.emptyList) std::fprintf(stderr, "%s\n", fotarel::kNoValidFilesText);
    for (const std::string& line : result.SummaryLines(true))
      std::fprintf(stderr, "%s\n", fotarel::Printable(line).c_str());
    for (const std::string& line : result.plan)
      std::fprintf(stderr, "%s\n", fotarel::Printable(line).c_str());
    const bool ejected = !args.eject || EjectAfter(args.inputFolder, result);
    return result.AllDone() && ejected ? 0 : 1;
  } catch (...) {
    progress.Erase();
    // The lines before the error come before its message.
    try {
      log.Flush();
    } catch (...) {  // NOLINT(bugprone-empty-catch): the first error is the one said
    }
    throw;
  }
}

}  // namespace

int main(int argc, char** argv) {
  Arguments args;
  try {
    args = fotarel::cli::ParseArguments(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const fotarel::cli::UsageError& e) {
    std::fprintf(stderr, "fotarel-cli: %s\nTry 'fotarel-cli --help'.\n", e.what());
    return 2;
  }
  if (args.help) return PrintText(fotarel::cli::kUsage);
  if (args.version) return PrintText(fotarel::cli::kVersionText);
  if (args.listHistory) return ListHistory();
  if (args.forgetHistory) {
    std::string line;
    const bool forgot =
        fotarel::ForgetHistory(fotarel::history::HistoryFile(), *args.forgetHistory, line);
    std::fprintf(forgot ? stdout : stderr, "%s\n", fotarel::Printable(line).c_str());
    return forgot ? 0 : 1;
  }
  // An error that stops the run is said, never an abort; "Finished." is not written.
  try {
    return Run(args);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fotarel-cli: %s\n", e.what());
  } catch (...) {
    std::fputs("fotarel-cli: the run stopped on an unknown error\n", stderr);
  }
  return 1;
}
