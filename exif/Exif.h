// SPDX-License-Identifier: GPL-3.0-or-later
// TExif reads a handful of entries of the Exif header at the start of a JPEG file.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace fotarel {

namespace platform {
class BoundedReader;
class ReadOnlyFile;
struct TextRoom;
struct TiffEntry;
}  // namespace platform

// The reader's failure: the file could not be opened, or it ends (or a read fails) inside
// a part of the header that must be there.
class ExifReadError : public std::runtime_error {
 public:
  explicit ExifReadError(const std::string& what, int error = 0)
      : std::runtime_error(what), error_(error) {}
  // The errno when the system refused or failed an open or a read; 0 when the file itself
  // is short or damaged.
  int error() const { return error_; }

 private:
  int error_;
};

class TExif {
 public:
  TExif() { Clear(); }

  void Clear();

  // Reads the header of the file at `path` into the fields. A name that is not a regular
  // file leaves every field as it was and raises nothing. Raises ExifReadError; the fields
  // then keep what was read before the failure.
  void ReadFromFile(const std::string& path);
  // The same for a file opened already, read from its start; `path` names it in the errors.
  void ReadFromFile(platform::ReadOnlyFile& file, const std::string& path);

  const std::string& ImageDescription() const { return ImageDescription_; }
  const std::string& Make() const { return Make_; }
  const std::string& Model() const { return Model_; }
  std::uint8_t Orientation() const { return Orientation_; }
  const std::string& OrientationText() const { return OrientationText_; }
  const std::string& RightsNotice() const { return RightsNotice_; }
  bool HasExif() const { return HasExif_; }
  const std::string& DateTime() const { return DateTime_; }
  const std::string& DateTimeOriginal() const { return DateTimeOriginal_; }
  const std::string& DateTimeDigitized() const { return DateTimeDigitized_; }
  // The fraction of DateTimeOriginal's second, as stored ("04" for 0.04 s); empty when none.
  const std::string& SubSecTimeOriginal() const { return SubSecTimeOriginal_; }
  const std::string& UserComment() const { return UserComment_; }
  std::uint32_t ExifIFDOffset() const { return ExifIFDOffset_; }

 private:
  void TakeIfd0Entry(platform::BoundedReader& reader, const platform::TiffEntry& e,
                     std::uint64_t tiff, const platform::TextRoom& room);
  void TakeExifEntry(platform::BoundedReader& reader, const platform::TiffEntry& e,
                     std::uint64_t tiff, const platform::TextRoom& room);

  std::string ImageDescription_;
  std::string Make_;
  std::string Model_;
  std::uint8_t Orientation_ = 1;
  std::string OrientationText_;
  std::string RightsNotice_;
  bool HasExif_ = false;
  std::string DateTime_;
  std::string DateTimeOriginal_;
  std::string DateTimeDigitized_;
  std::string SubSecTimeOriginal_;
  std::string UserComment_;
  std::uint32_t ExifIFDOffset_ = 0;
};

// "Normal", "Mirrored", ... for the values 1 to 8, "Unknown" for any other.
const char* OrientationTexts(std::uint32_t value);

}  // namespace fotarel
