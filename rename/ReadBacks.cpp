// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReadBacks.h"

#include <algorithm>

#include "Files.h"
#include "HeadHash.h"
#include "ReadAhead.h"

namespace fotarel {

namespace {

// A big file is read back in pieces, several at once: a card's one video of 2 GB would else
// be read by one thread, one request after another. Its whole hash is made of its pieces'.
constexpr std::uint64_t kPiece = platform::kWholePiece;

// A read-back waits mostly for its disks' answers to each read, so that several at once take
// less than half the time of one after another (2,000 photos: 1.9-2.1 s on four threads,
// 3.6-4.5 s on one).
constexpr std::size_t kAhead = 64;

}  // namespace

ReadBacks::ReadBacks(const Destinations& destinations, std::size_t listed,
                     const SourceOf& sourceOf)
    : destinations_(destinations), sourceOf_(sourceOf), backs_(destinations.size()) {
  Plan(listed);
  Cut();
}

// The card is read once more, not once for each folder: the photos in the order of their
// first copies, each with its copies in every folder.
void ReadBacks::Plan(std::size_t listed) {
  std::vector<std::uint32_t> photoOf(listed, UINT32_MAX);
  for (std::uint32_t to = 0; to < destinations_.size(); ++to) {
    const Destination& d = *destinations_[to];
    backs_[to].resize(d.copies());
    for (std::uint32_t k = 0; k < d.copies(); ++k) {
      if (!d.ToReadBack(k)) continue;
      std::uint32_t& photo = photoOf[d.FileOf(k)];
      if (photo == UINT32_MAX) {
        photo = static_cast<std::uint32_t>(photos_.size());
        photos_.push_back(d.FileOf(k));
      }
      copies_.push_back({photo, to, k});
    }
  }
  std::stable_sort(copies_.begin(), copies_.end(),
                   [](const Copy& a, const Copy& b) { return a.photo < b.photo; });
  first_.assign(photos_.size() + 1, copies_.size());
  for (std::size_t j = copies_.size(); j-- > 0;) first_[copies_[j].photo] = j;
}

void ReadBacks::Cut() {
  for (std::uint32_t photo = 0; photo < photos_.size(); ++photo) {
    const std::uint64_t size = platform::StatFile(sourceOf_(photos_[photo])).size;
    const std::uint64_t n = std::max<std::uint64_t>(1, (size + kPiece - 1) / kPiece);
    for (std::uint64_t k = 0; k < n; ++k)
      pieces_.push_back({photo, static_cast<std::uint32_t>(k), k + 1 == n});
  }
}

void ReadBacks::ReadPiece(std::size_t i, Read& read) const {
  const Piece& piece = pieces_[i];
  std::vector<std::string> paths;
  for (std::size_t j = first_[piece.photo]; j < first_[piece.photo + 1]; ++j)
    paths.push_back(destinations_[copies_[j].to]->PathOf(copies_[j].k));
  platform::ByteHash hash;
  // A photo whose size changed since it was cut differs from its copies in size.
  platform::CompareWithDisk(sourceOf_(photos_[piece.photo]), paths, read.results,
                            [&](const char* bytes, std::size_t n) { hash.Add(bytes, n); },
                            {piece.index * kPiece, kPiece});
  read.hash = hash.Value();
}

bool ReadBacks::Take(const Piece& piece, const Read& read) {
  bool alike = false;
  for (std::size_t j = first_[piece.photo]; j < first_[piece.photo + 1]; ++j) {
    platform::ReadBackResult& back = backs_[copies_[j].to][copies_[j].k];
    // A copy differs where any of its pieces does.
    if (piece.index == 0 || back.result == platform::ReadBack::Same)
      back = read.results[j - first_[piece.photo]];
    alike = alike || back.result == platform::ReadBack::Same;
  }
  if (piece.index == 0) hashes_.clear();
  hashes_.push_back(read.hash);
  return alike;
}

void ReadBacks::Run(const platform::NameList& names, LogSink& log, ProgressSink& progress,
                    int workers, std::vector<std::uint64_t>* wholes) {
  if (copies_.empty()) return;
  progress.Begin(static_cast<int>(copies_.size()) - 1);
  std::vector<Read> ring(kAhead);
  int position = 0;
  const auto turn = [&](std::size_t i) {
    const Piece& piece = pieces_[i];
    const bool alike = Take(piece, ring[i % kAhead]);
    if (!piece.last) return true;
    if (wholes && alike)
      (*wholes)[photos_[piece.photo]] = platform::WholeHash(hashes_.data(), hashes_.size());
    position += static_cast<int>(first_[piece.photo + 1] - first_[piece.photo]);
    progress.Position(position - 1);
    return true;
  };
  ReadAhead(
      pieces_.size(), kAhead, workers, [&](std::size_t i) { ReadPiece(i, ring[i % kAhead]); },
      turn);
  for (std::size_t to = 0; to < destinations_.size(); ++to)
    destinations_[to]->Judge(backs_[to], names, log);
}

}  // namespace fotarel
