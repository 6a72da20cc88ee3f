// SPDX-License-Identifier: GPL-3.0-or-later
// The ways CopyNoReplace can copy a file, for the tests to force one at a time on a real folder.
#pragma once

#include <cstdint>
#include <string>

#include "Copy.h"
#include "Files.h"
#include "Flush.h"

namespace fotarel::platform {

class PreparedCopy;

// In the order CopyNoReplace tries them; it moves to the next way only when the file system
// says it cannot do the current one.
enum class CopyWay {
  UnnamedFile,       // O_TMPFILE in the output folder, linked to the target name when complete
  RenamedTemporary,  // a hidden temporary, renamed to the target with RENAME_NOREPLACE
  LinkedTemporary,   // a hidden temporary, linked to the target name and then unlinked
  ExclusiveTarget,   // the target name itself, taken with O_CREAT | O_EXCL
};

// CopyNoReplace for the many copies of a run into one file system: `firstWay` is where it
// starts, and it moves on past each way that the file system turns out not to do, so that
// later copies do not try those again.
CopyOutcome CopyNoReplace(const std::string& source, const std::string& target, CopyWay& firstWay);

// The copies of one run into one output folder, as CopyNoReplace makes them, relative to the
// folder opened once. A copy does not look for an existing target first while no target of
// the run has existed, in this folder or another: the naming step refuses an existing name anyway,
// and the look costs a system call per file. From the first target that exists on, it looks first
// again, so that a run into a folder that holds its copies already moves no data. A way of copying
// that the file system has shown it cannot do is not tried again for the later copies.
class CopyTarget {
 public:
  // `firstWay`: the caller's memory of the ways that the file system lacks, which it may keep
  // for other folders of the same file system.
  // `lookFirst`: the run's memory that a target has existed, which it keeps for all folders.
  // `flush`: the flush of the file system that the copies made ahead were written on, which
  // they are named after; none, or another device than `device`: each one is flushed alone.
  CopyTarget(const std::string& folder, CopyWay& firstWay, bool& lookFirst,
             FolderSync* flush = nullptr, std::uint64_t device = 0)
      : folder_(folder),
        lookFirst_(lookFirst),
        firstWay_(firstWay),
        flush_(flush && flush->device() == device ? flush : nullptr) {}

  // Copies the open `source` from its start to `name` (a name or a relative path) in the folder.
  // With `prepared` ready, the data are there already and only the name is given.
  CopyOutcome Copy(const ReadOnlyFile& source, const std::string& name,
                   PreparedCopy* prepared = nullptr);
  // What Copy would refuse, found without writing anything, as CheckCopy finds it for a
  // source that opens.
  CopyOutcome Check(const std::string& name);

 private:
  Folder folder_;
  bool& lookFirst_;
  CopyWay& firstWay_;
  FolderSync* flush_;
  int folderError_ = -1;    // CanTakeFiles's answer for the folder itself, once asked
  long emptyNameMax_ = -1;  // for Check: the name limit of a folder that was empty, else 0
};

// A copy made ahead of its naming, while the run still names the files before it: the
// source's data and times in an unnamed file (O_TMPFILE) of the target's folder. The run then
// only links it to the name its turn gives, in the list's order, so that the names are taken
// as the copies one by one would take them. A copy that cannot be prepared is simply made at
// its turn, in any of the ways; one that is never named vanishes with its descriptor.
//
// Its data reach the disk before its name does: the copies written ahead are flushed together,
// by one flush of their file system that began after they were written, and a copy that no
// such flush covers is flushed alone.
class PreparedCopy {
 public:
  PreparedCopy() = default;

  // Prepares the copy of `source` to `name` (a name or a relative path) in `folder`. With
  // `lookFirst`, nothing is prepared for a target that exists already, so that no data move.
  // `flush`: the flush that will cover it. Returns false when the file system has no unnamed
  // files, so that no more are tried.
  bool Prepare(const Folder& folder, const std::string& name, const ReadOnlyFile& source,
               bool lookFirst, FolderSync* flush = nullptr);

  bool ready() const { return fd_.ok(); }

 private:
  friend class CopyTarget;
  int Release();  // the descriptor, now the caller's
  // 0 once its data are on the disk, by `flush` or a flush of its own; else the errno.
  int MakeDurable(FolderSync* flush);

  Descriptor fd_;
  std::uint64_t written_ = 0;  // when its data were written, by the flush's clock
  bool durable_ = false;
};

// Copies by `way` alone, without CopyNoReplace's first look for an existing target, so that
// what the way itself refuses is what the caller sees. A way that the file system cannot do
// gives SystemError with the errno that said so, and leaves nothing behind.
CopyOutcome CopyNoReplaceVia(CopyWay way, const std::string& source, const std::string& target);

// An unnamed file is linked by its descriptor (linkat with AT_EMPTY_PATH) until the kernel
// first refuses that, then through its /proc/self/fd name. On: through the name from now on;
// off: by the descriptor again. For the tests, whose kernel may never refuse.
void LinkUnnamedFilesByProcName(bool on);
bool LinksUnnamedFilesByProcName();

}  // namespace fotarel::platform
