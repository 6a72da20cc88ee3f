// SPDX-License-Identifier: GPL-3.0-or-later
#include "Placement.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "Folders.h"
#include "NewName.h"
#include "OutputFolder.h"

namespace fotarel {

namespace {

// A path split after its last "/": the folder with that "/" (empty for none), and the rest.
std::pair<std::string_view, std::string_view> Split(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t cut = slash == std::string_view::npos ? 0 : slash + 1;
  return {path.substr(0, cut), path.substr(cut)};
}

std::uint64_t HashOf(std::uint32_t folder, std::string_view name) {
  std::uint64_t h = 14695981039346656037ull ^ folder;  // FNV-1a
  for (const char c : name) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h ^ (h >> 29);
}

std::uint32_t ReadNumber(const char* at) {
  std::uint32_t n;
  std::memcpy(&n, at, sizeof n);
  return n;
}

// Enough for any burst; past it the file is refused rather than tried forever.
constexpr int kLastCounter = 99999;

std::string Digits(int value, int width) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
  return buffer;
}

}  // namespace

namespace {

bool FolderWord(std::string_view word) {
  return word == "year" || word == "month" || word == "day" || word == "event" || word == "model";
}

// A folder of nothing is left out of the path. (No piece is "." or "..": the texts lose the
// dots at their ends.)
void EndFolder(std::string& folder, std::size_t start) {
  if (folder.size() == start) {
    folder.resize(start);
    if (!folder.empty()) folder.pop_back();  // its "/"
  }
}

}  // namespace

std::string CheckFolderPieces(std::string_view pieces) {
  if (pieces.empty()) return "expected year, month and day separated by / or -";
  while (true) {
    const auto end = pieces.find_first_of("/-_");
    const std::string_view word = pieces.substr(0, end);
    if (!FolderWord(word))
      return "unknown piece '" + std::string(word) +
             "' (year, month, day, event, model separated by /, - or _)";
    if (end == std::string_view::npos) return {};
    pieces.remove_prefix(end + 1);
  }
}

std::string DateFolder(const TPhotoTime& t, std::string_view pieces, std::string_view event,
                       std::string_view model) {
  std::string folder;
  std::size_t start = 0;  // of the folder being made
  char separator = 0;     // the one before the next word, left out when that word is empty
  while (true) {
    const auto end = pieces.find_first_of("/-_");
    const std::string_view word = pieces.substr(0, end);
    std::string text = word == "year"    ? Digits(t.Year, 4)
                       : word == "month" ? Digits(t.Month, 2)
                       : word == "day"   ? Digits(t.Day, 2)
                       : word == "event" ? FileNameSafe(event)
                                         : FileNameSafe(model);
    if (!text.empty()) {
      if (separator && folder.size() > start) folder += separator;
      folder += text;
    }
    if (end == std::string_view::npos) break;
    separator = pieces[end];
    if (separator == '/') {
      EndFolder(folder, start);
      if (!folder.empty()) folder += '/';
      start = folder.size();
      separator = 0;
    }
    pieces.remove_prefix(end + 1);
  }
  EndFolder(folder, start);
  return folder;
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
    platform::CopyWay& firstWay =
        firstWays_.try_emplace(target.device, platform::CopyWay::UnnamedFile).first->second;
    target.copies =
        std::make_unique<platform::CopyTarget>(folder, firstWay, lookFirst_, flush_, target.device);
    it = targets_.emplace(folder, std::move(target)).first;
  }
  return it->second;
}

platform::CopyOutcome Placer::Take(const std::string& source, const std::string& folder, Target& to,
                                   const std::string& name, bool folderExists, std::string& holder,
                                   const platform::ReadOnlyFile* file,
                                   platform::PreparedCopy* prepared) {
  const std::string target = platform::JoinPath(folder, name);
  holder = target;
  if (!dryRun_) {
    return file ? to.copies->Copy(*file, name, prepared)
                : platform::CopyNoReplace(source, target, firstWays_[to.device]);
  }
  if (auto earlier = planned_.Holder(target)) {
    holder = std::move(*earlier);
    return {platform::CopyResult::Exists, EEXIST};
  }
  // What the copy would refuse, found without writing; a date folder still to be made holds
  // no name yet.
  if (folderExists) {
    const platform::CopyOutcome check =
        file ? to.copies->Check(name) : platform::CheckCopy(source, target);
    if (check.result != platform::CopyResult::Copied) return check;
  }
  planned_.Add(target, source);
  return {};
}

