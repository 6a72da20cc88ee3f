// SPDX-License-Identifier: GPL-3.0-or-later
// Switches for the tests, which force one way of copying, or one way of naming an unnamed
// file, on a real folder.
#pragma once

#include <string>

#include "Copy.h"
#include "CopyWays.h"

namespace fotarel::platform {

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
