// SPDX-License-Identifier: GPL-3.0-or-later
#include "History.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <tuple>

#include "Files.h"
#include "Folders.h"
#include "LocalTime.h"
#include "System.h"
#include "Volume.h"

namespace fotarel::history {

namespace {

// Version 1 of the tables. `copies` holds one row for each copy's path in an archive;
// the photo's columns are its identity.
constexpr const char* kSchema = R"(
BEGIN IMMEDIATE;
CREATE TABLE IF NOT EXISTS imports(
  id INTEGER PRIMARY KEY,
  at INTEGER NOT NULL,
  input TEXT NOT NULL, input_volume TEXT NOT NULL, input_folder TEXT NOT NULL,
  destination TEXT NOT NULL, volume TEXT NOT NULL, folder TEXT NOT NULL,
  copied INTEGER NOT NULL, already_there INTEGER NOT NULL, imported_before INTEGER NOT NULL,
  skipped INTEGER NOT NULL, refused INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS copies(
  volume TEXT NOT NULL, folder TEXT NOT NULL, path TEXT NOT NULL,
  size INTEGER NOT NULL, capture TEXT NOT NULL, model TEXT NOT NULL, head INTEGER NOT NULL,
  copy_size INTEGER NOT NULL, copy_write_ns INTEGER NOT NULL,
  imported INTEGER NOT NULL, destination TEXT NOT NULL,
  copy_change_ns INTEGER NOT NULL DEFAULT 0, copy_inode INTEGER NOT NULL DEFAULT 0,
  whole INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY(volume, folder, path));
CREATE INDEX IF NOT EXISTS copies_of_archive ON copies(volume, folder);
PRAGMA user_version = 3;
COMMIT;
)";

// Version 1 had no change time nor inode of a copy: its records, with 0 for both, never
// vouch for a copy again. Version 2 had no whole photo's hash: its records, with 0, keep
// the identity they had.
constexpr const char* kFromVersion1 = R"(
BEGIN IMMEDIATE;
ALTER TABLE copies ADD COLUMN copy_change_ns INTEGER NOT NULL DEFAULT 0;
ALTER TABLE copies ADD COLUMN copy_inode INTEGER NOT NULL DEFAULT 0;
ALTER TABLE copies ADD COLUMN whole INTEGER NOT NULL DEFAULT 0;
PRAGMA user_version = 3;
COMMIT;
)";
constexpr const char* kFromVersion2 = R"(
BEGIN IMMEDIATE;
ALTER TABLE copies ADD COLUMN whole INTEGER NOT NULL DEFAULT 0;
PRAGMA user_version = 3;
COMMIT;
)";

// A runner of another import waits this long for the write lock before this one gives up
// its records (its copies stay made; the next run finds them identical).
constexpr int kBusyMilliseconds = 15000;

// One prepared statement, finalized when it goes.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &s_, nullptr); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(s_); }

  bool ok() const { return rc_ == SQLITE_OK; }
  Statement& Text(int i, const std::string& v) {
    if (ok()) rc_ = sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& Int(int i, std::int64_t v) {
    if (ok()) rc_ = sqlite3_bind_int64(s_, i, v);
    return *this;
  }
  // SQLITE_ROW, SQLITE_DONE, or the failure.
  int Step() { return ok() ? sqlite3_step(s_) : rc_; }
  // Ready to be bound and stepped again: one statement serves every row of a batch.
  void Reset() {
    if (!ok()) return;
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }
  std::int64_t IntAt(int i) const { return sqlite3_column_int64(s_, i); }
  std::string TextAt(int i) const {
    const auto* text = sqlite3_column_text(s_, i);
    return text ? std::string(reinterpret_cast<const char*>(text),
                              static_cast<std::size_t>(sqlite3_column_bytes(s_, i)))
                : std::string();
  }

 private:
  sqlite3_stmt* s_ = nullptr;
  int rc_;
};

bool Damage(int rc) {
  rc &= 0xff;
  return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB;
}