Placement Placer::Place(const std::string& source, const std::string& folder,
                        const std::string& newName, std::string_view extension, bool folderExists,
                        const platform::ReadOnlyFile* file, platform::PreparedCopy* prepared,
                        int from) {
  Placement p;
  Target& target = TargetIn(folder);
  for (int k = from; k <= kLastCounter; ++k) {
    p.counter = k;
    p.name = k == 0 ? newName : CounterName(newName, extension, k);
    // The copy itself finds out whether the name is free: no look beforehand that another
    // run could make stale.
    std::string holder;
    p.outcome = Take(source, folder, target, p.name, folderExists, holder, file, prepared);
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
  if (auto earlier = dryRun_ ? planned_.Holder(target) : std::nullopt) {
    holder = std::move(*earlier);
  } else if (!folderExists || !platform::NameTaken(target)) {
    return true;
  }
  lookFirst_ = true;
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

std::uint32_t TargetPlan::FolderNumber(std::string_view folder) const {
  const auto it = numbers_.find(folder);
  return it == numbers_.end() ? kNoFolder : it->second;
}

std::size_t TargetPlan::Find(std::uint32_t folder, std::string_view name) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = HashOf(folder, name) & mask;; i = (i + 1) & mask) {
    if (slots_[i] == 0) return i;
    const char* entry = entries_.data() + (slots_[i] - 1);
    const char* last = entry + 2 * sizeof(std::uint32_t);
    if (ReadNumber(entry) == folder && std::strncmp(last, name.data(), name.size()) == 0 &&
        last[name.size()] == '\0')
      return i;
  }
}

std::optional<std::string> TargetPlan::Holder(std::string_view target) const {
  if (count_ == 0) return std::nullopt;
  const auto [folder, name] = Split(target);
  const std::uint32_t number = FolderNumber(folder);
  if (number == kNoFolder) return std::nullopt;
  const std::uint32_t slot = slots_[Find(number, name)];
  if (slot == 0) return std::nullopt;
  const char* entry = entries_.data() + (slot - 1);
  const char* last = entry + 2 * sizeof(std::uint32_t);
  std::string source(folders_[ReadNumber(entry + sizeof(std::uint32_t))]);
  const char* sourceName = last + name.size() + 1;
  if (*sourceName != '\0') {
    source += sourceName;
  } else {  // the end of the target's last part
    source += name.substr(name.size() - static_cast<unsigned char>(sourceName[1]));
  }
  return source;
}

void TargetPlan::Add(std::string_view target, std::string_view source) {
  if (target.find('\0') != target.npos || source.find('\0') != source.npos)
    throw std::invalid_argument("a path with a NUL byte");
  const auto [targetFolder, targetName] = Split(target);
  const auto [sourceFolder, sourceName] = Split(source);
  std::uint32_t numbers[2];
  for (int i = 0; i < 2; ++i) {
    const std::string_view folder = i == 0 ? targetFolder : sourceFolder;
    numbers[i] = FolderNumber(folder);
    if (numbers[i] == kNoFolder) {
      numbers[i] = static_cast<std::uint32_t>(folders_.size());
      const auto it = numbers_.emplace(std::string(folder), numbers[i]).first;
      folders_.push_back(it->first);
    }
  }
  // A new name mostly ends with the source's name: then a NUL and its length stand for it.
  const bool tail =
      !sourceName.empty() && sourceName.size() <= 255 && targetName.ends_with(sourceName);
  const std::size_t offset = entries_.size();
  const std::size_t size = sizeof numbers + targetName.size() + sourceName.size() + 2;
  if (size >= 0xFFFFFFFFu - offset) throw std::length_error("a plan too large");
  if (2 * (count_ + 1) > slots_.size()) Grow();  // at most half full, so probes stay short
  entries_.Append(reinterpret_cast<const char*>(numbers), sizeof numbers);
  entries_.Append(targetName.data(), targetName.size());
  entries_.Append("", 1);
  if (tail) {
    const char length[2] = {'\0', static_cast<char>(sourceName.size())};
    entries_.Append(length, 2);
  } else {
    entries_.Append(sourceName.data(), sourceName.size());
    entries_.Append("", 1);
  }
  slots_[Find(numbers[0], targetName)] = static_cast<std::uint32_t>(offset + 1);
  ++count_;
}

void TargetPlan::Grow() {
  std::vector<std::uint32_t> old(std::max<std::size_t>(64, 2 * slots_.size()), 0);
  old.swap(slots_);
  for (const std::uint32_t slot : old) {
    if (slot == 0) continue;
    const char* entry = entries_.data() + (slot - 1);
    slots_[Find(ReadNumber(entry), entry + 2 * sizeof(std::uint32_t))] = slot;
  }
}

}  // namespace fotarel
