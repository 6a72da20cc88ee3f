// SPDX-License-Identifier: GPL-3.0-or-later
// What a run gives the import history and asks of it: a photo's identity from its reading,
// what the history knows of it while the shots are read, and the records of the run's copies
// once they are on the disk.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "CaptureSource.h"
#include "Files.h"
#include "Flush.h"
#include "History.h"
#include "LogSink.h"
#include "PhotoIdentity.h"

namespace fotarel {

struct RunOptions;
struct RunSummary;

// The camera's clock as read, before any shift or zone, "2006:08:30 18:42:11", with the
// sub-seconds' digits after a dot when there are any: a zone or shift chosen for a later run
// leaves it as it is.
std::string CaptureText(const TPhotoTime& PhotoTime, std::string_view subSeconds);

// The identity of the open photo `file`, from its reading `moment` (none: a file named by its
// file time, which holds no capture time of its own); nullopt when its head cannot be read.
std::optional<history::PhotoIdentity> IdentityOfPhoto(platform::ReadOnlyFile& file,
                                                      const FileMoment* moment);

// "2027-01-03 21:50", in the machine's zone.
std::string ImportDate(std::int64_t seconds);

// The imports of the store at `file`, the oldest first, one line each: "2027-01-03 21:50
// /media/card -> /photos: 12 copied, 0 already there, 3 imported before, 1 skipped,
// 0 refused". `note`: why there are none, or empty.
std::vector<std::string> HistoryLines(const std::string& file, std::string& note);
// Forgets what the store at `file` knows of the archive `folder`; `line` says so, or why not.
bool ForgetHistory(const std::string& file, const std::string& folder, std::string& line);
// The latest import from the card `inputFolder` in the store at `file`, if there was one.
std::optional<history::ImportRecord> LastImportOf(const std::string& file,
                                                  const std::string& inputFolder);

// The history as one run into one output folder uses it.
class RunHistory {
 public:
  // Opens the store of `options` (none without a file) and reads the output folder's
  // records; a store that cannot be had, or was set aside, is said in one line.
  RunHistory(const RunOptions& options, const std::string& inputFolder,
             const std::string& outputFolder, LogSink& log);

  // What the history knows of a photo, on any thread.
  struct Known {
    // Its copy recorded at `wanted` (folder/new name, or a counter name of it, whose
    // extension is `extension`), there now as it was recorded: found without reading it.
    std::optional<history::CopyRecord> there;
    // With skipImported: its latest record, and whether any of its recorded copies is there
    // still as it was.
    std::optional<history::CopyRecord> before;
    bool beforeThere = false;
  };
  // `whole`: the photo's whole hash, read when asked for (0: it could not be read): under
  // verification a photo imported before is taken as such only when its whole is as
  // recorded, where the record has it.
  Known Look(const history::PhotoIdentity& photo, const std::string& wanted,
             std::string_view extension,
             const std::function<std::uint64_t()>& whole = {}) const;

  // Whether the output folder has copies in the history: only then may a photo turn out to
  // need no more than its head read.
  bool knowsCopies() const { return store_ && known_.size() > 0; }

  // The flush of the output folder's file system, whose groups bring the copies to the disk
  // during the run; none: the copies are recorded after the last file.
  void FlushedBy(platform::FolderSync* flush) { flush_ = flush; }
  // At a turn: the photo's copy into the output folder at `path` is there, made now or found
  // identical. It is recorded once a flush has brought it to the disk, in a batch with the
  // others, if it is there then; under verification after the last file, once read back.
  void Keep(std::uint32_t file, const history::PhotoIdentity& photo, std::string path);
  // Under verification, before Record: the whole hash of each listed file that it read whole
  // (platform::WholeHash; 0 for the others), kept in the records of their copies.
  void Wholes(std::vector<std::uint64_t> wholes) { wholes_ = std::move(wholes); }
  // After the copies were flushed (and verified): the copies still there, and the run.
  void Record(const RunSummary& summary, LogSink& log);

  bool on() const { return store_ != nullptr; }

 private:
  bool Unchanged(const history::CopyRecord& record) const;
  struct Kept {
    std::uint32_t file;  // the listed file's number
    history::PhotoIdentity photo;
    std::string path;
    std::uint64_t moment;  // of the flushes, when it was kept
  };
  // The copies `kept` as records, as they are on the disk now; those gone are left out.
  std::vector<history::CopyRecord> RecordsOf(const std::vector<Kept>& kept) const;
  // On a thread of its own while the turns go on: each batch of the kept copies that the
  // flushes have brought to the disk written, unless another run holds the store.
  void WriteWhileKept(std::stop_token stop);

  std::unique_ptr<history::History> store_;
  history::KnownCopies known_;
  std::string input_, output_;
  history::Place inputPlace_, outputPlace_;
  bool skipImported_ = false;
  bool verify_ = false;  // the verdict asks whether a skipped photo's copy is there still
  bool write_ = false;   // not in a dry run
  platform::FolderSync* flush_ = nullptr;
  std::mutex mutex_;
  std::condition_variable_any due_;
  bool batchDue_ = false;
  std::vector<Kept> kept_;  // in the order of their turns, not yet recorded
  std::vector<std::uint64_t> wholes_;
  std::size_t sinceBatch_ = 0;
  std::jthread writer_;  // the last member: stopped before the others go
};

}  // namespace fotarel
