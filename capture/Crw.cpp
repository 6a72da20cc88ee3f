// SPDX-License-Identifier: GPL-3.0-or-later
// Canon CRW (CIFF, Canon's RAW before CR2): "II" (or "MM") for the byte order, the header's
// length, "HEAPCCDR", then the root heap to the end of the file. A heap's last 4 bytes give
// where its table of records stands, from the heap's start: a 2-byte count, then 10 bytes a
// record, its tag and the size and offset of its data in the heap; a tag with bit 14 set keeps
// 8 bytes of data in the record instead. Records of the types 0x2800 and 0x3000 are heaps of
// their own. 0x180e holds the capture time, three 4-byte numbers of which the first is the
// camera's clock in seconds since 1970 as if it were UTC (exiftool reads it so); 0x080a holds
// "Canon\0" and the model.
#include <algorithm>
#include <cstring>

#include "Formats.h"

namespace fotarel::capture::detail {

namespace {

constexpr std::uint16_t kCapturedTime = 0x180e;
constexpr std::uint16_t kMakeModel = 0x080a;
// A camera writes a few dozen records, its heaps nested three deep; the walk reads no more than
// this many in all, so that heaps that point at themselves, or at each other, end soon and
// never nest deeper than a thread's stack holds.
constexpr int kRecordsMax = 1024;

struct CiffSearch {
  std::uint32_t seconds = 0;
  std::string model;
  int recordsLeft = kRecordsMax;
};

std::string ModelOf(BoundedReader& reader, std::uint64_t at, std::uint64_t end) {
  constexpr std::size_t kMax = 96;  // "Canon\0" and a model name
  const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(end - at, kMax));
  const unsigned char* p = reader.Bytes(at, n, end);
  if (!p) return {};
  const auto* make = std::find(p, p + n, 0);
  if (make == p + n) return {};
  const auto* model = make + 1;
  std::string text(reinterpret_cast<const char*>(model), std::find(model, p + n, 0) - model);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

void TakeRecord(BoundedReader& reader, std::uint16_t tag, std::uint64_t data, std::uint64_t dataEnd,
                CiffSearch& search) {
  const std::uint16_t id = tag & 0x3FFF;
  if (id == kCapturedTime && search.seconds == 0) {
    if (const unsigned char* p = reader.Bytes(data, 4, dataEnd)) search.seconds = reader.U32(p);
  } else if (id == kMakeModel && search.model.empty()) {
    search.model = ModelOf(reader, data, dataEnd);
  }
}

void WalkHeap(BoundedReader& reader, std::uint64_t begin, std::uint64_t end, CiffSearch& search) {
  if (end - begin < 6) return;
  const unsigned char* last = reader.Bytes(end - 4, 4, end);
  if (!last) return;
  const std::uint64_t table = begin + reader.U32(last);
  const unsigned char* countAt = table < end ? reader.Bytes(table, 2, end) : nullptr;
  if (!countAt) return;
  const unsigned count = reader.U16(countAt);
  for (unsigned i = 0; i < count && search.recordsLeft-- > 0; ++i) {
    const unsigned char* r = reader.Bytes(table + 2 + 10 * std::uint64_t{i}, 10, end);
    if (!r) return;
    const std::uint16_t tag = reader.U16(r);
    if (tag & 0x8000) return;  // no valid record has it
    const std::uint64_t size = reader.U32(r + 2), offset = reader.U32(r + 6);
    // 8 bytes in the record itself hold neither the time stamp nor the make and model.
    if (tag & 0x4000 || offset > end - begin || size > end - begin - offset) continue;
    const unsigned type = tag >> 8 & 0x38;
    if (type == 0x28 || type == 0x30) {
      WalkHeap(reader, begin + offset, begin + offset + size, search);
    } else {
      TakeRecord(reader, tag, begin + offset, begin + offset + size, search);
    }
    if (search.seconds != 0 && !search.model.empty()) return;
  }
}

}  // namespace

void ReadCrw(BoundedReader& reader, CaptureTime& time) {
  time.format = "CRW";
  const unsigned char* header = reader.Bytes(0, 14);
  if (!header) return;
  reader.bigEndian = header[0] == 'M';
  CiffSearch search;
  const std::uint64_t root = reader.U32(header + 2);
  if (root < reader.size()) WalkHeap(reader, root, reader.size(), search);
  time.model = search.model;
  if (search.seconds != 0 && CalendarText(search.seconds, time.dateTime)) time.found = true;
}

}  // namespace fotarel::capture::detail
