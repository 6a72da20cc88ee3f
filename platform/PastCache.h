// SPDX-License-Identifier: GPL-3.0-or-later
// Reading files from their disks rather than from memory, for the verification: a copy read
// back from the page cache is what was written, not what the disk holds, and a photo read
// again from the card's cache repeats a bad first read. Also whether a folder lies on a
// card's own disk, which formatting the card would wipe.
#pragma once

#include <cstdint>
#include <string>

namespace fotarel::platform {

enum class PastCache {
  Direct,  // direct I/O, or a page cache that lets go of a flushed file (tmpfs: memory is the
           // store)
  Device,  // FUSE over a device or image this process can open: that one's cache is let go of
  None,    // FUSE over what this process cannot reach (a device it may not open, the network,
           // the daemon's memory): its reads may all come from memory
};

struct DiskReach {
  PastCache way = PastCache::Direct;
  std::string device;  // for Device: the block device or image under the FUSE file system
  int error = 0;       // errno when the folder could not be looked at
};

// How files in `folder` can be read from its disk. FUSE passes direct reads on to its
// daemon, which may well answer them from its device's page cache (exfat-fuse does): the
// reads reach the disk only when that cache is let go of too.
DiskReach ReachOf(const std::string& folder);

// Flushes and lets go of what memory holds of the device under `reach` (Device only), so that
// the reads that follow come from the disk: 0 or the errno.
int LetGoOfDevice(const DiskReach& reach);

// For the file `path` open as `fd`: on FUSE, LetGoOfDevice of its folder's reach (a file
// elsewhere costs one fstatfs). 0 or the errno.
int LetGoOfFuseDevice(int fd, const std::string& path);

// The file `path` opened to be read from its disk: with O_DIRECT where the file system takes
// it, else with its pages let go of (flushed first, as they are). -1 with errno set. Reads
// need a buffer and lengths aligned to kDiskAlign; only the last read comes back short.
int OpenFromDisk(const std::string& path);
constexpr std::size_t kDiskAlign = 4096;

// Whether formatting the disk that holds `card` would wipe `folder`: one file system, or a
// loop device over the same image, or over an image on the card.
bool OnTheDiskOf(const std::string& folder, const std::string& card);

}  // namespace fotarel::platform
