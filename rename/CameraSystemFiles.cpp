// SPDX-License-Identifier: GPL-3.0-or-later
#include "CameraSystemFiles.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <vector>

namespace fotarel {

namespace {

// The camera's own files, from what cameras write beside their photos and videos:
// - Canon: DCIM/CANONMSC/M0100.CTG (the catalogue of each folder); EOS models also EOSMISC.
// - DPOF print orders and a camera's settings: MISC/ (AUTPRINT.MRK; GoPro's version.txt;
//   DJI's thumbnails and logs).
// - AVCHD (Sony, Panasonic, Canon camcorders): PRIVATE/AVCHD/BDMV/ INDEX.BDM, MOVIEOBJ.BDM,
//   PLAYLIST/*.MPL, CLIPINF/*.CPI and BACKUP/ (copies of those), AVCHDTN/ (THUMB.TDT,
//   THUMB.TID); the clips themselves are STREAM/*.MTS, which are videos.
// - Sony XAVC: PRIVATE/M4ROOT/ MEDIAPRO.XML, STATUS.BIN, THMBNL/, GENERAL/, SUB/ (proxies);
//   older models AVF_INFO/ (AVIN0001.INP, .INT, .BNP) and PRIVATE/SONY/. Each clip's
//   CLIP/C0001M01.XML holds its time and zone: the clip's sidecar, copied with it.
// - Panasonic: PRIVATE/PANA_GRP/; Nikon: NIKON001.DSC and NC_FLLST.DAT at the top.
// - What computers leave on a card they had mounted: System Volume Information, .Trashes,
//   .Spotlight-V100, .fseventsd, .DS_Store, Thumbs.db, ._ files (AppleDouble).
constexpr std::array<std::string_view, 12> kExtensions{"ctg", "cpi", "mpl", "bdm", "tdt", "tid",
                                                       "bnp", "inp", "int", "mrk", "dsc", "ind"};
constexpr std::array<std::string_view, 6> kNames{"status.bin", "mediapro.xml", "nc_fllst.dat",
                                                 ".ds_store",  "thumbs.db",    "desktop.ini"};
constexpr std::array<std::string_view, 14> kFolders{"misc",
                                                    "canonmsc",
                                                    "eosmisc",
                                                    "thmbnl",
                                                    "avf_info",
                                                    "avchdtn",
                                                    "clipinf",
                                                    "playlist",
                                                    "pana_grp",
                                                    ".trashes",
                                                    ".spotlight-v100",
                                                    ".fseventsd",
                                                    "system volume information",
                                                    ".temporaryitems"};
// Folders that are the camera's only inside the named one.
struct Inside {
  std::string_view folder, parent;
};
constexpr std::array<Inside, 4> kFoldersInside{
    {{"backup", "bdmv"}, {"general", "m4root"}, {"sub", "m4root"}, {"sony", "private"}}};

std::string Lower(std::string_view s) {
  std::string lower(s);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// The parts of a path, lower case, empty ones left out.
std::vector<std::string> Parts(std::string_view path) {
  std::vector<std::string> parts;
  for (std::size_t start = 0; start <= path.size();) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    if (end > start) parts.push_back(Lower(path.substr(start, end - start)));
    start = end + 1;
  }
  return parts;
}

template <class List>
bool In(const List& list, std::string_view s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

bool SystemFolderAt(const std::vector<std::string>& parts, std::size_t i) {
  if (In(kFolders, parts[i])) return true;
  for (const Inside& rule : kFoldersInside) {
    if (parts[i] == rule.folder && i > 0 && parts[i - 1] == rule.parent) return true;
  }
  return false;
}

bool AnySystemFolder(const std::vector<std::string>& parts, std::size_t folders) {
  for (std::size_t i = 0; i < folders; ++i) {
    if (SystemFolderAt(parts, i)) return true;
  }
  return false;
}

}  // namespace

bool IsCameraSystemFile(std::string_view path) {
  const std::vector<std::string> parts = Parts(path);
  if (parts.empty()) return false;
  const std::string& name = parts.back();
  if (AnySystemFolder(parts, parts.size() - 1)) return true;
  if (In(kNames, name) || name.starts_with("._")) return true;
  const std::size_t dot = name.rfind('.');
  return dot != std::string::npos && dot > 0 &&
         In(kExtensions, std::string_view(name).substr(dot + 1));
}

bool IsCameraSystemFolder(std::string_view path) {
  const std::vector<std::string> parts = Parts(path);
  return AnySystemFolder(parts, parts.size());
}

}  // namespace fotarel
