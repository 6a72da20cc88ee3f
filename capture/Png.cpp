// PNG: the eXIf chunk, or the text chunk that tools wrote before eXIf existed, keyword
// "Raw profile type exif" (or "... APP1"), holding the Exif block as hexadecimal text:
// "\nexif\n   LENGTH\n" and then the hex digits in lines, in a tEXt chunk, a zTXt chunk
// (zlib-compressed) or an iTXt chunk (compressed or not).
//
// A chunk is a 4-byte length, a 4-byte type, the data and a CRC. The CRC is not checked:
// tools that rewrite chunks leave it wrong, and the values are still good.
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Formats.h"

namespace fotarel::capture::detail {

namespace {

// The legacy profile was made from a JPEG's APP1 segment, which holds at most 64 KiB; more
// is never needed, so memory stays bounded whatever the stated length.
constexpr std::size_t kProfileMax = 64 * 1024;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes the profile's text as it comes, in pieces of any size.
class ProfileDecoder {
 public:
  // False once the profile is complete or damaged: nothing more is wanted.
  bool Feed(const char* text, std::size_t n) {
    for (std::size_t i = 0; i < n && state_ != State::Done; ++i) Step(text[i]);
    return state_ != State::Done;
  }
  const std::vector<unsigned char>& bytes() const { return bytes_; }

 private:
  enum class State { Start, Name, Length, Hex, Done };

  void Step(char c) {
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
        } else if (c != ' ') {
          state_ = State::Done;
        }
        break;
      case State::Hex: {
        if (c == '\n' || c == ' ' || c == '\r') break;
        const int v = HexValue(c);
        if (v < 0) {
          state_ = State::Done;
        } else if (high_ < 0) {
          high_ = v;
        } else {
          bytes_.push_back(static_cast<unsigned char>(high_ << 4 | v));
          high_ = -1;
          if (bytes_.size() >= length_) state_ = State::Done;
        }
        break;
      }
      case State::Done:
        break;
    }
  }

  State state_ = State::Start;
  std::uint64_t length_ = 0;
  int high_ = -1;
  std::vector<unsigned char> bytes_;
};

// Feeds [at, end) of the file to the decoder, inflated when compressed.
void DecodeProfile(BoundedReader& reader, std::uint64_t at, std::uint64_t end, bool compressed,
                   ProfileDecoder& decoder) {
  constexpr std::size_t kPiece = BoundedReader::kWindowSize;
  if (!compressed) {
    while (at < end) {
      const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(end - at, kPiece));
      const unsigned char* p = reader.Bytes(at, n, end);
      if (!p || !decoder.Feed(reinterpret_cast<const char*>(p), n)) return;
      at += n;
    }
    return;
  }
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return;
  unsigned char out[4096];
  int status = Z_OK;
  while (status == Z_OK && at < end) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(end - at, kPiece));
    const unsigned char* p = reader.Bytes(at, n, end);
    if (!p) break;
    z.next_in = const_cast<unsigned char*>(p);
    z.avail_in = static_cast<uInt>(n);
    at += n;
    bool wanted = true;
    while (status == Z_OK && z.avail_in > 0 && wanted) {
      z.next_out = out;
      z.avail_out = sizeof out;
      status = inflate(&z, Z_NO_FLUSH);
      if (status == Z_OK || status == Z_STREAM_END)
        wanted = decoder.Feed(reinterpret_cast<const char*>(out), sizeof out - z.avail_out);
    }
    if (!wanted) break;
  }
  inflateEnd(&z);
}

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
  ProfileDecoder decoder;
  DecodeProfile(reader, text, end, compressed, decoder);
  BoundedReader block(decoder.bytes());
  ReadExifBlock(block, 0, block.size(), tags);
}

}  // namespace

// The chunks in order until IEND or the first one that does not fit; the first Exif block
// with a date wins (an eXIf chunk may also come after the image data).
void ReadPng(BoundedReader& reader, CaptureTime& time) {
  time.format = "PNG";
  ExifTags tags;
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
    }
    if (TakeExifTime(tags, time)) break;
    at = end + 4;  // the CRC
  }
}

}  // namespace fotarel::capture::detail