std::string Dated(std::int64_t seconds) {
  const auto t = platform::ToLocalTime(seconds);
  if (!t) return std::to_string(seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d", t->Year, t->Month, t->Day, t->Hour,
                t->Minute, t->Second);
  return text;
}

std::int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

enum class Opened { Ok, Damaged, Failed, Busy };

// Opens `file` into `db` and makes it ready: WAL, so that a reader never waits for a writer,
// and the busy timeout for two writers. `why` says what failed.
Opened TryOpen(const std::string& file, sqlite3*& db, std::string& why) {
  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  const auto failed = [&](int code) {
    why = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    Opened result = Damage(code) ? Opened::Damaged : Opened::Failed;
    // Two runs that open a new store at once: one makes it WAL while the other waits, and
    // SQLite answers the other at once rather than let two wait for each other.
    if ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED) result = Opened::Busy;
    // A folder, or another thing that is no file, under the store's name.
    if (const platform::FileStatus st = platform::StatFile(file); st.exists && !st.regular) {
      why = "it is not a file";
      result = Opened::Damaged;
    }
    sqlite3_close_v2(db);
    db = nullptr;
    return result;
  };
  if (rc != SQLITE_OK) return failed(rc);
  if (sqlite3_db_readonly(db, "main") == 1) {
    sqlite3_close_v2(db);
    db = nullptr;
    why = "it is read-only";
    return Opened::Failed;
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kBusyMilliseconds);
  // Checked before anything is written, so that a damaged store is set aside as it was found.
  {
    Statement check(db, "PRAGMA quick_check(1)");
    rc = check.Step();
    if (rc != SQLITE_ROW) return failed(rc);
    if (check.TextAt(0) != "ok") {
      why = "its check failed";
      sqlite3_close_v2(db);
      db = nullptr;
      return Opened::Damaged;
    }
  }
  if ((rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr)) != SQLITE_OK)
    return failed(rc);
  // A commit writes the log without flushing it: the log's checkpoints flush. A power cut may
  // then take the latest records, never a whole store, and a copy whose record it took is
  // found identical by its bytes the next time: no flush for each batch of a run's records.
  if ((rc = sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr)) != SQLITE_OK)
    return failed(rc);
  // The tables are made once: a store that has them is opened without a write, so that a run
  // never waits for another's records before its first copy.
  Statement version(db, "PRAGMA user_version");
  if ((rc = version.Step()) != SQLITE_ROW) return failed(rc);
  const std::int64_t found = version.IntAt(0);
  if (found == 0 && (rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr)) != SQLITE_OK)
    return failed(rc);
  if (found == 1 && (rc = sqlite3_exec(db, kFromVersion1, nullptr, nullptr, nullptr)) != SQLITE_OK)
    return failed(rc);
  if (found == 2 && (rc = sqlite3_exec(db, kFromVersion2, nullptr, nullptr, nullptr)) != SQLITE_OK)
    return failed(rc);
  return Opened::Ok;
}

// Moves a damaged store out of the way with its log and index of the log: 0 or the errno.
int SetAside(const std::string& file, std::string& aside) {
  const std::string base = file + ".damaged-" + Dated(Now());
  for (int n = 0; n < 1000; ++n) {
    aside = n == 0 ? base : base + "-" + std::to_string(n);
    const int error = platform::RenameAside(file, aside);
    if (error == EEXIST) continue;
    if (error != 0) return error;
    // The log belongs to the damaged store: left in place, the new one would replay it.
    for (const char* part : {"-wal", "-shm"}) platform::RenameAside(file + part, aside + part);
    return 0;
  }
  return EEXIST;
}

