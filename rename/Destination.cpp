// SPDX-License-Identifier: GPL-3.0-or-later
#include "Destination.h"

#include <cerrno>
#include <vector>

#include "NewName.h"
#include "PastCache.h"
#include "Summary.h"
#include "System.h"

namespace fotarel {

namespace {

// Date folders kept open at once, each with two descriptors (the folder and its copier's).
constexpr std::size_t kOpenFolders = 32;

std::string RefusalReason(const platform::CopyOutcome& outcome) {
  switch (outcome.result) {
    case platform::CopyResult::Copied:
      return {};
    case platform::CopyResult::Exists:
      return "a file of that name already exists";
    case platform::CopyResult::NoFolder:
      return "the output folder does not exist";
    case platform::CopyResult::BadName:
      // The system's own words for a name too long for the file system.
      if (outcome.error == ENAMETOOLONG) return platform::ErrorText(ENAMETOOLONG);
      return "the name is not a valid file name";
    case platform::CopyResult::SystemError:
      return platform::ErrorText(outcome.error);
  }
  return {};
}

// Why a date folder (or the folder itself) cannot take the copy.
std::string FolderRefusal(const platform::Subfolder& folder, int error) {
  if (folder.failedAt().empty()) {
    if (platform::IsGone(error)) return "the output folder does not exist";
    return platform::ErrorText(error);
  }
  if (error == ELOOP) return folder.failedAt() + " is a symbolic link";
  if (error == ENOTDIR) return folder.failedAt() + " is not a folder";
  return "cannot make the folder " + folder.failedAt() + ": " + platform::ErrorText(error);
}

}  // namespace

Destination::Destination(const std::string& folder, ClashRule rule, bool backup, bool dryRun,
                         SourceOf sourceOf, const platform::NameList& listed)
    : backup_(backup),
      counting_(rule == ClashRule::Counter),
      dryRun_(dryRun),
      sourceOf_(sourceOf),
      // Opened before the first copy, so that the flush reports every write-back error since.
      sync_(dryRun ? nullptr
                   : std::make_unique<platform::FolderSync>(folder.empty() ? "." : folder)),
      room_(platform::RoomOf(folder)),
      placer_(backup ? ClashRule::Skip : rule, dryRun, &policy_, sync_.get(), std::move(sourceOf),
              &listed),
      output_(dryRun ? std::string() : folder),
      copies_(&listed) {
  summary.folder = folder;
  // Until the first copy's turn, nothing says whether the folder holds the run's copies
  // already: each one made ahead looks first, so that such a run moves no data.
  policy_.lookFirst = !dryRun;
  // A killed run may have left its temporaries.
  if (!dryRun) platform::RemoveStaleTemporaries(folder);
}

void Destination::Count(const Placement& p, std::string_view name, const std::string& target,
                        const std::string& why, LogSink& log) {
  using Outcome = FileRecord::Outcome;
  const std::string line = std::string(name) + "-->" + target;
  switch (p.result) {
    case Placement::Result::Copied:
      ++summary.copied;
      summary.countered += p.counter > 0;
      if (!backup_) {
        log.Line(why.empty() ? line : line + " (" + why + ")");
        log.File({Outcome::Copied, name, target, why});
      } else if (!why.empty()) {
        log.Refusal(line + " (" + summary.folder + ": " + why + ")");
      }
      return;
    case Placement::Result::AlreadyThere:
      ++summary.alreadyThere;
      if (backup_) return;
      log.Line(line + " (already there, identical)");
      log.File({Outcome::AlreadyThere, name, target, {}});
      return;
    case Placement::Result::Refused:
      ++summary.refused;
      log.Refusal(line + NotCopied(why));
      if (!backup_) log.File({Outcome::Refused, name, target, why});
      return;
  }
}

std::string Destination::NotCopied(const std::string& why) const {
  if (!backup_) return " (not copied: " + why + ")";
  return " (not copied to " + summary.folder + ": " + why + ")";
}

void Destination::ClonesFrom(const std::string& sample) {
  clones_ = platform::ClonesInto(sample, folder());
  policy_.clonesInOrder = clones_ && !dryRun_ && platform::LogsClonesInOrder(folder());
}

void Destination::Prepare(const platform::ReadOnlyFile& file, const std::string& dateFolder,
                          const std::string& newName, platform::PreparedCopy& copy) const {
  // A clone moves no data: made at its turn, it keeps the readers and the naming off each
  // other's locks, and waits for no flush of a group.
  if (dryRun_ || clones_ || !IsValidFileName(newName)) return;
  if (room_.largestFile && file.size() > *room_.largestFile) return;
  copy.Prepare(output_, platform::JoinPath(dateFolder, newName), file, policy_, sync_.get());
}

Placement Destination::Place(const std::string& source, const platform::ReadOnlyFile* file,
                             const std::string& dateFolder, const std::string& newName,
                             std::string_view extension, std::string& refusal,
                             platform::PreparedCopy* prepared, int from, std::uint32_t number) {
  Placement p;
  p.name = newName;
  // No name may reach outside its folder.
  if (!IsValidFileName(newName)) {
    refusal = RefusalReason({platform::CopyResult::BadName, 0});
    return p;
  }
  // Refused before any byte is written, not after minutes of writing.
  if (room_.largestFile && file && file->size() > *room_.largestFile) {
    refusal = platform::ErrorText(EFBIG) + ": this file system holds files of up to " +
              WithThousands(static_cast<long long>(*room_.largestFile)) + " bytes";
    return p;
  }
  latest_ = OpenFolder(dateFolder, refusal);
  if (!latest_) return p;
  // The copies made ahead look first until this one says whether the folder holds copies.
  if (!placed_ && !dryRun_)
    policy_.lookFirst = platform::NameTaken(platform::JoinPath(latest_->Path(), newName));
  placed_ = true;
  p = placer_.Place(source, latest_->Path(), newName, extension, latest_->exists(), file, prepared,
                    from, number);
  // Under a counter a name found taken mostly sends the copy on to the next (the photos of a
  // burst share one name): such copies are made ahead too while the latest copy here was made,
  // not found there, so that a run into a folder holding its copies moves no data.
  if (counting_ && !dryRun_) policy_.elsewhereIfTaken = p.result != Placement::Result::AlreadyThere;
  if (p.result == Placement::Result::Refused) refusal = RefusalReason(p.outcome);
  return p;
}

int Destination::SharedCounter(const std::vector<Placer::ShotFile>& files,
                               const std::string& dateFolder) {
  std::string refusal;
  const platform::Subfolder* folder = OpenFolder(dateFolder, refusal);
  if (!folder) return 0;  // each file's copy then says why not
  return placer_.SharedCounter(files, folder->Path(), folder->exists());
}

const platform::Subfolder* Destination::OpenFolder(const std::string& dateFolder,
                                                   std::string& refusal) {
  auto it = folders_.find(dateFolder);
  if (it != folders_.end()) return it->second.get();
  // Photos of a card go to a few date folders in turn: each is opened once, while no more
  // than a few dozen are open at a time.
  if (folders_.size() >= kOpenFolders) {
    folders_.clear();
    placer_.NewFolder();
  }
  auto opened = std::make_unique<platform::Subfolder>();
  if (const int error = opened->Open(summary.folder, dateFolder, !dryRun_)) {
    // Not kept: the next photo for this folder tries again.
    refusal = FolderRefusal(*opened, error);
    return nullptr;
  }
  // A killed run may have left its temporaries in a date folder too.
  if (!dryRun_ && !dateFolder.empty() && cleaned_.insert(dateFolder).second)
    platform::RemoveStaleTemporaries(opened->Path());
  return folders_.emplace(dateFolder, std::move(opened)).first->second.get();
}

std::string Destination::SetFileTime(const std::string& name, const platform::LocalTime& t) {
  const int error = platform::SetLastWriteLocal(platform::JoinPath(latest_->Path(), name), t);
  if (error == 0) return {};
  ++summary.timeNotSet;
  return "last-write time not set: " +
         (error == EINVAL ? std::string("no such date") : platform::ErrorText(error));
}

void Destination::Made(std::uint32_t file, std::uint64_t size, const std::string& dateFolder,
                       const std::string& name) {
  const std::uint64_t blocks = (size + room_.block - 1) / room_.block * room_.block;
  summary.bytes += blocks;
  if (!dryRun_) {
    copies_.Add(file, platform::JoinPath(dateFolder, name));
    found_.push_back(false);
  }
  if (dryRun_) {
    FolderPlan& folder = summary.plan[dateFolder];
    ++folder.files;
    folder.bytes += blocks;
  }
}

void Destination::Found(std::uint32_t file, const std::string& dateFolder,
                        const std::string& name) {
  if (dryRun_) return;
  copies_.Add(file, platform::JoinPath(dateFolder, name));
  found_.push_back(true);
}

void Destination::Unmake(const platform::NameList& names, std::uint32_t file,
                         const std::string& path, const std::string& why, LogSink& log) {
  --summary.copied;
  ++summary.refused;
  unmade_.insert(file);
  const int error = platform::RemoveFile(platform::JoinPath(summary.folder, path));
  const std::string note =
      why + (error == 0 ? "" : "; it could not be removed: " + platform::ErrorText(error));
  const std::string name = names[file];
  log.Refusal(name + "-->" + path + NotCopied(note));
  log.File({FileRecord::Outcome::Refused, name, path, note});
}

void Destination::Flush(const platform::NameList& names, LogSink& log) {
  if (!sync_ || summary.copied == 0) return;
  const int error = sync_->Sync();
  if (error == 0) return;
  // Which copies the failure took, each one's own flush tells.
  bool lost = false;
  for (std::size_t i = 0; i < copies_.size(); ++i) {
    if (found_[i]) continue;
    const MadeCopy copy = Copy(i);
    const int alone = platform::FlushFile(platform::JoinPath(summary.folder, copy.path));
    if (alone == 0) continue;
    lost = true;
    Unmake(names, copy.file, copy.path, "not flushed to disk: " + platform::ErrorText(alone), log);
  }
  // Every copy on the disk: the failure was another file's.
  if (lost) summary.flushError = error;
}

bool Destination::ToReadBack(std::size_t k) const {
  return found_[k] || !unmade_.contains(copies_.File(k));
}

std::string Destination::PathOf(std::size_t k) const {
  return platform::JoinPath(summary.folder, copies_.Name(k));
}

void Destination::Judge(const std::vector<platform::ReadBackResult>& backs,
                        const platform::NameList& names, LogSink& log) {
  // A FUSE file system whose device this process cannot reach may answer every read-back
  // from memory: its copies are compared all the same, but not taken as read from the disk.
  fromDisk_ = platform::ReachOf(summary.folder).way != platform::PastCache::None;
  for (std::size_t k = 0; k < copies_.size(); ++k)
    if (ToReadBack(k)) Judge(Copy(k), backs[k], names, log);
}

void Destination::Judge(const MadeCopy& copy, const platform::ReadBackResult& back,
                        const platform::NameList& names, LogSink& log) {
  const std::string name = names[copy.file];
  const std::string in = backup_ ? summary.folder + ": " : "";
  switch (back.result) {
    case platform::ReadBack::Same:
      ++(fromDisk_ ? summary.verified : summary.notFromDisk);
      return;
    case platform::ReadBack::Different:
    case platform::ReadBack::CopyUnread: {
      ++summary.failedVerification;
      const std::string why =
          back.result == platform::ReadBack::Different
              ? std::string("read back from the disk, the copy differs from the photo")
              : "the copy could not be read back: " + platform::ErrorText(back.error);
      // An earlier run's copy is never removed: the photo is still on the card, and the
      // verdict says so.
      if (copy.found)
        return log.Refusal(name + "-->" + copy.path + " (already there, but " + in + why + ")");
      ++summary.refusedByVerification;
      return Unmake(names, copy.file, copy.path, why, log);
    }
    case platform::ReadBack::SourceUnread: {
      // The copy may well be whole: it stays, unverified.
      ++summary.failedVerification;
      const std::string why =
          "not verified: the photo could not be read again: " + platform::ErrorText(back.error);
      log.Refusal(name + "-->" + copy.path + " (" + in + why + ")");
      return;
    }
  }
}

// "Finished." and "Stopped." promise that every copy is on disk; else each folder whose
// copies could not be flushed says so.
void SayTheEnd(const Destinations& destinations, bool stopped, LogSink& log) {
  bool flushed = true;
  for (const auto& d : destinations) {
    if (d->summary.flushError == 0) continue;
    flushed = false;
    const std::string copies =
        destinations.size() == 1 ? "The copies" : "The copies in " + d->folder();
    log.Refusal(copies +
                " could not be flushed to disk: " + platform::ErrorText(d->summary.flushError));
  }
  if (flushed) log.Line(stopped ? "Stopped." : "Finished.");
}

}  // namespace fotarel
