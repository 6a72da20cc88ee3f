// SPDX-License-Identifier: GPL-3.0-or-later
// File names and paths are byte strings; the widgets show QStrings. These two functions are
// the only crossing between them.
#pragma once

#include <QString>

#include <initializer_list>
#include <string>
#include <string_view>

namespace fotarel {

// A form of `bytes` fit to show: valid UTF-8 as it stands; a byte that is not part of a
// valid sequence as the Latin-1 character of that value, so that two names differing only
// there still look different; control characters (and the C1 bytes, which Latin-1 leaves
// invisible) as U+FFFD, so that a newline in a name cannot split a row or a log line.
QString Readable(std::string_view bytes);

// The bytes of text the user typed (UTF-8).
std::string Bytes(const QString& text);

// The bytes of a translated `text` with "%1", "%2"... replaced by `values` as they are, so
// that a path in a message keeps its bytes whatever the language.
std::string Filled(const QString& text, std::initializer_list<std::string_view> values);

}  // namespace fotarel
