// SPDX-License-Identifier: GPL-3.0-or-later
// Enter on a focused button, and folders dropped from a file manager onto "Input and output
// folders", through the real window on the offscreen platform.
#include <QApplication>
#include <QDropEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include "BatchRun.h"
#include "WindowFixture.h"

using fotarel::TForm1;
using fotarel::test::Call;
using fotarel::test::TempDir;

Q_DECLARE_METATYPE(Qt::Key)

namespace {

const std::string kInputPrompt = "Please select the input folder";
const std::string kOutputPrompt = "Please select the output folder";
const std::string kQuestion =
    "There are no JPEG images in the selected folder. Do you want to change to all files?";

// What a file manager's drop delivers, at the middle of `target`: the drag entering, then
// the drop. Returns whether the window took the drag.
bool Drop(QWidget* target, const QList<QUrl>& urls) {
  QMimeData data;
  data.setUrls(urls);
  const QPointF at = QRectF(target->rect()).center();
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  return drop.isAccepted();
}

}  // namespace

class DropKeysTest : public QObject {
  Q_OBJECT
  fotarel::test::WindowFixture fixture;
  std::unique_ptr<TempDir> input, output;
  TForm1& form() { return fixture.form(); }
  auto& seams() { return fixture.seams; }

 private slots:
  void init() {
    fixture.Start();
    input = std::make_unique<TempDir>();
    output = std::make_unique<TempDir>();
    input->Write("a.jpg", "x");
  }
  void cleanup() {
    input.reset();
    output.reset();
    fixture.Finish();
  }

  void keyOnFocusedButton_data();
  void keyOnFocusedButton();
  void enterWithAModifierDoesNothing();
  void droppedOnInput_data();
  void droppedOnInput();
  void droppedOnOutput_data();
  void droppedOnOutput();
  void droppedEmptyFolderAsksAsTheButtonDoes();
  void hoveringShowsWhereTheDropGoes();
  void dropOfSomethingElse();
};

void DropKeysTest::keyOnFocusedButton_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<Qt::Key>("key");
  QTest::addColumn<QString>("call");
  QTest::addColumn<QString>("text");
  for (const auto& [key, keyName] :
       {std::pair{Qt::Key_Return, "Enter"}, std::pair{Qt::Key_Enter, "keypad Enter"},
        std::pair{Qt::Key_Space, "Space"}}) {
    QTest::addRow("%s on Button1", keyName)
        << "Button1" << key << "SelectFolder" << QString::fromStdString(kInputPrompt);
    QTest::addRow("%s on Button2", keyName)
        << "Button2" << key << "SelectFolder" << QString::fromStdString(kOutputPrompt);
    QTest::addRow("%s on Button3", keyName)
        << "Button3" << key << "Information" << QString(fotarel::kNoValidFilesText);
  }
}

