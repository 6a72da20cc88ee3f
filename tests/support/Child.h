// SPDX-License-Identifier: GPL-3.0-or-later
// Test bodies that must run in a process of their own: under a file-size limit, or as a user
// whom permission bits stop (tests run as root in CI, and root passes every permission check).
#pragma once

#include <functional>
#include <string>

namespace fotarel::test {

struct ChildResult {
  int status = -1;     // the exit status, -1 when the child did not exit normally
  std::string output;  // what the body returned
};

// Runs `body` in a forked child and hands back what it returns. With `unprivileged`, a child
// of root first becomes the user and group "nobody" (65534), so that a folder or file must be
// open to others for the body to use it.
ChildResult InChild(const std::function<std::string()>& body, bool unprivileged = false);

// The data folder (XDG_DATA_HOME) of "nobody" in those children and in programs run as it.
inline constexpr const char* kNobodysDataFolder = "/tmp/fotarel-nobody-data";

}  // namespace fotarel::test
