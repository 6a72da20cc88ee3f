// SPDX-License-Identifier: GPL-3.0-or-later
#include "CameraFiles.h"

#include <zlib.h>

#include <utility>

#include "JpegBuilder.h"

namespace fotarel::test {

namespace {

std::string Be(std::uint64_t v, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>(v >> (8 * i) & 0xFF);
  return out;
}
std::string Le(std::uint64_t v, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(v >> (8 * i) & 0xFF);
  return out;
}
std::string Padded(std::string_view text, std::size_t size) {
  std::string out(text);
  out.resize(size, '\0');
  return out;
}
std::string Bytes(std::initializer_list<unsigned> bytes) {
  std::string out;
  for (unsigned b : bytes) out += static_cast<char>(b);
  return out;
}

// A small JPEG preview or thumbnail, with the Exif when a date is given.
std::string Preview(std::string_view date, std::string_view model) {
  if (date.empty()) return JpegBuilder().WithoutExif().Jfif().Build();
  return JpegBuilder()
      .Ifd0Text(0x010F, "SIGMA")
      .Ifd0Text(0x0110, model)
      .Date(date)
      .ExifText(0x9004, date)
      .Build();
}

}  // namespace

std::string MinoltaMrw(std::string_view date, std::string_view model) {
  auto block = [](std::string_view name, const std::string& data) {
    return std::string(name) + Be(data.size(), 4) + data;
  };
  using namespace std::string_view_literals;
  const std::string prd = "21810002" + Be(2024, 2) + Be(3040, 2) + Be(2016, 2) + Be(3008, 2) +
                          Bytes({12, 12, 0x59, 0}) + Be(0, 2) + Be(1, 2);
  const std::string ttw = JpegBuilder()
                              .ByteOrder(JpegBuilder::Order::MM)
                              .Ifd0Text(0x010F, "KONICA MINOLTA")
                              .Ifd0Text(0x0110, model)
                              .Ifd0Text(0x0132, date)
                              .Date(date)
                              .ExifText(0x9004, date)
                              .Tiff();
  const std::string wbg =
      Bytes({2, 2, 2, 2}) + Be(0x1D0, 2) + Be(0x100, 2) + Be(0x100, 2) + Be(0x1A0, 2);
  const std::string rif = Padded(Bytes({0, 0, 0, 0, 0, 0, 0x30, 0}), 92);
  std::string blocks =
      block("\0PRD"sv, prd) + block("\0TTW"sv, ttw) + block("\0WBG"sv, wbg) + block("\0RIF"sv, rif);
  blocks += block("\0PAD"sv, std::string(16 - (blocks.size() + 16) % 16, '\0'));
  return std::string("\0MRM", 4) + Be(blocks.size(), 4) + blocks + std::string(256, '\x5A');
}

std::string SigmaX3f(std::string_view seconds, std::string_view model,
                     const std::string& previewJpeg) {
  const bool v23 = !previewJpeg.empty();  // the DP1 writes 2.3; the SD10, without a preview, 2.1
  std::string header =
      "FOVb" + Le(v23 ? 0x00020003 : 0x00020001, 4) +
      std::string("\x00\x31\x23\x45\x67\x89\xAB\xCD\xEF\x01\x23\x45\x67\x89\xAB\xCD", 16) +
      Le(0, 4) + Le(2640, 4) + Le(1760, 4) + Le(0, 4) + Padded("Auto", 32);
  if (v23) header += Padded("Standard", 32);
  header += std::string(160, '\0');  // the extended header: 32 types, 32 floats, all unused
  // The sections: offset, length and type of each, for the directory.
  std::string file = header, directory;
  int sections = 0;
  auto section = [&](std::string_view type, const std::string& body) {
    directory += Le(file.size(), 4) + Le(body.size(), 4) + std::string(type);
    file += body;
    ++sections;
  };
  if (v23) {
    section("IMA2", "SECi" + Le(0x00020000, 4) + Le(2, 4) + Le(18, 4) + Le(640, 4) + Le(480, 4) +
                        Le(0, 4) + previewJpeg);
  }
  const std::pair<std::string_view, std::string_view> properties[] = {
      {"AEMODE", "8"},          {"APERTURE", "4.000"}, {"CAMMANUF", "SIGMA"}, {"CAMMODEL", model},
      {"CAMSERIAL", "1234567"}, {"EXPTIME", "8000"},   {"FLENGTH", "16.6"},   {"ISO", "100"},
      {"SH_DESC", "1/125"},     {"TIME", seconds},     {"WB_DESC", "Auto"}};
  std::string pairs, chars;
  auto put = [&](std::string_view text) {
    const std::size_t at = chars.size() / 2;
    for (char c : text) chars += Le(static_cast<unsigned char>(c), 2);
    chars += Le(0, 2);
    return at;
  };
  for (const auto& [name, value] : properties) {
    const std::size_t n = put(name);
    pairs += Le(n, 4) + Le(put(value), 4);
  }
  section("PROP", "SECp" + Le(0x00020000, 4) + Le(std::size(properties), 4) + Le(0, 4) + Le(0, 4) +
                      Le(chars.size() / 2, 4) + pairs + chars);
  section("IMA2", "SECi" + Le(0x00020000, 4) + Le(1, 4) + Le(30, 4) + Le(2640, 4) + Le(1760, 4) +
                      Le(0, 4) + std::string(64, '\x11'));
  const std::size_t directoryAt = file.size();
  return file + "SECd" + Le(0x00020000, 4) + Le(sections, 4) + directory + Le(directoryAt, 4);
}

namespace {

// A CIFF heap: the records' data, then the table, then where the table begins.
class CiffHeap {
 public:
  explicit CiffHeap(bool bigEndian) : be_(bigEndian) {}
  CiffHeap& Data(std::uint16_t tag, const std::string& data) {
    table_ += Num(tag, 2) + Num(data.size(), 4) + Num(data_.size(), 4);
    data_ += data;
    ++count_;
    return *this;
  }
  // 8 bytes of data kept in the record itself.
  CiffHeap& InRecord(std::uint16_t tag, const std::string& eight) {
    table_ += Num(tag | 0x4000, 2) + Padded(eight, 8);
    ++count_;
    return *this;
  }
  std::string Build() const { return data_ + Num(count_, 2) + table_ + Num(data_.size(), 4); }
  std::string Num(std::uint64_t v, int bytes) const { return be_ ? Be(v, bytes) : Le(v, bytes); }

