// SPDX-License-Identifier: GPL-3.0-or-later
#include "JpegBuilder.h"

namespace fotarel::test {

namespace {

void Put16(std::string& out, std::uint16_t v, bool be) {
  if (be) {
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v & 0xFF);
  } else {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
  }
}

void Put32(std::string& out, std::uint32_t v, bool be) {
  if (be) {
    Put16(out, static_cast<std::uint16_t>(v >> 16), true);
    Put16(out, static_cast<std::uint16_t>(v & 0xFFFF), true);
  } else {
    Put16(out, static_cast<std::uint16_t>(v & 0xFFFF), false);
    Put16(out, static_cast<std::uint16_t>(v >> 16), false);
  }
}

std::string Segment(std::uint8_t marker, std::string_view payload) {
  std::string out;
  out += '\xFF';
  out += static_cast<char>(marker);
  Put16(out, static_cast<std::uint16_t>(payload.size() + 2), true);
  out += payload;
  return out;
}

}  // namespace

JpegBuilder& JpegBuilder::ByteOrder(Order order) {
  order_ = order;
  return *this;
}

JpegBuilder& JpegBuilder::SegmentBefore(std::uint8_t marker, std::string_view payload) {
  before_ += Segment(marker, payload);
  return *this;
}

JpegBuilder& JpegBuilder::Jfif() {
  return SegmentBefore(0xE0, std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14));
}

JpegBuilder& JpegBuilder::WithoutExif() {
  exif_ = false;
  return *this;
}

JpegBuilder& JpegBuilder::Ifd0Text(std::uint16_t tag, std::string_view text,
                                   std::optional<std::uint32_t> count) {
  std::uint32_t n = count.value_or(static_cast<std::uint32_t>(text.size() + 1));
  std::string bytes(text);
  if (!count) bytes += '\0';
  ifd0_.push_back({tag, 2, n, 0, bytes});
  return *this;
}

JpegBuilder& JpegBuilder::ExifText(std::uint16_t tag, std::string_view text,
                                   std::optional<std::uint32_t> count) {
  std::uint32_t n = count.value_or(static_cast<std::uint32_t>(text.size() + 1));
  std::string bytes(text);
  if (!count) bytes += '\0';
  exif_entries_.push_back({tag, 2, n, 0, bytes});
  return *this;
}

JpegBuilder& JpegBuilder::Ifd0Raw(std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                                  std::uint32_t value) {
  ifd0_.push_back({tag, type, count, value, std::nullopt});
  return *this;
}

JpegBuilder& JpegBuilder::ExifRaw(std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                                  std::uint32_t value) {
  exif_entries_.push_back({tag, type, count, value, std::nullopt});
  return *this;
}

JpegBuilder& JpegBuilder::Ifd0Short(std::uint16_t tag, std::uint16_t value) {
  // Left-justified: in MM the two bytes come first, so the 32-bit field is value << 16.
  std::uint32_t field = order_ == Order::MM ? static_cast<std::uint32_t>(value) << 16 : value;
  ifd0_.push_back({tag, 3, 1, field, std::nullopt});
  return *this;
}

JpegBuilder& JpegBuilder::Ifd0At(std::uint32_t offset) {
  ifd0At_ = offset;
  return *this;
}

JpegBuilder& JpegBuilder::Ifd0Filler(int entries) {
  for (int i = 0; i < entries; ++i)
    ifd0_.push_back({static_cast<std::uint16_t>(0x0100 + i), 4, 1, 0, std::nullopt});
  return *this;
}

JpegBuilder& JpegBuilder::Ifd0Bytes(std::uint16_t tag, std::uint16_t type, std::string_view bytes) {
  ifd0_.push_back({tag, type, static_cast<std::uint32_t>(bytes.size()), 0, std::string(bytes)});
  return *this;
}

JpegBuilder& JpegBuilder::Xmp(std::string_view packet) {
  xmp_ = std::string("http://ns.adobe.com/xap/1.0/\0", 29) + std::string(packet);
  return *this;
}

