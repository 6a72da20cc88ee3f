// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImportHistory.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <system_error>

#include "BatchRun.h"
#include "Disk.h"
#include "Folders.h"
#include "LocalTime.h"
#include "Volume.h"

namespace fotarel {

namespace {

std::int64_t Nanoseconds(const platform::FileStatus& status) {
  return status.lastWriteSeconds * 1000000000 + status.lastWriteNanoseconds;
}

std::int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::optional<history::Place> PlaceOf(const std::string& folder) {
  const platform::VolumePlace place = platform::PlaceOnVolume(folder.empty() ? "." : folder);
  if (place.error != 0) return std::nullopt;
  return history::Place{place.volume, place.folder};
}

// Whether `path` is `wanted` or one of its counter names (NAME-k.ext).
bool NameOrCounterName(std::string_view path, std::string_view wanted, std::string_view extension) {
  if (path == wanted) return true;
  if (!wanted.ends_with(extension) || !path.ends_with(extension)) return false;
  const std::string_view stem = wanted.substr(0, wanted.size() - extension.size());
  path.remove_suffix(extension.size());
  if (!path.starts_with(stem) || path.size() < stem.size() + 2 || path[stem.size()] != '-')
    return false;
  const std::string_view k = path.substr(stem.size() + 1);
  return k[0] != '0' && k.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

std::string CaptureText(const TPhotoTime& t, std::string_view subSeconds) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d:%02d:%02d %02d:%02d:%02d", static_cast<int>(t.Year),
                static_cast<int>(t.Month), static_cast<int>(t.Day), static_cast<int>(t.Hour),
                static_cast<int>(t.Minute), static_cast<int>(t.Second));
  std::string digits;
  for (const char c : subSeconds) {
    if (c >= '0' && c <= '9') digits += c;
  }
  return digits.empty() ? std::string(text) : std::string(text) + "." + digits;
}

std::optional<history::PhotoIdentity> IdentityOfPhoto(platform::ReadOnlyFile& file,
                                                      const FileMoment* moment) {
  if (!moment) return history::IdentityOf(file, {}, {});
  return history::IdentityOf(file, CaptureText(moment->PhotoTime, moment->subSeconds),
                             moment->model);
}

std::string ImportDate(std::int64_t seconds) {
  const auto t = platform::ToLocalTime(seconds);
  if (!t) return std::to_string(seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", t->Year, t->Month, t->Day, t->Hour,
                t->Minute);
  return text;
}

namespace {

std::string ImportLine(const history::ImportRecord& i) {
  return ImportDate(i.when) + "  " + i.input + " -> " + i.destination + ": " +
         std::to_string(i.copied) + " copied, " + std::to_string(i.alreadyThere) +
         " already there, " + std::to_string(i.importedBefore) + " imported before, " +
         std::to_string(i.skipped) + " skipped, " + std::to_string(i.refused) + " refused";
}

}  // namespace

std::vector<std::string> HistoryLines(const std::string& file, std::string& note) {
  const auto store = history::History::Open(file, note, false);
  if (!store) return {};
  std::vector<std::string> lines;
  for (const history::ImportRecord& i : store->Imports(note)) lines.push_back(ImportLine(i));
  return lines;
}

bool ForgetHistory(const std::string& file, const std::string& folder, std::string& line) {
  const auto store = history::History::Open(file, line);
  if (!store) return false;
  const long long forgotten = store->Forget(PlaceOf(folder), folder, line);
  if (forgotten < 0) return false;
  line = "Forgot the " + std::to_string(forgotten) + " copies recorded in " + folder + ".";
  return true;
}

std::optional<history::ImportRecord> LastImportOf(const std::string& file,
                                                  const std::string& inputFolder) {
  const auto card = PlaceOf(inputFolder);
  // Only a store that is there: the look of the window makes none.
  if (!card || !platform::StatFile(file).exists) return std::nullopt;
  std::string note;
  const auto store = history::History::Open(file, note, false);
  if (!store) return std::nullopt;
  return store->LastImportFrom(*card, note);
}

RunHistory::RunHistory(const RunOptions& options, const std::string& inputFolder,
                       const std::string& outputFolder, LogSink& log)
    : input_(inputFolder),
      output_(outputFolder),
      skipImported_(options.skipImported),
      verify_(options.verify && !options.dryRun),
      write_(!options.dryRun) {
  if (options.historyFile.empty()) return;
  const auto output = PlaceOf(outputFolder);
  const auto input = PlaceOf(inputFolder);
  if (!output || !input) return;  // the run says why it cannot copy there
  outputPlace_ = *output;
  inputPlace_ = *input;
  std::string note;
  store_ = history::History::Open(options.historyFile, note);
  if (!note.empty()) log.Refusal(note);
  if (!store_) return;
  note.clear();
  known_ = store_->CopiesIn(outputPlace_, note);
  if (!note.empty()) log.Refusal(note);
}

bool RunHistory::Unchanged(const history::CopyRecord& record) const {
  const platform::FileStatus status = platform::StatFile(platform::JoinPath(output_, record.path));
  return status.exists && status.regular && status.size == record.size &&
         Nanoseconds(status) == record.lastWriteNs && status.changeNanoseconds == record.changeNs &&
         status.inode == record.inode;
}

RunHistory::Known RunHistory::Look(const history::PhotoIdentity& photo, const std::string& wanted,
                                   std::string_view extension,
                                   const std::function<std::uint64_t()>& whole) const {
  Known known;
  if (!store_) return known;
  const std::span<const history::KnownCopies::Copy> copies = known_.CopiesOf(photo);
  if (copies.empty()) return known;
  if (skipImported_) {
    // A photo left on the card as imported before is one that the verdict stands on: under
    // verification it is read whole once, and must be the photo recorded, not one that only
    // begins as it did.
    std::uint64_t read = photo.whole;
    const auto same = [&](const history::KnownCopies::Copy& c) {
      if (verify_ && c.whole != 0 && read == 0 && whole) read = whole();
      return history::KnownCopies::SameWhole(c, read);
    };
    for (const history::KnownCopies::Copy& c : copies) {
      if (!same(c)) continue;
      if (!known.before) known.before = known_.Record(photo, c);
      // Only the verdict needs to know: without it, nothing of the archive is looked at.
      known.beforeThere = known.beforeThere || (verify_ && Unchanged(known_.Record(photo, c)));
    }
    return known;
  }
  for (const history::KnownCopies::Copy& c : copies) {
    if (!NameOrCounterName(c.path, wanted, extension)) continue;
    history::CopyRecord record = known_.Record(photo, c);
    if (Unchanged(record)) {
      known.there = std::move(record);
      break;
    }
  }
  return known;
}

namespace {

// Copies kept before their batch is written: a flusher's group. The copies that no flush has
// covered yet wait for the next batch; those kept after the last batch are written after the
// last file, which the run then waits for, so the batches are kept small.
constexpr std::size_t kBatch = 256;

}  // namespace

void RunHistory::Keep(std::uint32_t file, const history::PhotoIdentity& photo,
                      std::string path) {
  if (!store_ || !write_) return;
  const std::uint64_t moment = flush_ ? flush_->Moment() : 0;
  const std::lock_guard lock(mutex_);
  kept_.push_back({file, photo, std::move(path), moment});
  if (verify_ || !flush_ || ++sinceBatch_ < kBatch) return;
  sinceBatch_ = 0;
  if (!writer_.joinable()) {
    try {
      writer_ = std::jthread([this](std::stop_token stop) { WriteWhileKept(stop); });
    } catch (const std::system_error&) {  // then every record is written at the end
      return;
    }
  }
  batchDue_ = true;
  due_.notify_one();
}

std::vector<history::CopyRecord> RunHistory::RecordsOf(const std::vector<Kept>& kept) const {
  const std::int64_t now = Now();
  std::vector<history::CopyRecord> copies;
  copies.reserve(kept.size());
  for (const Kept& k : kept) {
    const platform::FileStatus status = platform::StatFile(platform::JoinPath(output_, k.path));
    // One that the flush or the verification took away again is no copy.
    if (!status.exists || !status.regular) continue;
    copies.push_back({k.photo, k.path, status.size, Nanoseconds(status), now, {},
                      status.changeNanoseconds, status.inode});
    if (k.file < wholes_.size() && wholes_[k.file] != 0) copies.back().photo.whole = wholes_[k.file];
  }
  return copies;
}

void RunHistory::WriteWhileKept(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  while (due_.wait(lock, stop, [&] { return batchDue_; })) {
    batchDue_ = false;
    std::size_t n = 0;
    while (n < kept_.size() && flush_->CoveredNow(kept_[n].moment)) ++n;
    if (n == 0) continue;
    const auto end = kept_.begin() + static_cast<std::ptrdiff_t>(n);
    std::vector<Kept> batch(std::make_move_iterator(kept_.begin()), std::make_move_iterator(end));
    kept_.erase(kept_.begin(), end);
    lock.unlock();
    std::string note;
    const bool written = store_->RecordCopies(outputPlace_, output_, RecordsOf(batch), false,
                                              note) == history::History::Written::Done;
    lock.lock();
    // A store that is busy or failed now is tried again with the next batch, and at the end,
    // which says why it could not be written.
    if (!written)
      kept_.insert(kept_.begin(), std::make_move_iterator(batch.begin()),
                   std::make_move_iterator(batch.end()));
  }
}

void RunHistory::Record(const RunSummary& summary, LogSink& log) {
  if (!store_ || !write_) return;
  // A disk that failed under the run may still have said its flush went well, and still show
  // the copies from memory; its folder's own flush then fails. Nothing more is recorded of a
  // disk that cannot be trusted: the next run reads those copies again.
  if (platform::FlushFile(output_.empty() ? "." : output_) != 0) return;
  if (writer_.joinable()) {
    writer_.request_stop();
    writer_.join();
  }
  std::string note;
  for (auto from = kept_.begin(); from != kept_.end();) {
    const auto to = from + std::min<std::ptrdiff_t>(kept_.end() - from, kBatch);
    if (store_->RecordCopies(outputPlace_, output_, RecordsOf(std::vector<Kept>(from, to)), true,
                             note) != history::History::Written::Done) {
      log.Refusal(note);
      return;
    }
    from = to;
  }
  kept_.clear();
  const history::ImportRecord import{Now(),
                                     input_,
                                     inputPlace_,
                                     output_,
                                     outputPlace_,
                                     summary.copied,
                                     summary.alreadyThere,
                                     summary.importedBefore,
                                     summary.skipped - summary.importedBefore,
                                     summary.refused};
  if (!store_->Record(import, {}, note)) log.Refusal(note);
}

}  // namespace fotarel