 private:
  bool be_;
  std::string data_, table_;
  int count_ = 0;
};

}  // namespace

std::string CanonCrw(std::uint32_t seconds, std::string_view model, bool bigEndian) {
  CiffHeap camera(bigEndian), props(bigEndian), root(bigEndian);
  auto n = [&](std::uint64_t v, int bytes) { return camera.Num(v, bytes); };
  camera.Data(0x0810, Padded("Andreas Huggel", 32))
      .Data(0x080a, Padded(std::string("Canon\0", 6) + std::string(model), 6 + model.size() + 8))
      .Data(0x3004, CiffHeap(bigEndian).InRecord(0x1835, n(0x01100000, 4)).Build());
  props.Data(0x1803, n(0x00020001, 4) + n(0x41200000, 4))
      .Data(0x1810, n(2272, 4) + n(1704, 4) + n(0x3F800000, 4) + n(0, 4) + n(8, 4) + n(24, 4) +
                        n(0x0101, 4))
      .InRecord(0x100a, n(0, 2))
      .InRecord(0x1804, n(0, 4))
      .InRecord(0x1817, n(1303050, 4))
      .Data(0x180e, n(seconds, 4) + n(0, 4) + n(0, 4))
      .Data(0x0816, Padded("CRW_3050.CRW", 32))
      .Data(0x0817, Padded("CRW_3050.THM", 32))
      .Data(0x0805, std::string(256, '\0'))
      .Data(0x2804, CiffHeap(bigEndian)
                        .Data(0x0805, Padded("High definition CCD image", 32))
                        .Data(0x0815, Padded("CRW:High definition CCD image", 32))
                        .Build())
      .Data(0x2807, camera.Build());
  root.Data(0x2008, JpegBuilder().WithoutExif().Jfif().Build()).Data(0x300a, props.Build());
  return (bigEndian ? "MM" : "II") + n(26, 4) + "HEAPCCDR" + n(0x00010002, 4) +
         std::string(8, '\0') + root.Build();
}

namespace {

std::string Chunk(std::string_view type, const std::string& data) {
  std::string out = std::string(type) + Le(data.size(), 4) + data;
  if (data.size() % 2) out += '\0';
  return out;
}
std::string List(std::string_view type, const std::string& chunks) {
  return Chunk("LIST", std::string(type) + chunks);
}

}  // namespace

std::string CameraAvi(std::string_view idit, const std::string& strd) {
  const std::string avih = Le(33367, 4) + Le(1500000, 4) + Le(0, 4) + Le(0x10, 4) + Le(1, 4) +
                           Le(0, 4) + Le(2, 4) + Le(0x100000, 4) + Le(640, 4) + Le(480, 4) +
                           std::string(16, '\0');
  const std::string videoHeader = "vidsMJPG" + Le(0, 4) + Le(0, 4) + Le(0, 4) + Le(1001, 4) +
                                  Le(30000, 4) + Le(0, 4) + Le(1, 4) + Le(0x100000, 4) +
                                  Le(0xFFFFFFFF, 4) + Le(0, 4) + Le(0, 4) + Le(640 | 480 << 16, 4);
  const std::string bitmap = Le(40, 4) + Le(640, 4) + Le(480, 4) + Le(1, 2) + Le(24, 2) + "MJPG" +
                             Le(921600, 4) + Le(0, 4) + Le(0, 4) + Le(0, 4) + Le(0, 4);
  const std::string soundHeader = "auds" + Le(0, 4) + Le(0, 4) + Le(0, 4) + Le(0, 4) + Le(1, 4) +
                                  Le(11024, 4) + Le(0, 4) + Le(11024, 4) + Le(11024, 4) +
                                  Le(0xFFFFFFFF, 4) + Le(1, 4) + Le(0, 4) + Le(0, 4);
  const std::string wave = Le(1, 2) + Le(1, 2) + Le(11024, 4) + Le(11024, 4) + Le(1, 2) + Le(8, 2);
  std::string video = Chunk("strh", videoHeader) + Chunk("strf", bitmap);
  if (!strd.empty()) video += Chunk("strd", strd);
  std::string hdrl = Chunk("avih", avih) + List("strl", video) +
                     List("strl", Chunk("strh", soundHeader) + Chunk("strf", wave));
  if (!idit.empty()) hdrl += Chunk("IDIT", std::string(idit));
  const std::string frame = JpegBuilder().WithoutExif().Build();
  const std::string movi =
      List("movi", Chunk("00dc", frame) + Chunk("01wb", std::string(368, '\x80')));
  const std::string idx1 =
      Chunk("idx1", "00dc" + Le(0x10, 4) + Le(4, 4) + Le(frame.size(), 4) + "01wb" + Le(0, 4) +
                        Le(frame.size() + 12, 4) + Le(368, 4));
  const std::string body = "AVI " + List("hdrl", hdrl) + movi + idx1;
  return "RIFF" + Le(body.size(), 4) + body;
}

std::string FujifilmStrd(std::string_view date, std::string_view model) {
  return "AVIF" + Le(0x0004, 2) + Le(0, 2) +
         JpegBuilder()
             .Ifd0Text(0x010F, "FUJIFILM")
             .Ifd0Text(0x0110, model)
             .Ifd0Text(0x0132, date)
             .Date(date)
             .ExifText(0x9004, date)
             .Directories();
}

namespace {

// CRC-32 of MPEG-2 sections: polynomial 0x04C11DB7, from all ones, most significant bit first.
std::uint32_t MpegCrc(std::string_view bytes) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (char c : bytes) {
    crc ^= static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 24;
    for (int i = 0; i < 8; ++i) crc = crc & 0x80000000 ? crc << 1 ^ 0x04C11DB7 : crc << 1;
  }
  return crc;
}

std::string Section(const std::string& withoutCrc) {
  return withoutCrc + Be(MpegCrc(withoutCrc), 4);
}

// The packets of a stream, each with its PID's continuity counter and, in 192-byte packets,
// a time code before it.
class TransportStream {
 public:
  explicit TransportStream(bool timeCodes) : timeCodes_(timeCodes) {}
  // A table section after its pointer field, the packet's rest stuffed with 0xFF.
  void Table(unsigned pid, const std::string& section) {
    std::string body = std::string(1, '\0') + section;
    body.resize(184, '\xFF');
    Put(pid, true, 1, body);
  }
  // An adaptation field alone, holding the program clock.
  void Clock(unsigned pid, std::uint64_t pcr) {
    std::string body = Bytes({183, 0x10}) + Be(pcr << 15 | 0x7E00, 6);
    body.resize(184, '\xFF');
    Put(pid, false, 2, body);
  }
  // A PES packet across as many packets as it needs, the last stuffed in an adaptation field.
  void Pes(unsigned pid, const std::string& pes) {
    for (std::size_t at = 0; at < pes.size(); at += 184) {
      const std::string part = pes.substr(at, 184);
      if (part.size() == 184) {
        Put(pid, at == 0, 1, part);
        continue;
      }
      const std::size_t length = 183 - part.size();
      std::string field(1, static_cast<char>(length));
      if (length > 0) field += std::string(1, '\0') + std::string(length - 1, '\xFF');
      Put(pid, at == 0, 3, field + part);
    }
  }
  const std::string& bytes() const { return out_; }

