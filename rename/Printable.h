// SPDX-License-Identifier: GPL-3.0-or-later
// Log lines as text that any terminal, pipe or editor shows as one line.
#pragma once

#include <string>
#include <string_view>

namespace fotarel {

// `bytes` as UTF-8, shown as the window shows them: valid UTF-8 as it stands; a byte that is
// not part of a valid sequence as the Latin-1 character of that value; control characters
// (below 0x20, 0x7F and the C1 range 0x80 to 0x9F) as U+FFFD. So a newline or a carriage
// return in a file name can neither split a log line nor forge one, and an escape sequence
// cannot reach the terminal.
std::string Printable(std::string_view bytes);

}  // namespace fotarel
