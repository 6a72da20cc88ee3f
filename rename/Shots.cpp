// SPDX-License-Identifier: GPL-3.0-or-later
#include "Shots.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "Capture.h"

namespace fotarel {

namespace {

constexpr std::array<std::pair<std::string_view, ShotRole>, 7> kSidecars{
    {{"xmp", ShotRole::Xmp},
     {"thm", ShotRole::Thm},
     {"xml", ShotRole::ClipXml},
     {"aae", ShotRole::Sidecar},
     {"lrv", ShotRole::Sidecar},
     {"wav", ShotRole::Sidecar},
     {"srt", ShotRole::Sidecar}}};

char Folded(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// An extension of up to four letters, folded, in one number: every known one is that short.
std::uint32_t Packed(std::string_view extension) {
  if (extension.empty() || extension.size() > 4) return 0;
  std::uint32_t packed = 0;
  for (const char c : extension) packed = packed << 8 | static_cast<unsigned char>(Folded(c));
  return packed;
}

// The role of each known extension, sorted by its packed form: the run looks up every name.
const std::vector<std::pair<std::uint32_t, ShotRole>>& Roles() {
  static const std::vector<std::pair<std::uint32_t, ShotRole>> kRoles = [] {
    std::vector<std::pair<std::uint32_t, ShotRole>> roles;
    for (const capture::KnownFormat& format : capture::KnownFormats()) {
      const ShotRole role = format.kind == capture::MediaKind::Raw     ? ShotRole::Raw
                            : format.kind == capture::MediaKind::Still ? ShotRole::Still
                                                                       : ShotRole::Video;
      roles.emplace_back(Packed(format.extension), role);
    }
    for (const auto& [extension, role] : kSidecars) roles.emplace_back(Packed(extension), role);
    std::sort(roles.begin(), roles.end());
    return roles;
  }();
  return kRoles;
}

ShotRole RoleOfExtension(std::string_view extension) {
  const std::uint32_t packed = Packed(extension);
  if (packed == 0) return ShotRole::Other;
  const auto& roles = Roles();
  const auto it = std::lower_bound(roles.begin(), roles.end(), std::pair(packed, ShotRole::Raw));
  return it != roles.end() && it->first == packed ? it->second : ShotRole::Other;
}

bool IsMedia(ShotRole role) {
  return role <= ShotRole::Video;
}

// What a listed name brings to its shot.
struct Key {
  ShotRole role = ShotRole::Other;
  std::size_t folder = 0;  // the bytes of the folder part, with its "/"
  std::size_t stem = 0;    // the bytes of folder and stem: the shot's part of the name
  std::uint32_t tail = 0;  // the file's own bytes after them
  // A sidecar of one file of the shot (IMG_0002.CR2.xmp): the bytes of that file's extension.
  std::uint32_t inner = 0;
};

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Sony's clip XML, C0001M01.XML: the clip's stem, then "M" and two digits.
bool IsClipXmlStem(std::string_view stem) {
  return stem.size() > 3 && Folded(stem[stem.size() - 3]) == 'm' &&
         IsDigit(stem[stem.size() - 2]) && IsDigit(stem[stem.size() - 1]);
}

Key KeyOf(std::string_view name) {
  Key key;
  key.folder = name.size() - platform::LastPart(name).size();
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot < key.folder) return key;
  key.role = RoleOfExtension(name.substr(dot + 1));
  key.stem = dot;
  // Only a clip's XML is a sidecar; another XML file is none of a camera's.
  if (key.role == ShotRole::ClipXml) {
    if (!IsClipXmlStem(name.substr(key.folder, dot - key.folder))) {
      key.role = ShotRole::Other;
      return key;
    }
    key.stem = dot - 3;
    key.tail = static_cast<std::uint32_t>(name.size() - key.stem);
    return key;
  }
  if (key.role >= ShotRole::Thm && key.role != ShotRole::Other && dot > key.folder) {
    const std::size_t inner = name.rfind('.', dot - 1);
    if (inner != std::string_view::npos && inner >= key.folder &&
        IsMedia(RoleOfExtension(name.substr(inner + 1, dot - inner - 1)))) {
      key.stem = inner;
      key.inner = static_cast<std::uint32_t>(dot - inner);
    }
  }
  key.tail = static_cast<std::uint32_t>(name.size() - key.stem);
  return key;
}

// GoPro's files of one recording share its number, not their first letters: GX010001.MP4
// (or GH...) and its low-resolution copy GL010001.LRV, its THM. The names of the videos that
// such a sidecar may belong to, in `stems`, when `name` is one.
bool GoProVideoStems(std::string_view name, const Key& key, std::string (&stems)[2]) {
  if (key.role != ShotRole::Sidecar && key.role != ShotRole::Thm) return false;
  const std::string_view stem = name.substr(key.folder, key.stem - key.folder);
  if (stem.size() != 8 || Folded(stem[0]) != 'g' ||
      std::string_view("lhx").find(Folded(stem[1])) == std::string_view::npos ||
      !std::all_of(stem.begin() + 2, stem.end(), IsDigit))
    return false;
  const std::string folder(name.substr(0, key.folder)), number(stem.substr(2));
  stems[0] = folder + "GX" + number;
  stems[1] = folder + "GH" + number;
  return true;
}

// The folder as it is and the stem folded: what names a video to its sidecars.
std::string VideoKey(std::string_view folder, std::string_view stem) {
  std::string key(folder);
  for (const char c : stem) key += Folded(c);
  return key;
}

// The sidecars whose names differ from their video's by more than the extension, by the
// index of that video: a GoPro's GL010001.LRV, a Sony clip's C0001M01.XML. `aliased` marks
// them. Costs nothing beyond a look at each name when the list holds none.
std::map<std::uint32_t, std::vector<ShotMember>> SidecarsNamedApart(
    const platform::NameList& names, std::vector<bool>& aliased) {
  std::vector<std::pair<ShotMember, std::vector<std::string>>> wanted;
  for (std::uint32_t i = 0; i < names.size(); ++i) {
    const std::string_view name = names.View(i);
    const Key key = KeyOf(name);
    std::string stems[2];
    if (key.role == ShotRole::ClipXml) {
      wanted.push_back({{i, key.tail, key.role}, {VideoKey(name.substr(0, key.folder),
                                                          name.substr(key.folder, key.stem - key.folder))}});
    } else if (GoProVideoStems(name, key, stems)) {
      std::vector<std::string> keys;
      for (const std::string& stem : stems)
        keys.push_back(VideoKey(stem.substr(0, key.folder), std::string_view(stem).substr(key.folder)));
      wanted.push_back({{i, key.tail, key.role}, std::move(keys)});
    }
  }
  std::map<std::uint32_t, std::vector<ShotMember>> sidecars;
  if (wanted.empty()) return sidecars;
  std::map<std::string, std::uint32_t> videos;
  for (std::uint32_t i = 0; i < names.size(); ++i) {
    const std::string_view name = names.View(i);
    const Key key = KeyOf(name);
    if (key.role == ShotRole::Video)
      videos.emplace(VideoKey(name.substr(0, key.folder), name.substr(key.folder, key.stem - key.folder)), i);
  }
  for (const auto& [member, keys] : wanted) {
    for (const std::string& key : keys) {
      const auto video = videos.find(key);
      if (video == videos.end()) continue;
      sidecars[video->second].push_back(member);
      aliased[member.index] = true;
      break;
    }
  }
  return sidecars;
}

// The same folder, byte for byte (folders that differ in case are two on this system), and
// the same stem, letter case ignored.
bool SameShot(std::string_view a, const Key& ka, std::string_view b, const Key& kb) {
  return ka.folder == kb.folder && ka.stem == kb.stem &&
         a.substr(0, ka.folder) == b.substr(0, kb.folder) &&
         platform::EqualIgnoringCase(a.substr(ka.folder, ka.stem - ka.folder),
                                     b.substr(kb.folder, kb.stem - kb.folder));
}

// The folders of a listed name with their final "/", or nothing.
std::string_view FolderPart(std::string_view name) {
  return name.substr(0, name.size() - platform::LastPart(name).size());
}

// Whether the names of each folder stand together in the list, in the order of
// LessIgnoringCase, as a folder's listing or a tree's gives them. Then all the names that
// begin with a given folder, stem and "." stand together too.
bool SortedByFolder(const platform::NameList& names) {
  std::set<std::string_view> left;  // the folders whose names are behind
  std::string_view previous = names.View(0), folder = FolderPart(previous);
  for (std::size_t i = 1; i < names.size(); ++i) {
    const std::string_view name = names.View(i), here = FolderPart(name);
    if (here == folder) {
      if (platform::LessIgnoringCase(name, previous)) return false;
    } else if (!left.insert(folder).second || left.contains(here)) {
      return false;
    } else {
      folder = here;
    }
    previous = name;
  }
  return true;
}

// The indices of the names in the order of LessIgnoringCase.
std::vector<std::uint32_t> SortedOrder(const platform::NameList& names) {
  std::vector<std::uint32_t> order(names.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return platform::LessIgnoringCase(names.View(a), names.View(b));
  });
  return order;
}

// The part of a file's name that is its own: ".CR2", ".CR2.xmp".
std::string_view OwnPart(const platform::NameList& names, const ShotMember& m) {
  const std::string_view name = names.View(m.index);
  return name.substr(name.size() - m.tail);
}

// A group whose files share an extension but for its letters' case (IMG_0002.JPG and
// img_0002.JPG) holds two photos: it is split by the stems' exact letters.
bool OneExtensionTwice(const platform::NameList& names, const std::vector<ShotMember>& group) {
  for (std::size_t i = 0; i < group.size(); ++i) {
    for (std::size_t j = i + 1; j < group.size(); ++j) {
      if (platform::EqualIgnoringCase(OwnPart(names, group[i]), OwnPart(names, group[j])))
        return true;
    }
  }
  return false;
}

std::vector<std::vector<ShotMember>> Split(const platform::NameList& names,
                                           std::vector<ShotMember> group) {
  if (!OneExtensionTwice(names, group)) return {std::move(group)};
  const auto stem = [&](const ShotMember& m) {
    const std::string_view name = names.View(m.index);
    return name.substr(0, name.size() - m.tail);
  };
  std::vector<std::vector<ShotMember>> parts;
  for (const ShotMember& m : group) {
    auto part = std::find_if(parts.begin(), parts.end(),
                             [&](const auto& p) { return stem(p.front()) == stem(m); });
    if (part == parts.end()) {
      parts.push_back({m});
    } else {
      part->push_back(m);
    }
  }
  return parts;
}

// The files of a group that are one shot: a sidecar of one file (IMG_0002.CR2.xmp) only
// beside that file, and a shot only with a photo or a video in it. Files whose names still
// differ only in the letters' case of one extension (IMG_0002.JPG, IMG_0002.jpg) are each a
// photo of their own, as they were before shots.
std::vector<ShotMember> Kept(const platform::NameList& names,
                             const std::vector<ShotMember>& group) {
  const auto media = [&](const ShotMember& m) { return IsMedia(m.role); };
  std::vector<ShotMember> kept;
  for (const ShotMember& m : group) {
    const std::string_view name = names.View(m.index);
    const Key key = KeyOf(name);
    const bool beside =
        key.inner == 0 || std::any_of(group.begin(), group.end(), [&](const ShotMember& o) {
          return media(o) && o.tail == key.inner &&
                 platform::EqualIgnoringCase(OwnPart(names, o), name.substr(key.stem, key.inner));
        });
    if (beside) kept.push_back(m);
  }
  if (kept.size() < 2 || std::none_of(kept.begin(), kept.end(), media)) return {};
  if (OneExtensionTwice(names, kept)) return {};
  return kept;
}

}  // namespace

