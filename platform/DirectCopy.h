// SPDX-License-Identifier: GPL-3.0-or-later
// Copying a large file with direct I/O: its data go from the disk into a buffer of ours and
// from there to the disk, past the page cache. For videos of gigabytes, read cold, the kernel
// otherwise spends most of the copy setting up and reclaiming page-cache pages that nobody
// reads again: ten videos of 1.4-1.9 GB took 3.2 times as long as writing their bytes directly.
#pragma once

#include <cstdint>

#include "HeadHash.h"

namespace fotarel::platform {

// Files from this size on are copied directly where both file systems take it.
constexpr std::uint64_t kDirectCopyFrom = std::uint64_t{64} << 20;

// Copies the first `size` bytes of `in` into the new, empty `out`, both read and written with
// direct I/O but the last part of a block, which is written through the page cache. Returns
// 0, the errno, or -1 when the two files cannot be copied so (a file system that does not
// say how it aligns direct I/O, such as tmpfs or FUSE), or should not be: most of the source
// is in the page cache, and is copied faster from there (a video of 1.4 GB copied a moment
// after it was read took 2.5 times as long directly). Then nothing was written. Both
// descriptors have their flags as before when it returns. A source that gets shorter is
// copied as far as it goes, as the other copies do. `whole`, when given, is shown every byte
// copied, in order.
int CopyDirectly(int in, std::uint64_t size, int out, WholeFileHash* whole = nullptr);

}  // namespace fotarel::platform
