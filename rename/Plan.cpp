// SPDX-License-Identifier: GPL-3.0-or-later
#include "Plan.h"

#include <cstdio>
#include <map>

#include "Disk.h"
#include "Summary.h"
#include "System.h"

namespace fotarel {

namespace {

std::string Files(int n) {
  return WithThousands(n) + (n == 1 ? " file" : " files");
}

// The folder as the user gave it, without the slashes that end it.
std::string FolderName(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::string FolderLine(const DestinationSummary& d, std::uint64_t takenOnDisk,
                       const platform::DiskRoom& room) {
  std::string line =
      FolderName(d.folder) + ": " + Files(d.copied) + ", " + SizeText(d.bytes) + " to copy";
  if (room.error != 0) return line + ", free room unknown: " + platform::ErrorText(room.error);
  line += ", " + SizeText(room.free) + " free";
  if (takenOnDisk > d.bytes)
    line += " (" + SizeText(takenOnDisk) + " with the other folders there)";
  if (takenOnDisk > room.free) line += ", not enough room";
  return line;
}

}  // namespace

std::string SizeText(std::uint64_t bytes) {
  constexpr double kK = 1e3, kM = 1e6, kG = 1e9;
  char text[32];
  const double b = static_cast<double>(bytes);
  if (bytes < 1000)
    std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
  else if (b < kM)
    std::snprintf(text, sizeof text, "%.0f kB", b / kK);
  else if (b < kG)
    std::snprintf(text, sizeof text, "%.1f MB", b / kM);
  else
    std::snprintf(text, sizeof text, "%.1f GB", b / kG);
  return text;
}

std::vector<std::string> PlanLines(const RunSummary& run) {
  std::vector<std::string> lines;
  const bool dateFolders = run.plan.size() > 1 || (run.plan.size() == 1 && !run.plan.count(""));
  if (dateFolders) {
    lines.push_back("Date folders to fill: " +
                    WithThousands(static_cast<long long>(run.plan.size())));
    for (const auto& [folder, plan] : run.plan)
      lines.push_back("  " + (folder.empty() ? "." : folder) + ": " + Files(plan.files) + ", " +
                      SizeText(plan.bytes));
  }
  std::vector<const DestinationSummary*> all{&run};
  for (const DestinationSummary& backup : run.backups) all.push_back(&backup);
  std::vector<platform::DiskRoom> rooms;
  std::map<std::uint64_t, std::uint64_t> takenOnDevice;
  for (const DestinationSummary* d : all) {
    rooms.push_back(platform::RoomOf(d->folder.empty() ? "." : d->folder));
    if (rooms.back().error == 0) takenOnDevice[rooms.back().device] += d->bytes;
  }
  for (std::size_t i = 0; i < all.size(); ++i) {
    const std::uint64_t taken = rooms[i].error == 0 ? takenOnDevice[rooms[i].device] : 0;
    lines.push_back(FolderLine(*all[i], taken, rooms[i]));
  }
  return lines;
}

}  // namespace fotarel