const std::vector<std::string_view>& SidecarExtensions() {
  static const std::vector<std::string_view> kExtensions = [] {
    std::vector<std::string_view> extensions;
    for (const auto& sidecar : kSidecars) extensions.push_back(sidecar.first);
    return extensions;
  }();
  return kExtensions;
}

ShotRole RoleOf(std::string_view name) {
  return KeyOf(name).role;
}

std::vector<std::size_t> Shot::TimeOrder() const {
  // A few files: each goes after those of its role and of the roles before.
  std::vector<std::size_t> order;
  order.reserve(size_);
  for (std::size_t k = 0; k < size_; ++k) {
    const auto after = std::upper_bound(
        order.begin(), order.end(), (*this)[k].role,
        [this](ShotRole role, std::size_t other) { return role < (*this)[other].role; });
    order.insert(after, k);
  }
  return order;
}

bool Shot::GivesTime(std::size_t k) const {
  return size_ == 1 || (*this)[k].role <= ShotRole::Xmp;
}

namespace {

// Files of one shot whose times are this far apart, or less, are of one moment. A live
// photo's movie starts before its still: the corpus's (IMG_3589) by 1.06 s (HEIC 10:03:48.064,
// MOV 10:03:47, both -06:00); a RAW and its JPEG, a movie and its THM, share the second.
constexpr std::int64_t kSameMoment = 3;
// A movie header's time is UTC or the camera's clock, and the zones lie up to 14 hours from
// UTC (UTC+14 in Kiribati; UTC-12 the farthest west).
constexpr std::int64_t kHeaderSpread = 14 * 3600 + kSameMoment;

std::int64_t Apart(std::int64_t a, std::int64_t b) {
  return a > b ? a - b : b - a;
}

bool Agree(const OwnClock& leader, const OwnClock& c) {
  if (!leader.model.empty() && !c.model.empty() && leader.model != c.model) return false;
  if (c.header && !leader.header) return Apart(leader.face, c.face) <= kHeaderSpread;
  if (leader.offset && c.offset)
    return Apart(leader.face - *leader.offset, c.face - *c.offset) <= kSameMoment;
  return Apart(leader.face, c.face) <= kSameMoment;
}

}  // namespace

