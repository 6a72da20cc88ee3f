// SPDX-License-Identifier: GPL-3.0-or-later
// A real file system of its own for one test: an image file in a temporary folder, made
// with mkfs and mounted through a loop device. It can be shut down as a power cut would stop
// it, and mounted again, which replays its log. Needs root, loop devices and the tools; the
// test is told why not otherwise.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fotarel::test {

class LoopVolume {
 public:
  // `type`: "ext4", "xfs", or "exfat-fuse" (exFAT mounted through FUSE, as exfat-fuse
  // does). `folder`: an empty folder to hold the image and the mount. `options`: mount's -o,
  // if any. `imageFolder`: where the image goes, if not in `folder` (a FaultyDisk's).
  LoopVolume(std::string type, const std::string& folder, std::uint64_t bytes,
             std::string options = {}, const std::string& imageFolder = {});
  LoopVolume(const LoopVolume&) = delete;
  LoopVolume& operator=(const LoopVolume&) = delete;
  ~LoopVolume();

  // Empty when the volume is mounted; otherwise why it could not be.
  const std::string& why() const { return why_; }
  const std::string& mount() const { return mount_; }
  const std::string& image() const { return image_; }

  // Stops the file system at once, as FS_IOC_SHUTDOWN does: with `logFlushed`, what its log
  // holds reaches the disk and the data still in memory do not. Every later call on it fails.
  bool Shutdown(bool logFlushed);
  // Unmounts and mounts again; empty, or what failed.
  std::string Remount();
  // Where the bytes at `offset` of the file `path` on the volume lie in the image, or -1.
  std::int64_t ImageOffset(const std::string& path, std::uint64_t offset) const;
  // Where `bytes` first lie in the image, or -1: for file systems that do not map their files.
  std::int64_t FindInImage(const std::string& bytes) const;
  // Writes `bytes` into the image at `at`, behind the file system's back, as a disk that
  // changes a block does; empty, or what failed.
  std::string WriteImage(std::uint64_t at, const std::string& bytes) const;
  const std::string& device() const { return device_; }
  // From now on the disk fails each write to its free space past the first `keep` bytes of it,
  // as a disk whose store has run out does, and takes every other write. The image must lie
  // on a file system of its own (a tmpfs), which this fills. Empty, or what failed.
  std::string FailWritesPast(std::uint64_t keep);

 private:
  // Empty, or what failed; `out` gets what the tool printed.
  std::string Run(const std::string& tool, const std::vector<std::string>& args,
                  std::string* out = nullptr);
  bool Mounted() const;
  // Whether a file can be made on it: not so once it is shut down.
  bool TakesWrites() const;
  std::string Mount();

  std::string type_, scratch_, image_, mount_, options_, device_, why_;
};

// The bytes of a file as its disk holds them, read past the page cache (O_DIRECT).
std::string ReadFromDisk(const std::string& path);

// Lets go of the pages that memory holds of the file `path`, so that it is read from its disk
// next: a remount alone does not, while another test's copy of the mount keeps the file system.
void LetGoOfPages(const std::string& path);

// Gives the calling process a mount table of its own: the volumes it mounts from now on are
// seen by no other process, and those mounted elsewhere later are not seen by it. The copies
// of other tests' volumes that it would take along are let go of at once: a copy kept here
// would keep a volume that another test shuts down and mounts again in its shut-down state.
// Call it before any thread starts. False when the system does not allow it.
bool OwnMountTable();

// Why loop volumes of `type` cannot be made here, or empty when they can.
std::string WhyNoLoopVolume(const std::string& type);

}  // namespace fotarel::test
