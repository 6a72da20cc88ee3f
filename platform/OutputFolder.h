// SPDX-License-Identifier: GPL-3.0-or-later
// The output folder's side of an import: date folders made inside it, and the test whether a
// file already there is the copy of a source.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Files.h"
#include "LocalTime.h"

namespace fotarel::platform {

// A folder below the output folder, opened for the length of its use. Each component of its
// relative path is made when missing and opened without following a symbolic link, so the
// folder lies inside the output folder whatever the output folder holds.
class Subfolder {
 public:
  Subfolder() = default;

  // `relative` like "2006/08"; empty for the output folder itself. Returns 0 or the errno,
  // with failedAt() the part of the path that failed ("2006" when that is a symbolic link:
  // ELOOP; a file: ENOTDIR). Without `make` (a dry run) nothing is made: a missing folder
  // is fine, and exists() then says false.
  int Open(const std::string& outputFolder, std::string_view relative, bool make = true);
  bool exists() const { return fd_.ok(); }
  const std::string& relative() const { return relative_; }
  const std::string& failedAt() const { return failedAt_; }
  // A path that names the opened folder itself, whatever happens to the names on the way.
  std::string Path() const;

 private:
  void Close();
  Descriptor fd_;
  std::string outputFolder_, relative_, failedAt_;
};

enum class Sameness { Same, Different, SourceUnread };
struct Comparison {
  Sameness result = Sameness::Different;
  int error = 0;  // errno, for SourceUnread
};

// Whether the regular file `existing` holds the same bytes as `source`. An existing name that
// is not a regular file (a link, a folder) or cannot be read is Different.
Comparison CompareFiles(const std::string& source, const std::string& existing);

// What tells files apart at a glance: the size and a hash of the last bytes of the regular
// file `path`. Two files unlike in it are not the same; two alike may still differ.
struct Likeness {
  bool regular = false;  // a regular file that could be read; when not, like no other
  std::uint64_t size = 0;
  std::uint64_t tail = 0;
  bool operator==(const Likeness&) const = default;
};
Likeness LikenessOf(const std::string& path);
// The same of the file open as `fd` (read with pread: its offset stays).
Likeness LikenessOf(int fd);

// The device of the file system that holds the folder `path`; 0 when it cannot be looked at.
std::uint64_t FolderDevice(const std::string& path);

// Whether anything has the name `path`: a file, a folder, a link even to nothing.
bool NameTaken(const std::string& path);

// Sets the last-write time of the file `path` (a link itself is never followed) to a moment
// of the local calendar, the access time left as it is. Returns 0 or the errno; EINVAL for a
// date that the calendar does not have (30 February, month 13).
int SetLastWriteLocal(const std::string& path, const LocalTime& t);

}  // namespace fotarel::platform