CopyRecord RecordAt(const Statement& s) {
  CopyRecord r;
  r.path = s.TextAt(0);
  r.photo.size = static_cast<std::uint64_t>(s.IntAt(1));
  r.photo.capture = s.TextAt(2);
  r.photo.model = s.TextAt(3);
  r.photo.head = static_cast<std::uint64_t>(s.IntAt(4));
  r.size = static_cast<std::uint64_t>(s.IntAt(5));
  r.lastWriteNs = s.IntAt(6);
  r.imported = s.IntAt(7);
  r.destination = s.TextAt(8);
  r.changeNs = s.IntAt(9);
  r.inode = static_cast<std::uint64_t>(s.IntAt(10));
  r.photo.whole = static_cast<std::uint64_t>(s.IntAt(11));
  return r;
}

constexpr const char* kImportColumns =
    "at, input, input_volume, input_folder, destination, volume, folder, copied, already_there, "
    "imported_before, skipped, refused";

ImportRecord ImportAt(const Statement& s) {
  ImportRecord r;
  r.when = s.IntAt(0);
  r.input = s.TextAt(1);
  r.inputPlace = {s.TextAt(2), s.TextAt(3)};
  r.destination = s.TextAt(4);
  r.destinationPlace = {s.TextAt(5), s.TextAt(6)};
  r.copied = s.IntAt(7);
  r.alreadyThere = s.IntAt(8);
  r.importedBefore = s.IntAt(9);
  r.skipped = s.IntAt(10);
  r.refused = s.IntAt(11);
  return r;
}

}  // namespace

namespace {

std::uint64_t TextsOf(const PhotoIdentity& p) {
  // The NUL between them: no capture text holds one, so no two pairs give the same bytes.
  const std::string both = p.capture + '\0' + p.model;
  return HashBytes(both.data(), both.size());
}

}  // namespace

void KnownCopies::Add(const CopyRecord& r) {
  const auto [at, added] =
      destinationIndex_.try_emplace(r.destination, static_cast<std::uint32_t>(destinations_.size()));
  if (added) destinations_.push_back(r.destination);
  records_.push_back({r.photo.size, r.photo.head, TextsOf(r.photo), r.photo.whole, r.size,
                      r.inode, r.lastWriteNs, r.imported, r.changeNs, r.path, at->second});
}

void KnownCopies::Sort() {
  std::sort(records_.begin(), records_.end(), [](const Copy& a, const Copy& b) {
    return std::tie(a.size, a.head, a.texts, b.imported) <
           std::tie(b.size, b.head, b.texts, a.imported);
  });
  destinationIndex_.clear();
}

std::span<const KnownCopies::Copy> KnownCopies::CopiesOf(const PhotoIdentity& p) const {
  Copy photo;
  photo.size = p.size;
  photo.head = p.head;
  photo.texts = TextsOf(p);
  const auto [from, to] =
      std::equal_range(records_.begin(), records_.end(), photo, [](const Copy& a, const Copy& b) {
        return std::tie(a.size, a.head, a.texts) < std::tie(b.size, b.head, b.texts);
      });
  return {from, to};
}

CopyRecord KnownCopies::Record(const PhotoIdentity& p, const Copy& c) const {
  CopyRecord r{p, c.path, c.copySize, c.lastWriteNs, c.imported, destinations_[c.destination],
               c.changeNs, c.inode};
  r.photo.whole = c.whole;
  return r;
}

std::vector<CopyRecord> KnownCopies::Find(const PhotoIdentity& p) const {
  std::vector<CopyRecord> found;
  for (const Copy& c : CopiesOf(p)) found.push_back(Record(p, c));
  return found;
}

bool KnownCopies::Knows(const PhotoIdentity& photo) const {
  const std::span<const Copy> copies = CopiesOf(photo);
  return std::any_of(copies.begin(), copies.end(),
                     [&](const Copy& c) { return SameWhole(c, photo.whole); });
}

