// SPDX-License-Identifier: GPL-3.0-or-later
// The small picture a camera stores beside its photo, for a list to show: the Exif thumbnail
// (IFD1) of a JPEG or TIFF-based RAW, the smallest preview JPEG of a RAW (a CR3's THMB or
// PRVW), the embedded JPEG of a RAF, a HEIF's thumbnail item where it is a JPEG, and for a
// video the JPEG of its THM sidecar. Only the directories and the preview's own bytes are
// read; the photo itself is never decoded, nor read.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace fotarel::platform {
class ReadOnlyFile;
}

namespace fotarel::capture {

// A preview larger than this is no thumbnail: a RAW's full-size JPEG is left alone.
inline constexpr std::size_t kPreviewMax = 2 * 1024 * 1024;

// The bytes of the smallest JPEG the file holds (from FF D8), or none. A damaged or cut file
// gives none rather than an error; an open that fails gives none too.
std::vector<unsigned char> ReadPreview(platform::ReadOnlyFile& file);
// The same for the file at `path`; for a video without one, its THM sidecar's JPEG (the same
// name with ".THM" or ".thm").
std::vector<unsigned char> ReadPreview(const std::string& path);

}  // namespace fotarel::capture
