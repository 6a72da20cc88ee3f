// SPDX-License-Identifier: GPL-3.0-or-later
#include "Placement.h"

#include <algorithm>
#include <cstdio>

#include "Folders.h"
#include "NewName.h"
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
  if (const auto earlier = PlannedFor(folder, name)) {
    holder = sourceOf_(*earlier);
    return {platform::CopyResult::Exists, EEXIST};
  }
  // What the copy would refuse, found without writing; a date folder still to be made holds
  // no name yet.
  if (folderExists) {
    const platform::CopyOutcome check =
        file ? to.copies->Check(name) : platform::CheckCopy(source, target);
    if (check.result != platform::CopyResult::Copied) return check;
  }
  const auto known = plannedFolders_.try_emplace(folder, plannedFolders_.size()).first;
  planned_.Add(number, name, known->second);
  return {};
}

std::optional<std::uint32_t> Placer::PlannedFor(const std::string& folder,
                                                const std::string& name) const {
  const auto known = plannedFolders_.find(folder);
  if (known == plannedFolders_.end()) return std::nullopt;
  const auto i = planned_.Find(name, known->second);
  if (!i) return std::nullopt;
  return planned_.File(*i);
}

std::string Placer::HolderOf(const std::string& folder, const std::string& name) const {
  if (const auto planned = PlannedFor(folder, name)) return sourceOf_(*planned);
  return platform::JoinPath(folder, name);
}

platform::Comparison Placer::Compare(const std::string& source, const std::string& holder,
                                     const platform::Likeness& theirs,
                                     std::optional<platform::Likeness>& mine) {
  if (!theirs.regular) return {};
  if (!mine) mine = platform::LikenessOf(source);
  // A source that cannot be read: the comparison says why.
  if (!mine->regular || *mine == theirs) return platform::CompareFiles(source, holder);
  return {};
}

int Placer::EarlierCopy(const std::string& source, const std::string& folder,
                        const std::string& newName, std::string_view extension, Counter& counter,
                        std::optional<platform::Likeness>& mine, platform::Comparison& same) {
  for (Taken& t : counter.taken) {
    // Made only for the few names looked at: a burst's photo passes every name before its own.
    const auto holder = [&] {
      return HolderOf(folder,
                      t.counter == 0 ? newName : CounterName(newName, extension, t.counter));
    };
    if (!t.known) {
      t.like = platform::LikenessOf(holder());
      t.known = true;
    }
    if (!t.like.regular) continue;
    if (!mine) mine = platform::LikenessOf(source);
    if (mine->regular && *mine != t.like) continue;
    same = Compare(source, holder(), t.like, mine);
    if (same.result == platform::Sameness::Same) return t.counter;
    if (same.result == platform::Sameness::SourceUnread) return -1;
  }
  same = {};
  return -1;
}

Placement Placer::Place(const std::string& source, const std::string& folder,
                        const std::string& newName, std::string_view extension, bool folderExists,
                        const platform::ReadOnlyFile* file, platform::PreparedCopy* prepared,
                        int from, std::uint32_t number) {
  Placement p;
  Target& target = TargetIn(folder);
  const bool counting = rule_ == ClashRule::Counter;
  const std::string key = counting ? platform::JoinPath(folder, newName) : std::string();
  Counter* counter = nullptr;
  std::optional<platform::Likeness> mine;  // read once needed
  if (counting) {
    if (const auto known = counters_.find(key); known != counters_.end()) {
      // The names this counter has taken so far are each looked at once in full only when
      // alike; the copy then goes on from the first one not taken.
      counter = &known->second;
      // From the photo's open file: no second open of it for each photo of a burst.
      if (file) mine = platform::LikenessOf(file->descriptor());
      platform::Comparison same;
      const int earlier = EarlierCopy(source, folder, newName, extension, *counter, mine, same);
      if (earlier >= 0 || same.result == platform::Sameness::SourceUnread) {
        p.counter = std::max(earlier, 0);
        p.name = p.counter == 0 ? newName : CounterName(newName, extension, p.counter);
        if (earlier >= 0)
          p.result = Placement::Result::AlreadyThere;
        else
          p.outcome = {platform::CopyResult::SystemError, same.error};
        return p;
      }
      from = std::max(from, counter->next);
    }
  }
  // Remembers counter `k`'s name as taken, by this photo's copy or by `like`'s file.
  const auto remember = [&](int k, const std::optional<platform::Likeness>& like) {
    if (!counter) counter = &counters_[key];
    counter->taken.push_back({k, like.value_or(platform::Likeness{}), like.has_value()});
    counter->next = std::max(counter->next, k + 1);
  };
  for (int k = from; k <= kLastCounter; ++k) {
    p.counter = k;
    p.name = k == 0 ? newName : CounterName(newName, extension, k);
    // The copy itself finds out whether the name is free: no look beforehand that another
    // run could make stale.
    std::string holder;
    p.outcome = Take(source, number, folder, target, p.name, folderExists, holder, file, prepared);
    if (p.outcome.result == platform::CopyResult::Copied) {
      if (counting && (counter || k > 0)) remember(k, mine);
      p.result = Placement::Result::Copied;
      return p;
    }
    if (p.outcome.result != platform::CopyResult::Exists) return p;
    std::optional<platform::Likeness> theirs;
    platform::Comparison same;
    if (counting) {
      theirs = platform::LikenessOf(holder);
      same = Compare(source, holder, *theirs, mine);
    } else {
      same = platform::CompareFiles(source, holder);
    }
    if (same.result == platform::Sameness::SourceUnread) {
      p.outcome = {platform::CopyResult::SystemError, same.error};
      return p;
    }
    if (counting) remember(k, theirs);
    if (same.result == platform::Sameness::Same) {
      p.result = Placement::Result::AlreadyThere;
      return p;
    }
    if (!counting) return p;
  }
  return p;
}

bool Placer::FreeFor(const std::string& source, const std::string& folder, const std::string& name,
                     bool folderExists) {
  const std::string target = platform::JoinPath(folder, name);
  std::string holder = target;
  if (const auto earlier = dryRun_ ? PlannedFor(folder, name) : std::nullopt) {
    holder = sourceOf_(*earlier);
  } else if (!folderExists || !platform::NameTaken(target)) {
    return true;
  }
  policy_->lookFirst = true;
  // Read in full only when alike: the names a burst's shot passes hold its other photos.
  std::optional<platform::Likeness> mine;
  return Compare(source, holder, platform::LikenessOf(holder), mine).result !=
         platform::Sameness::Different;
}

int Placer::SharedCounter(const std::vector<ShotFile>& files, const std::string& folder,
                          bool folderExists) {
  // Below the counter that the run remembers for a file's name, earlier photos of the run
  // have passed every name, and the file's own placement finds its copy among them: a burst of
  // shots looks from the lowest of those counters on, not at every name before it. A file
  // whose name the run has not met yet looks from the first.
  int from = kLastCounter + 1;
  for (const ShotFile& f : files) {
    const auto known = counters_.find(platform::JoinPath(folder, f.newName));
    from = std::min(from, known == counters_.end() ? 0 : known->second.next);
  }
  for (int k = from; k <= kLastCounter; ++k) {
    const bool free = std::all_of(files.begin(), files.end(), [&](const ShotFile& f) {
      return FreeFor(f.source, folder, k == 0 ? f.newName : CounterName(f.newName, f.extension, k),
                     folderExists);
    });
    if (free) return k;
  }
  return 0;
}

}  // namespace fotarel
