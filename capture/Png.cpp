// SPDX-License-Identifier: GPL-3.0-or-later
// PNG: the eXIf chunk, or the text chunk that tools wrote before eXIf existed, keyword
// "Raw profile type exif" (or "... APP1"), holding the Exif block as hexadecimal text:
// "\nexif\n   LENGTH\n" and then the hex digits in lines, in a tEXt chunk, a zTXt chunk
// (zlib-compressed) or an iTXt chunk (compressed or not).
//
// A chunk is a 4-byte length, a 4-byte type, the data and a CRC. The CRC is not checked:
// tools that rewrite chunks leave it wrong, and the values are still good.
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "Formats.h"

namespace fotarel::capture::detail {

namespace {

// The legacy profile was made from a JPEG's APP1 segment, which holds at most 64 KiB; more
// is never needed, so memory stays bounded whatever the stated length.
constexpr std::size_t kProfileMax = 64 * 1024;

// What each byte of the profile's hex text is: a digit's value, a line break or space
// (skipped), or anything else (the end of the profile).
constexpr signed char kSkip = 16, kStop = 17;
constexpr auto kHexTable = [] {
  std::array<signed char, 256> table{};
  table.fill(kStop);
  for (int c = '0'; c <= '9'; ++c) table[c] = static_cast<signed char>(c - '0');
  for (int c = 'a'; c <= 'f'; ++c) table[c] = static_cast<signed char>(c - 'a' + 10);
  for (int c = 'A'; c <= 'F'; ++c) table[c] = static_cast<signed char>(c - 'A' + 10);
  for (int c : {'\n', '\r', ' '}) table[c] = kSkip;
  return table;
}();

// Decodes the profile's text as it comes, in pieces of any size.
class ProfileDecoder {
 public:
  // False once the profile is complete or damaged: nothing more is wanted.
  bool Feed(const char* text, std::size_t n) {
    for (std::size_t i = 0; i < n && state_ != State::Done;) {
      i = state_ == State::Hex ? FeedHex(text, i, n) : Step(text, i);
    }
    return state_ != State::Done;
  }
  const std::vector<unsigned char>& bytes() const { return bytes_; }

 private:
  enum class State { Start, Name, Length, Hex, Done };

  // The lines before the hex digits, a character at a time.
  std::size_t Step(const char* text, std::size_t i) {
    const char c = text[i];
    switch (state_) {
      case State::Start:
        if (c != '\n') state_ = State::Name;
        break;
      case State::Name:
        if (c == '\n') state_ = State::Length;
        break;
      case State::Length:
        if (c >= '0' && c <= '9') {
          length_ =
              std::min<std::uint64_t>(length_ * 10 + static_cast<unsigned>(c - '0'), kProfileMax);
        } else if (c == '\n') {
          state_ = length_ == 0 ? State::Done : State::Hex;
          bytes_.reserve(static_cast<std::size_t>(length_));  // at most kProfileMax
        } else if (c != ' ') {
          state_ = State::Done;
        }
        break;
      case State::Hex:
      case State::Done:
        break;
    }
    return i + 1;
  }

  std::size_t FeedHex(const char* text, std::size_t i, std::size_t n) {
    for (; i < n; ++i) {
      const signed char v = kHexTable[static_cast<unsigned char>(text[i])];
      if (v == kSkip) continue;
      if (v == kStop) {
        state_ = State::Done;
        return i + 1;
      }
      if (high_ < 0) {
        high_ = v;
        continue;
      }
      bytes_.push_back(static_cast<unsigned char>(high_ << 4 | v));
      high_ = -1;
      if (bytes_.size() >= length_) {
        state_ = State::Done;
        return i + 1;
      }
    }
    return i;
  }

  State state_ = State::Start;
  std::uint64_t length_ = 0;
  int high_ = -1;
  std::vector<unsigned char> bytes_;
};

// The profile's text in the file [at, end), handed to the decoder a piece at a time,
// inflated when compressed.
class ProfileText {
 public:
  ProfileText(BoundedReader& reader, std::uint64_t at, std::uint64_t end, bool compressed)
      : reader_(reader), at_(at), end_(end), compressed_(compressed) {
    if (compressed_ && inflateInit(&z_) != Z_OK) done_ = true;
  }
  ProfileText(const ProfileText&) = delete;
  ProfileText& operator=(const ProfileText&) = delete;
  ~ProfileText() {
    if (compressed_) inflateEnd(&z_);
  }

  // Feeds the decoder until it holds `bytes` bytes, or the text or the profile ends.
  void FeedUntil(ProfileDecoder& decoder, std::size_t bytes) {
    while (!done_ && decoder.bytes().size() < bytes) {
      const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(end_ - at_, kPiece));
      const unsigned char* p = reader_.Bytes(at_, n, end_);
      if (!p) break;
      if (!compressed_) {
        at_ += n;
        done_ = n == 0 || !decoder.Feed(reinterpret_cast<const char*>(p), n);
        continue;
      }
      unsigned char out[4096];
      z_.next_in = const_cast<unsigned char*>(p);
      z_.avail_in = static_cast<uInt>(n);
      z_.next_out = out;
      z_.avail_out = sizeof out;
      const int status = inflate(&z_, Z_NO_FLUSH);
      at_ += n - z_.avail_in;
      const std::size_t made = sizeof out - z_.avail_out;
      const bool fed = decoder.Feed(reinterpret_cast<const char*>(out), made);
      done_ = !fed || (status != Z_OK) || (made == 0 && n == z_.avail_in);
    }
  }
  bool done() const { return done_; }

