// SPDX-License-Identifier: GPL-3.0-or-later
// The files of an import's input folder, listed once as the import starts, with what the
// listing saw and left out: the run works through the listed files, and what it promises
// counts the rest.
#pragma once

#include <cstdint>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "CaptureSource.h"
#include "Folders.h"

namespace fotarel {

// Which files of the input folder are listed.
struct ListingChoices {
  std::string mask = kJpegFilesMask;  // patterns separated by ";"
  bool subfolders = false;            // the folders below too
  // The paths below the input folder that the user chose; unset: every file the mask takes.
  std::optional<std::set<std::string>> selection;
  // Each file's size looked at as it is listed, which the room check before the first copy
  // needs; without, the sizes are 0.
  bool sizes = true;
};

// Which formats: the JPEGs, those whose capture time is read, or every file.
enum class FileKinds { Jpeg, Known, All };
std::string MaskOf(FileKinds kinds);

// One file of the listing, as it was listed.
struct ListedFile {
  std::uint32_t index = 0;  // its place in the listing
  std::string_view path;    // below the input folder, "/" between folders; held by the listing
  std::uint64_t size = 0;   // as it was listed
};

// The listed files, their paths in one block: 300,000 of them take their bytes and a dozen
// more each, not a string and its heap block each.
class ListedFiles {
 public:
  ListedFiles() = default;
  // `sizes` has one for each of `paths`, or none: the sizes were not looked at, and are 0.
  ListedFiles(platform::NameList paths, platform::GrowingBlock<std::uint64_t> sizes);

  std::size_t size() const { return paths_.size(); }
  bool empty() const { return paths_.empty(); }
  ListedFile operator[](std::size_t i) const {
    return {static_cast<std::uint32_t>(i), paths_.View(i),
            sizes_.size() == 0 ? 0 : sizes_.data()[i]};
  }
  const platform::NameList& paths() const { return paths_; }

  class Iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = ListedFile;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = ListedFile;
    Iterator(const ListedFiles* files, std::size_t i) : files_(files), i_(i) {}
    ListedFile operator*() const { return (*files_)[i_]; }
    Iterator& operator++() {
      ++i_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++i_;
      return before;
    }
    bool operator==(const Iterator& other) const { return i_ == other.i_; }

   private:
    const ListedFiles* files_;
    std::size_t i_;
  };
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, size()}; }

 private:
  platform::NameList paths_;
  platform::GrowingBlock<std::uint64_t> sizes_;
};

struct UnreadFolder {
  std::string folder;  // below the input folder
  int error = 0;
};

struct InputListing {
  int error = 0;  // errno when the input folder itself could not be read; all else is empty
  ListedFiles files;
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
