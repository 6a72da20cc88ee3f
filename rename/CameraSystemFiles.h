// SPDX-License-Identifier: GPL-3.0-or-later
// The files a camera writes on its card for its own use: catalogues, indexes, playlists, its
// thumbnails of clips and its settings. They are no photos (a run never copies them, not
// even under a file time), and formatting the card loses nothing of the photographer's with
// them, so that the verdict does not wait for them. Anything else on a card that a run leaves
// is left on the card.
#pragma once

#include <string_view>

namespace fotarel {

// Whether the file `path` (any path that reaches it from the card's top, or from a folder
// inside it: "DCIM/CANONMSC/M0100.CTG", "/media/c/PRIVATE/AVCHD/BDMV/INDEX.BDM") is one that
// a camera writes for itself: by its name, its extension, or a folder it lies in.
bool IsCameraSystemFile(std::string_view path);

// Whether the folder `path` holds only such files, so that a run need not enter it.
bool IsCameraSystemFolder(std::string_view path);

}  // namespace fotarel
