// SPDX-License-Identifier: GPL-3.0-or-later
// Camera files of the formats that no public sample with a date exists for, built byte by byte
// as the camera writes them (from each format's description), and files that keep their date
// in XMP alone. Each holds one capture time; exiftool reads each the same way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fotarel::test {

// MRW as a Minolta DSLR writes it: "\0MRM", the blocks PRD, TTW (a big-endian TIFF: Make,
// Model, DateTime and the Exif IFD with DateTimeOriginal and CreateDate), WBG, RIF and PAD,
// then the image.
std::string MinoltaMrw(std::string_view date, std::string_view model = "DYNAX 7D");

// X3F 2.3 as a Sigma DP1 writes it: the header and its extension, the JPEG preview (when
// `previewJpeg` is given: "SECi", version 2.0, type 2, format 18), the properties (CAMMANUF,
// CAMMODEL, TIME of `seconds`, others), the section directory and its pointer at the end.
std::string SigmaX3f(std::string_view seconds, std::string_view model,
                     const std::string& previewJpeg = "");

// CRW as a Canon PowerShot writes it: "II", the header, "HEAPCCDR", the root heap with a
// thumbnail and the image-properties heap (0x300a: image format and info, the time stamp
// 0x180e, file names, the camera-object heap 0x2807 with the make and model 0x080a).
std::string CanonCrw(std::uint32_t seconds, std::string_view model, bool bigEndian = false);

// AVI as a camera writes it: LIST hdrl (avih, LIST strl of the video with strf and `strd`
// when given, LIST strl of the sound, IDIT with `idit` when given), LIST movi with a frame,
// idx1.
std::string CameraAvi(std::string_view idit, const std::string& strd = "");
// A stream-data chunk's body of the kind Fujifilm writes: "AVIF", 4 bytes, then IFD0 (Make,
// Model, the Exif IFD with DateTimeOriginal) without a TIFF header, little-endian.
std::string FujifilmStrd(std::string_view date, std::string_view model);

// The MDPM's recording time: BCD-coded fields, and the zone byte (0x40 daylight saving, 0x20
// west of UTC, 0x1E hours, 0x01 a half hour).
struct MdpmTime {
  int year, month, day, hour, minute, second;
  unsigned char zone;
};
// Where an AVCHD stream keeps things.
struct AvchdLayout {
  bool timeCodes = true;            // packets of 192 bytes (.MTS, .m2ts), else of 188
  std::size_t fillerBeforeSei = 0;  // a filler unit of this many bytes before the SEI
  bool seiInFirstPicture = true;    // else the second picture has it, the first none
};
// An AVCHD stream's start as a camcorder writes it: PAT, PMT (H.264 video, AC-3 sound), a
// clock, then the first picture's PES packet (access unit delimiter, SPS, PPS, the SEI with
// the MDPM, the slice) across packets, and a sound packet.
std::string AvchdStream(const MdpmTime& time, const AvchdLayout& layout = {});

// One 625/50 DV frame: 12 DIF sequences of 150 blocks, the VAUX packs of each with the
// recording date and time (two-digit year, BCD) in the optional and the main area.
std::string DvFrame(int year, int month, int day, int hour, int minute, int second);

// An XMP packet as Adobe's tools write it: one rdf:Description with `attributes` and then
// `elements`.
std::string XmpPacket(std::string_view attributes, std::string_view elements = "");
// A JPEG's Photoshop APP13 segment body ("Photoshop 3.0", one 8BIM resource 0x0404) whose
// IPTC record holds DateCreated and TimeCreated when given (empty: left out).
std::string PhotoshopIptc(std::string_view date, std::string_view time);
// A JPEG XL file in its container: the signature, ftyp, a small codestream box, then an Exif
// box holding `tiff` (after its 4-byte offset) and an "xml " box holding `xmp`, each when
// given.
std::string JxlFile(const std::string& tiff, const std::string& xmp);
// Files that keep `packet` as their format says: a PNG's iTXt, a HEIF's "mime" item, a WebP's
// "XMP " chunk (each without an Exif date).
std::string PngWithXmp(const std::string& packet);
std::string HeifWithXmp(const std::string& packet);
std::string WebpWithXmp(const std::string& packet);

// An MP4 whose movie header alone holds a time: `seconds` since 1904, as muxers write it
// (2082844800, the Unix epoch, for "not set").
std::string MovieWithHeaderTime(std::uint32_t seconds, const std::string& moovExtra = "");
// A movie's user data box (udta) with one box of `type` holding `text`, as a maker writes its
// own ("CNTH", "FIRM", "\xA9mdl").
std::string MovieUserData(std::string_view type, std::string_view text);
// Sony's USMT box with an MTDT entry of the zone, `minutes` east of UTC.
std::string SonyZone(int minutes);

// The files of the exiftool cross-check: a name with its extension and the bytes.
struct CameraFile {
  std::string name, bytes;
};
std::vector<CameraFile> CameraFiles();

}  // namespace fotarel::test
