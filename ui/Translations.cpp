// SPDX-License-Identifier: GPL-3.0-or-later
#include "Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace fotarel {

namespace {

// The translations built into the program, fotarel_LANGUAGE.qm.
const char* const kBuiltIn = ":/translations";

bool Install(const QString& file, const QString& folder) {
  auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
  if (!translator->load(file, folder)) return false;
  QCoreApplication::installTranslator(translator.release());  // the application owns it
  return true;
}

}  // namespace

QString InstallTranslations(const QStringList& languages) {
  for (QString language : languages) {
    language.replace('-', '_');
    // English is the texts as written, but for the plural forms of the texts with a count.
    if (language == "C" || language == "en" || language.startsWith("en_")) {
      Install("fotarel_en", kBuiltIn);
      return {};
    }
    // load() also tries the name without its last "_" part: fotarel_de for fotarel_de_AT.
    if (!Install("fotarel_" + language, kBuiltIn)) continue;
    Install("qtbase_" + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    return language;
  }
  return {};
}

}  // namespace fotarel
