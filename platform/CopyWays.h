// The ways CopyNoReplace can copy a file, for the tests to force one at a time on a real folder.
#pragma once

#include <string>

#include "Files.h"

namespace fotarel::platform {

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

// Copies by `way` alone, without CopyNoReplace's first look for an existing target, so that
// what the way itself refuses is what the caller sees. A way that the file system cannot do
// gives SystemError with the errno that said so, and leaves nothing behind.
CopyOutcome CopyNoReplaceVia(CopyWay way, const std::string& source, const std::string& target);

}  // namespace fotarel::platform
