// SPDX-License-Identifier: GPL-3.0-or-later
// The window's choices kept from one start to the next, and the camera clocks and zones named
// in the status bar: the real window and the real settings file.
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include "Settings.h"
#include "WebLinks.h"
#include "WindowFixture.h"

using fotarel::TForm1;
using fotarel::test::WindowFixture;
namespace platform = fotarel::platform;

namespace {

const char* const kKey = "Software\\Brenlow\\Fotarel";

void Store(const char* name, const std::string& text) {
  platform::SetSetting(kKey, name, {platform::kTextValue, text + std::string(2, '\0')});
}

// Every choice of the window as one line, to compare before and after a restart.
QString Choices(TForm1& form) {
  QStringList parts{QString::number(form.RadioGroup2->ItemIndex()),
                    QString::number(form.RadioGroup3->ItemIndex()),
                    QString::number(form.RadioGroup1->ItemIndex())};
  for (QCheckBox* box : {form.CheckBox1, form.PRE, form.YY, form.MM, form.DD, form.Minus1,
                         form.HH, form.MIN, form.SS, form.Minus2, form.FN, form.SUF})
    parts << QString(box->isChecked() ? "1" : "0");
  parts << form.Edit3->text() << form.Edit4->text();
  for (auto* spin : {form.SpinEdit1, form.SpinEdit2, form.SpinEdit3})
    parts << QString::number(spin->Value());
  return parts.join(' ');
}

}  // namespace

class ChoicesTest : public QObject {
  Q_OBJECT
  WindowFixture fixture;
  TForm1& form() { return fixture.form(); }

 private slots:
  void cleanup() { fixture.Finish(); }

  void everyChoiceComesBack();
  void storedChoicesNotUnderstood_data();
  void storedChoicesNotUnderstood();
  void clocksAndZonesInTheStatusBar_data();
  void clocksAndZonesInTheStatusBar();
};

// Each control changed by the user, the window closed and started again: all as they were,
// the list filtered by the file types kept, the example made from the pieces kept.
void ChoicesTest::everyChoiceComesBack() {
  fixture.Start();
  const QString defaults = Choices(form());
  QTest::mouseClick(form().RadioGroup2->Item(TForm1::AllFiles), Qt::LeftButton);
  QTest::mouseClick(form().RadioGroup3->Item(TForm1::FileTime), Qt::LeftButton);
  QTest::mouseClick(form().RadioGroup1->Item(TForm1::SubtractTime), Qt::LeftButton);
  for (QCheckBox* box : {form().CheckBox1, form().PRE, form().DD, form().HH, form().FN, form().SUF})
    QTest::mouseClick(box, Qt::LeftButton);
  QTest::keyClicks(form().Edit3, "trip_");
  form().Edit4->setText(QString::fromUtf8("_\xc3\xa9t\xc3\xa9"));
  form().SpinEdit1->SetValue(26);
  form().SpinEdit2->SetValue(7);
  form().SpinEdit3->SetValue(59);
  const QString changed = Choices(form());
  QVERIFY(changed != defaults);
  const QString example = form().Label1->text();
  form().Ext1->trigger();

  fixture.Restart();
  QCOMPARE(Choices(form()), changed);
  QCOMPARE(form().FileListBox1->Mask(), fotarel::MaskOf(fotarel::FileKinds::All));
  QCOMPARE(form().Label1->text(), example);
  QVERIFY(!form().CheckBox1->isEnabled());  // the fallback belongs to the Exif time
  QVERIFY(form().Edit3->isEnabled() && form().Edit4->isEnabled());
}

void ChoicesTest::storedChoicesNotUnderstood_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("text");
  QTest::newRow("file types") << "filetypes" << "pdf";
  QTest::newRow("time source") << "timesource" << "";
  QTest::newRow("a piece") << "hour" << "maybe";
  QTest::newRow("the shift") << "shift" << "forward";
  QTest::newRow("hours") << "shifthours" << "3h";
}

// A value not understood leaves its control as a first start has it; the others are read.
void ChoicesTest::storedChoicesNotUnderstood() {
  QFETCH(QString, name);
  QFETCH(QString, text);
  fixture.Prepare();
  fixture.Start();
  const QString defaults = Choices(form());
  form().close();
  Store(name.toUtf8().constData(), text.toStdString());
  Store("suffix", "_x");
  fixture.Restart();
  QCOMPARE(Choices(form()), defaults.left(defaults.size() - 6) + "_x 0 0 0");
}

void ChoicesTest::clocksAndZonesInTheStatusBar_data() {
  QTest::addColumn<QString>("cameras");
  QTest::addColumn<QString>("zone");
  QTest::addColumn<QString>("cameraZone");
  QTest::addColumn<QString>("status");
  QTest::newRow("defaults") << "" << "" << "" << fotarel::kHomePage;
  QTest::newRow("two camera clocks")
      << "Canon EOS 5D=+1:00:00\nNIKON D70=-0:00:05:30" << "" << ""
      << "Camera clocks: Canon EOS 5D +0:01:00:00, NIKON D70 -0:00:05:30";
  QTest::newRow("zones") << "" << "Europe/Berlin" << "+02:00"
                         << "names in Europe/Berlin; cameras in +02:00";
  QTest::newRow("a clock and a zone") << "Canon EOS 5D=+1:00:00" << "" << "UTC"
                                      << "Camera clocks: Canon EOS 5D +0:01:00:00; cameras in UTC";
}

// Whenever the Options menu's clocks and zones are not the defaults, the idle status bar
// names them: a run would use them.
void ChoicesTest::clocksAndZonesInTheStatusBar() {
  QFETCH(QString, cameras);
  QFETCH(QString, zone);
  QFETCH(QString, cameraZone);
  QFETCH(QString, status);
  fixture.Prepare();
  Store("cameras", cameras.toStdString());
  Store("zone", zone.toStdString());
  Store("camerazone", cameraZone.toStdString());
  fixture.Start();
  QCOMPARE(fixture.Status(), status);
}

QTEST_MAIN(ChoicesTest)
#include "choices_test.moc"
