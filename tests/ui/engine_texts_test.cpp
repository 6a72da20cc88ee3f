// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's lines in the window's language: runs of the real engine through the real
// window, in English (each line as the engine wrote it, and known to the table of the
// engine's texts) and in German (each line with words translated).
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QRegularExpression>
#include <QTranslator>

#include <filesystem>

#include "EngineTexts.h"
#include "JpegBuilder.h"
#include "Options.h"
#include "Text.h"
#include "WindowFixture.h"

using fotarel::TForm1;
using fotarel::test::TempDir;

namespace {

const fotarel::OptionItem& Item(const char* value) {
  for (const fotarel::OptionItem& item : fotarel::OptionItems())
    for (const char* name : item.values)
      if (std::string_view(name) == value) return item;
  throw std::logic_error(value);
}

}  // namespace

class EngineTextsTest : public QObject {
  Q_OBJECT
  fotarel::test::WindowFixture fixture;
  TForm1& form() { return fixture.form(); }
  std::unique_ptr<TempDir> card, sorted, spare;

  // A card with a photo of each kind a run tells of, into an output folder that already holds
  // one copy and another file under a copy's name; twice with the counter, once as a check,
  // once verified into a backup folder. Every line the window showed.
  QStringList Runs(const char* translation) {
    QTranslator translator;
    if (translation) {
      if (!translator.load(translation, ":/translations")) {
        QTest::qFail("the translation is not built in", __FILE__, __LINE__);
        return {};
      }
      QCoreApplication::installTranslator(&translator);
    }
    fixture.Start();
    card = std::make_unique<TempDir>();
    sorted = std::make_unique<TempDir>();
    spare = std::make_unique<TempDir>();
    card->Write("IMG_0001.JPG", fotarel::test::CameraJpeg("2006:08:30 18:42:11"));
    card->Write("IMG_0002.JPG", fotarel::test::CameraJpeg("2006:08:30 18:42:12"));
    card->Write("IMG_0003.JPG", "");
    card->Write("IMG_0004.JPG", fotarel::test::JpegBuilder().WithoutExif().Build());
    card->Write("IMG_0005.JPG", fotarel::test::CameraJpeg("2006:08:30 18:42:15"));
    sorted->Write("20060830-IMG_0002.JPG", fotarel::test::CameraJpeg("2006:08:30 18:42:12"));
    sorted->Write("20060830-IMG_0005.JPG", "another photo");
    for (auto [button, folder] : {std::pair{form().Button1, card.get()}, {form().Button2, sorted.get()}}) {
      fixture.seams.Pick(folder->path());
      QTest::mouseClick(button, Qt::LeftButton);
    }
    QStringList lines;
    auto run = [&](QAction* how) {
      how ? how->trigger() : QTest::mouseClick(form().Button3, Qt::LeftButton);
      lines << form().Memo1->toPlainText().split('\n');
    };
    run(nullptr);
    form().Options->ChoiceAction(Item("clash"), 1)->trigger();
    run(form().Check1);
    run(nullptr);
    form().Options->Action(Item("verify"))->trigger();
    fixture.seams.Pick(spare->path());
    form().Options->Action(Item("backup"))->trigger();
    std::filesystem::remove_all(sorted->path());
    std::filesystem::create_directory(sorted->path());
    sorted->Write("20060830-IMG_0005.JPG", "another photo");
    run(nullptr);
    if (translation) QCoreApplication::removeTranslator(&translator);
    fixture.Finish();
    return lines;
  }

 private slots:
  void englishLinesKnownAndUnchanged();
  void germanLines();
  void englishPlurals();
};

// With no translation, each line is the engine's own; each is one the table knows, so that a
// new text of the engine fails here until it has its row and its translation.
void EngineTextsTest::englishLinesKnownAndUnchanged() {
  const QStringList lines = Runs(nullptr);
  QVERIFY(lines.size() > 20);
  for (QString line : lines) {
    line.remove(QRegularExpression("^[0-9]+ refused, see above: "));  // the window's own
    const std::string bytes = fotarel::Bytes(line);
    QVERIFY2(fotarel::KnownLine(bytes), qPrintable("not in the table: " + line));
    QCOMPARE(fotarel::TranslatedLine(bytes), line);
  }
}

// Every line with words is German; names, folders and counts are as the engine gave them.
void EngineTextsTest::germanLines() {
  const QStringList english = Runs(nullptr);
  const QStringList german = Runs("fotarel_de");
  QCOMPARE(german.size(), english.size());
  for (int i = 0; i < german.size(); ++i) {
    const bool words = english[i].contains(QRegularExpression("[a-z]{3,}[ .]")) &&
                       !english[i].contains(QRegularExpression("^[^ ]+-->[^ ]+$"));
    if (words) QVERIFY2(german[i] != english[i], qPrintable(german[i]));
  }
  for (const QString& line :
       {QString("IMG_0003.JPG--> Datei ist leer, übersprungen"),
        QString("IMG_0004.JPG--> Keine EXIF-Zeit gefunden"),
        QString("IMG_0002.JPG-->20060830-IMG_0002.JPG (schon da, gleich)"),
        QString("IMG_0005.JPG-->20060830-IMG_0005.JPG (nicht kopiert: eine Datei dieses Namens "
                "gibt es schon)"),
        QString("Fertig."),
        QString("1 abgelehnt, siehe oben: 1 kopiert, 1 schon da, 1 ohne Datum (übersprungen), "
                "1 leer oder fort (übersprungen), 1 abgelehnt"),
        QString("1 zu kopieren, 2 schon da, 1 mit Zähler umzubenennen, 1 ohne Datum "
                "(übersprungen), 1 leer oder fort (übersprungen), 0 abgelehnt (Probelauf, nichts "
                "geschrieben)"),
        QString("0 Kopien geprüft, aber 5 nicht kopiert: Formatieren Sie die Karte nicht.")})
    QVERIFY2(german.contains(line), qPrintable(line + "\nnot in\n" + german.join("\n").right(900)));
}

// English as the engine writes it, but a count of one takes the singular: no "1 copies".
void EngineTextsTest::englishPlurals() {
  QTranslator plurals;
  QVERIFY(plurals.load("fotarel_en", ":/translations"));
  QCoreApplication::installTranslator(&plurals);
  const struct {
    std::string engine;
    QString shown;
  } rows[] = {
      {"1 copies verified, but 2 not copied: do not format the card.",
       "1 copy verified, but 2 not copied: do not format the card."},
      {"All 1 copies verified: the card can be formatted.",
       "The copy verified: the card can be formatted."},
      {"All 2,345 copies verified: the card can be formatted.",
       "All 2,345 copies verified: the card can be formatted."},
      {"/media/sorted: 1 file, 4 kB to copy, 60.4 GB free",
       "/media/sorted: 1 file, 4 kB to copy, 60.4 GB free"},
  };
  for (const auto& row : rows) QCOMPARE(fotarel::TranslatedLine(row.engine), row.shown);
  QCoreApplication::removeTranslator(&plurals);
}

QTEST_MAIN(EngineTextsTest)
#include "engine_texts_test.moc"
