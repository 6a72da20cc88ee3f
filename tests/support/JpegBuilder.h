// SPDX-License-Identifier: GPL-3.0-or-later
// Builds small JPEG files with an Exif header, one detail at a time, so that a test shows
// exactly the layout it is about.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fotarel::test {

class JpegBuilder {
 public:
  enum class Order { II, MM };

  JpegBuilder& ByteOrder(Order order);
  // A segment placed before the Exif APP1 segment: marker (0xE0 for APP0, ...) and payload.
  JpegBuilder& SegmentBefore(std::uint8_t marker, std::string_view payload);
  // A JFIF APP0 segment of the usual 16 bytes.
  JpegBuilder& Jfif();
  // No Exif APP1 segment at all.
  JpegBuilder& WithoutExif();

  // A text entry: stored in the value field when count <= 4, else in the data area.
  JpegBuilder& Ifd0Text(std::uint16_t tag, std::string_view text,
                        std::optional<std::uint32_t> count = std::nullopt);
  JpegBuilder& ExifText(std::uint16_t tag, std::string_view text,
                        std::optional<std::uint32_t> count = std::nullopt);
  // An entry with a raw value field (an offset is not rebased).
  JpegBuilder& Ifd0Raw(std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                       std::uint32_t value);
  JpegBuilder& ExifRaw(std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                       std::uint32_t value);
  // A SHORT entry, left-justified in the value field as the format stores it.
  JpegBuilder& Ifd0Short(std::uint16_t tag, std::uint16_t value);
  // Filler IFD0 entries before the Exif pointer (to place it 13th, say).
  JpegBuilder& Ifd0Filler(int entries);
  // An entry of bytes of `type` stored as they are (count = their number), such as an XMP
  // packet (0x02BC, BYTE).
  JpegBuilder& Ifd0Bytes(std::uint16_t tag, std::uint16_t type, std::string_view bytes);
  // An XMP APP1 segment after the Exif one.
  JpegBuilder& Xmp(std::string_view packet);
  // `n` 0xFF fill bytes after the start of image and after the Exif and XMP segments, before
  // the markers that follow.
  JpegBuilder& FillBytes(int n);

  // The DateTimeOriginal text in the Exif sub-directory (count = length + 1).
  JpegBuilder& Date(std::string_view text) { return ExifText(0x9003, text); }

  // IFD0 at this offset of the TIFF block instead of 8, after zero padding.
  JpegBuilder& Ifd0At(std::uint32_t offset);

  std::string Build() const;
  // The offset of the TIFF header in the built file.
  std::size_t TiffBase() const;
  // The TIFF block alone, as a TIFF or RAW file or another container holds it.
  std::string Tiff() const;
  // The directories alone, without the TIFF header: IFD0 at 0, every offset from there.
  std::string Directories() const;

 private:
  struct Entry {
    std::uint16_t tag, type;
    std::uint32_t count;
    std::uint32_t value;
    std::optional<std::string> data;  // placed in the data area, value = its offset
  };
  Order order_ = Order::II;
  std::uint32_t ifd0At_ = 8;
  std::string Block(bool header) const;

  std::string before_, xmp_;
  int fill_ = 0;
  bool exif_ = true;
  std::vector<Entry> ifd0_, exif_entries_;
};

// A photo as a camera writes it: II, Make and Model, the Exif pointer, DateTimeOriginal.
std::string CameraJpeg(std::string_view date);
// The same from the camera `model`, with SubSecTimeOriginal and OffsetTimeOriginal when given.
std::string CameraJpeg(std::string_view date, std::string_view model,
                       std::string_view subSeconds = {}, std::string_view offset = {});

}  // namespace fotarel::test
