// SPDX-License-Identifier: GPL-3.0-or-later
// ISO base media files: HEIF/HEIC/AVIF stills (an Exif item of the top-level meta box), CR3
// (TIFF blocks in a Canon box of the movie box) and MP4/MOV/M4V/3GP/3G2 videos (the
// movie box's own times).
//
// A box is (size, type, body). Size 1: a 64-bit size follows the type; size 0: the box runs
// to the end of its parent (for a top-level box, the file). Every box must lie inside its
// parent before anything in it is read, so no stored size or offset can lead a read astray.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "Formats.h"

namespace fotarel::capture::detail {

namespace {

struct Box {
  std::uint32_t type = 0;
  std::uint64_t body = 0;  // after the header (and a uuid box's 16-byte user type)
  std::uint64_t end = 0;
  std::array<unsigned char, 16> userType{};
};

// 85c0b687-820f-11e0-8111-f4ce462b6a48: the Canon box of a CR3 movie box, holding CMT1-CMT4.
constexpr std::array<unsigned char, 16> kCanonUuid = {
    0x85, 0xc0, 0xb6, 0x87, 0x82, 0x0f, 0x11, 0xe0, 0x81, 0x11, 0xf4, 0xce, 0x46, 0x2b, 0x6a, 0x48};

// 55534d54-21d2-4fce-bb88-695cfac9c740 ("USMT"): Sony's user metadata box, holding MTDT.
constexpr std::array<unsigned char, 16> kSonyUuid = {
    0x55, 0x53, 0x4d, 0x54, 0x21, 0xd2, 0x4f, 0xce, 0xbb, 0x88, 0x69, 0x5c, 0xfa, 0xc9, 0xc7, 0x40};

// eaf42b5e-1c98-4b88-b9fb-b7dc406e4d16: a CR3's top-level box holding its PRVW preview.
constexpr std::array<unsigned char, 16> kCanonPreviewUuid = {
    0xea, 0xf4, 0x2b, 0x5e, 0x1c, 0x98, 0x4b, 0x88, 0xb9, 0xfb, 0xb7, 0xdc, 0x40, 0x6e, 0x4d, 0x16};

std::optional<Box> ReadBox(BoundedReader& reader, std::uint64_t at, std::uint64_t parentEnd) {
  const unsigned char* h = reader.Bytes(at, 8, parentEnd);
  if (!h) return std::nullopt;
  Box box;
  box.type = Be32(h + 4);
  std::uint64_t size = Be32(h);
  std::uint64_t header = 8;
  if (size == 1) {
    const unsigned char* large = reader.Bytes(at + 8, 8, parentEnd);
    if (!large) return std::nullopt;
    size = Be64(large);
    header = 16;
  } else if (size == 0) {
    size = parentEnd - at;
  }
  if (size < header || size > parentEnd - at) return std::nullopt;
  box.end = at + size;
  if (box.type == FourCc("uuid")) {
    const unsigned char* user = reader.Bytes(at + header, 16, box.end);
    if (!user) return std::nullopt;
    std::memcpy(box.userType.data(), user, 16);
    header += 16;
  }
  box.body = at + header;
  return box;
}

// Calls onBox for each box in [begin, end) until it returns false. The walk ends at the
// first box that does not fit.
template <class OnBox>
void ForEachBox(BoundedReader& reader, std::uint64_t begin, std::uint64_t end, OnBox onBox) {
  for (std::uint64_t at = begin;;) {
    const std::optional<Box> box = ReadBox(reader, at, end);
    if (!box || !onBox(*box)) return;
    at = box->end;
  }
}

// Reads big-endian fields of 0, 2, 4 or 8 bytes in turn, inside [at, end). Once a field
// does not fit, ok() is false and every later field reads 0.
class FieldCursor {
 public:
  FieldCursor(BoundedReader& reader, std::uint64_t at, std::uint64_t end)
      : reader_(reader), at_(at), end_(end) {}
  std::uint64_t Read(unsigned size) {
    if (size == 0 || !ok_) return 0;
    const unsigned char* p = reader_.Bytes(at_, size, end_);
    if (!p) {
      ok_ = false;
      return 0;
    }
    at_ += size;
    return size == 2 ? Be16(p) : size == 4 ? Be32(p) : size == 8 ? Be64(p) : *p;
  }
  bool ok() const { return ok_; }

