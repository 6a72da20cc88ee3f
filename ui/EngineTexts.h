// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's lines in the window's language. The engine writes its lines in English, as
// fotarel-cli prints them for scripts; the window matches each line against the engine's fixed
// texts, kept in one table (EngineTexts.cpp), and shows that text translated with the line's
// own parts (names, folders, counts) put back. A line the table does not know is shown as the
// engine wrote it; with no translation installed, every line is.
#pragma once

#include <QString>

#include <string_view>

namespace fotarel {

QString TranslatedLine(std::string_view line);

// Whether the table knows the line, so that a new text of the engine without a row is found
// by the tests that run the engine.
bool KnownLine(std::string_view line);

}  // namespace fotarel
