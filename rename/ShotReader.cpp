// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShotReader.h"

#include "CameraShifts.h"
#include "CaptureSource.h"
#include "NameDates.h"
#include "NewName.h"
#include "Placement.h"
#include "System.h"
#include "TimeShift.h"
#include "Zones.h"

namespace fotarel {

namespace {

constexpr SkipReason kZeroSize{"--> Zero file size, skipping", "zero file size"};
constexpr SkipReason kNotFound{"--> File not found, skipping", "file not found"};

// Keeps what a reading logs, so that it goes out with its file's other lines.
class Recorder : public LogSink {
 public:
  explicit Recorder(std::vector<std::string>& lines) : lines_(lines) {}
  void Line(std::string_view line) override { lines_.emplace_back(line); }

 private:
  std::vector<std::string>& lines_;
};

std::string_view Tail(std::string_view name, const ShotMember& m) {
  return name.substr(name.size() - m.tail);
}

void Skip(Reading& r, const SkipReason& why) {
  r.step = Reading::Step::Skip;
  r.skipped = &why;
}

void NotRead(Reading& r, int error) {
  r.step = Reading::Step::NotRead;
  r.error = error;
}

// A file's moment as PartsOf compares it; the model stays in `moment`.
OwnClock ClockOf(const FileMoment& moment) {
  OwnClock clock;
  clock.face = CalendarSeconds(moment.PhotoTime).value_or(0);
  clock.offset = moment.offset;
  clock.header = moment.header;
  clock.model = moment.model;
  return clock;
}

// The whole shot named from the time of its file `giver`, or from none.
ShotParts Whole(const Shot& shot, std::optional<std::size_t> giver) {
  if (!giver) return {};
  return {std::vector<std::size_t>(shot.size(), 0), {*giver}};
}

// A file whose time could not be had: gone, or refused.
void Settle(Reading& r, const SourceOutcome& time) {
  if (time.result == SourceResult::Missing) Skip(r, kNotFound);
  if (time.result == SourceResult::NotRead) NotRead(r, time.error);
}

}  // namespace

ShotReader::ShotReader(const std::string& listFolder, const platform::NameList& names,
                       const Shots& shots, const Destinations& destinations,
                       const RunOptions& options, SourceOf sourceOf, const RunHistory* history)
    : names_(names),
      shots_(shots),
      destinations_(destinations),
      options_(options),
      sourceOf_(std::move(sourceOf)),
      input_(listFolder),
      copyAhead_(!options.dryRun && options.copyAhead.value_or(true)),
      history_(history && history->on() ? history : nullptr),
      headsFirst_(history_ && history_->knowsCopies()) {}

void ShotReader::Read(std::size_t i, ShotReading& s) const {
  const Shot shot = shots_[i];
  s.files.resize(shot.size());
  for (std::size_t k = 0; k < shot.size(); ++k) Open(shot[k].index, s.files[k]);
  ReadShot(shot, s);
  // What will not be copied is let go here, not at its turn.
  for (Reading& r : s.files) {
    if (r.step != Reading::Step::Place || options_.dryRun) r.file.Close();
  }
}

// One open serves the status, the header and the copy; a file that is not to be placed
// says why.
void ShotReader::Open(std::uint32_t file, Reading& r) const {
  r.source = sourceOf_(file);
  r.opened = r.file.Open(input_, names_[file]) == platform::ReadOnlyFile::OpenResult::Opened;
  // Read once for all the folders it goes to.
  if (r.opened && destinations_.size() > 1) r.file.CopiedMoreThanOnce();
  // A dry run reads the header alone; so does a run into an archive with copies in the
  // history, until it knows that the photo is not there already (2,000 photos from a cold
  // disk: the read-ahead of their heads alone took 0.3 s more than their dates).
  if (r.opened && (options_.dryRun || headsFirst_)) r.file.ReadOnlyWhatIsAsked();
  // The header's own read of the head then serves the photo's identity.
  if (r.opened && history_) r.file.HashHead();
  platform::FileStatus& status = r.status;
  if (r.opened) {
    status = {true, true, r.file.size(), r.file.lastWriteSeconds(), r.file.lastWriteNanoseconds()};
  } else {
    // Only now the status, to tell a file that is gone from one that is there but refused.
    status = platform::StatFile(r.source);
    if (!status.exists && !platform::IsGone(status.error)) return NotRead(r, status.error);
    if (!status.exists || !status.regular) return Skip(r, kNotFound);
    if (status.size != 0 && options_.source != TimeSource::FileTime)
      return NotRead(r, r.file.error());
    // The file time is there to see without reading the file; the copy is then refused.
  }
  if (status.size == 0) return Skip(r, kZeroSize);
}

// The shot's time, and from it the new name of each of its files, which share all of it
// but their own extensions; a part whose own time disagrees is named from that time.
void ShotReader::ReadShot(const Shot& shot, ShotReading& s) const {
  // Cleared for every shot: nothing of another file's time ever reaches this one's name.
  std::vector<FileMoment> moments(shot.size());
  const ShotParts parts = TimesOfShot(shot, s, moments);
  if (parts.leader.empty()) return;
  s.parts.resize(parts.leader.size());
  for (std::size_t k = 0; k < shot.size(); ++k) s.files[k].part = parts.part[k];
  // Before the shift and the zone change the moments: the camera's clock as it was read.
  for (std::size_t k = 0; k < shot.size() && history_; ++k) {
    Reading& r = s.files[k];
    if (r.step != Reading::Step::Place || !r.opened) continue;
    const bool byContent = options_.source != TimeSource::FileTime;
    r.identity = IdentityOfPhoto(r.file, byContent ? &moments[k] : nullptr);
  }
  for (std::size_t p = 0; p < parts.leader.size(); ++p) {
    FileMoment& moment = moments[parts.leader[p]];
    // A movie names no camera; the still or THM of its shot does.
    for (std::size_t k = 0; k < shot.size() && moment.model.empty(); ++k) {
      if (parts.part[k] == p) moment.model = moments[k].model;
    }
    NamePart(shot, s, parts.leader[p], moment, p);
  }
}

void ShotReader::NamePart(const Shot& shot, ShotReading& s, std::size_t giver, FileMoment& moment,
                          std::size_t part) const {
  // A camera's own shift puts its clock right first; the zone then moves the right time.
  TPhotoTime& PhotoTime = moment.PhotoTime;
  ShiftPhotoTime(PhotoTime, ShiftFor(options_.cameras, moment.model, options_.shift));
  if (options_.zones) {
    ToNamesZone(PhotoTime, moment.offset, *options_.zones);
  } else if (moment.utc) {
    ToCameraClock(PhotoTime, options_.cameraZone);
  }
  PartReading& named = s.parts[part];
  named.PhotoTime = PhotoTime;
  const std::string_view last = platform::LastPart(names_.View(shot[giver].index));
  const std::string stem =
      ComposeNewStem(PhotoTime, options_.name, last.substr(0, last.size() - shot[giver].tail),
                     moment.subSeconds, moment.model);
  if (!options_.folders.empty())
    named.folder = DateFolder(PhotoTime, options_.folders, options_.name.event, moment.model);
  for (std::size_t k = 0; k < shot.size(); ++k) {
    Reading& r = s.files[k];
    if (r.step != Reading::Step::Place || r.part != part) continue;
    const std::string_view tail = Tail(names_.View(shot[k].index), shot[k]);
    r.newName = stem + std::string(tail);
    if (history_ && r.identity) {
      const auto whole = [&r] {
        return r.opened ? history::WholeHashOf(r.file).value_or(0) : std::uint64_t{0};
      };
      r.known =
          history_->Look(*r.identity, platform::JoinPath(named.folder, r.newName), tail, whole);
    }
    // Neither a copy there already nor a photo imported before is copied ahead.
    if (r.known.there || r.known.before) continue;
    if (headsFirst_ && r.opened && !options_.dryRun) r.file.ReadAheadAgain();
    Prepare(named.folder, r);
  }
}

// Into each folder one after the other, so that the photo is read from the card once: the
// later copies find it in memory.
void ShotReader::Prepare(const std::string& folder, Reading& r) const {
  if (!copyAhead_ || !r.opened) return;
  r.copies.resize(destinations_.size());
  for (std::size_t d = 0; d < destinations_.size(); ++d)
    destinations_[d]->Prepare(r.file, folder, r.newName, r.copies[d]);
}

// The files whose times name the shot, by their places in it: with the Exif source each of
// its RAW, still, video and THM files that holds a date, parted as PartsOf says, and its XMP
// file when none does. A shot without one is named from the file time of its first file
// with the fallback, and else each of its files is without a date. The files whose content
// was read without a date say so only when the shot has none.
ShotParts ShotReader::TimesOfShot(const Shot& shot, ShotReading& s,
                                  std::vector<FileMoment>& moments) const {
  const std::vector<std::size_t> order = shot.TimeOrder();
  if (options_.source == TimeSource::FileTime)
    return Whole(shot, FirstFileTime(s, order, false, moments));
  std::vector<std::optional<OwnClock>> clocks(shot.size());
  bool found = false;
  for (const std::size_t k : order) {
    Reading& r = s.files[k];
    const bool sidecar = shot.size() > 1 && shot[k].role == ShotRole::Xmp;
    // An XMP file holds an editor's date, asked only when the shot's files hold none.
    if (r.step != Reading::Step::Place || !shot.GivesTime(k) || (sidecar && found)) continue;
    Recorder recorder(r.lines);
    const SourceOutcome time =
        ReadContent(names_[shot[k].index], r.file, sidecar, moments[k], recorder);
    if (time.result == SourceResult::Found) {
      found = true;
      clocks[k] = ClockOf(moments[k]);
      continue;
    }
    r.saidNoDate = time.result == SourceResult::NoDate;
    Settle(r, time);
  }
  if (found) {
    for (Reading& other : s.files) other.lines.clear();
    return PartsOf(shot, clocks);
  }
  // A phone's name holds the moment of a file without a date inside; the file time comes
  // after it.
  for (const std::size_t k : order) {
    if (s.files[k].step != Reading::Step::Place) continue;
    if (std::optional<FileMoment> named = NameMoment(names_.View(shot[k].index))) {
      moments[k] = std::move(*named);
      return Whole(shot, k);
    }
  }
  if (options_.fallback) return Whole(shot, FirstFileTime(s, order, true, moments));
  for (std::size_t k = 0; k < shot.size(); ++k) {
    Reading& r = s.files[k];
    if (r.step != Reading::Step::Place) continue;
    r.step = Reading::Step::WithoutDate;
    if (!r.saidNoDate) r.lines.push_back(names_[shot[k].index] + "--> No EXIF found");
  }
  return {};
}

// The first file in `order` whose file time can be read. `fresh`: a fresh look at the file
// by its name, so that what is no longer a photo there now is not named from a time that
// it once had.
std::optional<std::size_t> ShotReader::FirstFileTime(ShotReading& s,
                                                     const std::vector<std::size_t>& order,
                                                     bool fresh,
                                                     std::vector<FileMoment>& moments) const {
  for (const std::size_t k : order) {
    Reading& r = s.files[k];
    if (r.step != Reading::Step::Place) continue;
    const platform::ReadOnlyFile* open = r.opened && !fresh ? &r.file : nullptr;
    const SourceOutcome time = FileTime(r.source, open, r.status, moments[k]);
    if (time.result == SourceResult::Found) return k;
    Settle(r, time);
  }
  return std::nullopt;
}

// Only a file that opened gets here: one that did not is refused, or skipped, before.
// `xmpSidecar`: the XMP file of a photo, read as one.
SourceOutcome ShotReader::ReadContent(const std::string& name, platform::ReadOnlyFile& file,
                                      bool xmpSidecar, FileMoment& moment, LogSink& log) const {
  if (options_.reader == PhotoReader::Jpeg)
    return ObdelajEXIF(file, name, moment.PhotoTime, log, &moment.model, &moment.subSeconds);
  if (xmpSidecar) return ObdelajXmpSidecar(file, name, moment, log);
  return ObdelajCapture(file, name, moment, log);
}

// A file time is the machine's local time, so its offset is what separates it from the
// file's time stamp. It names no camera: the general shift applies.
SourceOutcome ShotReader::FileTime(const std::string& source, const platform::ReadOnlyFile* file,
                                   const platform::FileStatus& status, FileMoment& moment) const {
  moment = {};
  // Else looked at afresh, by the path its reading has.
  const SourceOutcome time = file ? ObdelajFile(*file, moment.PhotoTime)
                                  : ObdelajFile(platform::StatFile(source), moment.PhotoTime);
  if (const auto local = CalendarSeconds(moment.PhotoTime); local && options_.zones)
    moment.offset = static_cast<std::int32_t>(*local - status.lastWriteSeconds);
  return time;
}

}  // namespace fotarel
