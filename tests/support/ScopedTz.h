// SPDX-License-Identifier: GPL-3.0-or-later
// TZ for the length of a scope, as the C library and every child process see it; the old value
// comes back after.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace fotarel::test {

class ScopedTz {
 public:
  explicit ScopedTz(const char* value) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    Set(value);
  }
  ~ScopedTz() { Set(old_ ? old_->c_str() : nullptr); }
  ScopedTz(const ScopedTz&) = delete;
  ScopedTz& operator=(const ScopedTz&) = delete;

 private:
  static void Set(const char* value) {
    if (value) {
      ::setenv("TZ", value, 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

  std::optional<std::string> old_;
};

}  // namespace fotarel::test
