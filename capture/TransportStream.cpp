// SPDX-License-Identifier: GPL-3.0-or-later
// MPEG transport streams of AVCHD camcorders: .MTS on the card, .m2ts once a program copied it,
// packets of 192 bytes (a 4-byte time code, then the 188-byte packet); and bare 188-byte
// packets. A packet begins with the sync byte 0x47, then the packet's stream (PID) and
// whether it starts a PES packet, an optional adaptation field and the payload. The video's
// PES packets (stream id 0xE0-0xEF) carry H.264 in NAL units after 00 00 01; the recording
// time is in an SEI unit's user-data-unregistered message (type 5) of the UUID
// 17ee8c60-f84d-11d9-8cd6-0800200c9a66 and "MDPM": a count, then 5-byte entries of a tag and
// 4 bytes. 0x18 holds the zone (0x40 daylight saving, 0x20 west of UTC, 0x1E hours, 0x01 a
// half hour) and the year and month, 0x19 the day and the time, all BCD, of the camera's clock.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Formats.h"

namespace fotarel::capture::detail {

namespace {

constexpr std::uint8_t kSync = 0x47;
// The recording time comes with the first pictures; a stream that has none in its first
// megabytes has none to find.
constexpr std::uint64_t kScanMax = 4 << 20;
// The SEI comes in the first hundred bytes of a picture's PES packet; more is not kept.
constexpr std::size_t kPesKept = 4096;
constexpr int kPesMax = 8;  // pictures looked at: some cameras leave it out of the first
constexpr std::array<unsigned char, 20> kMdpm = {0x17, 0xee, 0x8c, 0x60, 0xf8, 0x4d, 0x11,
                                                 0xd9, 0x8c, 0xd6, 0x08, 0x00, 0x20, 0x0c,
                                                 0x9a, 0x66, 'M',  'D',  'P',  'M'};

// 188 or 192: the sync byte at the start of three packets in a row; 0 for neither.
std::size_t PacketSize(BoundedReader& reader) {
  for (std::size_t size : {std::size_t{188}, std::size_t{192}}) {
    const std::size_t sync = size - 188;
    bool all = true;
    for (std::uint64_t i = 0; i < 3 && all; ++i) {
      const unsigned char* p = reader.Bytes(sync + i * size, 1);
      all = p && *p == kSync;
    }
    if (all) return size;
  }
  return 0;
}

bool Bcd(unsigned char b, int& value) {
  if ((b >> 4) > 9 || (b & 15) > 9) return false;
  value = (b >> 4) * 10 + (b & 15);
  return true;
}

// Entries 0x18 and 0x19 in a row: the date, time and zone.
bool TakeMdpmTime(const unsigned char* date, const unsigned char* clock, CaptureTime& time) {
  int century, year, month, day, hour, minute, second;
  if (!Bcd(date[1], century) || !Bcd(date[2], year) || !Bcd(date[3], month) ||
      !Bcd(clock[0], day) || !Bcd(clock[1], hour) || !Bcd(clock[2], minute) ||
      !Bcd(clock[3], second))
    return false;
  char text[32];
  std::snprintf(text, sizeof text, "%02d%02d:%02d:%02d %02d:%02d:%02d", century, year, month, day,
                hour, minute, second);
  if (!IsDate(text)) return false;
  const unsigned zone = date[0];
  // The zone's own offset, an hour more while daylight saving is on.
  const int minutes =
      ((zone >> 1 & 0x0F) * 60 + (zone & 1) * 30) * (zone & 0x20 ? -1 : 1) + (zone & 0x40 ? 60 : 0);
  char offset[16];
  std::snprintf(offset, sizeof offset, "%c%02d:%02d", minutes < 0 ? '-' : '+',
                std::abs(minutes) / 60, std::abs(minutes) % 60);
  time.dateTime = text;
  time.offset = offset;
  time.found = true;
  return true;
}

// The MDPM message's entries, from its count on.
bool ReadMdpm(const unsigned char* p, std::size_t n, CaptureTime& time) {
  if (n < 1) return false;
  const std::size_t count = std::min<std::size_t>(p[0], (n - 1) / 5);
  for (std::size_t i = 0; i + 1 < count; ++i) {
    const unsigned char* e = p + 1 + 5 * i;
    if (e[0] == 0x18 && e[5] == 0x19) return TakeMdpmTime(e + 1, e + 6, time);
  }
  return false;
}

// The SEI messages of one unit, its emulation-prevention bytes removed: each a type and a
// size, both counted on in bytes of 255, and its payload.
bool ReadSei(const std::vector<unsigned char>& sei, CaptureTime& time) {
  for (std::size_t at = 0; at < sei.size() && sei[at] != 0x80;) {  // 0x80: the trailing bits
    std::size_t type = 0, size = 0;
    while (at < sei.size() && sei[at] == 0xFF) type += sei[at++];
    if (at >= sei.size()) return false;
    type += sei[at++];
    while (at < sei.size() && sei[at] == 0xFF) size += sei[at++];
    if (at >= sei.size()) return false;
    size += sei[at++];
    if (size > sei.size() - at) return false;
    if (type == 5 && size > kMdpm.size() &&
        std::equal(kMdpm.begin(), kMdpm.end(), sei.begin() + static_cast<std::ptrdiff_t>(at)))
      return ReadMdpm(sei.data() + at + kMdpm.size(), size - kMdpm.size(), time);
    at += size;
  }
  return false;
}

// The NAL units of the start of a picture's PES payload; the SEI units are read.
bool ReadPicture(const std::vector<unsigned char>& es, CaptureTime& time) {
  std::vector<unsigned char> sei;
  for (std::size_t at = 0; at + 3 < es.size(); ++at) {
    if (es[at] != 0 || es[at + 1] != 0 || es[at + 2] != 1 || (es[at + 3] & 0x1F) != 6) continue;
    sei.clear();
    std::size_t i = at + 4;
    for (int zeros = 0; i < es.size(); ++i) {
      if (zeros >= 2 && es[i] == 1) break;  // the next unit's start code
      if (zeros >= 2 && es[i] == 3) {       // emulation prevention
        zeros = 0;
        continue;
      }
      zeros = es[i] == 0 ? zeros + 1 : 0;
      sei.push_back(es[i]);
    }
    if (ReadSei(sei, time)) return true;
    if (i >= es.size()) break;
    at = i - 3;  // so that the next turn stands at the next unit's start code
  }
  return false;
}

// The payload of a packet, or none; `starts` tells whether a PES packet begins in it.
struct Payload {
  const unsigned char* p = nullptr;
  std::size_t n = 0;
  bool starts = false;
  unsigned pid = 0;
};

Payload PayloadOf(const unsigned char* packet) {
  Payload out;
  if (packet[0] != kSync) return out;
  out.starts = packet[1] & 0x40;
  out.pid = (packet[1] & 0x1F) << 8 | packet[2];
  const unsigned control = packet[3] >> 4 & 3;
  std::size_t at = 4;
  if (control & 2) at += 1 + std::size_t{packet[4]};  // the adaptation field
  if (!(control & 1) || at >= 188) return out;
  out.p = packet + at;
  out.n = 188 - at;
  return out;
}

// The ES data of a PES packet's first payload, after its header; none for a stream that is
// no video.
bool StartVideoPes(const Payload& payload, std::vector<unsigned char>& es) {
  const unsigned char* p = payload.p;
  if (payload.n < 9 || p[0] != 0 || p[1] != 0 || p[2] != 1 || (p[3] & 0xF0) != 0xE0) return false;
  const std::size_t header = 9 + std::size_t{p[8]};
  es.assign(p + std::min(header, payload.n), p + payload.n);
  return true;
}

}  // namespace

bool IsTransportStream(BoundedReader& reader) {
  return PacketSize(reader) != 0;
}

void ReadTransportStream(BoundedReader& reader, CaptureTime& time) {
  const std::size_t size = PacketSize(reader);
  time.format = size == 192 ? "M2TS" : "TS";
  const std::uint64_t end = std::min(reader.size(), kScanMax);
  constexpr unsigned kNoPid = 0x2000;  // PIDs have 13 bits
  unsigned videoPid = kNoPid;
  std::vector<unsigned char> es;  // the start of the latest picture's PES payload
  bool collecting = false;
  int pictures = 0;
  for (std::uint64_t at = size - 188;; at += size) {
    const unsigned char* packet = reader.Bytes(at, 188, end);
    const Payload payload = packet ? PayloadOf(packet) : Payload{};
    const bool starts =
        payload.p && payload.starts && (videoPid == kNoPid || payload.pid == videoPid);
    if (!packet || starts) {
      if (collecting && ReadPicture(es, time)) return;
      collecting = false;
      if (!packet || pictures == kPesMax) return;
    }
    if (starts && StartVideoPes(payload, es)) {
      videoPid = payload.pid;
      collecting = true;
      ++pictures;
    } else if (collecting && payload.p && payload.pid == videoPid && es.size() < kPesKept) {
      es.insert(es.end(), payload.p, payload.p + std::min(payload.n, kPesKept - es.size()));
    }
  }
}

}  // namespace fotarel::capture::detail