// Each button does on Enter what it does on Space: here, asks its seam once.
void DropKeysTest::keyOnFocusedButton() {
  QFETCH(QString, button);
  QFETCH(Qt::Key, key);
  QFETCH(QString, call);
  QFETCH(QString, text);
  auto* pressed = form().findChild<QPushButton*>(button);
  QVERIFY(pressed);
  if (call == "SelectFolder") {
    seams().Cancel();
    if (button == "Button1") seams().Answer(false);  // the start folder lists no JPEG
  } else {
    seams().Expect(call.toStdString());
  }
  pressed->setFocus();
  QVERIFY(pressed->hasFocus());
  QTest::keyClick(pressed, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
  QVERIFY(!seams().calls.empty());
  QCOMPARE(seams().calls.front(), (Call{call.toStdString(), text.toStdString()}));
}

void DropKeysTest::enterWithAModifierDoesNothing() {
  form().Button2->setFocus();
  QTest::keyClick(form().Button2, Qt::Key_Return, Qt::ControlModifier);
  QVERIFY(seams().calls.empty());
}

void DropKeysTest::droppedOnInput_data() {
  QTest::addColumn<QString>("target");
  QTest::addColumn<bool>("file");
  QTest::newRow("folder on the input's label") << "Label7" << false;
  QTest::newRow("folder on the input's Change...") << "Button1" << false;
  QTest::newRow("folder on the group's caption") << "Label5" << false;
  QTest::newRow("file on the input's label") << "Label7" << true;
}

// Taken as if picked: the path, the list and the label, and the output untouched.
void DropKeysTest::droppedOnInput() {
  QFETCH(QString, target);
  QFETCH(bool, file);
  const std::string outputBefore = form().Edit2->Path();
  const std::string item = file ? input->path() + "/a.jpg" : input->path();
  QVERIFY(Drop(form().findChild<QWidget*>(target),
               {QUrl::fromLocalFile(QString::fromStdString(item))}));
  QCOMPARE(form().Edit1->Path(), input->path() + "/");
  QCOMPARE(form().Label7->text().toStdString(), input->path() + "/");
  QCOMPARE(form().FileListBox1->Items(), std::vector<std::string>{"a.jpg"});
  QCOMPARE(form().Edit2->Path(), outputBefore);
  QVERIFY(seams().calls.empty());
}

void DropKeysTest::droppedOnOutput_data() {
  QTest::addColumn<QString>("target");
  QTest::newRow("on the output's label") << "Label8";
  QTest::newRow("on the output's Change...") << "Button2";
  QTest::newRow("on the output's caption") << "Label6";
}

void DropKeysTest::droppedOnOutput() {
  QFETCH(QString, target);
  const std::string inputBefore = form().Edit1->Path();
  QVERIFY(Drop(form().findChild<QWidget*>(target),
               {QUrl::fromLocalFile(QString::fromStdString(output->path()))}));
  QCOMPARE(form().Edit2->Path(), output->path() + "/");
  QCOMPARE(form().Label8->text().toStdString(), output->path() + "/");
  QCOMPARE(form().Edit1->Path(), inputBefore);
  QVERIFY(seams().calls.empty());
}

void DropKeysTest::droppedEmptyFolderAsksAsTheButtonDoes() {
  TempDir empty;
  seams().Answer(true);
  QVERIFY(Drop(form().Label7, {QUrl::fromLocalFile(QString::fromStdString(empty.path()))}));
  QCOMPARE(seams().calls, (std::vector<Call>{{"Confirm", kQuestion}}));
  QCOMPARE(form().RadioGroup2->ItemIndex(), TForm1::AllFiles);
}

// While a folder hovers over the group, a frame covers the part it would go to, and the
// status bar says which; leaving or dropping takes both away.
void DropKeysTest::hoveringShowsWhereTheDropGoes() {
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(input->path()))});
  auto* hint = form().GroupBox7->findChild<QFrame*>("DropHint");
  QVERIFY(hint && !hint->isVisible());
  const QString home = fixture.Status();
  auto covers = [&](QWidget* control) {
    return hint->isVisible() && hint->geometry().contains(control->geometry().center());
  };
  auto hover = [&](QWidget* over, QEvent::Type type) {
    const QPoint at = over->rect().center();
    if (type == QEvent::DragEnter) {
      QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(over, &enter);
    } else {
      QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(over, &move);
    }
  };
  hover(form().Label7, QEvent::DragEnter);
  QVERIFY(covers(form().Label7) && covers(form().Button1) && !covers(form().Label8));
  QCOMPARE(fixture.Status(), QString("Drop here to make it the input folder"));
  hover(form().Button2, QEvent::DragMove);
  QVERIFY(covers(form().Label8) && covers(form().Label6) && !covers(form().Label7));
  QCOMPARE(fixture.Status(), QString("Drop here to make it the output folder"));
  QDragLeaveEvent leave;
  QApplication::sendEvent(form().GroupBox7, &leave);
  QVERIFY(!hint->isVisible());
  QCOMPARE(fixture.Status(), home);

  QVERIFY(Drop(form().Label8, {QUrl::fromLocalFile(QString::fromStdString(output->path()))}));
  QVERIFY(!hint->isVisible());
  QCOMPARE(fixture.Status(), home);
  QVERIFY(!Drop(form().Label7, {QUrl("https://example.org/photo.jpg")}));
  QVERIFY(!hint->isVisible());
}

// A web address, a vanished path or no address at all is refused at the door.
void DropKeysTest::dropOfSomethingElse() {
  const std::string inputBefore = form().Edit1->Path();
  QVERIFY(!Drop(form().Label7, {QUrl("https://example.org/photo.jpg")}));
  QVERIFY(
      !Drop(form().Label7, {QUrl::fromLocalFile(QString::fromStdString(input->path() + "/gone"))}));
  QVERIFY(!Drop(form().Label7, {}));
  QVERIFY(!Drop(form().Label1, {QUrl::fromLocalFile(QString::fromStdString(input->path()))}));
  QCOMPARE(form().Edit1->Path(), inputBefore);
  QVERIFY(seams().calls.empty());
}

QTEST_MAIN(DropKeysTest)
#include "drop_keys_test.moc"
