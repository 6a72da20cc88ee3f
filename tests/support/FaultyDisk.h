// SPDX-License-Identifier: GPL-3.0-or-later
// A disk that fails as cards and old disks do, under a real file system: a folder of the
// fotarel-faulty-disk-fs FUSE file system (direct I/O, so every read and write reaches it),
// where a LoopVolume keeps its image. Its faults are set while the volume is mounted: writes
// dropped, flipped or failed from an offset of the image on, reads failed, or wrong once.
// Needs root, /dev/fuse and libfuse3; the test is told why not otherwise.
#pragma once

#include <cstdint>
#include <string>

namespace fotarel::test {

class FaultyDisk {
 public:
  // `folder`: an empty folder for the image store and the mount.
  explicit FaultyDisk(const std::string& folder);
  FaultyDisk(const FaultyDisk&) = delete;
  FaultyDisk& operator=(const FaultyDisk&) = delete;
  ~FaultyDisk();

  // Empty when mounted; otherwise why it could not be.
  const std::string& why() const { return why_; }
  // Where the images go.
  const std::string& folder() const { return mount_; }

  // Replaces the faults in force (the lines of fotarel-faulty-disk-fs's ".faults", e.g.
  // "drop-writes 1048576"); empty, or what failed. Set("") clears them.
  std::string Set(const std::string& faults);
  // The faults in force and how often each struck.
  std::string State() const;

  // The image offset from which on nothing yet written lies: the end of the image's store
  // as far as it holds data, rounded up to `block`. Writes past it are a new file's.
  static std::uint64_t EndOfData(const std::string& image, std::uint64_t block = 1 << 20);

 private:
  std::string store_, mount_, why_;
  int pid_ = -1;
};

}  // namespace fotarel::test
