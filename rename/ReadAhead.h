// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the items of a list ahead of their turns, on other threads, while the calling
// thread gives each item its turn in the list's order; with no threads, the calling thread
// reads a ring of items and then gives them their turns, through the same two steps.
#pragma once

#include <cstddef>
#include <functional>

namespace fotarel {

// Called with an item's index. The caller keeps what a reading makes of an item in place
// `index % ahead` of a ring of `ahead` places: a reading fills its place and the item's turn
// empties it, and the reading of item `index + ahead` waits for that.
using AheadStep = std::function<void(std::size_t index)>;
// An item's turn: false when the run ends before it, and no later turn comes.
using AheadTurn = std::function<bool(std::size_t index)>;

// Items a reader takes at once: it waits for the place of the last of them, which frees
// after the others, so that a turn wakes the readers once for every kAheadBatch items.
inline constexpr std::size_t kAheadBatch = 8;

// Runs read(i) on up to `workers` threads and turn(i) on this one, for each i below `count`:
// turn(i) after read(i) and in the order of i, read(i + ahead) after turn(i). `ahead` is a
// multiple of kAheadBatch. With no workers, or when no thread is to be had, this thread reads
// up to `ahead` items (for about two seconds at most) and then gives them their turns itself:
// the same steps in the same order, a ring at a time. Fewer readers than `workers` run when no
// more threads are to be had.
// Returns how many readers ran.
//
// A reading that throws is rethrown at its item's turn; a turn that throws, or ends the run,
// stops the readers, and returns or throws here once they have ended, whatever they were
// waiting for.
//
// `idle`, when given: told true when every reader waits for a place or has ended, so that
// nothing more is read until a turn frees a place, and false when one reads on.
using AheadIdle = std::function<void(bool idle)>;
int ReadAhead(std::size_t count, std::size_t ahead, int workers, const AheadStep& read,
              const AheadTurn& turn, const AheadIdle& idle = {});

}  // namespace fotarel