 private:
  void Put(unsigned pid, bool start, unsigned control, const std::string& body) {
    if (timeCodes_) out_ += Be(time_ += 1500, 4);
    const unsigned counter = counters_[pid & 0xFF]++ & 15;
    out_ += Bytes({0x47, (start ? 0x40u : 0u) | pid >> 8, pid & 0xFF, control << 4 | counter});
    out_ += body;
  }
  bool timeCodes_;
  std::string out_;
  std::uint32_t time_ = 0x0A000000;
  unsigned char counters_[256] = {};
};

int Bcd(int v) {
  return v / 10 * 16 + v % 10;
}

// RBSP to NAL bytes: a 03 after two zeros before any byte that could be read as a start code.
std::string Escaped(const std::string& rbsp) {
  std::string out;
  int zeros = 0;
  for (char c : rbsp) {
    const auto b = static_cast<unsigned char>(c);
    if (zeros >= 2 && b <= 3) {
      out += '\x03';
      zeros = 0;
    }
    out += c;
    zeros = b == 0 ? zeros + 1 : 0;
  }
  return out;
}

std::string Timestamp(unsigned prefix, std::uint64_t t) {
  return Bytes({prefix << 4 | static_cast<unsigned>(t >> 29 & 0x0E) | 1,
                static_cast<unsigned>(t >> 22 & 0xFF), static_cast<unsigned>(t >> 14 & 0xFE) | 1,
                static_cast<unsigned>(t >> 7 & 0xFF), static_cast<unsigned>(t << 1 & 0xFE) | 1});
}

}  // namespace

