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
             const RunOptions& options, LogSink& log, ProgressSink& progress,
             RunHistory* history)
    : names_(names),
      shots_(shots),
      destinations_(destinations),
      options_(options),
      log_(log),
      progress_(progress),
      history_(history) {}

void Turns::Take(std::size_t i, ShotReading& s) {
  const Shot shot = shots_[i];
  // Each part of the shot its own counter: the parts are shots of their own.
  std::vector<int> from(s.parts.size(), 0);
  for (std::size_t p = 0; p < from.size() && options_.clash == ClashRule::Counter; ++p)
    from[p] = SharedCounter(shot, s, p);
  for (std::size_t k = 0; k < shot.size(); ++k) {
    Reading& r = s.files[k];
    TakeFile(shot[k].index, Tail(names_.View(shot[k].index), shot[k]), r, s.parts[r.part],
             from[r.part]);
  }
  filesDone_ += static_cast<int>(shot.size());
  progress_.Done(filesDone_);
}

bool Turns::MayGoOn() {
  if (progress_.StopRequested()) summary.stopped = true;
  return !summary.stopped;
}

void Turns::TakeFile(std::uint32_t index, std::string_view tail, Reading& r, const PartReading& s,
                     int from) {
  using Outcome = FileRecord::Outcome;
  const std::string name = names_[index];
  for (const std::string& line : r.lines) log_.Line(line);
  switch (r.step) {
    case Reading::Step::Skip:
      ++summary.skipped;
      if (r.skipped) log_.Line(name + r.skipped->line);
      log_.File({Outcome::Skipped, name, {}, r.skipped ? r.skipped->note : ""});
      return;
    case Reading::Step::WithoutDate:
      ++summary.skipped;
      ++summary.withoutDate;
      log_.File({Outcome::WithoutDate, name, {}, {}});
      return;
    case Reading::Step::NotRead: {
      ++destinations_.front()->summary.refused;
      const std::string why = "not read: " + platform::ErrorText(r.error);
      log_.Refusal(name + "--> " + why);
      log_.File({Outcome::Refused, name, {}, why});
      return;
    }
    case Reading::Step::Place:
      if (r.known.before) {
        ImportedBefore(name, r.known);
        return;
      }
      Place(index, name, tail, r, s, from);
      // A shot's files may stand apart in the list: the bar never moves back.
      position_ = std::max(position_, static_cast<int>(index));
      progress_.Position(position_);
  }
}

void Turns::Place(std::uint32_t index, const std::string& name, std::string_view tail, Reading& r,
                  const PartReading& s, int from) {
  const std::string& source = r.source;
  const platform::ReadOnlyFile* file = r.opened ? &r.file : nullptr;
  r.copies.resize(destinations_.size());
  std::string newName = r.newName;
  for (std::size_t d = 0; d < destinations_.size(); ++d) {
    Destination& to = *destinations_[d];
    std::string refusal;
    const bool recorded = d == 0 && r.known.there;
    // A copy that the history finds where it was made, as it was: nothing of it is read.
    const Placement p =
        recorded ? Placement{Placement::Result::AlreadyThere,
                             std::string(platform::LastPart(r.known.there->path)), 0, {}}
                 : to.Place(source, file, s.folder, newName, tail, refusal, &r.copies[d],
                            to.backup() ? 0 : from, index);
    newName = p.name;
    const std::string target = platform::JoinPath(s.folder, p.name);
    if (p.result == Placement::Result::Copied) refusal = Made(to, index, r, s, p.name);
    if (p.result == Placement::Result::AlreadyThere) to.Found(index, s.folder, p.name);
    to.Count(p, name, target, refusal, log_);
    if (d == 0 && !recorded && history_ && r.identity && p.result != Placement::Result::Refused)
      history_->Keep(*r.identity, target);
  }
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
