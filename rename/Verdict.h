// SPDX-License-Identifier: GPL-3.0-or-later
// The last line of a run whose copies were read back: whether the card may be formatted. It
// is computed from everything the import saw in its reach (the input folder, and with
// subfolders every folder below it): what the listing left out, what the run refused or could
// not date, what it did not get to, and what the read-backs found.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "BatchRun.h"
#include "Listing.h"

namespace fotarel {

// What an import leaves on the card, by kind; each file or folder counted once.
struct LeftOnTheCard {
  long long leftOutByMask = 0;       // of formats that are read, left out by the mask
  long long leftOutBySelection = 0;  // not chosen
  long long formatsNotRead = 0;      // any other file: of a format no reader reads, a text
  long long foldersNotEntered = 0;   // without subfolders, links to folders, folders copied into
  long long foldersNotRead = 0;
  long long withoutDate = 0;
  long long refused = 0;    // in some folder copied into
  long long notCopied = 0;  // no turn: after a stop, or the run did not start
  long long failedVerification = 0;
  // Copies read back whole, but perhaps from memory, by the folder they are in.
  std::vector<std::pair<std::string, long long>> notFromDisk;
  // The camera's own files (and hidden ones), which formatting loses nothing with.
  long long cameraFiles = 0;
  // Skipped as imported before: those whose recorded copy is no longer in the archive as it
  // was, and those whose copy is, which are safe there.
  long long importedBeforeGone = 0;
  long long importedBeforeThere = 0;
};

LeftOnTheCard LeftBy(const InputListing& listing, const RunSummary& run);

// "All 12 copies verified: the card can be formatted." when nothing is left and at least one
// copy was verified; otherwise the line names what is left, by kind, and ends "do not format
// the card."
std::string VerdictLine(const LeftOnTheCard& left, long long verified);

}  // namespace fotarel