std::string AvchdStream(const MdpmTime& t, const AvchdLayout& layout) {
  const std::string mdpm =
      Bytes({0x17, 0xee, 0x8c, 0x60, 0xf8, 0x4d, 0x11, 0xd9, 0x8c, 0xd6, 0x08, 0x00, 0x20, 0x0c,
             0x9a, 0x66}) +
      "MDPM" + Bytes({5}) + Bytes({0x13, 0x00, 0x00, 0x00, 0x00}) +
      Bytes({0x18, t.zone, static_cast<unsigned>(Bcd(t.year / 100)),
             static_cast<unsigned>(Bcd(t.year % 100)), static_cast<unsigned>(Bcd(t.month))}) +
      Bytes({0x19, static_cast<unsigned>(Bcd(t.day)), static_cast<unsigned>(Bcd(t.hour)),
             static_cast<unsigned>(Bcd(t.minute)), static_cast<unsigned>(Bcd(t.second))}) +
      Bytes({0x70, 0xC5, 0xFF, 0xFF, 0xFF}) + Bytes({0x71, 0x90, 0x10, 0x0A, 0x00});
  const std::string sei = Bytes({5, static_cast<unsigned>(mdpm.size())}) + mdpm + Bytes({0x80});
  const std::string start = Bytes({0, 0, 0, 1});
  // A picture's access unit: delimiter, SPS, PPS, a filler, the SEI, the slice.
  auto picture = [&](bool withSei, std::uint64_t pts) {
    std::string es = start + Bytes({0x09, 0x10}) + start + "\x67" +
                     Bytes({0x4d, 0x40, 0x28, 0xed, 0x80, 0xf0, 0x08, 0x9f, 0xb4}) + start +
                     "\x68" + Bytes({0xee, 0x3c, 0x80});
    if (layout.fillerBeforeSei > 0)
      es += start + "\x0C" + std::string(layout.fillerBeforeSei, '\xFF') + "\x80";
    if (withSei) es += start + "\x06" + Escaped(sei);
    es += start + "\x65" + Bytes({0x88, 0x80}) + std::string(400, '\xAA');
    return Bytes({0, 0, 1, 0xE0, 0, 0, 0x85, 0xC0, 10}) + Timestamp(3, pts) +
           Timestamp(1, pts - 3003) + es;
  };
  const std::string sound = Bytes({0, 0, 1, 0xBD}) + Be(3 + 5 + 128, 2) + Bytes({0x85, 0x80, 5}) +
                            Timestamp(2, 63063) + Bytes({0x0B, 0x77}) + std::string(126, '\x5A');
  const std::string pat =
      Section(Bytes({0x00, 0xB0, 13, 0x00, 0x00, 0xC1, 0, 0}) + Be(1, 2) + Be(0xE100, 2));
  const std::string pmt =
      Section(Bytes({0x02, 0xB0, 23}) + Be(1, 2) + Bytes({0xC1, 0, 0}) + Be(0xE000 | 0x1001, 2) +
              Be(0xF000, 2) + Bytes({0x1B}) + Be(0xE000 | 0x1011, 2) + Be(0xF000, 2) +
              Bytes({0x81}) + Be(0xE000 | 0x1100, 2) + Be(0xF000, 2));
  TransportStream ts(layout.timeCodes);
  ts.Table(0x0000, pat);
  ts.Table(0x0100, pmt);
  ts.Clock(0x1001, 27000);
  ts.Pes(0x1011, picture(layout.seiInFirstPicture, 63063));
  ts.Pes(0x1100, sound);
  if (!layout.seiInFirstPicture) ts.Pes(0x1011, picture(true, 66066));
  ts.Clock(0x1001, 30000);
  return ts.bytes();
}

