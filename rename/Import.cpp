// SPDX-License-Identifier: GPL-3.0-or-later
#include "Import.h"

#include <cerrno>
#include <chrono>

#include "Disk.h"
#include "Files.h"
#include "History.h"
#include "Plan.h"
#include "System.h"

namespace fotarel {

namespace {

std::string WithoutTrailingSlashes(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// The run that ends before it starts: why is its one line.
void NotStarted(ImportResult& result, const std::string& why, LogSink& log) {
  result.run.notStarted = why;
  log.Refusal(why);
}

}  // namespace

bool ImportResult::AllDone() const {
  return listing.error == 0 && listing.unread.empty() && run.AllDone();
}

bool ImportResult::CardMayBeFormatted() const {
  return verified && run.verdict.ends_with(kCardCanBeFormatted);
}

SummaryCounts ImportResult::Counts() const {
  return CountsOf(run, static_cast<int>(listing.unread.size()), verified);
}

std::vector<std::string> ImportResult::SummaryLines(bool timed) const {
  if (listing.error != 0 || run.emptyList) return {};
  const std::string line =
      SummaryLine(Counts(), counterOn, dryRun, timed ? std::optional(seconds) : std::nullopt);
  if (run.backups.empty()) return {line};
  std::vector<std::string> lines{run.folder + ": " + line};
  for (const DestinationSummary& backup : run.backups) {
    lines.push_back(backup.folder + ": " +
                    SummaryLine(CountsOf(run, backup, verified), counterOn, dryRun, std::nullopt));
  }
  return lines;
}

std::string CheckOutput(const std::string& folder) {
  const std::string path = folder.empty() ? "." : folder;
  const int error = platform::CanTakeFiles(path);
  if (error == ENOENT || (error == ENOTDIR && !platform::StatFile(path).exists))
    return "The output folder " + folder + " does not exist";
  if (error == ENOTDIR) return "The output folder " + folder + " is not a folder";
  // Any other trouble is said in the refusal of each copy, with the system's words.
  return {};
}

std::optional<ClashRule> ClashRuleNamed(std::string_view word) {
  if (word == "skip") return ClashRule::Skip;
  if (word == "counter") return ClashRule::Counter;
  return std::nullopt;
}

ImportResult Import(const ImportRequest& request, LogSink& log, ProgressSink& progress) {
  const auto start = std::chrono::steady_clock::now();
  ImportResult result;
  result.dryRun = request.run.dryRun;
  result.counterOn = request.run.clash == ClashRule::Counter;
  result.verified = request.run.verify && !request.run.dryRun;
  result.run.folder = request.outputFolder;
  const std::string folder = WithoutTrailingSlashes(request.inputFolder);
  result.listing = ListInput(folder, request.listing, CopiedInto(request.outputFolder, request.run.backups));
  if (const int error = result.listing.error) {
    NotStarted(result,
               error == ENOENT || error == ENOTDIR
                   ? "The input folder " + folder + " does not exist"
                   : "Cannot read the input folder " + folder + ": " + platform::ErrorText(error),
               log);
    return result;
  }
  for (const UnreadFolder& unread : result.listing.unread) {
    result.said.push_back("Cannot read the folder " + platform::JoinPath(folder, unread.folder) +
                          ": " + platform::ErrorText(unread.error));
    log.Refusal(result.said.back());
  }
  if (const std::string why = CheckOutput(request.outputFolder); !why.empty()) {
    NotStarted(result, why, log);
    return result;
  }
  RunOptions run = request.run;
  if (request.keepHistory) run.historyFile = history::HistoryFile();
  result.run = RunBatch(folder, result.listing, request.outputFolder, run, log, progress);
  if (result.run.folder.empty()) result.run.folder = request.outputFolder;
  if (request.run.dryRun && !result.run.emptyList) result.plan = PlanLines(result.run);
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  result.seconds = seconds.count();
  return result;
}

}  // namespace fotarel
