// SPDX-License-Identifier: GPL-3.0-or-later
// fotarel-cli: the window's batch run, for scripts.
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "Arguments.h"
#include "BatchRun.h"
#include "Folders.h"
#include "Printable.h"
#include "Summary.h"
#include "System.h"
#include "Tree.h"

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

// The log on standard output, one write(2) for each whole line as it happens, so that a run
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

  static void Write(std::string_view text) {
    for (std::size_t done = 0; done < text.size();) {
      const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw std::system_error(errno, std::generic_category(), "standard output");
      done += static_cast<std::size_t>(n);
    }
  }

  TerminalProgress& progress_;
  Form form_;
  std::string held_;
};

std::string WithoutTrailingSlashes(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

struct InputListing {
  int error = 0;
  fotarel::platform::NameList names;
  int unreadFolders = 0;
};

// The listing of the input folder, or with --recursive of its tree; a subfolder that cannot
// be read is said on standard error and counted.
InputListing List(const Arguments& args, const std::string& folder) {
  // Every file, the window's JPEGs, or the photo and video formats that the reader knows.
  const std::string mask = args.allFiles   ? "*.*"
                           : args.jpegOnly ? fotarel::kJpegFilesMask
                                           : fotarel::KnownFilesMask();
  if (!args.recursive) {
    auto listing = fotarel::platform::ListNames(folder, mask);
    return {.error = listing.error, .names = std::move(listing.names), .unreadFolders = 0};
  }
  std::vector<std::string> leaveOut{args.outputFolder};
  leaveOut.insert(leaveOut.end(), args.run.backups.begin(), args.run.backups.end());
  auto tree = fotarel::platform::ListTree(folder, mask, leaveOut);
  for (const auto& unread : tree.unread) {
    std::fprintf(stderr, "fotarel-cli: cannot read the folder %s: %s\n",
                 fotarel::platform::JoinPath(folder, unread.folder).c_str(),
                 fotarel::platform::ErrorText(unread.error).c_str());
  }
  return {.error = tree.error,
          .names = fotarel::platform::NameList(std::move(tree.names)),
          .unreadFolders = static_cast<int>(tree.unread.size())};
}

// Why the run cannot copy into `folder`: it is missing or no folder. Said once, before any
// file, instead of in the refusal of every one.
const char* OutputFolderProblem(const std::string& folder) {
  std::error_code error;
  const auto status = std::filesystem::status(folder.empty() ? "." : folder, error);
  if (status.type() == std::filesystem::file_type::not_found) return "does not exist";
  if (!error && status.type() != std::filesystem::file_type::directory) return "is not a folder";
  return nullptr;
}

// Standard output written and flushed, or the error said as coreutils' programs say it.
int PrintText(const char* text) {
  if (std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0) return 0;
  std::fprintf(stderr, "fotarel-cli: write error: %s\n",
               fotarel::platform::ErrorText(errno).c_str());
  return 1;
}

// One line for the output folder, and with backup folders one for each, each then naming its
// folder.
void PrintSummary(const Arguments& args, const fotarel::RunSummary& run, int unreadFolders,
                  std::chrono::steady_clock::time_point start) {
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  const bool counter = args.run.clash == fotarel::ClashRule::Counter;
  const bool verify = args.run.verify && !args.run.dryRun;
  const std::string line = fotarel::SummaryLine(fotarel::CountsOf(run, unreadFolders, verify),
                                                counter, args.run.dryRun, seconds.count());
  if (run.backups.empty()) {
    std::fprintf(stderr, "%s\n", line.c_str());
    return;
  }
  std::fprintf(stderr, "%s: %s\n", fotarel::Printable(args.outputFolder).c_str(), line.c_str());
  for (const fotarel::DestinationSummary& backup : run.backups) {
    const std::string its = fotarel::SummaryLine(fotarel::CountsOf(run, backup, verify), counter,
                                                 args.run.dryRun, std::nullopt);
    std::fprintf(stderr, "%s: %s\n", fotarel::Printable(backup.folder).c_str(), its.c_str());
  }
}

// The camera shifts of the run, sync photos measured; before anything is copied, so that a
// photo that cannot be measured ends the run with nothing done. Returns the exit status then.
std::optional<int> ResolveCameras(Arguments& args, const std::string& folder) {
  if (args.cameraShifts.empty() && args.syncPhotos.empty()) return std::nullopt;
  const auto outcome = fotarel::ResolveCameraShifts(
      args.cameraShifts, args.syncPhotos, folder,
      args.cameraZone ? *args.cameraZone : *fotarel::Zone::Parse("UTC"));
  if (outcome.error.empty()) {
    args.run.cameras = outcome.cameras;
    return std::nullopt;
  }
  std::fprintf(stderr, "fotarel-cli: %s\n", outcome.error.c_str());
  return outcome.readError != 0 ? 1 : 2;
}

int Run(Arguments args) {
  const auto start = std::chrono::steady_clock::now();
  const std::string folder = WithoutTrailingSlashes(args.inputFolder);
  const auto listing = List(args, folder);
  const int unreadFolders = listing.unreadFolders;
  if (listing.error) {
    std::fprintf(stderr, "fotarel-cli: cannot read the input folder %s: %s\n", folder.c_str(),
                 fotarel::platform::ErrorText(listing.error).c_str());
    return 1;
  }
  if (const auto problem = OutputFolderProblem(args.outputFolder)) {
    std::fprintf(stderr, "fotarel-cli: the output folder %s %s\n",
                 fotarel::Printable(args.outputFolder).c_str(), problem);
    return 1;
  }
  if (listing.names.empty()) {
    std::fprintf(stderr, "%s\n", fotarel::kNoValidFilesText);
    return unreadFolders > 0 ? 1 : 0;
  }
  if (const auto status = ResolveCameras(args, folder)) return *status;
  const bool barShown = !args.quiet && ::isatty(STDERR_FILENO);
  TerminalProgress progress(barShown);
  const bool outToTerminal = ::isatty(STDOUT_FILENO);
  StdoutLog log(progress, {.sharesTerminal = barShown && outToTerminal,
                           .quiet = args.quiet,
                           .gather = args.run.dryRun && !outToTerminal,
                           .records = args.records});
  try {
    const auto summary =
        fotarel::RunBatch(folder, listing.names, args.outputFolder, args.run, log, progress);
    log.Flush();
    // The records hold files only: a failed flush, what stopped the run before its first copy
    // and the verdict are said here instead of in the log.
    if (args.records) {
      if (summary.flushError)
        std::fprintf(stderr, "fotarel-cli: the copies could not be flushed to disk: %s\n",
                     fotarel::platform::ErrorText(summary.flushError).c_str());
      for (const std::string* said : {&summary.notStarted, &summary.verdict}) {
        if (!said->empty()) std::fprintf(stderr, "fotarel-cli: %s\n", said->c_str());
      }
    }
    PrintSummary(args, summary, unreadFolders, start);
    return summary.AllDone() && unreadFolders == 0 ? 0 : 1;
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
