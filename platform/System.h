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
// Grows the process's table of descriptors to hold `count` of them (as far as the limit
// allows) while one thread has it. Grown later, while threads share it, each growth waits for
// the kernel's RCU grace period, and so does every open of every thread meanwhile: 20-25 ms
// each time the table doubles on the machines measured, most of a short run's time.
void ReserveOpenFiles(std::size_t count);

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