std::unique_ptr<History> History::Open(const std::string& file, std::string& note, bool mend) {
  note.clear();
  const std::string intro = "The import history " + file;
  if (const int error = platform::MakeFolders(platform::FolderOf(file)); error != 0) {
    note = intro + " cannot be opened (" + platform::ErrorText(error) + "): this run keeps none.";
    return nullptr;
  }
  sqlite3* db = nullptr;
  std::string why;
  Opened opened = TryOpen(file, db, why);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyMilliseconds);
  while (opened == Opened::Busy && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    opened = TryOpen(file, db, why);
  }
  if (opened == Opened::Ok) return std::unique_ptr<History>(new History(db, file));
  // Locked by another run, read-only, a full disk: the store may well be whole, and stays.
  if (opened == Opened::Failed || opened == Opened::Busy) {
    note = intro + " cannot be opened (" + why + "): this run keeps none.";
    return nullptr;
  }
  if (!mend) {
    note = intro + " is damaged (" + why + ").";
    return nullptr;
  }
  std::string aside;
  if (const int error = SetAside(file, aside); error != 0) {
    note = intro + " is damaged (" + why + ") and cannot be set aside (" +
           platform::ErrorText(error) + "): this run keeps none.";
    return nullptr;
  }
  std::string again;
  if (TryOpen(file, db, again) != Opened::Ok) {
    note = intro + " was damaged (" + why + ") and is kept as " + aside +
           "; a new one cannot be begun (" + again + "): this run keeps none.";
    return nullptr;
  }
  note = intro + " was damaged (" + why + "): it is kept as " + aside + ", and a new one begun.";
  return std::unique_ptr<History>(new History(db, file));
}

History::~History() {
  sqlite3_close_v2(db_);
}

std::string History::Failure(const char* doing) const {
  return "The import history " + file_ + " " + doing + " (" + sqlite3_errmsg(db_) + ").";
}

KnownCopies History::CopiesIn(const Place& place, std::string& note) {
  KnownCopies known;
  Statement count(db_, "SELECT COUNT(*) FROM copies WHERE volume = ?1 AND folder = ?2");
  count.Text(1, place.volume).Text(2, place.folder);
  if (count.Step() == SQLITE_ROW) known.Reserve(static_cast<std::size_t>(count.IntAt(0)));
  Statement s(db_,
              "SELECT path, size, capture, model, head, copy_size, copy_write_ns, imported, "
              "destination, copy_change_ns, copy_inode, whole FROM copies "
              "WHERE volume = ?1 AND folder = ?2");
  s.Text(1, place.volume).Text(2, place.folder);
  int rc;
  while ((rc = s.Step()) == SQLITE_ROW) known.Add(RecordAt(s));
  if (rc != SQLITE_DONE) {
    note = Failure("cannot be read");
    return {};
  }
  known.Sort();
  return known;
}

namespace {

constexpr const char* kInsertCopy =
    "INSERT OR REPLACE INTO copies(volume, folder, path, size, capture, model, head, copy_size, "
    "copy_write_ns, imported, destination, copy_change_ns, copy_inode, whole) "
    "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)";

// The copies' rows into `place`, in the transaction begun; each copy's destination is
// `destination` when given, else its own.
bool InsertCopies(sqlite3* db, const Place& place, const std::vector<CopyRecord>& copies,
                  const std::string* destination) {
  if (copies.empty()) return true;
  Statement s(db, kInsertCopy);
  for (const CopyRecord& c : copies) {
    s.Text(1, place.volume).Text(2, place.folder);
    s.Text(3, c.path).Int(4, static_cast<std::int64_t>(c.photo.size)).Text(5, c.photo.capture);
    s.Text(6, c.photo.model).Int(7, static_cast<std::int64_t>(c.photo.head));
    s.Int(8, static_cast<std::int64_t>(c.size)).Int(9, c.lastWriteNs).Int(10, c.imported);
    s.Text(11, destination ? *destination : c.destination).Int(12, c.changeNs);
    s.Int(13, static_cast<std::int64_t>(c.inode)).Int(14, static_cast<std::int64_t>(c.photo.whole));
    if (s.Step() != SQLITE_DONE) return false;
    s.Reset();
  }
  return true;
}

bool InsertImport(sqlite3* db, const ImportRecord& import) {
  Statement i(db, (std::string("INSERT INTO imports(") + kImportColumns +
                   ") VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)")
                      .c_str());
  i.Int(1, import.when).Text(2, import.input).Text(3, import.inputPlace.volume);
  i.Text(4, import.inputPlace.folder).Text(5, import.destination);
  i.Text(6, import.destinationPlace.volume).Text(7, import.destinationPlace.folder);
  i.Int(8, import.copied).Int(9, import.alreadyThere).Int(10, import.importedBefore);
  i.Int(11, import.skipped).Int(12, import.refused);
  return i.Step() == SQLITE_DONE;
}

}  // namespace