ShotParts PartsOf(const Shot& shot, const std::vector<std::optional<OwnClock>>& clocks) {
  ShotParts parts;
  parts.part.assign(shot.size(), 0);
  const std::vector<std::size_t> order = shot.TimeOrder();
  // The files' own statements first, so that a movie header's time leads no shot that has one.
  for (const bool header : {false, true}) {
    for (const std::size_t k : order) {
      if (!clocks[k] || clocks[k]->header != header) continue;
      const auto joined = std::find_if(parts.leader.begin(), parts.leader.end(),
                                       [&](std::size_t l) { return Agree(*clocks[l], *clocks[k]); });
      parts.part[k] = static_cast<std::size_t>(joined - parts.leader.begin());
      if (joined == parts.leader.end()) parts.leader.push_back(k);
    }
  }
  return parts;
}

Shots::Shots(const platform::NameList& names) : names_(names) {
  if (names.size() < 2) return;
  // In the order of the names, the files of a shot all begin with its folder, stem and ".":
  // they stand together with at most other names of that beginning between them, so that
  // each name is looked at beside its neighbours alone. A list in another order is looked
  // at in that order.
  std::vector<std::uint32_t> order;
  if (!SortedByFolder(names)) order = SortedOrder(names);
  const auto at = [&](std::size_t p) {
    return order.empty() ? static_cast<std::uint32_t>(p) : order[p];
  };
  std::vector<bool> seen(names.size(), false), grouped(names.size(), false);
  std::vector<bool>& aliased = seen;  // a sidecar named apart is seen with its video
  const auto apart = SidecarsNamedApart(names, aliased);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> firsts;  // (first file, group)
  for (std::size_t p = 0; p < names.size(); ++p) {
    const std::uint32_t i = at(p);
    const std::string_view name = names.View(i);
    const Key key = KeyOf(name);
    if (seen[i] || key.role == ShotRole::Other) continue;
    const std::string_view start = name.substr(0, key.stem + 1);  // with its "."
    std::vector<ShotMember> group{{i, key.tail, key.role}};
    for (std::size_t q = p + 1; q < names.size(); ++q) {
      const std::uint32_t j = at(q);
      const std::string_view other = names.View(j);
      if (other.size() < start.size() ||
          !platform::EqualIgnoringCase(other.substr(0, start.size()), start))
        break;
      const Key otherKey = KeyOf(other);
      if (seen[j] || otherKey.role == ShotRole::Other || !SameShot(name, key, other, otherKey))
        continue;
      seen[j] = true;
      group.push_back({j, otherKey.tail, otherKey.role});
    }
    for (std::size_t m = 0, n = group.size(); m < n; ++m) {
      if (const auto sidecars = apart.find(group[m].index); sidecars != apart.end())
        group.insert(group.end(), sidecars->second.begin(), sidecars->second.end());
    }
    if (group.size() < 2) continue;
    std::sort(group.begin(), group.end(),
              [](const ShotMember& a, const ShotMember& b) { return a.index < b.index; });
    for (const std::vector<ShotMember>& part : Split(names, std::move(group))) {
      const std::vector<ShotMember> shot = Kept(names, part);
      if (shot.empty()) continue;
      firsts.emplace_back(shot.front().index, static_cast<std::uint32_t>(starts_.size()));
      starts_.push_back(static_cast<std::uint32_t>(members_.size()));
      for (const ShotMember& m : shot) {
        grouped[m.index] = true;
        members_.push_back(m);
      }
    }
  }
  if (firsts.empty()) return;
  starts_.push_back(static_cast<std::uint32_t>(members_.size()));
  std::sort(firsts.begin(), firsts.end());
  auto next = firsts.begin();
  for (std::uint32_t i = 0; i < names.size(); ++i) {
    if (next != firsts.end() && next->first == i) {
      units_.push_back(kGroup | next->second);
      ++next;
    } else if (!grouped[i]) {
      units_.push_back(i);
    }
  }
}

Shot Shots::operator[](std::size_t i) const {
  const std::uint32_t unit = units_.empty() ? static_cast<std::uint32_t>(i) : units_[i];
  if (unit & kGroup) {
    const std::uint32_t g = unit & ~kGroup;
    return Shot(members_.data() + starts_[g], starts_[g + 1] - starts_[g]);
  }
  // A file on its own keeps its extension, as every file did before shots.
  const std::string_view name = names_.View(unit);
  const std::string_view last = platform::LastPart(name);
  const std::size_t dot = last.rfind('.');
  const std::size_t tail = dot == std::string_view::npos ? 0 : last.size() - dot;
  return Shot({unit, static_cast<std::uint32_t>(tail), RoleOf(name)});
}

}  // namespace fotarel
