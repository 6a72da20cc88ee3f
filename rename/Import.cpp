// SPDX-License-Identifier: GPL-3.0-or-later
#include "Import.h"

#include <cerrno>
#include <chrono>

#include "Disk.h"
#include "Files.h"
#include "History.h"
#include "PastCache.h"
#include "Plan.h"
#include "System.h"
#include "Verdict.h"

namespace fotarel {

namespace {

std::string WithoutTrailingSlashes(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// What `error`, met at the folder `path`, says of it: "does not exist" (nor does a folder on
// its way) or "is not a folder"; empty for any other error.
std::string NotAFolder(const std::string& path, int error) {
  if (platform::IsGone(error) && !platform::StatFile(path).exists) return "does not exist";
  return error == ENOTDIR ? "is not a folder" : "";
}

// The run that ends before it starts: why is its one line.
void NotStarted(ImportResult& result, const std::string& why, LogSink& log) {
  result.run.notStarted = why;
  log.Refusal(why);
}

}  // namespace

bool ImportResult::AllDone() const {
  return listing.error == 0 && listing.unread.empty() && run.AllDone() &&
         (!verified || formattable);
}

bool ImportResult::CardMayBeFormatted() const {
  return verified && formattable;
}

SummaryCounts ImportResult::Counts() const {
  SummaryCounts counts = CountsOf(run, static_cast<int>(listing.unread.size()), verified);
  counts.cameraFiles = static_cast<long long>(listing.cameraFiles.size());
  counts.notCopied =
      run.notStarted.empty() ? run.withoutTurn : static_cast<long long>(listing.files.size());
  return counts;
}

std::vector<std::string> ImportResult::SummaryLines(bool timed) const {
  std::vector<std::string> lines;
  if (listing.error == 0 && !run.emptyList) {
    const std::string line =
        SummaryLine(Counts(), counterOn, dryRun, timed ? std::optional(seconds) : std::nullopt);
    lines.push_back(run.backups.empty() ? line : run.folder + ": " + line);
    for (const DestinationSummary& backup : run.backups) {
      lines.push_back(
          backup.folder + ": " +
          SummaryLine(CountsOf(run, backup, verified), counterOn, dryRun, std::nullopt));
    }
  }
  if (!verdict.empty()) lines.push_back(verdict);
  return lines;
}

std::string CheckOutput(const std::string& folder) {
  const std::string path = folder.empty() ? "." : folder;
  const std::string why = NotAFolder(path, platform::CanTakeFiles(path));
  // Any other trouble is said in the refusal of each copy, with the system's words.
  return why.empty() ? why : "The output folder " + folder + " " + why;
}

std::string CheckOffTheCard(const std::string& input, const std::string& output,
                            const std::vector<std::string>& backups) {
  const std::string card = input.empty() ? "." : input;
  if (platform::OnTheDiskOf(output.empty() ? "." : output, card))
    return "The output folder " + output + " is on the card's disk: formatting the card would " +
           "wipe its copies";
  for (const std::string& backup : backups) {
    if (platform::OnTheDiskOf(backup, card))
      return "The backup folder " + backup + " is on the card's disk: formatting the card " +
             "would wipe its copies";
  }
  return {};
}

std::optional<ClashRule> ClashRuleNamed(std::string_view word) {
  if (word == "skip") return ClashRule::Skip;
  if (word == "counter") return ClashRule::Counter;
  return std::nullopt;
}

namespace {

// Everything but the verdict.
void Run(const ImportRequest& request, ImportResult& result, LogSink& log, ProgressSink& progress) {
  const std::string folder = WithoutTrailingSlashes(request.inputFolder);
  // A dry run writes nothing and judges the room from the sizes its own reads find: its
  // listing need not look at every file before them.
  ListingChoices choices = request.listing;
  if (request.run.dryRun) choices.sizes = false;
  result.listing =
      ListInput(folder, choices, CopiedInto(request.outputFolder, request.run.backups));
  if (const int error = result.listing.error) {
    const std::string why = NotAFolder(folder, error);
    NotStarted(result,
               why.empty()
                   ? "Cannot read the input folder " + folder + ": " + platform::ErrorText(error)
                   : "The input folder " + folder + " " + why,
               log);
    return;
  }
  for (const UnreadFolder& unread : result.listing.unread) {
    result.said.push_back("Cannot read the folder " + platform::JoinPath(folder, unread.folder) +
                          ": " + platform::ErrorText(unread.error));
    log.Refusal(result.said.back());
  }
  if (const std::string why = CheckOutput(request.outputFolder); !why.empty()) {
    NotStarted(result, why, log);
    return;
  }
  // Formatting the card would take those copies with it: refused before the first copy.
  if (result.verified) {
    if (const std::string why = CheckOffTheCard(folder, request.outputFolder, request.run.backups);
        !why.empty()) {
      NotStarted(result, why, log);
      return;
    }
  }
  RunOptions run = request.run;
  if (request.keepHistory) run.historyFile = history::HistoryFile();
  result.run = RunBatch(folder, result.listing, request.outputFolder, run, log, progress);
  if (result.run.folder.empty()) result.run.folder = request.outputFolder;
}

}  // namespace

ImportResult Import(const ImportRequest& request, LogSink& log, ProgressSink& progress) {
  const auto start = std::chrono::steady_clock::now();
  ImportResult result;
  result.dryRun = request.run.dryRun;
  result.counterOn = request.run.clash == ClashRule::Counter;
  result.verified = request.run.verify && !request.run.dryRun;
  result.run.folder = request.outputFolder;
  Run(request, result, log, progress);
  // Every run whose copies are read back ends with its verdict, also one that stopped or
  // never started.
  if (result.verified) {
    const LeftOnTheCard left = LeftBy(result.listing, result.run);
    result.verdict = VerdictLine(left, result.run.Verified());
    result.formattable = result.verdict.ends_with(kCardCanBeFormatted);
  }
  if (request.run.dryRun && !result.run.emptyList) result.plan = PlanLines(result.run);
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  result.seconds = seconds.count();
  return result;
}

}  // namespace fotarel