 private:
  static constexpr std::size_t kPiece = BoundedReader::kWindowSize;
  BoundedReader& reader_;
  std::uint64_t at_, end_;
  bool compressed_;
  z_stream z_{};
  bool done_ = false;
};

// The legacy profile of a text chunk [data, end), or nothing when the chunk holds another
// text. Its Exif block is read from memory.
void ReadTextChunk(BoundedReader& reader, std::uint32_t type, std::uint64_t data, std::uint64_t end,
                   ExifTags& tags) {
  static constexpr std::string_view kKeywords[] = {"Raw profile type exif",
                                                   "Raw profile type APP1"};
  constexpr std::size_t kKeywordSize = 22;  // with its terminating zero
  const unsigned char* keyword = reader.Bytes(data, kKeywordSize, end);
  if (!keyword || keyword[kKeywordSize - 1] != 0) return;
  const std::string_view name(reinterpret_cast<const char*>(keyword), kKeywordSize - 1);
  if (std::find(std::begin(kKeywords), std::end(kKeywords), name) == std::end(kKeywords)) return;
  std::uint64_t text = data + kKeywordSize;
  bool compressed = type == FourCc("zTXt");
  if (type == FourCc("zTXt")) {
    ++text;  // compression method: 0, zlib
  } else if (type == FourCc("iTXt")) {
    // Compression flag and method, then a language tag and a translated keyword, each
    // ending with a zero.
    const unsigned char* flags = reader.Bytes(text, 2, end);
    if (!flags) return;
    compressed = flags[0] != 0;
    text += 2;
    for (int field = 0; field < 2; ++field) {
      const unsigned char* p;
      while ((p = reader.Bytes(text, 1, end)) && *p != 0) ++text;
      if (!p) return;
      ++text;
    }
  }
  // Most of a profile is a maker note and a thumbnail after the directories: decode a part,
  // and more only when the walk asked for bytes past it.
  ProfileDecoder decoder;
  ProfileText source(reader, text, end, compressed);
  for (std::size_t part = 4096;; part *= 4) {
    source.FeedUntil(decoder, part);
    BoundedReader block(decoder.bytes());
    ExifTags read = tags;
    ReadExifBlock(block, 0, block.size(), read);
    if (source.done() || !block.ranShort()) {
      tags = read;
      return;
    }
  }
}

// The XMP of an iTXt chunk [data, end) with the keyword "XML:com.adobe.xmp": after the keyword,
// the compression flag and method, a language tag and a translated keyword. XMP's own rules
// keep it uncompressed; a compressed one is not read. Returns where its text begins, or 0.
std::uint64_t XmpText(BoundedReader& reader, std::uint64_t data, std::uint64_t end) {
  using namespace std::string_view_literals;
  constexpr std::string_view kKeyword = "XML:com.adobe.xmp\0"sv;
  const unsigned char* head = reader.Bytes(data, kKeyword.size() + 2, end);
  if (!head || std::memcmp(head, kKeyword.data(), kKeyword.size()) != 0 ||
      head[kKeyword.size()] != 0)
    return 0;
  std::uint64_t text = data + kKeyword.size() + 2;
  for (int field = 0; field < 2; ++field) {
    const unsigned char* p;
    while ((p = reader.Bytes(text, 1, end)) && *p != 0) ++text;
    if (!p) return 0;
    ++text;
  }
  return text;
}

}  // namespace

// The chunks in order until IEND or the first one that does not fit; the first Exif block
// with a date wins (an eXIf chunk may also come after the image data). XMP counts only when
// no Exif holds a date.
void ReadPng(BoundedReader& reader, CaptureTime& time) {
  time.format = "PNG";
  ExifTags tags;
  std::uint64_t xmpBegin = 0, xmpEnd = 0;
  for (std::uint64_t at = 8;;) {
    const unsigned char* header = reader.Bytes(at, 8);
    if (!header) break;
    const std::uint32_t length = Be32(header), type = Be32(header + 4);
    const std::uint64_t data = at + 8;
    if (length > reader.size() - data || type == FourCc("IEND")) break;
    const std::uint64_t end = data + length;
    if (type == FourCc("eXIf")) {
      ReadExifBlock(reader, data, end, tags);
    } else if (type == FourCc("tEXt") || type == FourCc("zTXt") || type == FourCc("iTXt")) {
      ReadTextChunk(reader, type, data, end, tags);
      if (type == FourCc("iTXt") && xmpEnd == 0) {
        if ((xmpBegin = XmpText(reader, data, end)) != 0) xmpEnd = end;
      }
    }
    if (TakeExifTime(tags, time)) return;
    at = end + 4;  // the CRC
  }
  if (xmpEnd != 0) ReadXmpPacket(reader, xmpBegin, xmpEnd, tags);
  TakeExifTime(tags, time);
}

}  // namespace fotarel::capture::detail
