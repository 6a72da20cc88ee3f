// SPDX-License-Identifier: GPL-3.0-or-later
// Before the first copy of a run: whether the folders it copies into can take the copies.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Destination.h"
#include "Listing.h"

namespace fotarel {

// What is wrong with the backup folders, said as the line that stops the run, or empty: each
// must be a folder that takes new files, and none the output folder or another of them.
std::string CheckBackups(const std::string& outputFolder, const std::vector<std::string>& backups);

// Whether the files not in the folders already fit there, each in whole blocks of its file
// system, against its free space (folders on one file system share it). Into a folder where
// the copies are clones of the files, they take no room. A file larger than
// a file system holds takes no room there: it is refused. The files' sizes are the listing's.
// `plan` gives, in the order of `destinations`, the bytes that the run would copy into each (a
// dry run's): it is asked only when the listed files do not fit, to find out which of them
// are there already. What does not fit, said as the line that stops the run ("Not enough space
// in FOLDER: N MB needed, M MB free"), or empty.
std::string CheckRoom(const ListedFiles& files, const std::vector<const Destination*>& destinations,
                      const std::function<std::vector<std::uint64_t>()>& plan);

// The same judgement from what a run would copy into each of `destinations`, in their order:
// a dry run's own bytes, which it has without looking at any file again.
std::string CheckPlannedRoom(const std::vector<const Destination*>& destinations,
                             const std::vector<std::uint64_t>& bytes);

}  // namespace fotarel
