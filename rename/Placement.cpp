// SPDX-License-Identifier: GPL-3.0-or-later
#include "Placement.h"

#include <algorithm>
#include <cstdio>

#include "Folders.h"
#include "OutputFolder.h"

namespace fotarel {

namespace {

// Enough for any burst; past it the file is refused rather than tried forever.
constexpr int kLastCounter = 99999;

std::string Digits(int value, int width) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
  return buffer;
}

}  // namespace

std::string CheckFolderPieces(std::string_view pieces) {
  if (pieces.empty()) return "expected year, month and day separated by / or -";
  while (true) {
    const auto end = pieces.find_first_of("/-");
    const std::string_view word = pieces.substr(0, end);
    if (word != "year" && word != "month" && word != "day")
      return "unknown piece '" + std::string(word) + "' (year, month, day separated by / or -)";
    if (end == std::string_view::npos) return {};
    pieces.remove_prefix(end + 1);
  }
}

std::string DateFolder(const TPhotoTime& t, std::string_view pieces) {
  std::string folder;
  while (true) {
    const auto end = pieces.find_first_of("/-");
    const std::string_view word = pieces.substr(0, end);
    folder += word == "year" ? Digits(t.Year, 4) : Digits(word == "month" ? t.Month : t.Day, 2);
    if (end == std::string_view::npos) return folder;
    folder += pieces[end];
    pieces.remove_prefix(end + 1);
  }
}

std::string CounterName(std::string_view newName, std::string_view extension, int k) {
  if (!newName.ends_with(extension)) extension = {};
  const std::string_view stem = newName.substr(0, newName.size() - extension.size());
  return std::string(stem) + "-" + std::to_string(k) + std::string(extension);
}

Placer::Target& Placer::TargetIn(const std::string& folder) {
  auto it = targets_.find(folder);
  if (it == targets_.end()) {
    Target target;
    target.device = platform::FolderDevice(folder);
    target.copies = std::make_unique<platform::CopyTarget>(folder, policy_, flush_, target.device);
    it = targets_.emplace(folder, std::move(target)).first;
  }
  return it->second;
}

platform::CopyOutcome Placer::Take(const std::string& source, std::uint32_t number,
                                   const std::string& folder, Target& to, const std::string& name,
                                   bool folderExists, std::string& holder,
                                   const platform::ReadOnlyFile* file,
                                   platform::PreparedCopy* prepared) {
  const std::string target = platform::JoinPath(folder, name);
  holder = target;
  if (!dryRun_) {
    return file ? to.copies->Copy(*file, name, prepared)
                : platform::CopyNoReplace(source, target, policy_);
  }
  if (const auto earlier = planned_.find(target); earlier != planned_.end()) {
    holder = sourceOf_(earlier->second);
    return {platform::CopyResult::Exists, EEXIST};
  }
  // What the copy would refuse, found without writing; a date folder still to be made holds
  // no name yet.
  if (folderExists) {
    const platform::CopyOutcome check =
        file ? to.copies->Check(name) : platform::CheckCopy(source, target);
    if (check.result != platform::CopyResult::Copied) return check;
  }
  planned_.emplace(target, number);
  return {};
}

Placement Placer::Place(const std::string& source, const std::string& folder,
                        const std::string& newName, std::string_view extension, bool folderExists,
                        const platform::ReadOnlyFile* file, platform::PreparedCopy* prepared,
                        int from, std::uint32_t number) {
  Placement p;
  Target& target = TargetIn(folder);
  for (int k = from; k <= kLastCounter; ++k) {
    p.counter = k;
    p.name = k == 0 ? newName : CounterName(newName, extension, k);
    // The copy itself finds out whether the name is free: no look beforehand that another
    // run could make stale.
    std::string holder;
    p.outcome = Take(source, number, folder, target, p.name, folderExists, holder, file, prepared);
    if (p.outcome.result == platform::CopyResult::Copied) {
      p.result = Placement::Result::Copied;
      return p;
    }
    if (p.outcome.result != platform::CopyResult::Exists) return p;
    const platform::Comparison same = platform::CompareFiles(source, holder);
    if (same.result == platform::Sameness::Same) {
      p.result = Placement::Result::AlreadyThere;
      return p;
    }
    if (same.result == platform::Sameness::SourceUnread) {
      p.outcome = {platform::CopyResult::SystemError, same.error};
      return p;
    }
    if (rule_ == ClashRule::Skip) return p;
  }
  return p;
}

bool Placer::FreeFor(const std::string& source, const std::string& folder, const std::string& name,
                     bool folderExists) {
  const std::string target = platform::JoinPath(folder, name);
  std::string holder = target;
  if (const auto earlier = dryRun_ ? planned_.find(target) : planned_.end();
      earlier != planned_.end()) {
    holder = sourceOf_(earlier->second);
  } else if (!folderExists || !platform::NameTaken(target)) {
    return true;
  }
  policy_->lookFirst = true;
  return platform::CompareFiles(source, holder).result != platform::Sameness::Different;
}

int Placer::SharedCounter(const std::vector<ShotFile>& files, const std::string& folder,
                          bool folderExists) {
  for (int k = 0; k <= kLastCounter; ++k) {
    const bool free = std::all_of(files.begin(), files.end(), [&](const ShotFile& f) {
      return FreeFor(f.source, folder, k == 0 ? f.newName : CounterName(f.newName, f.extension, k),
                     folderExists);
    });
    if (free) return k;
  }
  return 0;
}

}  // namespace fotarel
