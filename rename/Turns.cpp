// SPDX-License-Identifier: GPL-3.0-or-later
#include "Turns.h"

#include <algorithm>
#include <vector>

#include "LocalTime.h"
#include "NewName.h"
#include "Placement.h"
#include "System.h"
#include "Zones.h"

namespace fotarel {

namespace {

platform::LocalTime AsLocalTime(const TPhotoTime& t) {
  return {t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second};
}

std::string_view Tail(std::string_view name, const ShotMember& m) {
  return name.substr(name.size() - m.tail);
}

}  // namespace

Turns::Turns(const platform::NameList& names, const Shots& shots, Destinations& destinations,
             const RunOptions& options, LogSink& log, ProgressSink& progress, RunHistory* history)
    : names_(names),
      shots_(shots),
      destinations_(destinations),
      options_(options),
      held_(log),
      log_(held_),
      progress_(progress),
      history_(history) {}

void Turns::Take(std::size_t i, ShotReading& s) {
  const Shot shot = shots_[i];
  // Each part of the shot its own counter: the parts are shots of their own.
  std::vector<int> from(s.parts.size(), 0);
  for (std::size_t p = 0; p < from.size() && options_.clash == ClashRule::Counter; ++p)
    from[p] = SharedCounter(shot, s, p);
  // The photos and videos first, then the sidecars, which follow their fate: a sidecar never
  // goes in beside another photo that holds the name its own photo was refused.
  std::vector<std::size_t> order(shot.size());
  for (std::size_t k = 0; k < shot.size(); ++k) order[k] = k;
  const auto sidecar = [&](std::size_t k) {
    return shot.size() > 1 && shot[k].role > ShotRole::Video;
  };
  std::stable_partition(order.begin(), order.end(), [&](std::size_t k) { return !sidecar(k); });
  std::vector<bool> refused(s.parts.size(), false);
  // The lines then go out in the list's order, and the bar moves after them.
  holding_ = !std::is_sorted(order.begin(), order.end());
  if (holding_) held_.Hold(shot.size());
  for (const std::size_t k : order) {
    if (holding_) held_.Into(k);
    Reading& r = s.files[k];
    if (sidecar(k) && refused[r.part] && r.step == Reading::Step::Place && !r.known.before) {
      for (const std::string& line : r.lines) log_.Line(line);
      RefuseWithItsPhoto(shot[k].index, r, s.parts[r.part]);
      continue;
    }
    const bool out = TakeFile(shot[k].index, Tail(names_.View(shot[k].index), shot[k]), r,
                              s.parts[r.part], from[r.part]);
    if (!sidecar(k) && out) refused[r.part] = true;
  }
  if (holding_) {
    held_.Release();
    holding_ = false;
    progress_.Position(position_);
  }
  filesDone_ += static_cast<int>(shot.size());
  progress_.Done(filesDone_);
}

bool Turns::MayGoOn() {
  if (progress_.StopRequested()) summary.stopped = true;
  return !summary.stopped;
}

bool Turns::TakeFile(std::uint32_t index, std::string_view tail, Reading& r, const PartReading& s,
                     int from) {
  using Outcome = FileRecord::Outcome;
  const std::string name = names_[index];
  for (const std::string& line : r.lines) log_.Line(line);
  switch (r.step) {
    case Reading::Step::Skip:
      ++summary.skipped;
      if (r.skipped) log_.Line(name + r.skipped->line);
      log_.File({Outcome::Skipped, name, {}, r.skipped ? r.skipped->note : ""});
      return false;
    case Reading::Step::WithoutDate:
      ++summary.skipped;
      ++summary.withoutDate;
      log_.File({Outcome::WithoutDate, name, {}, {}});
      return false;
    case Reading::Step::NotRead: {
      ++destinations_.front()->summary.refused;
      const std::string why = "not read: " + platform::ErrorText(r.error);
      log_.Refusal(name + "--> " + why);
      log_.File({Outcome::Refused, name, {}, why});
      return true;
    }
    case Reading::Step::Place:
      break;
  }
  if (r.known.before) {
    ImportedBefore(name, r.known);
    return false;
  }
  const bool refused = Place(index, name, tail, r, s, from);
  // A shot's files may stand apart in the list: the bar never moves back.
  position_ = std::max(position_, static_cast<int>(index));
  if (!holding_) progress_.Position(position_);
  return refused;
}

void Turns::RefuseWithItsPhoto(std::uint32_t index, const Reading& r, const PartReading& s) {
  const std::string name = names_[index];
  Placement p;
  p.name = r.newName;
  const std::string target = platform::JoinPath(s.folder, p.name);
  for (const auto& d : destinations_) d->Count(p, name, target, "its photo was not copied", log_);
  position_ = std::max(position_, static_cast<int>(index));
  if (!holding_) progress_.Position(position_);
}

bool Turns::Place(std::uint32_t index, const std::string& name, std::string_view tail, Reading& r,
                  const PartReading& s, int from) {
  const std::string& source = r.source;
  const platform::ReadOnlyFile* file = r.opened ? &r.file : nullptr;
  r.copies.resize(destinations_.size());
  std::string newName = r.newName;
  bool refused = false;
  for (std::size_t d = 0; d < destinations_.size(); ++d) {
    Destination& to = *destinations_[d];
    std::string refusal;
    const bool recorded = d == 0 && r.known.there;
    // A copy that the history finds where it was made, as it was: nothing of it is read.
    const Placement p = recorded ? Placement{Placement::Result::AlreadyThere,
                                             std::string(platform::LastPart(r.known.there->path)),
                                             0,
                                             {}}
                                 : to.Place(source, file, s.folder, newName, tail, refusal,
                                            &r.copies[d], to.backup() ? 0 : from, index);
    newName = p.name;
    const std::string target = platform::JoinPath(s.folder, p.name);
    if (p.result == Placement::Result::Copied) refusal = Made(to, index, r, s, p.name);
    if (p.result == Placement::Result::AlreadyThere) to.Found(index, s.folder, p.name);
    to.Count(p, name, target, refusal, log_);
    if (d == 0 && !recorded && history_ && r.identity && p.result != Placement::Result::Refused) {
      history::PhotoIdentity photo = *r.identity;
      // A copy that read its photo through a buffer of ours has hashed the whole of it.
      if (r.opened && p.result == Placement::Result::Copied)
        photo.whole = r.file.wholeHash().value_or(0);
      history_->Keep(index, photo, target);
    }
    if (d == 0 && p.result == Placement::Result::Refused) refused = true;
  }
  return refused;
}

void Turns::ImportedBefore(const std::string& name, const RunHistory::Known& known) {
  ++summary.skipped;
  ++summary.importedBefore;
  if (!known.beforeThere) ++summary.importedBeforeGone;
  const history::CopyRecord& before = *known.before;
  log_.Line(name + "-->" + before.path + " (imported before, on " + ImportDate(before.imported) +
            ", into " + before.destination + ")");
  log_.File({FileRecord::Outcome::Skipped, name, before.path, "imported before"});
}

// The copy just made into `to` as `newName`, kept for after the last file; what went wrong
// with its time, or empty.
std::string Turns::Made(Destination& to, std::uint32_t index, const Reading& r,
                        const PartReading& s, const std::string& newName) {
  to.Made(index, r.status.size, s.folder, newName);
  if (!options_.setFileTime || options_.dryRun) return {};
  return to.SetFileTime(newName, CopyTime(s.PhotoTime));
}

// The counter the files of a shot's part share: the first under which all their names are
// free. One file alone, and the rule that refuses a taken name, need none.
int Turns::SharedCounter(const Shot& shot, const ShotReading& s, std::size_t part) {
  std::vector<Placer::ShotFile> files;
  for (std::size_t k = 0; k < shot.size(); ++k) {
    const Reading& r = s.files[k];
    if (r.part != part || r.step != Reading::Step::Place || !IsValidFileName(r.newName)) continue;
    files.push_back(
        {r.source, r.newName, std::string_view(r.newName).substr(r.newName.size() - shot[k].tail)});
  }
  if (files.size() < 2) return 0;
  return destinations_.front()->SharedCounter(files, s.parts[part].folder);
}

// The moment of the name. A name in another zone's time, or the camera zone's, is turned
// back into the machine's local time, in which the time stamps are set.
platform::LocalTime Turns::CopyTime(const TPhotoTime& t) const {
  const Zone* names = options_.zones        ? &options_.zones->names
                      : options_.cameraZone ? &*options_.cameraZone
                                            : nullptr;
  if (names) {
    if (const auto moment = names->MomentOf(t)) {
      if (const auto local = platform::ToLocalTime(*moment)) return *local;
    }
  }
  return AsLocalTime(t);
}

}  // namespace fotarel
