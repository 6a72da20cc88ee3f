// SPDX-License-Identifier: GPL-3.0-or-later
// The import history: which photo was copied into which archive, where its copy lies and how
// it looked when it was made, kept in an SQLite database in the user's data folder. A run
// reads an archive's records once before its first copy and writes its own in batches, each
// in one transaction once the flushes have brought its copies to the disk, so that two runs
// at once each see whole records and a record never stands for a copy that a crash could
// still lose.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "PhotoIdentity.h"

struct sqlite3;

namespace fotarel::history {

// A folder by its file system's identity and its path from that file system's root
// (platform::PlaceOnVolume): two archives mounted one after the other at the same path never
// share a history, and one archive mounted at another path keeps its own.
struct Place {
  std::string volume;
  std::string folder;
  friend bool operator==(const Place&, const Place&) = default;
};

struct CopyRecord {
  PhotoIdentity photo;
  std::string path;            // of the copy, below the archive folder
  std::uint64_t size = 0;      // the copy's size and last-write time when it was recorded
  std::int64_t lastWriteNs = 0;
  std::int64_t imported = 0;   // when, in seconds since the epoch
  std::string destination;     // the archive folder as that run was given it
  // The copy's change time and inode when recorded: a copy made again under its name by a
  // later run, perhaps never flushed before a power cut, is not the copy recorded.
  std::int64_t changeNs = 0;
  std::uint64_t inode = 0;
};

// The line of one import: when, from where, to where, and what came of it.
struct ImportRecord {
  std::int64_t when = 0;  // seconds since the epoch, at its end
  std::string input;
  Place inputPlace;
  std::string destination;
  Place destinationPlace;
  long long copied = 0, alreadyThere = 0, importedBefore = 0, skipped = 0, refused = 0;
};


// An archive's records, looked up by photo from any thread. Kept compact, as an archive holds
// a record for each of its copies: a photo's capture text and model as a 64-bit hash beside
// its exact size and head hash, and each record's destination once for all the records that
// share it (100,000 records: about 13 MB, against 30 MB as whole CopyRecords in a map).
class KnownCopies {
 public:
  // One record as kept: the photo's identity but its whole hash is that of the photo asked.
  struct Copy {
    std::uint64_t size = 0, head = 0, texts = 0;  // the photo: texts hashes capture and model
    std::uint64_t whole = 0;
    std::uint64_t copySize = 0, inode = 0;
    std::int64_t lastWriteNs = 0, imported = 0, changeNs = 0;
    std::string path;
    std::uint32_t destination = 0;  // in destinations_
  };

  std::size_t size() const { return records_.size(); }
  // The records of the copies here of photos with the identity of `photo` but for the
  // whole file's hash, the latest first: a look at them makes no copy of any.
  std::span<const Copy> CopiesOf(const PhotoIdentity& photo) const;
  // The whole record of `copy`, one of those of `photo`.
  CopyRecord Record(const PhotoIdentity& photo, const Copy& copy) const;
  // All of them as whole records; none when there are none.
  std::vector<CopyRecord> Find(const PhotoIdentity& photo) const;
  // Whether a copy of the photo is recorded here: one of its identity (CopiesOf) whose
  // whole is as the photo's (SameWhole).
  bool Knows(const PhotoIdentity& photo) const;
  // Whether the photo recorded as `copy` and one whose whole file's hash is `whole` can be
  // one: either hash unknown (0), or both alike.
  static bool SameWhole(const Copy& copy, std::uint64_t whole) {
    return copy.whole == 0 || whole == 0 || copy.whole == whole;
  }

 private:
  friend class History;
  void Reserve(std::size_t n) { records_.reserve(n); }
  void Add(const CopyRecord& record);
  // After the last Add, before any Find.
  void Sort();

  std::vector<Copy> records_;  // by photo, then the latest first
  std::vector<std::string> destinations_;
  std::map<std::string, std::uint32_t, std::less<>> destinationIndex_;
};

class History {
 public:
  // The store at `file`, made with its folders when missing; nullptr when it cannot be had.
  // A store that is damaged, or not a database, is renamed to FILE.damaged-DATE and a new
  // one begun. `note` gets the one line that says either, or stays empty.
  // Without `mend`, a damaged store is left as it is, for the next run to set aside.
  static std::unique_ptr<History> Open(const std::string& file, std::string& note,
                                       bool mend = true);
  History(const History&) = delete;
  History& operator=(const History&) = delete;
  ~History();

  // The records of the archive at `place`; none when they cannot be read (`note` says why).
  KnownCopies CopiesIn(const Place& place, std::string& note);
  // The import and its copies, in one transaction, each copy replacing an older record of
  // its path. False, with `note`, when they could not be written.
  bool Record(const ImportRecord& import, const std::vector<CopyRecord>& copies,
              std::string& note);
  // Copies of a run into the archive at `place`, given as `destination`, in one transaction
  // (their own `destination` is not read). Without `wait`, Busy at once when another run
  // holds the write lock; else it is waited for as for Record.
  enum class Written { Done, Busy, Failed };
  Written RecordCopies(const Place& place, const std::string& destination,
                       const std::vector<CopyRecord>& copies, bool wait, std::string& note);
  // Every import, the oldest first.
  std::vector<ImportRecord> Imports(std::string& note);
  // The latest import from the card at `input`.
  std::optional<ImportRecord> LastImportFrom(const Place& input, std::string& note);
  // Forgets the archive at `place`, or, for a folder that is gone, every archive that was
  // given as `destination`: how many copies' records went, or -1 with `note`.
  long long Forget(const std::optional<Place>& place, const std::string& destination,
                   std::string& note);

  const std::string& file() const { return file_; }

 private:
  History(sqlite3* db, std::string file) : db_(db), file_(std::move(file)) {}
  std::string Failure(const char* doing) const;
  Written Write(const std::function<bool()>& rows, bool wait, std::string& note);

  sqlite3* db_;
  std::string file_;
};

// $XDG_DATA_HOME/fotarel/history.sqlite, else ~/.local/share/fotarel/history.sqlite.
std::string HistoryFile();

}  // namespace fotarel::history
