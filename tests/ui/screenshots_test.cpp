// SPDX-License-Identifier: GPL-3.0-or-later
// tools/draw-screenshots, run with this build's fotarel-snapshot: it draws the pictures that
// are committed, by name and size; the German ones have German menus, the ones with
// thumbnails show photos in the list. (The committed pixels are not compared: the summary
// names the archive's free space, which differs on every disk.)
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTest>

#include "TempDir.h"

namespace {

// The menu bar's strip, and the file list's part of the window, in a picture of it.
QImage Menus(const QImage& shot) { return shot.copy(0, 0, shot.width() / 4, 20); }
QImage List(const QImage& shot) {
  return shot.copy(shot.width() * 2 / 100, shot.height() * 35 / 100, shot.width() * 13 / 100,
                   shot.height() * 45 / 100);
}

int Colours(const QImage& image) {
  QSet<QRgb> seen;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) seen.insert(image.pixel(x, y));
  return seen.size();
}

}  // namespace

class ScreenshotsTest : public QObject {
  Q_OBJECT
 private slots:
  void drawnAsCommitted();
};

void ScreenshotsTest::drawnAsCommitted() {
  const fotarel::test::TempDir scratch;
  const QString drawn = QString::fromStdString(scratch / "drawn");
  QProcess tool;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("FOTAREL_SNAPSHOT", FOTAREL_SNAPSHOT);
  env.insert("FOTAREL_CORPUS_DIR", FOTAREL_CORPUS_DIR);
  env.insert("FOTAREL_SCRATCH", QString::fromStdString(scratch / "card"));
  tool.setProcessEnvironment(env);
  tool.setProcessChannelMode(QProcess::MergedChannels);
  tool.start(FOTAREL_SOURCE_DIR "/tools/draw-screenshots", {drawn});
  QVERIFY(tool.waitForFinished(120000));
  QVERIFY2(tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0,
           tool.readAll().constData());

  const QDir committed(FOTAREL_SOURCE_DIR "/packaging/screenshots");
  const QStringList names = committed.entryList({"*.png"}, QDir::Files, QDir::Name);
  QCOMPARE(QDir(drawn).entryList({"*.png"}, QDir::Files, QDir::Name), names);
  QMap<QString, QImage> shots;
  for (const QString& name : names) {
    const QImage now(drawn + "/" + name), before(committed.filePath(name));
    QVERIFY2(!now.isNull() && !before.isNull(), qPrintable(name));
    QCOMPARE(now.size(), before.size());
    shots[name.chopped(4)] = now;
  }
  QVERIFY(shots.contains("main-window") && shots.contains("thumbnails"));

  for (const QString english : {"main-window", "thumbnails"}) {
    QVERIFY(Menus(shots[english]) != Menus(shots[english + "-de"]));
    QCOMPARE(List(shots[english]), List(shots[english + "-de"]));  // the same files
  }
  QCOMPARE(Menus(shots["main-window"]), Menus(shots["thumbnails"]));
  // Names alone are black on white, with their edges smoothed; photos have colours by the
  // thousand.
  QVERIFY2(Colours(List(shots["main-window"])) < 300,
           qPrintable(QString::number(Colours(List(shots["main-window"])))));
  QVERIFY2(Colours(List(shots["thumbnails"])) > 3000,
           qPrintable(QString::number(Colours(List(shots["thumbnails"])))));
}

QTEST_MAIN(ScreenshotsTest)
#include "screenshots_test.moc"
