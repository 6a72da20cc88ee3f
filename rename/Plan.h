// SPDX-License-Identifier: GPL-3.0-or-later
// How a check (a dry run) ends: the date folders the run would fill, and for each folder it
// copies into, the files and bytes it would take there against the room its disk has.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "BatchRun.h"

namespace fotarel {

// "950 kB", "5.1 MB", "120.4 GB": powers of 1,000, as disks are sold.
std::string SizeText(std::uint64_t bytes);

// The lines, from a dry run's summary; the free room of each folder is looked up now.
// "Date folders to fill: 2", then "  2006/08: 2 files, 5.1 MB" for each, when the run makes
// date folders; then "/out: 3 files, 6.1 MB to copy, 120.4 GB free" for the output folder
// and each backup folder, with ", not enough room" where the files do not fit. Folders on
// one disk share its room: each says how much all of them take there.
std::vector<std::string> PlanLines(const RunSummary& dryRun);

}  // namespace fotarel
