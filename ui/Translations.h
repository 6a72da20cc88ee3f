// The windows in the user's language, where the program has a translation for it.
#pragma once

#include <QLocale>
#include <QString>

namespace fotarel {

// Installs the program's translation for the first of the locale's languages that has one
// (de_AT finds de), and Qt's own for that language where the system has it (the folder
// picker). English, the language the texts are written in, ends the search: a user who puts
// English before German keeps the texts as they are written. Returns the language installed,
// or an empty string when the texts stay English.
QString InstallTranslations(const QLocale& locale = QLocale::system());

}  // namespace fotarel
