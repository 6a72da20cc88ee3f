// SPDX-License-Identifier: GPL-3.0-or-later
// The import history on real photos and a real database file: which photo counts as copied
// before after what users do to cards and archives, and a store that is damaged, read-only or
// written by two runs at once.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CaptureSource.h"
#include "Files.h"
#include "HeadHash.h"
#include "History.h"
#include "ImportHistory.h"
#include "JpegBuilder.h"
#include "LoopVolume.h"
#include "RecordingSinks.h"
#include "ScopedEnv.h"
#include "ScopedTz.h"
#include "TempDir.h"
#include "TimeSources.h"
#include "Volume.h"

namespace fotarel {
namespace {

using history::CopyRecord;
using history::History;
using history::PhotoIdentity;
using history::Place;
using test::CorpusFile;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// The identity that a run takes of the photo at `path`: its head and what its reader found,
// and with `whole` the whole file's hash, as a run that reads it whole takes it.
PhotoIdentity Identify(const std::string& path, bool whole = false) {
  platform::ReadOnlyFile file;
  EXPECT_EQ(file.Open(path), platform::ReadOnlyFile::OpenResult::Opened) << path;
  const std::optional<FileMoment> moment = ReadFileMoment(path);
  auto identity = IdentityOfPhoto(file, moment ? &*moment : nullptr);
  EXPECT_TRUE(identity) << path;
  if (identity && whole) identity->whole = history::WholeHashOf(file).value_or(0);
  return identity.value_or(PhotoIdentity{});
}

// The photo at `path` with a byte changed past its head: the same size, time, camera and
// head, another whole.
std::string PastItsHead(const std::string& path) {
  std::string bytes = ReadFile(path);
  EXPECT_GT(bytes.size(), history::kHeadBytes + 64) << path;
  bytes[history::kHeadBytes + 64] ^= 1;
  return bytes;
}

Place PlaceOf(const std::string& folder) {
  const platform::VolumePlace place = platform::PlaceOnVolume(folder);
  EXPECT_EQ(place.error, 0) << folder;
  return {place.volume, place.folder};
}

std::unique_ptr<History> OpenStore(std::string& note) {
  return History::Open(history::HistoryFile(), note);
}

// A photo of a camera whose Exif follows a segment longer than the hashed head, so that only
// the capture time and the model tell two of them apart.
std::string LateExif(std::string_view date, std::string_view model) {
  return test::JpegBuilder()
      .SegmentBefore(0xE2, std::string(history::kHeadBytes + 512, 'p'))
      .Ifd0Text(0x0110, model)
      .Date(date)
      .Build();
}

// One card and two archives; each case changes something and asks about one card file.
struct World {
  TempDir dir;
  std::string card = dir.Mkdir("card"), archive = dir.Mkdir("archive"),
              other = dir.Mkdir("other");
  std::string Card(std::string_view name) const { return card + "/" + std::string(name); }
};

struct IdentityCase {
  std::string_view name;
  std::function<void(World&)> change;
  std::string_view asked;  // on the card, after the change
  bool inOtherArchive;
  bool known;
  // Asked with its whole file's hash, as a run that reads it whole takes it (--verify), and
  // not with its head alone.
  bool readWhole = false;
};

// Each case: IMG_0001.JPG and IMG_0002.JPG recorded as copied into the archive, then the change.
TEST(ImportHistory, PhotoIdentitySurvivesWhatUsersDo) {
  const auto put = [](const World& w, std::string_view name, std::string_view photo) {
    WriteFile(w.Card(name), ReadFile(CorpusFile(photo)));
  };
  const std::vector<IdentityCase> cases = {
      {"the same card again", [](World&) {}, "IMG_0001.JPG", false, true},
      {"the archive's copy renamed",
       [](World& w) {
         std::filesystem::rename(w.archive + "/20080530-IMG_0001.JPG", w.archive + "/best.jpg");
       },
       "IMG_0001.JPG", false, true},
      {"the photo renamed on the card",
       [](World& w) { std::filesystem::rename(w.Card("IMG_0001.JPG"), w.Card("IMG_9999.JPG")); },
       "IMG_9999.JPG", false, true},
      {"the card's file times an hour on, as another zone reads FAT",
       [](World& w) {
         const std::string path = w.Card("IMG_0001.JPG");
         test::SetLastWrite(path, test::LastWriteSeconds(path) + 3600);
       },
       "IMG_0001.JPG", false, true},
      {"the counter rolled over: a new IMG_0001",
       [&](World& w) { put(w, "IMG_0001.JPG", "Nikon_COOLPIX_P1.jpg"); }, "IMG_0001.JPG", false,
       false},
      {"a reformatted card reusing both names",
       [&](World& w) {
         put(w, "IMG_0001.JPG", "Pentax_K10D.jpg");
         put(w, "IMG_0002.JPG", "Olympus_C8080WZ.jpg");
       },
       "IMG_0002.JPG", false, false},
      {"another archive", [](World&) {}, "IMG_0001.JPG", true, false},
      {"the same head, a minute later",
       [](World& w) {
         WriteFile(w.Card("IMG_0003.JPG"), LateExif("2024:07:14 12:01:00", "Canon EOS R5"));
       },
       "IMG_0003.JPG", false, false},
      {"the same head and time, another camera",
       [](World& w) {
         WriteFile(w.Card("IMG_0003.JPG"), LateExif("2024:07:14 12:00:00", "Canon EOS R6"));
       },
       "IMG_0003.JPG", false, false},
      {"the same head and time, grown longer",
       [](World& w) {
         WriteFile(w.Card("IMG_0003.JPG"), LateExif("2024:07:14 12:00:00", "Canon EOS R5") + "x");
       },
       "IMG_0003.JPG", false, false},
      {"the same head and time again", [](World&) {}, "IMG_0003.JPG", false, true},
      {"another frame of the same second, without sub-seconds",
       [](World& w) {
         std::string frame = ReadFile(w.Card("IMG_0003.JPG"));
         frame[history::kHeadBytes - 100] ^= 1;
         WriteFile(w.Card("IMG_0004.JPG"), frame);
       },
       "IMG_0004.JPG", false, false},
      {"the same card again, read whole", [](World&) {}, "IMG_0001.JPG", false, true, true},
      {"the photo renamed on the card, read whole",
       [](World& w) { std::filesystem::rename(w.Card("IMG_0001.JPG"), w.Card("IMG_9999.JPG")); },
       "IMG_9999.JPG", false, true, true},
      {"another photo that begins as one imported, read whole",
       [](World& w) { WriteFile(w.Card("IMG_0004.JPG"), PastItsHead(w.Card("IMG_0003.JPG"))); },
       "IMG_0004.JPG", false, false, true},
      {"another photo that begins as one imported, its head alone",
       [](World& w) { WriteFile(w.Card("IMG_0004.JPG"), PastItsHead(w.Card("IMG_0003.JPG"))); },
       "IMG_0004.JPG", false, true, false},
  };
  for (const IdentityCase& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    World w;
    const test::ScopedEnv data("XDG_DATA_HOME", w.dir / "data");
    put(w, "IMG_0001.JPG", "Canon_40D.jpg");
    put(w, "IMG_0002.JPG", "Nikon_D70.jpg");
    WriteFile(w.Card("IMG_0003.JPG"), LateExif("2024:07:14 12:00:00", "Canon EOS R5"));
    std::string note;
    {
      // Recorded in one zone, asked in another: the camera's clock is what is kept.
      const test::ScopedTz zone("Europe/Ljubljana");
      const auto store = OpenStore(note);
      ASSERT_TRUE(store) << note;
      history::ImportRecord import{100, w.card, PlaceOf(w.card), w.archive, PlaceOf(w.archive)};
      std::vector<CopyRecord> copies;
      for (const char* name : {"IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG"}) {
        const std::string copy = w.archive + "/20080530-" + name;
        WriteFile(copy, ReadFile(w.Card(name)));
        // As a run that verified its copies keeps them: with the whole photo's hash.
        copies.push_back({Identify(w.Card(name), true), "20080530-" + std::string(name), 1, 2,
                          100, w.archive});
      }
      ASSERT_TRUE(store->Record(import, copies, note)) << note;
    }
    c.change(w);
    const test::ScopedTz zone("America/Sao_Paulo");
    const auto store = OpenStore(note);
    ASSERT_TRUE(store) << note;
    const history::KnownCopies known =
        store->CopiesIn(PlaceOf(c.inOtherArchive ? w.other : w.archive), note);
    EXPECT_EQ(note, "");
    EXPECT_EQ(known.Knows(Identify(w.Card(c.asked), c.readWhole)), c.known);
  }
}

// A whole file's hash is the same however the file is read: in reads of any size, as the copy
// and the verification read it, or in pieces at once; HashBytes of a file of one piece, and of
// its pieces' hashes for a bigger one.
TEST(ImportHistory, AWholeFilesHashIsTheSameInReadsOfAnySize) {
  constexpr std::size_t kPiece = platform::kWholePiece;
  std::string bytes(2 * kPiece + 5, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
  const auto oneShot = [&](std::size_t size) {
    if (size <= kPiece) return std::max<std::uint64_t>(1, platform::HashBytes(bytes.data(), size));
    std::vector<std::uint64_t> pieces;
    for (std::size_t at = 0; at < size; at += kPiece)
      pieces.push_back(platform::HashBytes(bytes.data() + at, std::min(kPiece, size - at)));
    return platform::HashBytes(pieces.data(), pieces.size() * 8);
  };
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{31}, std::size_t{32},
                                 std::size_t{33}, std::size_t{4097}, kPiece, kPiece + 1,
                                 bytes.size()}) {
    for (const std::size_t read : {std::size_t{1} << 20, std::size_t{4093}, std::size_t{7},
                                   bytes.size()}) {
      if (read == 7 && size > 4097) continue;  // a byte at a time says no more, slowly
      SCOPED_TRACE(testing::Message() << size << " bytes in reads of " << read);
      platform::WholeFileHash whole;
      for (std::size_t at = 0; at < size; at += read)
        whole.Add(bytes.data() + at, std::min(read, size - at));
      EXPECT_EQ(whole.Value(), oneShot(size));
    }
  }
  EXPECT_NE(oneShot(kPiece), oneShot(kPiece + 1));
}

// The capture text is the camera's clock with its sub-seconds, and stays so in every zone.
TEST(ImportHistory, CaptureTextIsTheCamerasClock) {
  const TPhotoTime t{2024, 7, 14, 9, 5, 3};
  EXPECT_EQ(CaptureText(t, ""), "2024:07:14 09:05:03");
  EXPECT_EQ(CaptureText(t, "042 "), "2024:07:14 09:05:03.042");
}

// Two burst frames of one second differ in their sub-seconds, and so in their identities.
TEST(ImportHistory, BurstFramesOfOneSecondAreTwoPhotos) {
  TempDir dir;
  const std::string a = dir.Write("a.jpg", test::CameraJpeg("2024:07:14 12:00:00", "X", "10"));
  const std::string b = dir.Write("b.jpg", test::CameraJpeg("2024:07:14 12:00:00", "X", "20"));
  EXPECT_EQ(Identify(a).capture, "2024:07:14 12:00:00.10");
  EXPECT_NE(Identify(a), Identify(b));
}

// A photo's identity costs no read of its own: the reader's read of the header hashed its
// head, so that the identity is had from a file closed after it was read. Every container's
// reader, and the window's JPEG reader, reads the head in one piece from the start.
TEST(ImportHistory, HeadHashedByTheHeadersOwnRead) {
  const struct Case {
    std::string_view name;
    std::string_view file;
    PhotoReader reader;
  } cases[] = {
      {"JPEG", "../formats/Canon_EOS-RP_subsec-offset.jpg", PhotoReader::AllFormats},
      {"JPEG, the window's reader", "../formats/Canon_EOS-RP_subsec-offset.jpg", PhotoReader::Jpeg},
      {"HEIC", "../formats/Apple_iPhone13Pro.heic", PhotoReader::AllFormats},
      {"CR3", "../formats/Canon_EOS-R6_pruned.cr3", PhotoReader::AllFormats},
      {"RAF", "../formats/Fujifilm_X-T1_header65k.raf", PhotoReader::AllFormats},
      {"NEF", "../formats/Nikon_D7100_head256k.nef", PhotoReader::AllFormats},
      {"MOV", "../formats/Apple_iPhoneX.mov", PhotoReader::AllFormats},
      {"PNG", "../formats/Canon_EOS70D_eXIf_header.png", PhotoReader::AllFormats},
      {"WebP", "../formats/HTC_Desire.webp", PhotoReader::AllFormats},
      {"TIFF", "../formats/Nikon_D1X.tif", PhotoReader::AllFormats},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = CorpusFile(c.file);
    const std::string bytes = ReadFile(path);
    platform::ReadOnlyFile file;
    ASSERT_EQ(file.Open(path), platform::ReadOnlyFile::OpenResult::Opened);
    file.HashHead();
    FileMoment moment;
    test::RecordingLog log;
    const SourceOutcome read =
        c.reader == PhotoReader::Jpeg
            ? ObdelajEXIF(file, c.file, moment.PhotoTime, log, &moment.model, &moment.subSeconds)
            : ObdelajCapture(file, c.file, moment, log);
    EXPECT_EQ(read.result, SourceResult::Found);
    file.Close();
    const auto identity = IdentityOfPhoto(file, &moment);
    ASSERT_TRUE(identity) << "the identity read the file again";
    EXPECT_EQ(identity->head,
              history::HashBytes(bytes.data(), std::min(bytes.size(), history::kHeadBytes)));
    EXPECT_EQ(identity->size, bytes.size());
  }
}

// The head's hash is of the file's first kHeadBytes whatever reads had them: a read of more
// from the start, a short read before, a read elsewhere; and of the file opened last.
TEST(ImportHistory, HeadHashIsOfTheHeadWhateverReadHadIt) {
  TempDir dir;
  std::string big(40 << 10, 'b'), small(5000, 's');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 / 3);
  const std::string bigPath = dir.Write("big.jpg", big), smallPath = dir.Write("small.jpg", small);
  struct Read {
    std::uint64_t at;
    std::size_t n;
  };
  const struct Case {
    std::string_view name;
    const std::string* bytes;
    std::vector<Read> reads;
  } cases[] = {
      {"the head in one read", &big, {{0, history::kHeadBytes}}},
      {"more than the head from the start", &big, {{0, 30 << 10}}},
      {"a short read first", &big, {{0, 12}, {0, history::kHeadBytes}}},
      {"a read elsewhere first", &big, {{20 << 10, history::kHeadBytes}, {0, history::kHeadBytes}}},
      {"a file smaller than the head", &small, {{0, history::kHeadBytes}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ReadOnlyFile file;
    // The object read another file's head before.
    ASSERT_EQ(file.Open(c.bytes == &big ? smallPath : bigPath),
              platform::ReadOnlyFile::OpenResult::Opened);
    file.HashHead();
    std::vector<char> buffer(40 << 10);
    ASSERT_GT(file.ReadAt(0, buffer.data(), history::kHeadBytes), 0);
    ASSERT_EQ(file.Open(c.bytes == &big ? bigPath : smallPath),
              platform::ReadOnlyFile::OpenResult::Opened);
    for (const Read& r : c.reads) ASSERT_GE(file.ReadAt(r.at, buffer.data(), r.n), 0);
    ASSERT_TRUE(file.headHash());
    EXPECT_EQ(*file.headHash(),
              history::HashBytes(c.bytes->data(), std::min(c.bytes->size(), history::kHeadBytes)));
  }
}

// Two disks whose archives sit at the same path from their roots: one's records never stand
// for the other's, however they are mounted.
TEST(ImportHistory, ArchivesOnTwoDisksKeepTheirOwnRecords) {
  if (const std::string why = test::WhyNoLoopVolume("ext4"); !why.empty()) GTEST_SKIP() << why;
  TempDir dir;
  const test::ScopedEnv data("XDG_DATA_HOME", dir / "data");
  test::LoopVolume one("ext4", dir.Mkdir("one"), 16 << 20), two("ext4", dir.Mkdir("two"), 16 << 20);
  ASSERT_EQ(one.why(), "");
  ASSERT_EQ(two.why(), "");
  std::filesystem::create_directory(one.mount() + "/Photos");
  std::filesystem::create_directory(two.mount() + "/Photos");
  const Place a = PlaceOf(one.mount() + "/Photos"), b = PlaceOf(two.mount() + "/Photos");
  EXPECT_EQ(a.folder, "/Photos");
  EXPECT_EQ(b.folder, "/Photos");
  EXPECT_NE(a.volume, b.volume);
  std::string note;
  const auto store = OpenStore(note);
  ASSERT_TRUE(store) << note;
  const PhotoIdentity photo{10, "2024:07:14 12:00:00", "X", 7};
  ASSERT_TRUE(store->Record({1, "/card", {"v", "/"}, one.mount(), a},
                            {{photo, "a.jpg", 10, 5, 1, one.mount() + "/Photos"}}, note));
  EXPECT_FALSE(store->CopiesIn(a, note).Find(photo).empty());
  EXPECT_TRUE(store->CopiesIn(b, note).Find(photo).empty());
  // The same disk mounted again elsewhere is the same archive.
  ASSERT_EQ(one.Remount(), "");
  EXPECT_EQ(PlaceOf(one.mount() + "/Photos"), a);
}

struct Unmount {
  std::string folder;
  ~Unmount() {
    if (!folder.empty()) ::umount2(folder.c_str(), MNT_DETACH);
  }
};

// A store holding one import with one copy, closed again.
void StoreOneImport(const std::string& archive) {
  std::string note;
  const auto store = OpenStore(note);
  ASSERT_TRUE(store) << note;
  const PhotoIdentity photo{10, "2024:07:14 12:00:00", "X", 7};
  ASSERT_TRUE(store->Record({100, "/card", {"v", "/card"}, archive, PlaceOf(archive)},
                            {{photo, "a.jpg", 10, 5, 100, archive}}, note))
      << note;
}

struct DamageCase {
  std::string_view name;
  std::function<void(const std::string& file)> damage;
  std::string_view why;
};

// A damaged store is set aside whole, under a dated name, with one line; a new one begins
// and takes records.
TEST(ImportHistory, DamagedStoreIsSetAsideAndANewOneBegun) {
  const std::vector<DamageCase> cases = {
      {"not a database", [](const std::string& f) { WriteFile(f, std::string(9000, 'x')); },
       "file is not a database"},
      {"a page overwritten",
       [](const std::string& f) {
         std::string bytes = ReadFile(f);
         ASSERT_GT(bytes.size(), 3 * 4096u);
         for (std::size_t i = 4096 + 8; i < 3 * 4096; ++i) bytes[i] = '\x5a';
         WriteFile(f, bytes);
       },
       ""},
      {"a folder in its place",
       [](const std::string& f) {
         std::filesystem::remove(f);
         std::filesystem::create_directory(f);
       },
       "it is not a file"},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    TempDir dir;
    const test::ScopedEnv data("XDG_DATA_HOME", dir / "data");
    const std::string archive = dir.Mkdir("archive");
    StoreOneImport(archive);
    const std::string file = history::HistoryFile();
    // Checkpointed into the file itself, as a store is after its last run.
    std::filesystem::remove(file + "-wal");
    c.damage(file);
    const bool aFile = std::filesystem::is_regular_file(file);
    const std::string before = aFile ? ReadFile(file) : std::string();
    std::string note;
    const auto store = OpenStore(note);
    ASSERT_TRUE(store) << note;
    EXPECT_TRUE(note.starts_with("The import history " + file + " was damaged (")) << note;
    EXPECT_NE(note.find(c.why), std::string::npos) << note;
    EXPECT_EQ(note.find('\n'), std::string::npos);
    const std::size_t from = note.find("kept as ") + 8;
    const std::string aside = note.substr(from, note.find(", and") - from);
    EXPECT_TRUE(aside.starts_with(file + ".damaged-2")) << aside;
    if (aFile) {
      EXPECT_TRUE(ReadFile(aside) == before) << "the damaged store was changed";
    } else {
      EXPECT_TRUE(std::filesystem::is_directory(aside));
    }
    EXPECT_EQ(store->CopiesIn(PlaceOf(archive), note).size(), 0u);
    StoreOneImport(archive);
    EXPECT_EQ(store->CopiesIn(PlaceOf(archive), note).size(), 1u);
  }
}

// A store on a read-only file system stays as it is; the run is told in one line.
TEST(ImportHistory, ReadOnlyStoreIsLeftAsItIs) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a file system needs root";
  TempDir dir;
  const std::string data = dir.Mkdir("data");
  ASSERT_EQ(::mount("fotarel-ro", data.c_str(), "tmpfs", 0, "mode=755"), 0);
  const Unmount unmount{data};
  const test::ScopedEnv home("XDG_DATA_HOME", data);
  const std::string archive = dir.Mkdir("archive");
  StoreOneImport(archive);
  std::filesystem::remove(history::HistoryFile() + "-wal");
  std::filesystem::remove(history::HistoryFile() + "-shm");
  const auto before = test::FilesBelow(data);
  ASSERT_EQ(::mount(nullptr, data.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
  std::string note;
  EXPECT_EQ(OpenStore(note), nullptr);
  EXPECT_EQ(note, "The import history " + history::HistoryFile() +
                      " cannot be opened (it is read-only): this run keeps none.");
  EXPECT_EQ(test::FilesBelow(data), before);
}

// A data folder that cannot be made: one line, no store.
TEST(ImportHistory, DataFolderThatCannotBeMade) {
  TempDir dir;
  WriteFile(dir / "data", "a file where the folder would be");
  const test::ScopedEnv home("XDG_DATA_HOME", dir / "data");
  std::string note;
  EXPECT_EQ(OpenStore(note), nullptr);
  EXPECT_EQ(note, "The import history " + history::HistoryFile() +
                      " cannot be opened (Not a directory): this run keeps none.");
}

// Two processes recording into one store at once, each in many transactions: every record of
// both is there afterwards, and neither was refused.
TEST(ImportHistory, TwoWritersAtOnceKeepEveryRecord) {
  TempDir dir;
  const test::ScopedEnv data("XDG_DATA_HOME", dir / "data");
  const std::string archive = dir.Mkdir("archive");
  StoreOneImport(archive);
  constexpr int kRounds = 40, kCopies = 25;
  std::vector<pid_t> writers;
  for (int w = 0; w < 2; ++w) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      std::string note;
      const auto store = OpenStore(note);
      if (!store) ::_exit(2);
      for (int round = 0; round < kRounds; ++round) {
        std::vector<CopyRecord> copies;
        for (int k = 0; k < kCopies; ++k) {
          const int n = (w * kRounds + round) * kCopies + k;
          copies.push_back({{static_cast<std::uint64_t>(n), "t", "m", 1},
                            "p" + std::to_string(n), 1, 1, 1, archive});
        }
        if (!store->Record({round, "/card", {"v", "/c"}, archive, PlaceOf(archive)}, copies, note))
          ::_exit(3);
        (void)store->CopiesIn(PlaceOf(archive), note);  // a reader between the writes
      }
      ::_exit(0);
    }
    writers.push_back(pid);
  }
  for (pid_t pid : writers) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  std::string note;
  const auto store = OpenStore(note);
  ASSERT_TRUE(store) << note;
  EXPECT_EQ(store->CopiesIn(PlaceOf(archive), note).size(), 1u + 2 * kRounds * kCopies);
  EXPECT_EQ(store->Imports(note).size(), 1u + 2 * kRounds);
}

// The store lists its imports, finds a card's last one, and forgets one archive alone.
TEST(ImportHistory, ImportsListedAndOneArchiveForgotten) {
  TempDir dir;
  const test::ScopedEnv data("XDG_DATA_HOME", dir / "data");
  const std::string a = dir.Mkdir("a"), b = dir.Mkdir("b"), card = dir.Mkdir("card");
  std::string note;
  const auto store = OpenStore(note);
  ASSERT_TRUE(store) << note;
  const PhotoIdentity photo{10, "2024:07:14 12:00:00", "X", 7};
  for (const std::string& archive : {a, a, b}) {
    history::ImportRecord import{static_cast<std::int64_t>(archive.size()), card, PlaceOf(card),
                                 archive, PlaceOf(archive), 1, 2, 3, 4, 5};
    ASSERT_TRUE(store->Record(import, {{photo, archive.substr(archive.size() - 1), 10, 5, 1,
                                        archive}},
                              note));
  }
  EXPECT_EQ(store->Imports(note).size(), 3u);
  const auto last = store->LastImportFrom(PlaceOf(card), note);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->destination, b);
  EXPECT_EQ(last->refused, 5);
  EXPECT_FALSE(store->LastImportFrom(PlaceOf(a), note));
  EXPECT_EQ(store->Forget(PlaceOf(a), a, note), 1);
  EXPECT_EQ(store->CopiesIn(PlaceOf(a), note).size(), 0u);
  EXPECT_EQ(store->CopiesIn(PlaceOf(b), note).size(), 1u);
  ASSERT_EQ(store->Imports(note).size(), 1u);
  EXPECT_EQ(store->Imports(note)[0].destination, b);
  // A folder that is gone is forgotten by the path it was given as.
  std::filesystem::remove(b);
  EXPECT_EQ(store->Forget(std::nullopt, b, note), 1);
  EXPECT_EQ(store->Imports(note).size(), 0u);
}

}  // namespace
}  // namespace fotarel