std::string DvFrame(int year, int month, int day, int hour, int minute, int second) {
  auto u = [](int v) { return static_cast<unsigned>(v); };
  const std::string date =
      Bytes({0x62, 0xFF, 0xC0 | u(Bcd(day)), 0xE0 | u(Bcd(month)), u(Bcd(year % 100))});
  const std::string time =
      Bytes({0x63, 0xC0 | 0x12, 0x80 | u(Bcd(second)), 0x80 | u(Bcd(minute)), 0xC0 | u(Bcd(hour))});
  const std::string source = Bytes({0x60, 0xFF, 0xFF, 0x20, 0xFF});
  const std::string control = Bytes({0x61, 0x3F, 0xC8, 0xFC, 0xFF});
  const std::string none(5, '\xFF');
  std::string frame;
  auto block = [&](unsigned type, int sequence, unsigned number, const std::string& data) {
    frame += Bytes({type, u(sequence) << 4 | 0x07, number}) + Padded(data, 77);
  };
  for (int s = 0; s < 12; ++s) {
    block(0x1F, s, 0, Bytes({0xBF, 0x68, 0x78, 0x78, 0x78}) + std::string(72, '\xFF'));
    for (unsigned n = 0; n < 2; ++n) block(0x3F, s, n, std::string(77, '\xFF'));
    std::string vaux[3];
    for (auto& packs : vaux) {
      for (int p = 0; p < 15; ++p) packs += none;
    }
    vaux[0].replace(0, 20, source + control + date + time);   // the optional area's first
    vaux[2].replace(45, 20, source + control + date + time);  // the main area, packs 39-42
    for (unsigned n = 0; n < 3; ++n) block(0x5F, s, n, vaux[n] + "\xFF\xFF");
    for (unsigned a = 0; a < 9; ++a) {
      block(0x7F, s, a, std::string(77, '\0'));
      for (unsigned v = 0; v < 15; ++v) block(0x9F, s, a * 15 + v, std::string(77, '\0'));
    }
  }
  return frame;
}

