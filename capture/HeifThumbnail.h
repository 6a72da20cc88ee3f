// SPDX-License-Identifier: GPL-3.0-or-later
// A HEIF's thumbnail item where it is coded as HEVC, as iPhones and most cameras store it:
// decoded with libheif (and libde265), the photo itself never. Kept apart from the capture
// library so that only the window, which shows thumbnails, links the decoder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fotarel::capture {

// Eight-bit RGB, three bytes a pixel, rows one after another; empty when there is none.
struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
};

// A thumbnail larger than this on either side is no thumbnail, and is not decoded.
inline constexpr int kThumbnailSideMax = 1024;
// What the decoder may read of one file: its boxes and the thumbnail's data, never the photo.
inline constexpr std::uint64_t kHeifReadMax = 4 * 1024 * 1024;

// The smallest of the primary picture's thumbnails, turned as the file says; none for a file that is no
// HEIF, has no thumbnail, or does not decode.
Picture DecodeHeifThumbnail(const std::string& path);

}  // namespace fotarel::capture
