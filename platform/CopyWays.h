// SPDX-License-Identifier: GPL-3.0-or-later
// The ways CopyNoReplace can copy a file, and the copies of a run into one folder.
#pragma once

#include <atomic>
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

// How a run copies into one folder, learnt as its copies go and shared by all of them, those
// made ahead on other threads too.
struct CopyPolicy {
  // The first way worth trying on the folder's file system: one that it has shown it cannot
  // do is not tried again.
  std::atomic<CopyWay> firstWay{CopyWay::UnnamedFile};
  // Whether a copy looks for its target before it moves any data. Not while no name of the
  // run has been found taken: the copy refuses an existing name anyway, and the look costs a
  // system call per file. From the first one on, so that a run into a folder that holds its
  // copies already moves no data.
  std::atomic<bool> lookFirst{false};
  // Whether a copy made ahead that finds its name taken by another file is made all the same:
  // under a counter it goes under the next free name at its turn. Not where the file there is
  // alike (it may be the copy), nor while the run finds its copies there already.
  std::atomic<bool> elsewhereIfTaken{false};
  // Whether the copies here are clones of their sources (reflinks) which the file system logs
  // before the link that names them (XFS): a copy is then cloned at its turn, and named with no
  // flush of its own, since its name never reaches the disk without its blocks.
  std::atomic<bool> clonesInOrder{false};
};

// The copies of one run into one folder (the output folder or a date folder in it), as
// CopyNoReplace makes them, relative to the folder opened once, by the run's `policy` for the
// folder it copies into, which a copy that finds its name taken sets to look first.
class CopyTarget {
 public:
  // `flush`: the flush of the file system that the copies made ahead were written on, which
  // they are named after; none, or another device than `device`: each one is flushed alone.
  CopyTarget(const std::string& folder, CopyPolicy* policy, FolderSync* flush = nullptr,
             std::uint64_t device = 0)
      : folder_(folder),
        policy_(policy),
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
  CopyPolicy* policy_;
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

  // Prepares the copy of `source` to `name` (a name or a relative path) in `folder`, unless
  // `policy` has given up unnamed files there; when it looks first, nothing is prepared for a
  // target that exists already, so that no data move. `flush`: the flush that will cover it.
  // A file system without unnamed files moves the policy past them, so that no more are tried.
  void Prepare(const Folder& folder, const std::string& name, const ReadOnlyFile& source,
               CopyPolicy& policy, FolderSync* flush = nullptr);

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

}  // namespace fotarel::platform
