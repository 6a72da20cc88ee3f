// SPDX-License-Identifier: GPL-3.0-or-later
// What a run asks of the disk that holds a folder it copies into: its room, the largest file
// its file system holds, a copy flushed alone, and a copy read back from the disk itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fotarel::platform {

struct DiskRoom {
  int error = 0;  // errno when the folder's file system could not be looked at
  std::uint64_t device = 0;
  std::uint64_t free = 0;   // bytes that a process other than root's may still take
  std::uint64_t block = 1;  // the unit in which files take room
  // The size of the largest file its file system holds, where that is less than any photo's
  // could reach.
  std::optional<std::uint64_t> largestFile;
};
DiskRoom RoomOf(const std::string& folder);

// 0 when new files can be made in `folder`, else the errno that making one would give:
// ENOENT, ENOTDIR for a file, EACCES.
int CanTakeFiles(const std::string& folder);
// Whether the two paths name one folder.
bool SameFolder(const std::string& a, const std::string& b);

// Whether a copy of the file `source` into `folder` would be a clone of it (a reflink, which
// shares its blocks and takes no room): both on one file system that clones (XFS, Btrfs).
// Tried with an unnamed file that vanishes again; false when anything refuses.
bool ClonesInto(const std::string& source, const std::string& folder);

// Whether the file system of `folder` logs a clone before any later change of its names (XFS),
// so that a name it gives a clone never reaches the disk without the clone.
bool LogsClonesInOrder(const std::string& folder);

// Flushes the file `path` to the disk alone, its name with it: 0 or the errno.
int FlushFile(const std::string& path);
// Removes the file `path`: 0 or the errno.
int RemoveFile(const std::string& path);

enum class ReadBack { Same, Different, CopyUnread, SourceUnread };
struct ReadBackResult {
  ReadBack result = ReadBack::Same;
  int error = 0;  // errno, for the two unread
};
// Whether `copy`, read back from its disk and not from the page cache (direct I/O, or its
// cached pages let go of first where the file system has no direct I/O), holds the bytes of
// `source`, which is read as any file is.
ReadBackResult CompareWithDisk(const std::string& source, const std::string& copy);

// The bytes of a source as they are read, in order, for a hash of the whole file.
using SeenBytes = std::function<void(const char* bytes, std::size_t n)>;

// Bytes of a file from `at` (a multiple of kDiskAlign), `length` of them or to its end.
struct ByteRange {
  std::uint64_t at = 0;
  std::uint64_t length = UINT64_MAX;
};

// CompareWithDisk for each of `copies` of one `source`, which is read from its disk once for
// all of them, past its cache too (the verification's second read of a card): their sizes,
// and the bytes in `range`. `results` gets one result for each copy. `seen`, when given, is
// shown the source's bytes in the range in order as they are read: every one of them when a
// copy is Same.
void CompareWithDisk(const std::string& source, const std::vector<std::string>& copies,
                     std::vector<ReadBackResult>& results, const SeenBytes& seen = {},
                     ByteRange range = {});

}  // namespace fotarel::platform
