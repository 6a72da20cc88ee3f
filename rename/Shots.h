// SPDX-License-Identifier: GPL-3.0-or-later
// Shots: the files of one press of the shutter, which a run names together. A camera writes
// IMG_0002.CR2 and IMG_0002.JPG, a phone IMG_0002.HEIC, IMG_0002.MOV (its live photo) and
// IMG_0002.AAE, a drone DJI_0002.MP4 and its flight log DJI_0002.SRT, and editors add
// IMG_0002.XMP or IMG_0002.CR2.xmp: files of one folder whose names differ only in their
// extensions, letter case ignored. Two cameras name their sidecars otherwise: GoPro's
// GL010001.LRV belongs to GX010001.MP4 (or GH...), Sony's C0001M01.XML to C0001.MP4.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "Folders.h"

namespace fotarel {

// What a file is to its shot, by its extension. Also the order in which a shot's files are
// asked for its time: the RAW first, then the still, the video, and a sidecar that holds a
// date (a Canon THM is a small JPEG with Exif; a Sony clip's XML holds its time with the
// zone; an XMP file may hold one). Other sidecars hold none.
enum class ShotRole : std::uint8_t { Raw, Still, Video, Thm, ClipXml, Xmp, Sidecar, Other };

// The sidecar extensions (lower case, without the dot), listed with the known formats.
const std::vector<std::string_view>& SidecarExtensions();

// The role of a file name by its extension alone.
ShotRole RoleOf(std::string_view name);

struct ShotMember {
  std::uint32_t index;  // in the list
  // How many bytes at the end of the name are the file's own: ".CR2", or ".CR2.xmp" for the
  // sidecar of the CR2; the rest is the shot's.
  std::uint32_t tail;
  ShotRole role;
};

// The files of one shot, in the list's order; most shots are one file.
class Shot {
 public:
  explicit Shot(ShotMember single) : single_(single) {}
  Shot(const ShotMember* members, std::size_t size) : members_(members), size_(size) {}

  std::size_t size() const { return size_; }
  const ShotMember& operator[](std::size_t k) const { return members_ ? members_[k] : single_; }
  // The members (by their place in the shot) in the order they are asked for the shot's time.
  std::vector<std::size_t> TimeOrder() const;
  // Whether a member's content may give the shot's time: a photo, a video, THM or XMP.
  bool GivesTime(std::size_t k) const;

 private:
  const ShotMember* members_ = nullptr;
  ShotMember single_{};
  std::size_t size_ = 1;
};

// What a file's own content says of its moment, for telling apart the shots of one name.
struct OwnClock {
  std::int64_t face = 0;               // the clock's reading, as calendar seconds
  std::optional<std::int32_t> offset;  // seconds east of UTC, when the file states them
  bool header = false;                 // a movie header's time alone, the muxer's
  std::string_view model;              // the camera's, empty when the file names none
};

// The shots that the files of one name are. Files of one name join only when their own
// times agree and, where both name a camera, the cameras are the same: two bodies that count
// alike, or a phone and a camera, write IMG_0001 years apart. A movie header's time may be
// the camera's clock or UTC, so it joins a file of its shot within a zone's offset, and that
// file, the camera's own statement, names it. A file without a time of its own (a sidecar,
// a THM without Exif) joins the first shot.
struct ShotParts {
  std::vector<std::size_t> part;    // of each member, by its place in the shot
  std::vector<std::size_t> leader;  // of each part, the member whose time names it
};
ShotParts PartsOf(const Shot& shot, const std::vector<std::optional<OwnClock>>& clocks);

// The listed names grouped into shots. The shots are in the order of their first files in
// the list, each file in exactly one shot. A shot holds at least one photo or video; a
// sidecar whose photo is not listed, and a file of an extension that no camera writes, is a
// shot of its own, as is every file of a folder with nothing to group. With nothing to group
// in the whole list, the shots cost no memory beyond the list's.
class Shots {
 public:
  explicit Shots(const platform::NameList& names);
  Shots(const Shots&) = delete;
  Shots& operator=(const Shots&) = delete;

  std::size_t size() const { return units_.empty() ? names_.size() : units_.size(); }
  Shot operator[](std::size_t i) const;

 private:
  static constexpr std::uint32_t kGroup = 0x80000000u;  // a unit that is a group's number

  const platform::NameList& names_;
  // Each shot: a file's index, or kGroup | its group's number; empty when no file is grouped.
  std::vector<std::uint32_t> units_;
  std::vector<ShotMember> members_;    // of the groups, each group's in a row
  std::vector<std::uint32_t> starts_;  // where each group's members start, and the end
};

}  // namespace fotarel
