// SPDX-License-Identifier: GPL-3.0-or-later
// The verification after the last file: every copy that the run made or found, in every
// folder, read back from its disk and compared with its photo, which is read again from its
// card once for all of its copies; a big file in pieces, several at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Destination.h"
#include "Disk.h"
#include "LogSink.h"

namespace fotarel {

class ReadBacks {
 public:
  // The copies of `destinations` to read back; `listed`: how many files the run listed.
  ReadBacks(const Destinations& destinations, std::size_t listed, const SourceOf& sourceOf);

  // Reads them on `workers` threads beside this one, the bar going over the copies again;
  // then each folder judges its own in their order. `wholes`, when given (one for each listed
  // file), gets the hash of each photo read whole and found alike a copy
  // (platform::WholeHash), and is left as it is for the others.
  void Run(const platform::NameList& names, LogSink& log, ProgressSink& progress, int workers,
           std::vector<std::uint64_t>* wholes);

 private:
  struct Copy {
    std::uint32_t photo;  // its place among the photos
    std::uint32_t to;     // its folder's
    std::uint32_t k;      // its own in its folder
  };
  struct Piece {
    std::uint32_t photo;
    std::uint32_t index;  // 0 for the first of the photo's pieces
    bool last;
  };
  struct Read {
    std::vector<platform::ReadBackResult> results;  // of the photo's copies, in their order
    std::uint64_t hash = 0;                         // of the piece's bytes
  };

  void Plan(std::size_t listed);
  void Cut();
  // The piece `i` of a photo compared with its copies.
  void ReadPiece(std::size_t i, Read& read) const;
  // The piece's results taken into its copies'; at the photo's last piece, its whole hash.
  // Whether any copy is still alike its photo.
  bool Take(const Piece& piece, const Read& read);

  const Destinations& destinations_;
  const SourceOf& sourceOf_;
  std::vector<std::uint32_t> photos_;  // the listed files, in the order of their first copies
  std::vector<Copy> copies_;           // by photo, then in the order of the folders
  std::vector<std::size_t> first_;     // each photo's first copy; one more at the end
  std::vector<Piece> pieces_;
  std::vector<std::vector<platform::ReadBackResult>> backs_;  // by folder and copy
  std::vector<std::uint64_t> hashes_;  // of the pieces of the photo whose turns are under way
};

}  // namespace fotarel