std::string PhotoshopIptc(std::string_view date, std::string_view time) {
  const auto dataset = [](int number, std::string_view value) {
    if (value.empty()) return std::string();
    return std::string{'\x1C', '\x02', static_cast<char>(number),
                       static_cast<char>(value.size() >> 8), static_cast<char>(value.size())} +
           std::string(value);
  };
  // A record version dataset first, as writers put it, then the two of the time.
  std::string record = dataset(0, std::string("\0\x04", 2)) + dataset(55, date) + dataset(60, time);
  std::string resource = std::string("8BIM\x04\x04\0\0", 8);  // id 0x0404, an empty name
  for (int shift : {24, 16, 8, 0}) resource += static_cast<char>(record.size() >> shift);
  resource += record;
  if (record.size() % 2) resource += '\0';
  // A resource before it, with a name, so that the walk must step over one.
  std::string before = std::string("8BIM\x03\xED\x02" "ab\0\0\0\0\x02\0\x48", 16);
  return std::string("Photoshop 3.0\0", 14) + before + resource;
}

std::string XmpPacket(std::string_view attributes, std::string_view elements) {
  return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
         "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"Adobe XMP Core 5.6-c140 79.160451\">\n"
         " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
         "  <rdf:Description rdf:about=\"\"\n"
         "    xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"\n"
         "    xmlns:exif=\"http://ns.adobe.com/exif/1.0/\"\n"
         "    xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\"\n"
         "    xmp:CreatorTool=\"Adobe Photoshop Lightroom Classic 12.0\"" +
         std::string(attributes) + ">\n" + std::string(elements) +
         "  </rdf:Description>\n </rdf:RDF>\n</x:xmpmeta>\n" + std::string(400, ' ') +
         "\n<?xpacket end=\"w\"?>";
}

namespace {

std::string PngChunk(std::string_view type, const std::string& data) {
  const std::string typed = std::string(type) + data;
  const uLong crc =
      crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
  return Be(data.size(), 4) + typed + Be(crc, 4);
}

std::string IsoBox(std::string_view type, const std::string& body) {
  return Be(8 + body.size(), 4) + std::string(type) + body;
}
std::string FullBox(std::string_view type, int version, const std::string& body) {
  return IsoBox(type, Be(static_cast<std::uint64_t>(version) << 24, 4) + body);
}

}  // namespace

std::string PngWithXmp(const std::string& packet) {
  const std::string row("\0\xFF\x80\x40", 4);  // filter none, one pixel
  uLongf n = compressBound(row.size());
  std::string idat(n, '\0');
  compress(reinterpret_cast<Bytef*>(idat.data()), &n, reinterpret_cast<const Bytef*>(row.data()),
           row.size());
  idat.resize(n);
  return "\x89PNG\r\n\x1A\n" + PngChunk("IHDR", Be(1, 4) + Be(1, 4) + Bytes({8, 2, 0, 0, 0})) +
         PngChunk("iTXt", std::string("XML:com.adobe.xmp\0\0\0\0\0", 22) + packet) +
         PngChunk("IDAT", idat) + PngChunk("IEND", "");
}

std::string HeifWithXmp(const std::string& packet) {
  const std::string image =
      std::string("\x00\x00\x00\x10\x26\x01\xAF\x00", 8) + std::string(40, '\x33');
  const std::string ftyp = IsoBox("ftyp", "heic" + Be(0, 4) + "mif1heic");
  const std::string infes =
      FullBox("infe", 2, Be(1, 2) + Be(0, 2) + "hvc1" + std::string(1, '\0')) +
      FullBox("infe", 2,
              Be(2, 2) + Be(0, 2) + "mime" + std::string(1, '\0') +
                  std::string("application/rdf+xml", 20));
  auto meta = [&](std::uint64_t mdatBody) {
    const std::string iloc =
        FullBox("iloc", 0,
                Bytes({0x44, 0x00}) + Be(2, 2) + Be(1, 2) + Be(0, 2) + Be(1, 2) + Be(mdatBody, 4) +
                    Be(image.size(), 4) + Be(2, 2) + Be(0, 2) + Be(1, 2) +
                    Be(mdatBody + image.size(), 4) + Be(packet.size(), 4));
    return FullBox("meta", 0,
                   FullBox("hdlr", 0, Be(0, 4) + "pict" + std::string(13, '\0')) +
                       FullBox("pitm", 0, Be(1, 2)) + FullBox("iinf", 0, Be(2, 2) + infes) + iloc);
  };
  const std::size_t mdatBody = ftyp.size() + meta(0).size() + 8;
  return ftyp + meta(mdatBody) + IsoBox("mdat", image + packet);
}