 private:
  BoundedReader& reader_;
  std::uint64_t at_, end_;
  bool ok_ = true;
};

std::string Text(BoundedReader& reader, std::uint64_t at, std::uint64_t end) {
  constexpr std::size_t kTextMax = 64;  // a date or a model name
  const std::size_t n =
      static_cast<std::size_t>(std::min<std::uint64_t>(at < end ? end - at : 0, kTextMax));
  const unsigned char* p = reader.Bytes(at, n, end);
  if (!p) return {};
  return std::string(reinterpret_cast<const char*>(p), std::find(p, p + n, 0) - p);
}

// HEIF's metadata items, by their iinf entries: the one of type "Exif", and the XMP, of type
// "mime" with the content type "application/rdf+xml" after its name.
struct MetadataItems {
  std::optional<std::uint32_t> exif, xmp;
};

MetadataItems FindMetadataItems(BoundedReader& reader, const Box& iinf) {
  const unsigned char* head = reader.Bytes(iinf.body, 4, iinf.end);
  if (!head) return {};
  const std::uint64_t entries = iinf.body + 4 + (head[0] == 0 ? 2 : 4);
  MetadataItems items;
  ForEachBox(reader, entries, iinf.end, [&](const Box& infe) {
    if (infe.type != FourCc("infe")) return true;
    FieldCursor c(reader, infe.body, infe.end);
    const auto version = c.Read(4) >> 24;
    if (version < 2) return true;  // versions 0 and 1 carry no item type
    const auto id = static_cast<std::uint32_t>(c.Read(version == 2 ? 2 : 4));
    c.Read(2);  // protection index
    const auto type = c.Read(4);
    if (!c.ok()) return true;
    if (type == FourCc("Exif") && !items.exif) items.exif = id;
    if (type == FourCc("mime") && !items.xmp) {
      const std::uint64_t name = infe.body + 4 + (version == 2 ? 2 : 4) + 2 + 4;
      const std::string itemName = Text(reader, name, infe.end);
      const std::uint64_t contentType = name + itemName.size() + 1;
      if (Text(reader, contentType, infe.end) == "application/rdf+xml") items.xmp = id;
    }
    return !items.exif || !items.xmp;
  });
  return items;
}

struct Extent {
  std::uint64_t begin, end;
};

// An extent [origin + base + offset, + length) inside [origin, limit), checked without
// wrapping; length 0 means "to the end".
std::optional<Extent> Place(std::uint64_t origin, std::uint64_t limit, std::uint64_t base,
                            std::uint64_t offset, std::uint64_t length) {
  if (origin > limit || base > limit - origin || offset > limit - origin - base)
    return std::nullopt;
  const std::uint64_t begin = origin + base + offset;
  if (length == 0) return Extent{begin, limit};
  if (length > limit - begin) return std::nullopt;
  return Extent{begin, begin + length};
}

// Whether an item stored in pieces may be taken by its first: Exif's first extent holds the
// TIFF block; a picture is only whole in one.
enum class Pieces { FirstWillDo, OneOnly };

// The first extent of `item` in the iloc box. Construction method 0 places it in the file,
// 1 in the meta box's idat; method 2 (another item's data) is not used for Exif.
std::optional<Extent> FindItemExtent(BoundedReader& reader, const Box& iloc, std::uint32_t item,
                                     const std::optional<Box>& idat,
                                     Pieces pieces = Pieces::FirstWillDo) {
  FieldCursor c(reader, iloc.body, iloc.end);
  const auto version = c.Read(4) >> 24;
  if (version > 2) return std::nullopt;
  const auto sizes = c.Read(2);
  const unsigned offsetSize = sizes >> 12 & 0xF, lengthSize = sizes >> 8 & 0xF,
                 baseSize = sizes >> 4 & 0xF, indexSize = version == 0 ? 0 : sizes & 0xF;
  for (unsigned s : {offsetSize, lengthSize, baseSize, indexSize}) {
    if (s != 0 && s != 4 && s != 8) return std::nullopt;
  }
  const unsigned extentSize = offsetSize + lengthSize + indexSize;
  const auto count = c.Read(version < 2 ? 2 : 4);
  for (std::uint64_t i = 0; i < count && c.ok(); ++i) {
    const auto id = c.Read(version < 2 ? 2 : 4);
    const auto method = version == 0 ? 0 : c.Read(2) & 0xF;
    c.Read(2);  // data reference index: 0, this file
    const auto base = c.Read(baseSize);
    const auto extents = c.Read(2);
    std::uint64_t offset = 0, length = 0;
    // Each extent moves the cursor on (extentSize > 0), so the stored count cannot spin.
    for (std::uint64_t e = 0; extentSize > 0 && e < extents && c.ok(); ++e) {
      c.Read(indexSize);
      const auto o = c.Read(offsetSize);
      const auto l = c.Read(lengthSize);
      if (e == 0) offset = o, length = l;
    }
    if (!c.ok()) return std::nullopt;
    if (id != item) continue;
    if (extents == 0 || (pieces == Pieces::OneOnly && extents != 1)) return std::nullopt;
    if (method == 0) return Place(0, reader.size(), base, offset, length);
    if (method == 1 && idat) return Place(idat->body, idat->end, base, offset, length);
    return std::nullopt;
  }
  return std::nullopt;
}

// The Exif item's data: a 4-byte offset from its end to the TIFF header, then the block.
void ReadExifItem(BoundedReader& reader, const Extent& extent, ExifTags& tags) {
  const unsigned char* p = reader.Bytes(extent.begin, 4, extent.end);
  if (!p) return;
  const std::uint64_t skip = Be32(p);
  if (skip > extent.end - extent.begin - 4) return;
  ReadExifBlock(reader, extent.begin + 4 + skip, extent.end, tags);
}

void ReadItemMeta(BoundedReader& reader, const Box& meta, ExifTags& tags) {
  std::optional<Box> iinf, iloc, idat;
  ForEachBox(reader, meta.body + 4, meta.end, [&](const Box& box) {  // after version, flags
    if (box.type == FourCc("iinf")) iinf = box;
    if (box.type == FourCc("iloc")) iloc = box;
    if (box.type == FourCc("idat")) idat = box;
    return true;
  });
  if (!iinf || !iloc) return;
  const MetadataItems items = FindMetadataItems(reader, *iinf);
  if (items.exif) {
    if (const auto extent = FindItemExtent(reader, *iloc, *items.exif, idat))
      ReadExifItem(reader, *extent, tags);
  }
  if (items.xmp && !HasExifDate(tags)) {
    if (const auto extent = FindItemExtent(reader, *iloc, *items.xmp, idat))
      ReadXmpPacket(reader, extent->begin, extent->end, tags);
  }
}

// What a movie box says about its capture time.
struct MovieTimes {
  std::string creationDate;       // QuickTime key com.apple.quicktime.creationdate, ISO 8601
  std::string model;              // QuickTime key com.apple.quicktime.model
  std::string userDate;           // udta/date, ISO 8601
  std::string maker;              // as CaptureTime::maker
  std::string makerModel;         // Canon's CNMN, DJI's \xA9mdl
  std::uint64_t mvhdSeconds = 0;  // since 1904-01-01 00:00:00 UTC; 0: not set
  std::optional<int> zoneMinutes;  // Sony's MTDT TimeZone: the camera's zone, east of UTC
};

// Sony's MTDT box: a 2-byte count, then entries of a 2-byte size (with its 10-byte head), a
// 4-byte tag, language and encoding; tag 0x0B is the zone, signed minutes east of UTC.
void ReadSonyMetadata(BoundedReader& reader, const Box& uuid, MovieTimes& movie) {
  ForEachBox(reader, uuid.body, uuid.end, [&](const Box& mtdt) {
    if (mtdt.type != FourCc("MTDT")) return true;
    FieldCursor c(reader, mtdt.body, mtdt.end);
    const auto count = c.Read(2);
    std::uint64_t at = mtdt.body + 2;
    for (std::uint64_t i = 0; i < count && c.ok(); ++i) {
      const unsigned char* h = reader.Bytes(at, 10, mtdt.end);
      if (!h) break;
      const std::uint16_t size = Be16(h);
      if (size < 10 || size > mtdt.end - at) break;
      if (Be32(h + 2) == 0x0B && size == 12) {
        if (const unsigned char* v = reader.Bytes(at + 10, 2, mtdt.end))
          movie.zoneMinutes = static_cast<std::int16_t>(Be16(v));
      }
      at += size;
    }
    return true;
  });
}

// QuickTime metadata: keys lists the names (the first has index 1), ilst holds one box per
// index whose data box carries the value after an 8-byte type and locale.
void ReadKeys(BoundedReader& reader, const Box& meta, MovieTimes& movie) {
  std::uint64_t children = meta.body;
  // QuickTime's meta box has no version field; the ISO one (in udta) has a zero one.
  if (const unsigned char* p = reader.Bytes(children, 4, meta.end); p && Be32(p) == 0)
    children += 4;
  std::optional<Box> keys, ilst;
  ForEachBox(reader, children, meta.end, [&](const Box& box) {
    if (box.type == FourCc("keys")) keys = box;
    if (box.type == FourCc("ilst")) ilst = box;
    return true;
  });
  if (!keys || !ilst) return;
  static constexpr std::string_view kCreationDate = "com.apple.quicktime.creationdate";
  static constexpr std::string_view kModel = "com.apple.quicktime.model";
  std::uint32_t dateIndex = 0, modelIndex = 0;
  std::uint32_t index = 1;
  for (std::uint64_t at = keys->body + 8;; ++index) {  // after version, flags and count
    const unsigned char* p = reader.Bytes(at, 8, keys->end);
    if (!p) break;
    const std::uint32_t size = Be32(p);
    if (size < 8 || size > keys->end - at) break;
    const std::string name = Text(reader, at + 8, at + size);
    if (name == kCreationDate) dateIndex = index;
    if (name == kModel) modelIndex = index;
    at += size;
  }
  ForEachBox(reader, ilst->body, ilst->end, [&](const Box& entry) {
    std::string* field = entry.type == dateIndex    ? &movie.creationDate
                         : entry.type == modelIndex ? &movie.model
                                                    : nullptr;
    if (!field || entry.type == 0) return true;
    ForEachBox(reader, entry.body, entry.end, [&](const Box& data) {
      if (data.type != FourCc("data")) return true;
      *field = Text(reader, data.body + 8, data.end);
      return false;
    });
    return true;
  });
}

// The user data boxes that tell a movie's maker (as exiftool's QuickTime tables list them):
// Canon's CNTH, CNCV, CNFV and CNMN (its model), GoPro's GoPr and FIRM (its firmware, whose
// first letters tell the model), DJI's \xA9dji and \xA9mdl (its camera's model, text alone).
void ReadMakerBox(BoundedReader& reader, const Box& item, MovieTimes& movie) {
  constexpr std::uint32_t kDji = 0xA9646A69, kDjiModel = 0xA96D646C;  // \xA9dji, \xA9mdl
  switch (item.type) {
    case FourCc("CNMN"):
      movie.makerModel = Text(reader, item.body, item.end);
      [[fallthrough]];
    case FourCc("CNTH"):
    case FourCc("CNCV"):
    case FourCc("CNFV"):
      movie.maker = "Canon";
      break;
    case FourCc("FIRM"):
      movie.maker = "GoPro " + Text(reader, item.body, item.end);
      break;
    case FourCc("GoPr"):
      if (movie.maker.empty()) movie.maker = "GoPro";
      break;
    case kDjiModel:
      movie.makerModel = Text(reader, item.body, item.end);
      [[fallthrough]];
    case kDji:
      movie.maker = "DJI";
      break;
    default:
      break;
  }
}

void ReadMovie(BoundedReader& reader, const Box& moov, ExifTags& tags, MovieTimes& movie) {
  ForEachBox(reader, moov.body, moov.end, [&](const Box& box) {
    if (box.type == FourCc("mvhd")) {
      // Version 0 keeps the creation time in 32 bits, version 1 in 64.
      FieldCursor c(reader, box.body, box.end);
      const auto version = c.Read(4) >> 24;
      const auto seconds = c.Read(version == 1 ? 8 : 4);
      if (c.ok()) movie.mvhdSeconds = seconds;
    } else if (box.type == FourCc("meta")) {
      ReadKeys(reader, box, movie);
    } else if (box.type == FourCc("udta")) {
      ForEachBox(reader, box.body, box.end, [&](const Box& item) {
        if (item.type == FourCc("date")) movie.userDate = Text(reader, item.body, item.end);
        ReadMakerBox(reader, item, movie);
        return true;
      });
    } else if (box.type == FourCc("uuid") && box.userType == kSonyUuid) {
      ReadSonyMetadata(reader, box, movie);
    } else if (box.type == FourCc("uuid") && box.userType == kCanonUuid) {
      // CMT1 is a TIFF block holding IFD0, CMT2 one whose first directory is the Exif IFD.
      ForEachBox(reader, box.body, box.end, [&](const Box& cmt) {
        if (cmt.type == FourCc("CMT1")) ReadTiffBlock(reader, cmt.body, cmt.end, tags);
        if (cmt.type == FourCc("CMT2"))
          ReadTiffBlock(reader, cmt.body, cmt.end, tags, FirstIfd::Exif);
        return true;
      });
    }
    return true;
  });
}

// mvhd's creation time: seconds since 1904-01-01 00:00:00 UTC, as a UTC wall time.
bool TakeMovieHeaderTime(std::uint64_t seconds, CaptureTime& time) {
  constexpr std::int64_t k1904To1970 = 2082844800;  // 66 years, 17 of them leap years
  // 0 is a header never set; muxers that write "not set" as the Unix epoch (counted from
  // 1904) write the other.
  if (seconds == 0 || seconds == k1904To1970 || seconds > std::uint64_t{1} << 62) return false;
  if (!CalendarText(static_cast<std::int64_t>(seconds) - k1904To1970, time.dateTime)) return false;
  time.subSeconds.clear();
  time.offset = "+00:00";
  time.utc = true;
  time.movieHeader = true;
  return true;
}

// A video may carry several times. The camera's own record of the moment recording began
// wins: the QuickTime creation date, then the udta date, both in local time with the
// offset. mvhd's creation time comes last: the muxer writes it, often when recording ends
// (17 to 34 seconds later in the samples seen) and again whenever an editor exports the
// file (one sample: five years later).
bool TakeMovieTime(const MovieTimes& movie, CaptureTime& time) {
  if (TakeIsoDate(movie.creationDate, time) || TakeIsoDate(movie.userDate, time)) return true;
  if (!TakeMovieHeaderTime(movie.mvhdSeconds, time)) return false;
  // The zone the camera stored beside the UTC time: its clock's reading, with that offset.
  constexpr int kZoneMost = 18 * 60;
  if (movie.zoneMinutes && std::abs(*movie.zoneMinutes) <= kZoneMost) {
    const int minutes = *movie.zoneMinutes;
    constexpr std::int64_t k1904To1970 = 2082844800;
    if (!CalendarText(static_cast<std::int64_t>(movie.mvhdSeconds) - k1904To1970 + minutes * 60,
                      time.dateTime))
      return false;
    char offset[24];
    std::snprintf(offset, sizeof offset, "%c%02d:%02d", minutes < 0 ? '-' : '+',
                  std::abs(minutes) / 60, std::abs(minutes) % 60);
    time.offset = offset;
    time.utc = false;
  }
  return true;
}

std::string FormatOfBrand(std::string_view brand) {
  if (brand == "crx ") return "CR3";
  if (brand == "heic" || brand == "heim" || brand == "heis" || brand == "hevc") return "HEIC";
  if (brand == "avif" || brand == "avis") return "AVIF";
  if (brand == "heix" || brand == "mif1" || brand == "msf1" || brand == "hevx") return "HEIF";
  if (brand == "qt  ") return "MOV";
  if (brand.starts_with("3gp")) return "3GP";
  if (brand.starts_with("3g2")) return "3G2";
  if (brand.starts_with("M4V")) return "M4V";
  return "MP4";
}


// More thumbnail items than any writer stores: a longer list is not looked through.
constexpr std::size_t kMaxPictureItems = 8;

// The ids of the items stored as JPEG ("jpeg" in their iinf entries), the first few.
std::vector<std::uint32_t> FindJpegItems(BoundedReader& reader, const Box& iinf) {
  std::vector<std::uint32_t> ids;
  const unsigned char* head = reader.Bytes(iinf.body, 4, iinf.end);
  if (!head) return ids;
  ForEachBox(reader, iinf.body + 4 + (head[0] == 0 ? 2 : 4), iinf.end, [&](const Box& infe) {
    if (infe.type != FourCc("infe")) return true;
    FieldCursor c(reader, infe.body, infe.end);
    const auto version = c.Read(4) >> 24;
    if (version < 2) return true;
    const auto id = static_cast<std::uint32_t>(c.Read(version == 2 ? 2 : 4));
    c.Read(2);
    if (c.Read(4) == FourCc("jpeg") && c.ok()) ids.push_back(id);
    return ids.size() < kMaxPictureItems;
  });
  return ids;
}

// Of `candidates`, those that an iref "thmb" entry names as a thumbnail of `primary` (of
// any item where pitm names none). Version 0 stores 16-bit ids, version 1 32-bit ones.
std::vector<std::uint32_t> ThumbnailsOf(BoundedReader& reader, const Box& iref,
                                        std::optional<std::uint32_t> primary,
                                        const std::vector<std::uint32_t>& candidates) {
  std::vector<std::uint32_t> found;
  const unsigned char* head = reader.Bytes(iref.body, 4, iref.end);
  if (!head || head[0] > 1) return found;
  const unsigned idSize = head[0] == 0 ? 2 : 4;
  ForEachBox(reader, iref.body + 4, iref.end, [&](const Box& entry) {
    if (entry.type != FourCc("thmb")) return true;
    FieldCursor c(reader, entry.body, entry.end);
    const auto from = static_cast<std::uint32_t>(c.Read(idSize));
    const auto count = c.Read(2);
    bool ofPrimary = !primary;
    for (std::uint64_t i = 0; i < count && c.ok(); ++i) ofPrimary |= c.Read(idSize) == primary;
    if (c.ok() && ofPrimary &&
        std::find(candidates.begin(), candidates.end(), from) != candidates.end())
      found.push_back(from);
    return found.size() < kMaxPictureItems;
  });
  return found;
}

void FindItemPictures(BoundedReader& reader, const Box& meta, std::vector<PicturePlace>& found) {
  std::optional<Box> iinf, iloc, idat, iref;
  std::optional<std::uint32_t> primary;
  ForEachBox(reader, meta.body + 4, meta.end, [&](const Box& box) {
    if (box.type == FourCc("iinf")) iinf = box;
    if (box.type == FourCc("iloc")) iloc = box;
    if (box.type == FourCc("idat")) idat = box;
    if (box.type == FourCc("iref")) iref = box;
    if (box.type == FourCc("pitm")) {
      FieldCursor c(reader, box.body, box.end);
      const auto version = c.Read(4) >> 24;
      const auto id = static_cast<std::uint32_t>(c.Read(version == 0 ? 2 : 4));
      if (c.ok()) primary = id;
    }
    return true;
  });
  if (!iinf || !iloc || !iref) return;
  for (std::uint32_t item : ThumbnailsOf(reader, *iref, primary, FindJpegItems(reader, *iinf))) {
    if (const auto extent = FindItemExtent(reader, *iloc, item, idat, Pieces::OneOnly))
      found.push_back({extent->begin, extent->end - extent->begin});
  }
}

// A Canon picture box's JPEG: its stored length at `lengthAt`, its bytes from `dataAt`, both
// counted from the box's body, all inside the box.
void TakeCanonPicture(BoundedReader& reader, const Box& box, unsigned lengthAt, unsigned dataAt,
                      std::vector<PicturePlace>& found) {
  const unsigned char* length = reader.Bytes(box.body + lengthAt, 4, box.end);
  if (!length || box.end - box.body < dataAt || Be32(length) > box.end - box.body - dataAt) return;
  found.push_back({box.body + dataAt, Be32(length)});
}

}  // namespace

// THMB: version and flags, width and height (2 bytes each), the JPEG's length (4), 4 bytes,
// the JPEG. PRVW, 8 bytes into its uuid box: 4 bytes, 2, width and height, 2, the length
// (4), the JPEG.
std::vector<PicturePlace> FindIsoMediaPictures(BoundedReader& reader) {
  std::vector<PicturePlace> found;
  ForEachBox(reader, 0, reader.size(), [&](const Box& box) {
    if (box.type == FourCc("meta")) FindItemPictures(reader, box, found);
    if (box.type == FourCc("moov")) {
      ForEachBox(reader, box.body, box.end, [&](const Box& uuid) {
        if (uuid.type != FourCc("uuid") || uuid.userType != kCanonUuid) return true;
        ForEachBox(reader, uuid.body, uuid.end, [&](const Box& thmb) {
          if (thmb.type == FourCc("THMB")) TakeCanonPicture(reader, thmb, 8, 16, found);
          return true;
        });
        return false;
      });
    }
    if (box.type == FourCc("uuid") && box.userType == kCanonPreviewUuid) {
      ForEachBox(reader, box.body + 8, box.end, [&](const Box& prvw) {
        if (prvw.type == FourCc("PRVW")) TakeCanonPicture(reader, prvw, 12, 16, found);
        return true;
      });
    }
    return true;
  });
  return found;
}

// A JPEG XL file in its container: a signature box, then boxes as ISO media has them; the
// Exif box holds a 4-byte offset to the TIFF header and the block, the "xml " box the XMP
// packet. A bare codestream (FF 0A) holds no metadata. Brotli-compressed boxes (brob) are
// not read.
void ReadJxl(BoundedReader& reader, CaptureTime& time) {
  time.format = "JXL";
  ExifTags tags;
  std::optional<Box> xmp;
  ForEachBox(reader, 0, reader.size(), [&](const Box& box) {
    if (box.type == FourCc("Exif") && !HasExifDate(tags))
      ReadExifItem(reader, Extent{box.body, box.end}, tags);
    if (box.type == FourCc("xml ") && !xmp) xmp = box;
    return true;
  });
  if (xmp && !HasExifDate(tags)) ReadXmpPacket(reader, xmp->body, xmp->end, tags);
  TakeExifTime(tags, time);
}

void ReadIsoMedia(BoundedReader& reader, CaptureTime& time) {
  time.format = "MOV";  // QuickTime files older than ftyp begin with another box
  ExifTags tags;
  MovieTimes movie;
  ForEachBox(reader, 0, reader.size(), [&](const Box& box) {
    if (box.type == FourCc("ftyp")) {
      if (const unsigned char* brand = reader.Bytes(box.body, 4, box.end))
        time.format = FormatOfBrand(std::string_view(reinterpret_cast<const char*>(brand), 4));
    } else if (box.type == FourCc("meta")) {
      ReadItemMeta(reader, box, tags);
      return !HasExifDate(tags);
    } else if (box.type == FourCc("moov")) {
      ReadMovie(reader, box, tags, movie);
      return false;
    }
    return true;
  });
  // A CR3's Exif gives the camera's clock with its offset, as its JPEG twin does.
  if (!TakeExifTime(tags, time)) time.found = TakeMovieTime(movie, time);
  time.model = !tags.model.empty() ? tags.model
               : !movie.model.empty() ? movie.model
                                      : movie.makerModel;
  time.maker = movie.maker;
}

}  // namespace fotarel::capture::detail
