// SPDX-License-Identifier: GPL-3.0-or-later
// What the run asks of the machine itself: how many files it may hold open, how many
// processors it may use, the system's words for an error, and its standard streams.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fotarel::platform {

// Lets this process have up to `wanted` files open, as far as the hard limit allows (the soft
// one is often 1,024); returns how many it may have now.
std::size_t AllowOpenFiles(std::size_t wanted);
// Grows this process's table of descriptors to hold `count` of them (as far as it may have
// them open) at once. The kernel grows it by doubling as files are opened, and in a process
// with threads each growth waits for every processor to pass a grace period (synchronize_rcu,
// up to tens of milliseconds on a busy machine), while every thread that opens a file waits
// with it. Made before the threads start, it costs no such wait.
void MakeRoomForOpenFiles(std::size_t count);

// The processors this process may run on (its affinity, as taskset or a container sets it).
int UsableProcessors();

// The system's text for an errno value.
std::string ErrorText(int error);

// Whether `error` says that a path names nothing: the file, or a folder on its way, is gone.
bool IsGone(int error);

// The standard streams of the process, as the program's output uses them.
enum class Stream { Output, Error };
bool IsTerminal(Stream stream);
// All of `text` on standard output in as few write(2) calls as it takes, none of it held in a
// buffer of the C library, so that a line written is whole on the way out even if the process
// is killed next. Throws std::system_error ("standard output") when a write fails.
void WriteOutput(std::string_view text);

}  // namespace fotarel::platform