History::Written History::Write(const std::function<bool()>& rows, bool wait, std::string& note) {
  // IMMEDIATE: the write lock at once, waited for under the busy timeout, so that a run
  // never finds it taken half-way through its records. Without `wait`, a lock that another
  // run holds is left to it at once.
  if (!wait) sqlite3_busy_timeout(db_, 0);
  const int begun = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (!wait) sqlite3_busy_timeout(db_, kBusyMilliseconds);
  if (begun != SQLITE_OK) {
    note = Failure("cannot be written");
    return (begun & 0xff) == SQLITE_BUSY && !wait ? Written::Busy : Written::Failed;
  }
  if (!rows() || sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    note = Failure("cannot be written");
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return Written::Failed;
  }
  return Written::Done;
}

bool History::Record(const ImportRecord& import, const std::vector<CopyRecord>& copies,
                     std::string& note) {
  const auto rows = [&] {
    return InsertImport(db_, import) &&
           InsertCopies(db_, import.destinationPlace, copies, nullptr);
  };
  return Write(rows, true, note) == Written::Done;
}

History::Written History::RecordCopies(const Place& place, const std::string& destination,
                                       const std::vector<CopyRecord>& copies, bool wait,
                                       std::string& note) {
  return Write([&] { return InsertCopies(db_, place, copies, &destination); }, wait, note);
}

std::vector<ImportRecord> History::Imports(std::string& note) {
  std::vector<ImportRecord> imports;
  Statement s(db_, (std::string("SELECT ") + kImportColumns + " FROM imports ORDER BY at, id").c_str());
  int rc;
  while ((rc = s.Step()) == SQLITE_ROW) imports.push_back(ImportAt(s));
  if (rc != SQLITE_DONE) note = Failure("cannot be read");
  return imports;
}

std::optional<ImportRecord> History::LastImportFrom(const Place& input, std::string& note) {
  Statement s(db_, (std::string("SELECT ") + kImportColumns +
                    " FROM imports WHERE input_volume = ?1 AND input_folder = ?2 "
                    "ORDER BY at DESC, id DESC LIMIT 1")
                       .c_str());
  s.Text(1, input.volume).Text(2, input.folder);
  const int rc = s.Step();
  if (rc == SQLITE_ROW) return ImportAt(s);
  if (rc != SQLITE_DONE) note = Failure("cannot be read");
  return std::nullopt;
}

long long History::Forget(const std::optional<Place>& place, const std::string& destination,
                          std::string& note) {
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    note = Failure("cannot be written");
    return -1;
  }
  const char* const which = place ? "volume = ?1 AND folder = ?2" : "destination = ?3";
  long long forgotten = 0;
  for (const char* table : {"copies", "imports"}) {
    Statement s(db_, (std::string("DELETE FROM ") + table + " WHERE " + which).c_str());
    if (place) s.Text(1, place->volume).Text(2, place->folder);
    if (!place) s.Text(3, destination);
    if (s.Step() != SQLITE_DONE) {
      note = Failure("cannot be written");
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      return -1;
    }
    if (forgotten == 0) forgotten = sqlite3_changes(db_);
  }
  if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    note = Failure("cannot be written");
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return -1;
  }
  return forgotten;
}

std::string HistoryFile() {
  return platform::DataFolder() + "/history.sqlite";
}

}  // namespace fotarel::history
