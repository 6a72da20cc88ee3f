// SPDX-License-Identifier: GPL-3.0-or-later
// Copying a file without ever replacing one, and what a copy would meet, found without
// writing anything.
#pragma once

#include <string>

namespace fotarel::platform {

struct CopyPolicy;

enum class CopyResult { Copied, Exists, NoFolder, BadName, SystemError };
struct CopyOutcome {
  CopyResult result = CopyResult::Copied;
  int error = 0;  // errno, for SystemError
};

// Copies `source` to `target` without ever replacing a file of the target name, even one
// that appears during the copy. A copy that fails removes what it wrote; one killed in the
// middle leaves no partial file under the target name, except on file systems that have no
// way to name a complete file without replacing (FAT and exFAT through FUSE; see Copy.cpp).
// The copy keeps the source's last-write time and permission bits, as far as the file system
// holds them. `policy`: for the many copies of a run into one folder, the way to start with,
// moved past each way that the file system turns out not to do (see CopyWays.h).
CopyOutcome CopyNoReplace(const std::string& source, const std::string& target,
                          CopyPolicy* policy = nullptr);

// Removes from `folder` the hidden temporaries that copies of a process of this machine which
// no longer exists left behind when it was killed, and nothing else: another machine's, on a
// folder both share, may be in the middle of its copy. A folder that cannot be read is left
// alone.
void RemoveStaleTemporaries(const std::string& folder);

// What CopyNoReplace would refuse, found without writing anything, in the same order and
// with the same results: a target name that is taken or too long, a source that does not
// open for reading, a target folder that is missing, no folder, or takes no new files.
CopyOutcome CheckCopy(const std::string& source, const std::string& target);

}  // namespace fotarel::platform
