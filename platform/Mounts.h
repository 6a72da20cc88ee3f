// SPDX-License-Identifier: GPL-3.0-or-later
// The mounted volumes, the cards among them, a watch on the mount table, and a card's eject.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Descriptor.h"

namespace fotarel::platform {

struct Mount {
  std::string device;  // "/dev/sdb1"; pseudo file systems name no device file
  std::string folder;  // where it is mounted
  std::string type;    // "vfat", "exfat", "ext4", "fuseblk", ...
};

// The lines of a mount table as /proc/self/mounts gives them; its octal escapes ("\040" for a
// space) undone.
std::vector<Mount> ParseMounts(std::string_view table);
// The mount table now; empty when it cannot be read.
std::vector<Mount> ReadMounts();
// The mount that holds `path` (an absolute path of a folder that exists): the one with the
// longest folder above it, the later of two at one folder.
std::optional<Mount> MountOf(const std::vector<Mount>& mounts, const std::string& path);

// The mount that holds the folder `path` now, its links resolved; none when it is not there.
std::optional<Mount> MountOfFolder(const std::string& path);

// A camera's card: a mounted volume of a device with a DCIM folder at its top.
struct Card {
  Mount mount;
  std::string label;  // the volume's label, else the name of the folder it is mounted at
};
std::vector<Card> FindCards(const std::vector<Mount>& mounts);
// The label of the volume on `device`, from /dev/disk/by-label; empty when it has none.
std::string VolumeLabel(const std::string& device);

// Tells when a volume is mounted or unmounted: the kernel marks the mount table with POLLPRI
// at each change, so one descriptor to poll costs nothing while nothing changes.
class MountWatch {
 public:
  MountWatch();
  // The descriptor for an event loop to poll for POLLPRI (a Qt exception notifier); -1 when
  // the table could not be opened.
  int descriptor() const { return fd_.get(); }
  // Whether the table changed since the last look, waiting up to `milliseconds`.
  bool Changed(int milliseconds = 0);

 private:
  Descriptor fd_;
};

struct EjectResult {
  std::string error;           // empty when the card was unmounted
  bool throughUDisks = false;  // UDisks2 did it, rather than this process's own unmount
  bool poweredOff = false;     // its drive was powered off too, and can be taken out
};

// Unmounts the volume mounted at `folder` and powers its drive off through UDisks2 where it
// runs on the system bus (DBUS_SYSTEM_BUS_ADDRESS, where set, names the bus); where it does
// not run, or knows nothing of the device, unmounts it with this process's own rights.
EjectResult EjectCard(const Mount& card);

}  // namespace fotarel::platform
