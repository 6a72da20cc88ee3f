// SPDX-License-Identifier: GPL-3.0-or-later
// The files of an import's input folder, listed once as the import starts, with what the
// listing saw and left out: the run works through the listed files, and what it promises
// counts the rest.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CaptureSource.h"

namespace fotarel {

// Which files of the input folder are listed.
struct ListingChoices {
  std::string mask = kJpegFilesMask;  // patterns separated by ";"
  bool subfolders = false;            // the folders below too
  // The paths below the input folder that the user chose; unset: every file the mask takes.
  std::optional<std::set<std::string>> selection;
};

// Which formats: the JPEGs, those whose capture time is read, or every file.
enum class FileKinds { Jpeg, Known, All };
std::string MaskOf(FileKinds kinds);

// One file of the listing, made as it is listed and passed down as it is.
struct ListedFile {
  std::uint32_t index = 0;  // its place in the listing
  std::string path;         // below the input folder, "/" between folders
  std::uint64_t size = 0;   // as it was listed
};

struct UnreadFolder {
  std::string folder;  // below the input folder
  int error = 0;
};

struct InputListing {
  int error = 0;  // errno when the input folder itself could not be read; all else is empty
  std::vector<ListedFile> files;
  // Beside the files, by paths below the input folder: files that the mask left out, files
  // that the selection left out, names beginning with "." (never listed), folders not
  // entered (links to folders, the folders copied into, and without subfolders every one),
  // and folders that could not be read.
  std::vector<std::string> leftOutByMask, leftOutBySelection, hidden, notEntered;
  // Files the camera wrote for its own use (IsCameraSystemFile) that the mask took: never
  // listed, so never copied, not even under a file time.
  std::vector<std::string> cameraFiles;
  std::vector<UnreadFolder> unread;
};

// The folders a run copies into, which its listing never enters: the copies of this run, or
// of an earlier one, are not among its photos.
std::vector<std::string> CopiedInto(const std::string& outputFolder,
                                    const std::vector<std::string>& backups);

// The listing of `folder` by `choices`; the folders of `leaveOut` (CopiedInto) are never
// entered.
InputListing ListInput(const std::string& folder, const ListingChoices& choices,
                       const std::vector<std::string>& leaveOut);

}  // namespace fotarel
