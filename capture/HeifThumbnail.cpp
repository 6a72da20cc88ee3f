// SPDX-License-Identifier: GPL-3.0-or-later
// libheif reads through the callbacks below, so every byte comes from the opened file by
// ReadAt, within kHeifReadMax: a file whose boxes send it further gives no thumbnail. (It
// reads the metadata items whole, Exif and XMP, and sizes its buffer by their stored
// length, which it checks against the file's size only.)
#include "HeifThumbnail.h"

#include <libheif/heif.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "Files.h"

namespace fotarel::capture {

namespace {

struct Source {
  platform::ReadOnlyFile file;
  std::uint64_t at = 0, read = 0;
  bool failed = false;  // a read beyond the budget, or one the file refused
};

Source& Of(void* userdata) { return *static_cast<Source*>(userdata); }

std::int64_t Position(void* userdata) { return static_cast<std::int64_t>(Of(userdata).at); }

// libheif asserts that a read inside the file succeeds, and the program would abort: a read
// beyond the budget, or one that fails (a card pulled out), gives zeros instead, and the
// picture is not taken.
int Read(void* data, std::size_t size, void* userdata) {
  Source& s = Of(userdata);
  unsigned char* bytes = static_cast<unsigned char*>(data);
  std::size_t done = 0;
  if (size <= kHeifReadMax - s.read) {
    while (done < size) {
      const std::ptrdiff_t n = s.file.ReadAt(s.at + done, bytes + done, size - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    s.read += done;
  }
  if (done < size) {
    std::memset(bytes + done, 0, size - done);
    s.failed = true;
  }
  s.at += size;
  return 0;
}

int Seek(std::int64_t position, void* userdata) {
  Source& s = Of(userdata);
  if (position < 0 || static_cast<std::uint64_t>(position) > s.file.size()) return 1;
  s.at = static_cast<std::uint64_t>(position);
  return 0;
}

heif_reader_grow_status WaitForFileSize(std::int64_t size, void* userdata) {
  return size >= 0 && static_cast<std::uint64_t>(size) <= Of(userdata).file.size()
             ? heif_reader_grow_status_size_reached
             : heif_reader_grow_status_size_beyond_eof;
}

constexpr heif_reader kReader = {1, Position, Read, Seek, WaitForFileSize};

template <class T, void (*Free)(T*)>
struct Freer {
  void operator()(T* p) const { Free(p); }
};
void FreeHandle(heif_image_handle* h) { heif_image_handle_release(h); }
void FreeImage(heif_image* i) { heif_image_release(i); }
using Context = std::unique_ptr<heif_context, Freer<heif_context, heif_context_free>>;
using Handle = std::unique_ptr<heif_image_handle, Freer<heif_image_handle, FreeHandle>>;
using Image = std::unique_ptr<heif_image, Freer<heif_image, FreeImage>>;

bool IsHeif(Source& s) {
  unsigned char head[12];
  return s.file.size() >= sizeof head && Read(head, sizeof head, &s) == 0 && !s.failed &&
         Seek(0, &s) == 0 && heif_check_filetype(head, sizeof head) == heif_filetype_yes_supported;
}

// Of the primary picture's thumbnails, the smallest that is no larger than a thumbnail.
Handle SmallestThumbnail(heif_context* context) {
  heif_image_handle* primary = nullptr;
  if (heif_context_get_primary_image_handle(context, &primary).code != heif_error_Ok) return {};
  const Handle hold(primary);
  constexpr int kMostLooked = 8;
  heif_item_id ids[kMostLooked];
  const int count = heif_image_handle_get_list_of_thumbnail_IDs(primary, ids, kMostLooked);
  Handle best;
  long bestArea = 0;
  for (int i = 0; i < count; ++i) {
    heif_image_handle* thumbnail = nullptr;
    if (heif_image_handle_get_thumbnail(primary, ids[i], &thumbnail).code != heif_error_Ok)
      continue;
    Handle candidate(thumbnail);
    const int width = heif_image_handle_get_width(thumbnail),
              height = heif_image_handle_get_height(thumbnail);
    const long area = long{width} * height;
    if (width <= 0 || height <= 0 || width > kThumbnailSideMax || height > kThumbnailSideMax ||
        (best && area >= bestArea))
      continue;
    best = std::move(candidate);
    bestArea = area;
  }
  return best;
}

// The decoded picture, cut to the size the file gives it: a coded frame may be larger (Canon's
// 320 x 214 thumbnail comes out of the decoder 320 x 320, its last rows unset).
Picture Pixels(const heif_image* image, int width, int height) {
  int stride = 0;
  const std::uint8_t* rows = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
  Picture p;
  p.width = std::min(width, heif_image_get_primary_width(image));
  p.height = std::min(height, heif_image_get_primary_height(image));
  if (!rows || p.width <= 0 || p.height <= 0 || stride < 3 * p.width) return {};
  const std::size_t row = 3 * static_cast<std::size_t>(p.width);
  p.rgb.resize(row * static_cast<std::size_t>(p.height));
  for (int y = 0; y < p.height; ++y)
    std::memcpy(p.rgb.data() + row * static_cast<std::size_t>(y),
                rows + static_cast<std::size_t>(stride) * static_cast<std::size_t>(y), row);
  return p;
}

}  // namespace

Picture DecodeHeifThumbnail(const std::string& path) {
  Source source;
  if (source.file.Open(path) != platform::ReadOnlyFile::OpenResult::Opened) return {};
  source.file.ReadOnlyWhatIsAsked();
  if (!IsHeif(source)) return {};
  const Context context(heif_context_alloc());
  if (!context ||
      heif_context_read_from_reader(context.get(), &kReader, &source, nullptr).code !=
          heif_error_Ok)
    return {};
  const Handle thumbnail = SmallestThumbnail(context.get());
  if (!thumbnail) return {};
  heif_image* decoded = nullptr;
  if (heif_decode_image(thumbnail.get(), &decoded, heif_colorspace_RGB,
                        heif_chroma_interleaved_RGB, nullptr)
          .code != heif_error_Ok)
    return {};
  const Image image(decoded);
  if (source.failed) return {};  // read in part from zeros
  return Pixels(image.get(), heif_image_handle_get_width(thumbnail.get()),
                heif_image_handle_get_height(thumbnail.get()));
}

}  // namespace fotarel::capture