std::string WebpWithXmp(const std::string& packet) {
  // VP8X with the XMP flag, and a 1x1 lossless image.
  const std::string vp8x = Chunk("VP8X", Bytes({0x04, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  const std::string vp8l = Chunk(
      "VP8L", Bytes({0x2F, 0, 0, 0, 0x10, 0x07, 0x10, 0x11, 0x11, 0x88, 0x88, 0xFE, 0x07, 0x00}));
  const std::string body = "WEBP" + vp8x + vp8l + Chunk("XMP ", packet);
  return "RIFF" + Le(body.size(), 4) + body;
}

std::string JxlFile(const std::string& tiff, const std::string& xmp) {
  std::string file = std::string("\0\0\0\x0CJXL \r\n\x87\n", 12) +
                     IsoBox("ftyp", "jxl " + Be(0, 4) + "jxl ") +
                     IsoBox("jxlc", std::string("\xFF\x0A\xFA\x1F\x00\x10", 6));
  if (!tiff.empty()) file += IsoBox("Exif", Be(0, 4) + tiff);
  if (!xmp.empty()) file += IsoBox("xml ", xmp);
  return file;
}

std::string MovieUserData(std::string_view type, std::string_view text) {
  return IsoBox("udta", IsoBox(type, std::string(text)));
}

std::string SonyZone(int minutes) {
  const std::string usmt("\x55\x53\x4d\x54\x21\xd2\x4f\xce\xbb\x88\x69\x5c\xfa\xc9\xc7\x40", 16);
  const std::string entry = Be(12, 2) + Be(0x0B, 4) + Be(0x55C4, 2) + Be(0, 2) +
                            Be(static_cast<std::uint16_t>(static_cast<std::int16_t>(minutes)), 2);
  return IsoBox("uuid", usmt + IsoBox("MTDT", Be(1, 2) + entry));
}

std::string MovieWithHeaderTime(std::uint32_t seconds, const std::string& moovExtra) {
  const std::string mvhd = FullBox("mvhd", 0,
                                   Be(seconds, 4) + Be(seconds, 4) + Be(1000, 4) + Be(2000, 4) +
                                       Be(0x00010000, 4) + Be(0x0100, 2) + std::string(10, '\0') +
                                       std::string(36, '\0') + std::string(24, '\0') + Be(2, 4));
  return IsoBox("ftyp", "isom" + Be(512, 4) + "isomiso2avc1mp41") + IsoBox("free", "") +
         IsoBox("mdat", std::string(64, '\x21')) + IsoBox("moov", mvhd + moovExtra);
}

std::vector<CameraFile> CameraFiles() {
  const std::string xmpDate = " exif:DateTimeOriginal=\"2010-10-21T11:22:48+01:00\"";
  return {
      {"Minolta_DYNAX7D.mrw", MinoltaMrw("2005:03:04 10:11:12")},
      {"Sigma_DP1.x3f",
       SigmaX3f("1213180200", "SIGMA DP1", Preview("2008:06:11 10:30:00", "SIGMA DP1"))},
      {"Sigma_SD10.x3f", SigmaX3f("1096545045", "SIGMA SD10")},
      {"Canon_PowerShotSD400_IDIT.avi", CameraAvi("SAT MAY 19 11:57:26 2007\n")},
      {"Casio_EX-Z30_IDIT.avi", CameraAvi("2005/11/28/ 09:19")},
      {"Konica_KD500Z_IDIT.avi", CameraAvi(std::string("2002-12-16  15:35:01\0\0", 22))},
      {"Fujifilm_FinePixZ5fd_strd.avi",
       CameraAvi("", FujifilmStrd("2007:06:12 18:02:44", "FinePix Z5fd"))},
      {"Sony_HDR-SR1.mts", AvchdStream({2009, 5, 1, 12, 34, 56, 0x12})},
      {"Panasonic_HDC-SD9_dst.m2ts", AvchdStream({2010, 7, 4, 20, 15, 0, 0x6A})},
      {"Sony_DCR-PC110.dv", DvFrame(2004, 8, 30, 18, 42, 11)},
      {"Photoshop_xmp-only.jpg", JpegBuilder().WithoutExif().Xmp(XmpPacket(xmpDate)).Build()},
      {"Lightroom_xmp-element.tif",
       JpegBuilder()
           .Ifd0Text(0x0110, "NIKON D70")
           .Ifd0Bytes(0x02BC, 1,
                      XmpPacket("",
                                "   <photoshop:DateCreated>2006-02-04T16:09:30"
                                "</photoshop:DateCreated>\n"))
           .Tiff()},
      {"Xmp_itxt.png", PngWithXmp(XmpPacket(xmpDate))},
      {"Xmp_item.heic", HeifWithXmp(XmpPacket(" photoshop:DateCreated=\"2012-12-31T04:35:10Z\""))},
      {"Xmp_chunk.webp", WebpWithXmp(XmpPacket(xmpDate))},
      {"Casio_EX-Z30_IDIT_midnight.avi", CameraAvi("2001/ 1/27 12:42AM")},
      {"Casio_EX-Z30_IDIT_noon.avi", CameraAvi("2001/ 1/27 12:42PM")},
      {"Editor_xmp-colons.jpg",
       JpegBuilder()
           .WithoutExif()
           .Xmp(XmpPacket(" exif:DateTimeOriginal=\"2002:07:13 15:58:28\""))
           .Build()},
      {"Iptc_xmp-date-and-time.jpg",
       JpegBuilder()
           .WithoutExif()
           .SegmentBefore(0xED, PhotoshopIptc("20061029", "062751-0500"))
           .Xmp(XmpPacket(" photoshop:DateCreated=\"2006-10-29\""))
           .Build()},
      {"Iptc_xmp-date-alone.jpg",
       JpegBuilder()
           .WithoutExif()
           .SegmentBefore(0xED, PhotoshopIptc("20061029", ""))
           .Xmp(XmpPacket(" photoshop:DateCreated=\"2006-10-29\""))
           .Build()},
      {"Iptc_only.jpg",
       JpegBuilder().WithoutExif().SegmentBefore(0xED, PhotoshopIptc("20061029", "062751+0100")).Build()},
      // 2023-10-21 23:30:00 in the headers, since 1904.
      {"Canon_EOS5DMkII_CNMN.mov",
       MovieWithHeaderTime(3780775800, MovieUserData("CNMN", std::string("Canon EOS 5D Mark II\0", 21)))},
      {"GoPro_HERO7_FIRM.mp4", MovieWithHeaderTime(3780775800, MovieUserData("FIRM", "HD7.01.01.90.00"))},
      {"DJI_FC6310_mdl.mp4", MovieWithHeaderTime(3780775800, MovieUserData("\xA9mdl", "FC6310"))},
      {"Sony_ILCE-7M3_MTDT.mp4", MovieWithHeaderTime(3780775800, SonyZone(-300))},
      {"Sony_C0001M01.XML",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<NonRealTimeMeta xmlns=\"urn:schemas-"
       "professionalDisc:nonRealTimeMeta:ver.2.20\">\n\t<CreationDate value=\"2026-04-26T10:25:"
       "15+01:00\"/>\n\t<Device manufacturer=\"Sony\" modelName=\"ILCE-7M3\"/>\n"
       "</NonRealTimeMeta>\n"},
      {"Jxl_exif-box.jxl",
       JxlFile(JpegBuilder().Ifd0Text(0x0110, "ILCE-7M3").Date("2021:03:04 05:06:07").Tiff(), "")},
      {"Jxl_xml-box.jxl", JxlFile("", XmpPacket(xmpDate))},
      {"ffmpeg_epoch-date.mp4", MovieWithHeaderTime(2082844800)},
      {"IMG_0003.xmp", XmpPacket(" exif:DateTimeOriginal=\"2015-07-16T15:38:54.25\""
                                 " photoshop:DateCreated=\"2015-07-16\"")},
  };
}

}  // namespace fotarel::test
