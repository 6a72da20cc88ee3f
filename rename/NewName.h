// SPDX-License-Identifier: GPL-3.0-or-later
// The new file name: optional pieces in a fixed order, then the original extension.
#pragma once

#include <string>
#include <string_view>

#include "PhotoTime.h"

namespace fotarel {

// Which pieces are on, named after the window's check boxes, with their defaults.
struct NameOptions {
  bool PRE = false;
  std::string prefix;  // the text of Edit3
  bool YY = true;
  bool MM = true;
  bool DD = true;
  bool Minus1 = true;
  bool HH = false;
  bool MIN = false;
  bool SS = false;
  bool subsec = false;  // SubSecTimeOriginal's digits: fotarel-cli's alone, the window has no box
  bool Minus2 = false;
  bool FN = true;
  bool SUF = false;
  std::string suffix;  // the text of Edit4
};

// `subSeconds` is the text of the subsec piece; only its digits go into the name.
std::string ComposeNewName(const TPhotoTime& PhotoTime, const NameOptions& options,
                           std::string_view listedName, std::string_view subSeconds = {});

// The same without an extension, for the name `base` without its own: the part of the new
// name that the files of one shot share, each then with its own extension.
std::string ComposeNewStem(const TPhotoTime& PhotoTime, const NameOptions& options,
                           std::string_view base, std::string_view subSeconds = {});

// The example that the window shows for the options: 2006-08-30 18:42:11, IMAGE, ".JPG".
std::string ComposeExample(const NameOptions& options);

// A name that can only ever name a file inside the output folder: not empty, not "." or
// "..", no "/" and no zero byte.
bool IsValidFileName(std::string_view name);

}  // namespace fotarel