JpegBuilder& JpegBuilder::FillBytes(int n) {
  fill_ = n;
  return *this;
}

std::string JpegBuilder::Tiff() const {
  return Block(true);
}

std::string JpegBuilder::Directories() const {
  return Block(false);
}

std::string JpegBuilder::Block(bool header) const {
  const bool be = order_ == Order::MM;
  const bool hasExifIfd = !exif_entries_.empty();
  const std::uint32_t ifd0Count = static_cast<std::uint32_t>(ifd0_.size() + (hasExifIfd ? 1 : 0));
  const std::uint32_t ifd0Offset = header ? ifd0At_ : 0;
  const std::uint32_t exifOffset = ifd0Offset + 2 + 12 * ifd0Count + 4;
  const std::uint32_t dataOffset =
      exifOffset + (hasExifIfd ? 2 + 12 * static_cast<std::uint32_t>(exif_entries_.size()) + 4 : 0);

  std::string data;
  auto place = [&](const Entry& e) -> std::uint32_t {
    if (!e.data) return e.value;
    if (e.count <= 4) {
      // Inline: the bytes stand in the value field itself, left-justified.
      std::string field = e.data->substr(0, 4);
      field.resize(4, '\0');
      std::uint32_t v = 0;
      for (int i = 0; i < 4; ++i) {
        std::uint32_t b = static_cast<unsigned char>(field[i]);
        v |= be ? b << (8 * (3 - i)) : b << (8 * i);
      }
      return v;
    }
    std::uint32_t at = dataOffset + static_cast<std::uint32_t>(data.size());
    data += *e.data;
    return at;
  };

  std::string out;
  if (header) {
    out = be ? "MM" : "II";
    Put16(out, 42, be);
    Put32(out, ifd0Offset, be);
    out.resize(ifd0Offset, '\0');
  }
  auto writeEntry = [&](const Entry& e) {
    Put16(out, e.tag, be);
    Put16(out, e.type, be);
    Put32(out, e.count, be);
    Put32(out, place(e), be);
  };
  Put16(out, static_cast<std::uint16_t>(ifd0Count), be);
  for (const Entry& e : ifd0_) writeEntry(e);
  if (hasExifIfd) writeEntry({0x8769, 4, 1, exifOffset, std::nullopt});
  Put32(out, 0, be);
  if (hasExifIfd) {
    Put16(out, static_cast<std::uint16_t>(exif_entries_.size()), be);
    for (const Entry& e : exif_entries_) writeEntry(e);
    Put32(out, 0, be);
  }
  return out + data;
}

std::size_t JpegBuilder::TiffBase() const {
  return 2 + static_cast<std::size_t>(fill_) + before_.size() + 4 + 6;
}

std::string JpegBuilder::Build() const {
  const std::string fill(static_cast<std::size_t>(fill_), '\xFF');
  std::string out = "\xFF\xD8";
  out += fill + before_;
  if (exif_) out += Segment(0xE1, std::string("Exif\0\0", 6) + Tiff()) + fill;
  if (!xmp_.empty()) out += Segment(0xE1, xmp_) + fill;
  // A token start of scan and end of image, so that the result walks like a JPEG.
  out += Segment(0xDA, std::string("\x01\x01\x00\x00\x3F\x00", 6));
  out += "\x12\x34\xFF\xD9";
  return out;
}

std::string CameraJpeg(std::string_view date) {
  return JpegBuilder()
      .Ifd0Text(0x010F, "Canon")
      .Ifd0Text(0x0110, "Canon EOS 40D")
      .Ifd0Short(0x0112, 1)
      .Date(date)
      .Build();
}

std::string CameraJpeg(std::string_view date, std::string_view model, std::string_view subSeconds,
                       std::string_view offset) {
  JpegBuilder photo;
  if (!model.empty()) photo.Ifd0Text(0x0110, model);
  photo.Date(date);
  if (!offset.empty()) photo.ExifText(0x9011, offset);
  if (!subSeconds.empty()) photo.ExifText(0x9291, subSeconds);
  return photo.Build();
}

}  // namespace fotarel::test
