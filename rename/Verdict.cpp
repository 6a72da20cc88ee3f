// SPDX-License-Identifier: GPL-3.0-or-later
#include "Verdict.h"

#include "CameraSystemFiles.h"
#include "CaptureSource.h"
#include "Folders.h"
#include "Summary.h"

namespace fotarel {

namespace {

bool OfAKnownFormat(std::string_view path, const std::vector<std::string_view>& known) {
  const auto slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  for (const std::string_view pattern : known) {
    if (platform::MatchesPattern(pattern, name)) return true;
  }
  return false;
}

}  // namespace

LeftOnTheCard LeftBy(const InputListing& listing, const RunSummary& run) {
  LeftOnTheCard left;
  const std::string known = KnownFilesMask();
  const std::vector<std::string_view> patterns = platform::SplitMask(known);
  for (const std::string& path : listing.leftOutByMask) {
    if (IsCameraSystemFile(path))
      ++left.cameraFiles;
    else
      ++(OfAKnownFormat(path, patterns) ? left.leftOutByMask : left.formatsNotRead);
  }
  left.leftOutBySelection = static_cast<long long>(listing.leftOutBySelection.size());
  // Names that begin with "." are never listed: a camera's or a computer's own.
  left.cameraFiles += static_cast<long long>(listing.cameraFiles.size() + listing.hidden.size());
  for (const std::string& folder : listing.notEntered) {
    if (!IsCameraSystemFolder(folder)) ++left.foldersNotEntered;
  }
  left.foldersNotRead = static_cast<long long>(listing.unread.size());
  left.withoutDate = run.withoutDate;
  left.importedBeforeGone = run.importedBeforeGone;
  left.importedBeforeThere = run.importedBefore - run.importedBeforeGone;
  left.notCopied =
      run.notStarted.empty() ? run.withoutTurn : static_cast<long long>(listing.files.size());
  const auto add = [&](const DestinationSummary& d) {
    left.refused += d.refused - d.refusedByVerification;
    left.failedVerification += d.failedVerification;
    if (d.notFromDisk > 0) left.notFromDisk.emplace_back(d.folder, d.notFromDisk);
  };
  add(run);
  for (const DestinationSummary& backup : run.backups) add(backup);
  return left;
}

std::string VerdictLine(const LeftOnTheCard& left, long long verified) {
  std::string parts;
  const auto part = [&](long long n, const std::string& what) {
    if (n > 0) parts += (parts.empty() ? "" : ", ") + WithThousands(n) + " " + what;
  };
  part(left.leftOutByMask, "left out by the mask");
  part(left.leftOutBySelection, "left out by the selection");
  part(left.formatsNotRead,
       left.formatsNotRead == 1 ? "of a format not read" : "of formats not read");
  part(left.foldersNotEntered,
       left.foldersNotEntered == 1 ? "folder not entered" : "folders not entered");
  part(left.foldersNotRead, left.foldersNotRead == 1 ? "folder not read" : "folders not read");
  part(left.withoutDate, "without a date");
  part(left.refused, "refused");
  part(left.notCopied, "not copied");
  part(left.importedBeforeGone, "imported before and no longer in the archive as recorded");
  part(left.failedVerification, "failed verification");
  for (const auto& [folder, copies] : left.notFromDisk) {
    part(copies, std::string(copies == 1 ? "copy" : "copies") + " in " + folder +
                     " not read from the disk (unplug and plug in " + folder +
                     "'s disk, then run again with --verify)");
  }
  const std::string copies = WithThousands(verified) + " copies verified";
  if (parts.empty() && verified > 0) return "All " + copies + kCardCanBeFormatted;
  // Every photo was copied by an earlier run, and its copy is in the archive as it was made.
  if (parts.empty() && left.importedBeforeThere > 0)
    return "All " + WithThousands(left.importedBeforeThere) +
           " photos imported before are in the archive as recorded" + kCardCanBeFormatted;
  if (parts.empty()) return "No copies verified, nothing was copied: do not format the card.";
  return (left.failedVerification == 0 && verified > 0 ? "All " : "") + copies + ", but " + parts +
         ": do not format the card.";
}

}  // namespace fotarel
