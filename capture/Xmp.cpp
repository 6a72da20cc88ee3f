// SPDX-License-Identifier: GPL-3.0-or-later
// XMP packets: the RDF/XML text that programs, phones and some cameras write beside the Exif,
// or instead of it. Two properties bear on the capture time, exif:DateTimeOriginal and
// photoshop:DateCreated, each written either as an attribute of an rdf:Description
// (exif:DateTimeOriginal="2010-10-21T11:22:48+01:00") or as an element of its own
// (<exif:DateTimeOriginal>2010-10-21T11:22:48+01:00</exif:DateTimeOriginal>). Writers bind
// these two prefixes to the two namespaces; a packet that binds others is not understood.
#include <algorithm>
#include <optional>

#include "Formats.h"

namespace fotarel::capture::detail {

namespace {

constexpr std::string_view kDateTimeOriginal = "exif:DateTimeOriginal";
constexpr std::string_view kDateCreated = "photoshop:DateCreated";
// A date has at most 35 characters with its fraction and zone; a longer value is none.
constexpr std::size_t kValueMax = 64;
// What a piece shares with the next, so that a property that starts near a piece's end is
// whole in the next one: its name, the markup around the value, and the value.
constexpr std::size_t kOverlap = 256;

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The text from `at` up to `stop`, when it comes within kValueMax bytes.
std::optional<std::string_view> Until(std::string_view text, std::size_t at, char stop) {
  if (at > text.size()) return std::nullopt;
  const std::size_t end = text.find(stop, at);
  if (end == std::string_view::npos || end - at > kValueMax) return std::nullopt;
  return Trimmed(text.substr(at, end - at));
}

// The value of the property whose name stands at text[at]: after "<name>" in an element, or
// after "name=" and a quote in an attribute. None for an end tag or a longer name.
std::optional<std::string_view> ValueAt(std::string_view text, std::size_t at, std::size_t size) {
  if (at == 0) return std::nullopt;
  std::size_t i = at + size;
  if (text[at - 1] == '<') {
    if (i >= text.size() || text[i] != '>') return std::nullopt;
    return Until(text, i + 1, '<');
  }
  if (!IsSpace(text[at - 1])) return std::nullopt;
  while (i < text.size() && IsSpace(text[i])) ++i;
  if (i >= text.size() || text[i] != '=') return std::nullopt;
  for (++i; i < text.size() && IsSpace(text[i]);) ++i;
  if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) return std::nullopt;
  return Until(text, i + 1, text[i]);
}

// Takes the first value of `name` that starts in [from, to) of the piece, unless `field`
// holds one already.
void TakeProperty(std::string_view piece, std::size_t from, std::size_t to, std::string_view name,
                  std::string& field) {
  for (std::size_t at = piece.find(name, from); field.empty() && at < to;
       at = piece.find(name, at + 1)) {
    if (const auto value = ValueAt(piece, at, name.size())) field = *value;
  }
}

}  // namespace

void ReadXmpPacket(BoundedReader& reader, std::uint64_t begin, std::uint64_t end, ExifTags& tags) {
  if (HasExifDate(tags)) return;
  end = std::min(end, reader.size());
  // Each piece begins a byte before the first name it looks at, to see what precedes it.
  for (std::uint64_t cursor = begin; cursor < end;) {
    const std::uint64_t from = cursor > begin ? cursor - 1 : begin;
    const auto n =
        static_cast<std::size_t>(std::min<std::uint64_t>(BoundedReader::kWindowSize, end - from));
    const unsigned char* p = reader.Bytes(from, n, end);
    if (!p) return;
    const std::string_view piece(reinterpret_cast<const char*>(p), n);
    const bool last = from + n == end;
    const std::size_t to = last ? n : n - kOverlap;
    const auto start = static_cast<std::size_t>(cursor - from);
    TakeProperty(piece, start, to, kDateTimeOriginal, tags.xmpDateTimeOriginal);
    TakeProperty(piece, start, to, kDateCreated, tags.xmpDateCreated);
    if (last || (!tags.xmpDateTimeOriginal.empty() && !tags.xmpDateCreated.empty())) return;
    cursor = from + to;
  }
}

}  // namespace fotarel::capture::detail

namespace fotarel::capture::detail {

namespace {

// The value of the attribute `name` (with its `="`) after `from` in `text`, up to its quote.
std::string_view AttributeAfter(std::string_view text, std::size_t from, std::string_view name) {
  if (from == std::string_view::npos) return {};
  const std::size_t at = text.find(name, from);
  if (at == std::string_view::npos) return {};
  const std::size_t value = at + name.size();
  const std::size_t end = text.find('"', value);
  if (end == std::string_view::npos || end - value > kValueMax) return {};
  return text.substr(value, end - value);
}

}  // namespace

// A Sony clip's XML (C0001M01.XML, "NonRealTimeMeta"): <CreationDate value="2026-04-26T10:
// 25:15+01:00"/>, the moment recording began on the camera's clock with its zone, and
// <Device manufacturer="Sony" modelName="ILCE-7M3" .../>. Both stand near the start.
void ReadClipXml(BoundedReader& reader, CaptureTime& time) {
  time.format = "XML";
  const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(reader.size(), BoundedReader::kWindowSize));
  const unsigned char* p = reader.Bytes(0, n);
  if (!p) return;
  const std::string_view text(reinterpret_cast<const char*>(p), n);
  if (text.find("<NonRealTimeMeta") == std::string_view::npos) return;
  time.model = std::string(AttributeAfter(text, text.find("<Device "), "modelName=\""));
  const std::string_view date = AttributeAfter(text, text.find("<CreationDate "), "value=\"");
  time.found = TakeIsoDate(date, time) && time.dateTime.size() == 19;
  if (!time.found) time.dateTime.clear();
}

}  // namespace fotarel::capture::detail
