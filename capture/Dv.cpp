// SPDX-License-Identifier: GPL-3.0-or-later
// DV, as camcorders write it to tape and cameras to files: DIF blocks of 80 bytes, 150 to a
// sequence, each sequence beginning with a header block (ID 1F 07 00), two subcode blocks and
// three VAUX blocks (ID 5x 07 0n). A VAUX block holds 15 packs of 5 bytes after its 3-byte ID;
// pack 0x62 is the recording date (zone, day, month, two-digit year) and the pack 0x63 right
// after it the recording time (frames, seconds, minutes, hours), in BCD, of the camera's
// clock. Every sequence repeats them; those of the first frame's sequences are looked at.
#include <cstdio>

#include "Formats.h"

namespace fotarel::capture::detail {

namespace {

constexpr std::uint64_t kBlock = 80;
constexpr std::uint64_t kSequence = 150 * kBlock;
constexpr int kSequencesMax = 12;  // a 625/50 frame; a 525/60 frame has 10
constexpr int kPacks = 15;

bool Bcd(unsigned char b, int& value) {
  if ((b >> 4) > 9 || (b & 15) > 9) return false;
  value = (b >> 4) * 10 + (b & 15);
  return true;
}

// The date pack's day, month and year, and the time pack's seconds, minutes and hours, with
// the bits that are flags masked off. Years 90-99 are of the 1900s, as exiftool reads them.
bool TakeDvTime(const unsigned char* date, const unsigned char* clock, CaptureTime& time) {
  int day, month, year, second, minute, hour;
  if (!Bcd(date[2] & 0x3F, day) || !Bcd(date[3] & 0x1F, month) || !Bcd(date[4], year) ||
      !Bcd(clock[2] & 0x7F, second) || !Bcd(clock[3] & 0x7F, minute) || !Bcd(clock[4] & 0x3F, hour))
    return false;
  char text[32];
  std::snprintf(text, sizeof text, "%04d:%02d:%02d %02d:%02d:%02d",
                (year < 90 ? 2000 : 1900) + year, month, day, hour, minute, second);
  if (!IsDate(text)) return false;
  time.dateTime = text;
  time.found = true;
  return true;
}

// The packs of the VAUX blocks of the sequence at `at`.
bool ReadSequence(BoundedReader& reader, std::uint64_t at, CaptureTime& time) {
  const unsigned char* date = nullptr;
  for (std::uint64_t block = 3; block < 6; ++block) {
    const unsigned char* b = reader.Bytes(at + block * kBlock, kBlock);
    if (!b || (b[0] & 0xF0) != 0x50) return false;
    for (int i = 0; i < kPacks; ++i) {
      const unsigned char* pack = b + 3 + 5 * i;
      if (pack[0] == 0x63 && date && TakeDvTime(date, pack, time)) return true;
      date = pack[0] == 0x62 ? pack : nullptr;
    }
  }
  return false;
}

}  // namespace

void ReadDv(BoundedReader& reader, CaptureTime& time) {
  time.format = "DV";
  for (int i = 0; i < kSequencesMax; ++i) {
    const std::uint64_t at = i * kSequence;
    const unsigned char* header = reader.Bytes(at, 3);
    // The second byte holds the sequence's number in its high half.
    if (!header || header[0] != 0x1F || (header[1] & 0x0F) != 0x07 || header[2] != 0x00) return;
    if (ReadSequence(reader, at, time)) return;
  }
}

}  // namespace fotarel::capture::detail
