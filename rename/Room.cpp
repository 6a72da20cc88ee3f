// SPDX-License-Identifier: GPL-3.0-or-later
#include "Room.h"

#include <cerrno>
#include <map>

#include "Files.h"
#include "System.h"

namespace fotarel {

namespace {

// A file system that the copies go to, and what they take of it.
struct Need {
  const Destination* first = nullptr;  // the first folder of the run on it
  std::uint64_t free = 0;
  std::uint64_t bytes = 0;
};

std::uint64_t InBlocks(std::uint64_t size, std::uint64_t block) {
  return (size + block - 1) / block * block;
}

// The listed files' bytes, as they would take room in each folder.
void AddListed(const ListedFiles& files, const std::vector<const Destination*>& destinations,
               std::map<std::uint64_t, Need>& needs) {
  for (const ListedFile file : files) {
    for (const Destination* d : destinations) {
      const platform::DiskRoom& room = d->room();
      // A clone shares its photo's blocks.
      if (room.error || d->clones() || (room.largestFile && file.size > *room.largestFile))
        continue;
      needs[room.device].bytes += InBlocks(file.size, room.block);
    }
  }
}

// MB of a million bytes: what is needed rounded up, what is free rounded down.
std::string NotEnough(const Need& need) {
  constexpr std::uint64_t kMb = 1000000;
  return "Not enough space in " + need.first->folder() + ": " +
         std::to_string((need.bytes + kMb - 1) / kMb) + " MB needed, " +
         std::to_string(need.free / kMb) + " MB free";
}

std::string FirstShort(const std::map<std::uint64_t, Need>& needs) {
  for (const auto& [device, need] : needs) {
    if (need.bytes > need.free) return NotEnough(need);
  }
  return {};
}

// The file systems of `destinations` that can be had, each with its free space.
std::map<std::uint64_t, Need> NeedsOf(const std::vector<const Destination*>& destinations) {
  std::map<std::uint64_t, Need> needs;
  for (const Destination* d : destinations) {
    const platform::DiskRoom& room = d->room();
    if (room.error) continue;  // a folder that is not there: each copy says so
    Need& need = needs[room.device];
    if (!need.first) need = {d, room.free, 0};
  }
  return needs;
}

// Why `folder` cannot take copies, or empty.
std::string WhyNot(const std::string& folder) {
  const int error = platform::CanTakeFiles(folder);
  if (error == 0) return {};
  if (error == ENOENT) return "does not exist";
  if (error == ENOTDIR) return "is not a folder";
  return "cannot take copies: " + platform::ErrorText(error);
}

}  // namespace

std::string CheckBackups(const std::string& outputFolder, const std::vector<std::string>& backups) {
  for (std::size_t i = 0; i < backups.size(); ++i) {
    const std::string& backup = backups[i];
    if (const std::string why = WhyNot(backup); !why.empty())
      return "The backup folder " + backup + " " + why;
    if (platform::SameFolder(backup, outputFolder))
      return "The backup folder " + backup + " is the output folder";
    for (std::size_t j = 0; j < i; ++j) {
      if (platform::SameFolder(backup, backups[j]))
        return "The backup folder " + backup + " is named twice";
    }
  }
  return {};
}

std::string CheckRoom(const ListedFiles& files, const std::vector<const Destination*>& destinations,
                      const std::function<std::vector<std::uint64_t>()>& plan) {
  std::map<std::uint64_t, Need> needs = NeedsOf(destinations);
  if (needs.empty()) return {};
  AddListed(files, destinations, needs);
  if (FirstShort(needs).empty()) return {};
  // Only what is not there already counts, as the run itself would find it.
  return CheckPlannedRoom(destinations, plan());
}

std::string CheckPlannedRoom(const std::vector<const Destination*>& destinations,
                             const std::vector<std::uint64_t>& bytes) {
  std::map<std::uint64_t, Need> needs = NeedsOf(destinations);
  for (std::size_t i = 0; i < destinations.size() && i < bytes.size(); ++i) {
    const Destination& d = *destinations[i];
    if (!d.room().error && !d.clones()) needs[d.room().device].bytes += bytes[i];
  }
  return FirstShort(needs);
}

}  // namespace fotarel
