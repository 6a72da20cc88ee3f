// SPDX-License-Identifier: GPL-3.0-or-later
// Input folders of real photos for the window's runs, copied from the corpus at run time.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "TempDir.h"

namespace fotarel::test {

inline const std::string kFormatsCorpus = FOTAREL_FORMATS_DIR;

// A camera card: DCIM with a Canon and an Apple folder under the cameras' own names, a CR3, a
// HEIC, a MOV and a burst of two JPEGs taken in the same second, a JPEG of another camera;
// a hidden folder of the camera's own that is never imported.
inline void MakeCard(const std::string& card) {
  namespace fs = std::filesystem;
  const std::map<std::string, std::string> files = {
      {"DCIM/100CANON/IMG_0001.CR3", kFormatsCorpus + "/Canon_EOS-R6_pruned.cr3"},
      {"DCIM/100CANON/IMG_0002.JPG", std::string(FOTAREL_CORPUS_DIR) + "/Canon_40D.jpg"},
      {"DCIM/101APPLE/IMG_3579.HEIC", kFormatsCorpus + "/Apple_iPhoneXR_IMG_3579_burst.heic"},
      {"DCIM/101APPLE/IMG_3580.JPG", kFormatsCorpus + "/Apple_iPhoneXR_IMG_3580_burst.jpg"},
      {"DCIM/101APPLE/IMG_3581.JPG", kFormatsCorpus + "/Apple_iPhoneXR_IMG_3581_burst.jpg"},
      {"DCIM/101APPLE/IMG_3589.MOV", kFormatsCorpus + "/Apple_iPhoneXR_IMG_3589_live.mov"},
      {"DCIM/.thumbs/IMG_0001.JPG", std::string(FOTAREL_CORPUS_DIR) + "/Canon_40D.jpg"},
  };
  for (const auto& [name, from] : files) {
    const fs::path to = fs::path(card) / name;
    fs::create_directories(to.parent_path());
    fs::copy_file(from, to);
  }
}

// Every file of a corpus folder, side by side as a card reader shows them.
inline void CopyFiles(const std::string& from, const std::string& to) {
  namespace fs = std::filesystem;
  fs::create_directories(to);
  for (const auto& entry : fs::directory_iterator(from))
    if (entry.is_regular_file())
      fs::copy_file(entry.path(), fs::path(to) / entry.path().filename());
}

// The files of a folder and below, by path, with their last-write time and bytes.
inline std::map<std::string, std::string> Tree(const std::string& folder) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      files[entry.path().lexically_relative(folder).string()] =
          std::to_string(LastWriteSeconds(entry.path())) + " " + ReadFile(entry.path());
  return files;
}

}  // namespace fotarel::test
