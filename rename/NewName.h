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
  // The window's "More name pieces": the sub-seconds in two digits (hundredths, "00" when none
  // are stored), after the second.
  bool hundredths = false;
  bool Minus2 = false;
  bool FN = true;
  // After the name, each joined to what comes before by "_" unless that ends in "-" or "_":
  // the camera's own number of the file (the digits that end its name, IMG_0042 -> 0042),
  // the camera's model and the event's text, both made fit for a file name.
  bool number = false;
  bool model = false;
  bool eventPiece = false;
  std::string event;  // the text of "Event…", for the name and the date folders
  bool SUF = false;
  std::string suffix;  // the text of Edit4
};

// `text` fit to be a file name, or a part of one, on any disk a camera or an archive uses:
// no "/", no character that FAT or NTFS refuse (\ : * ? " < > |) and no control character,
// each of those as "_", and no blank or dot at either end. "Canon EOS 40D" stays as it is.
std::string FileNameSafe(std::string_view text);

// The sub-seconds as two digits: the stored digits are a fraction ("5" is half a second),
// "00" when none are stored.
std::string Hundredths(std::string_view subSeconds);

// `subSeconds` is the text of the subsec piece; only its digits go into the name. `model`: the
// camera's, as stored.
std::string ComposeNewName(const TPhotoTime& PhotoTime, const NameOptions& options,
                           std::string_view listedName, std::string_view subSeconds = {},
                           std::string_view model = {});

// The same without an extension, for the name `base` without its own: the part of the new
// name that the files of one shot share, each then with its own extension.
std::string ComposeNewStem(const TPhotoTime& PhotoTime, const NameOptions& options,
                           std::string_view base, std::string_view subSeconds = {},
                           std::string_view model = {});

// The example that the window shows for the options: 2006-08-30 18:42:11, IMAGE, ".JPG".
std::string ComposeExample(const NameOptions& options);

// A name that can only ever name a file inside the output folder: not empty, not "." or
// "..", no "/" and no zero byte.
bool IsValidFileName(std::string_view name);

}  // namespace fotarel
