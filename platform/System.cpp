// SPDX-License-Identifier: GPL-3.0-or-later
#include "System.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <system_error>

namespace fotarel::platform {

bool IsGone(int error) {
  return error == ENOENT || error == ENOTDIR;
}

std::string ErrorText(int error) {
  char buffer[256];
  // The GNU strerror_r returns the text, which may or may not be in the buffer.
  const char* text = ::strerror_r(error, buffer, sizeof buffer);
  return text ? text : "error " + std::to_string(error);
}

bool IsTerminal(Stream stream) {
  return ::isatty(stream == Stream::Output ? STDOUT_FILENO : STDERR_FILENO) == 1;
}

void WriteOutput(std::string_view text) {
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::system_error(errno, std::generic_category(), "standard output");
    done += static_cast<std::size_t>(n);
  }
}

std::size_t AllowOpenFiles(std::size_t wanted) {
  rlimit limit;
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
    rlimit raised = limit;
    raised.rlim_cur =
        limit.rlim_max == RLIM_INFINITY ? wanted : std::min<rlim_t>(wanted, limit.rlim_max);
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  return limit.rlim_cur == RLIM_INFINITY ? wanted : static_cast<std::size_t>(limit.rlim_cur);
}

void ReserveOpenFiles(std::size_t count) {
  rlimit limit;
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    count = std::min<std::size_t>(count, limit.rlim_cur);
  if (count == 0 || count > INT_MAX) return;
  // A descriptor at the top makes the table that large; the table never shrinks again.
  const int any = ::open("/", O_PATH | O_CLOEXEC);
  if (any < 0) return;
  const int top = ::fcntl(any, F_DUPFD_CLOEXEC, static_cast<int>(count) - 1);
  if (top >= 0) ::close(top);
  ::close(any);
}

int UsableProcessors() {
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return CPU_COUNT(&set);
}

}  // namespace fotarel::platform
