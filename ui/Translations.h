// SPDX-License-Identifier: GPL-3.0-or-later
// The windows in the user's language, where the program has a translation for it.
#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

namespace fotarel {

// Installs the program's translation for the first of the user's languages, in the user's
// order ("de-AT", "en"), that has one (de-AT finds de), and Qt's own for that language where
// the system has it (the folder picker). English, the language the texts are written in,
// ends the search: a user who puts English before German keeps the texts as they are
// written. Returns the language installed, or an empty string when the texts stay English.
QString InstallTranslations(const QStringList& languages = QLocale::system().uiLanguages());

}  // namespace fotarel
