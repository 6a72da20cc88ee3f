// SPDX-License-Identifier: GPL-3.0-or-later
#include "Child.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>

namespace fotarel::test {

namespace {

constexpr int kCannotDrop = 97, kThrew = 98;

bool DropPrivileges() {
  if (::geteuid() != 0) return true;
  const id_t nobody = 65534;
  if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0) return false;
  // The user's own data folder, where its import history goes: root's is closed to it.
  ::setenv("XDG_DATA_HOME", kNobodysDataFolder, 1);
  return true;
}

}  // namespace

ChildResult InChild(const std::function<std::string()>& body, bool unprivileged) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    if (unprivileged && !DropPrivileges()) ::_exit(kCannotDrop);
    int code = 0;
    std::string output;
    try {
      output = body();
    } catch (const std::exception& e) {
      output = std::string("exception: ") + e.what();
      code = kThrew;
    }
    for (std::size_t done = 0; done < output.size();) {
      const ssize_t n = ::write(fds[1], output.data() + done, output.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    // No destructors, no test-framework shut-down: those belong to the parent.
    ::_exit(code);
  }
  ::close(fds[1]);
  ChildResult result;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) result.output.append(buffer, n);
  ::close(fds[0]);
  int status = 0;
  if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status))
    result.status = WEXITSTATUS(status);
  return result;
}

}  // namespace fotarel::test
