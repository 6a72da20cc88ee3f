// SPDX-License-Identifier: GPL-3.0-or-later
// The windows in the user's language: every text a user reads goes through the translation,
// and where the program has no translation for the locale the texts stay as written.
#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QTranslator>
#include <QtTest>
#include <map>

#include "TextChecks.h"
#include "Translations.h"
#include "WindowFixture.h"
#include "about.h"

namespace fotarel {

namespace {

// Opening a web page leaves the machine; nothing is clicked here.
class NoShell : public ShellOpen {
 public:
  void Open(const std::string&) override {}
};

// Texts that read the same in German: names, addresses, paths, numbers and signs; and the
// controls that show the user's own data (folders, the example name, the log).
bool SameInEveryLanguage(const QString& where, const QString& text) {
  static const QStringList kNames = {"Fotarel", "OK",     "Information", "Label7",
                                     "Label8",  "Minute", "Suffix"};
  static const QStringList kData = {"Label1", "Label7", "Label8", "Memo1",
                                    "Edit1",  "Edit2",  "Edit3",  "Edit4"};
  const QString name = where.section(' ', 2, 2);
  return kData.contains(name) || kNames.contains(test::Shown(text)) || text.startsWith("Fotarel ") ||
         text.contains("://") || text.startsWith('/') || text.contains(QChar(0xA9)) ||
         !text.contains(QRegularExpression("[A-Za-z]"));
}

void RemoveTranslations() {
  for (QTranslator* translator : QCoreApplication::instance()->findChildren<QTranslator*>()) {
    QCoreApplication::removeTranslator(translator);
    delete translator;
  }
}

}  // namespace

class TranslationTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { RemoveTranslations(); }

  void InstalledForTheLocaleWhereThereIsOne_data() {
    QTest::addColumn<QStringList>("languages");
    QTest::addColumn<bool>("german");
    const auto of = [](const char* locale) { return QLocale(locale).uiLanguages(); };
    QTest::newRow("German") << of("de_DE") << true;
    QTest::newRow("German of Austria") << of("de_AT") << true;
    QTest::newRow("Swiss German") << of("de_CH") << true;
    QTest::newRow("English") << of("en_US") << false;
    QTest::newRow("British English") << of("en_GB") << false;
    QTest::newRow("French, which has none") << of("fr_FR") << false;
    QTest::newRow("no locale") << of("C") << false;
    QTest::newRow("French, then German") << QStringList{"fr-FR", "fr", "de-DE", "de"} << true;
    QTest::newRow("English, then German") << QStringList{"en-US", "de-DE", "de"} << false;
  }
  void InstalledForTheLocaleWhereThereIsOne() {
    QFETCH(QStringList, languages);
    QFETCH(bool, german);
    QCOMPARE(InstallTranslations(languages).isEmpty(), !german);
    NoShell shell;
    TAboutForm about(shell, "3.0");
    QCOMPARE(about.windowTitle(), german ? QString::fromUtf8("Über...") : "About...");
    QCOMPARE(about.RichEdit1->document()->firstBlock().text(),
             german ? QString::fromUtf8("Fotarel ändert die Namen digitaler Fotos so, dass sie ")
                    : "Fotarel is used to change the name of digital photos so that it ");
  }

  // A translated paragraph of the description stays on its line, as the written one does.
  void DescriptionParagraphsKeepTheirLines() {
    QVERIFY(!InstallTranslations({"de-DE"}).isEmpty());
    NoShell shell;
    TAboutForm about(shell, "3.0");
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    for (QTextBlock block = about.RichEdit1->document()->firstBlock(); block.isValid();
         block = block.next())
      QVERIFY2(block.layout()->lineCount() <= 1, qPrintable(block.text()));
  }

  // Built once in English and once in German: a text that reads the same in both did not
  // go through the translation, or has none; a German text must fit wherever the English
  // one does.
  void EveryTextIsTranslatedAndFits_data() {
    QTest::addColumn<bool>("main");
    QTest::newRow("About window") << false;
    QTest::newRow("main window") << true;
  }
  void EveryTextIsTranslatedAndFits() {
    QFETCH(bool, main);
    const Seen english = Look(main);
    QVERIFY(!InstallTranslations({"de-DE"}).isEmpty());
    const Seen german = Look(main);
    QCOMPARE(german.texts.size(), english.texts.size());
    QStringList untranslated;
    for (const auto& [where, text] : english.texts) {
      if (!SameInEveryLanguage(where, text) && german.texts.at(where) == text)
        untranslated << where + ": " + text;
    }
    QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join('\n')));
    QStringList cut;
    for (const QString& name : german.cut) {
      if (!english.cut.contains(name)) cut << name;
    }
    QVERIFY2(cut.isEmpty(), qPrintable("cut off in German: " + cut.join(", ")));
  }

 private:
  struct Seen {
    std::map<QString, QString> texts;
    QStringList cut;
  };
  // The main window as a user first sees it, or the About window.
  static Seen Look(bool main) {
    Seen seen;
    if (main) {
      test::WindowFixture window;
      window.Start();
      seen = {test::TextsOf(&window.form()), test::NotFitting(&window.form())};
      window.Finish();
    } else {
      NoShell shell;
      TAboutForm about(shell, "3.0");
      about.show();
      seen = {test::TextsOf(&about), test::NotFitting(&about)};
    }
    return seen;
  }
};

}  // namespace fotarel

QTEST_MAIN(fotarel::TranslationTest)
#include "translation_test.moc"
