// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's controls, their starting states and the small handlers that keep them
// consistent: the enabling rules, the example name, the spin edits, resizing, "Exit".
#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <map>

#include "WebLinks.h"
#include "TextChecks.h"
#include "WindowFixture.h"

using fotarel::TForm1;
using fotarel::TSpinEdit;

namespace {

QWidget* Control(TForm1& form, const QString& name) {
  return form.findChild<QWidget*>(name);
}

// What the user reads on a control: a caption, a title or a text.
QString Caption(const QWidget* control) {
  if (auto* label = qobject_cast<const QLabel*>(control)) return label->text();
  if (auto* button = qobject_cast<const QAbstractButton*>(control))
    return fotarel::test::Shown(button->text());
  if (auto* group = qobject_cast<const QGroupBox*>(control)) return group->title();
  if (auto* edit = qobject_cast<const QLineEdit*>(control)) return edit->text();
  if (auto* memo = qobject_cast<const QPlainTextEdit*>(control)) return memo->toPlainText();
  return {};
}

QString Example(TForm1& form) {
  return form.Label1->text();
}

}  // namespace

class WindowTest : public QObject {
  Q_OBJECT
  fotarel::test::WindowFixture fixture;
  TForm1& form() { return fixture.form(); }

 private slots:
  void init() { fixture.Start(); }
  void cleanup() { fixture.Finish(); }

  void window();
  void labelsAreTheWindowsOnly();
  void startingStates_data();
  void startingStates();
  void radioGroups_data();
  void radioGroups();
  void menus();
  void tabOrder();
  void enablingFollowsPrefixAndSuffix_data();
  void enablingFollowsPrefixAndSuffix();
  void fallbackFollowsTimeSource();
  void exampleFollowsClicks_data();
  void exampleFollowsClicks();
  void exampleFollowsEveryKeystroke();
  void timeChangeLeavesExample();
  void spinEdits_data();
  void spinEdits();
  void widening();
  void heightening();
  void fileExit();
};

void WindowTest::window() {
  QCOMPARE(form().windowTitle(), QString("Fotarel"));
  QCOMPARE(form().frameGeometry().topLeft(), QPoint(184, 104));
  QCOMPARE(form().centralWidget()->size(), QSize(701, 644));
  QCOMPARE(form().menuBar()->geometry().bottom() + 1, form().centralWidget()->y());
  QCOMPARE(form().StatusBar1->PanelText(0), QString::fromUtf8(fotarel::kAuthorCredit));
  QCOMPARE(fixture.Status(), QString::fromUtf8(fotarel::kHomePage));
  QVERIFY(form().StatusBar1->isSizeGripEnabled());
  QCOMPARE(form().StatusBar1->cursor().shape(), Qt::PointingHandCursor);
  QCOMPARE(form().SpeedButton1->toolTip(), QString("Open input folder"));
  QCOMPARE(form().SpeedButton2->toolTip(), QString("Open output folder"));
  QCOMPARE(form().Memo1->font().family(), QString("DejaVu Sans Mono"));
  QVERIFY(form().Button3->font().bold());
  QVERIFY(form().Label7->font().bold() && form().Label8->font().bold());
}

// The labels that size themselves to their captions are Label1 to Label9 alone: the status
// bar's panels are plain labels, and handling them as the window's own would be undefined
// behaviour.
void WindowTest::labelsAreTheWindowsOnly() {
  QStringList names;
  for (const fotarel::TLabel* label : form().findChildren<fotarel::TLabel*>()) {
    names << label->objectName();
  }
  names.sort();
  QCOMPARE(names, QStringList({"Label1", "Label2", "Label3", "Label4", "Label5", "Label6", "Label7",
                               "Label8", "Label9"}));
}

// Geometry in pixels at 96 dots per inch, relative to the parent; a width of 0 stands for a
// label, whose width follows its caption. A checked state of -1: not a check box.
void WindowTest::startingStates_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("parent");
  QTest::addColumn<QRect>("geometry");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<bool>("visible");
  QTest::addColumn<bool>("enabled");
  QTest::addColumn<int>("checked");

  struct Row {
    const char *name, *parent;
    QRect geometry;
    QString caption;
    bool visible, enabled;
    int checked;
  };
  const Row rows[] = {
      {"Edit1", "", {-5000, 458, 33, 21}, "<start>", false, true, -1},
      {"Edit2", "", {-5000, 491, 33, 21}, "<home>", false, true, -1},
      {"StatusBar1", "", {0, 625, 701, 19}, "", true, true, -1},
      {"GroupBox4", "", {0, 88, 169, 481}, "Input files", true, true, -1},
      {"GroupBox7", "", {0, 0, 697, 81}, "Input and output folders", true, true, -1},
      {"GroupBox8", "", {176, 88, 281, 481}, "Output", true, true, -1},
      {"GroupBox6", "", {464, 88, 233, 481}, "Log", true, true, -1},
      {"GroupBox9", "", {0, 576, 697, 48}, "Start renaming", true, true, -1},
      {"Label5", "GroupBox7", {16, 24, 0, 13}, "Input folder:", true, true, -1},
      {"Button1", "GroupBox7", {88, 18, 56, 25}, "Change...", true, true, -1},
      {"SpeedButton1", "GroupBox7", {156, 18, 23, 22}, "", true, true, -1},
      {"Label7", "GroupBox7", {189, 24, 0, 13}, "<start>", true, true, -1},
      {"Label6", "GroupBox7", {16, 56, 0, 13}, "Output folder:", true, true, -1},
      {"Button2", "GroupBox7", {88, 50, 56, 25}, "Change...", true, true, -1},
      {"SpeedButton2", "GroupBox7", {155, 50, 23, 22}, "", true, true, -1},
      {"Label8", "GroupBox7", {189, 56, 0, 13}, "<home>", true, true, -1},
      {"RadioGroup2", "GroupBox4", {8, 24, 153, 65}, "Input file types", true, true, -1},
      {"GroupBox5", "GroupBox4", {8, 96, 153, 377}, "Input file list", true, true, -1},
      {"FileListBox1", "GroupBox5", {8, 16, 137, 353}, "", true, true, -1},
      {"RadioGroup3", "GroupBox8", {8, 24, 265, 105}, "Output file name options", true, true, -1},
      {"CheckBox1",
       "GroupBox8",
       {40, 70, 225, 17},
       "if no EXIF info found, use file creation time",
       true,
       true,
       0},
      {"GroupBox1",
       "GroupBox8",
       {8, 136, 265, 201},
       "Rename file - what should the new file name contain?",
       true,
       true,
       -1},
      {"GroupBox2", "GroupBox8", {8, 344, 265, 129}, "Change time in file name?", true, true, -1},
      {"PRE", "GroupBox1", {16, 24, 57, 17}, "Prefix", true, true, 0},
      {"Edit3", "GroupBox1", {72, 22, 97, 21}, "", true, false, -1},
      {"YY", "GroupBox1", {16, 45, 57, 17}, "Year", true, true, 1},
      {"MM", "GroupBox1", {88, 45, 73, 17}, "Month", true, true, 1},
      {"DD", "GroupBox1", {168, 45, 65, 17}, "Day", true, true, 1},
      {"Minus1", "GroupBox1", {16, 64, 57, 17}, "-", true, true, 1},
      {"HH", "GroupBox1", {16, 85, 57, 17}, "Hour", true, true, 0},
      {"MIN", "GroupBox1", {88, 85, 65, 17}, "Minute", true, true, 0},
      {"SS", "GroupBox1", {168, 85, 65, 17}, "Second", true, true, 0},
      {"Minus2", "GroupBox1", {16, 106, 57, 17}, "-", true, true, 0},
      {"FN", "GroupBox1", {16, 127, 121, 17}, "Original file name", true, true, 1},
      {"SUF", "GroupBox1", {16, 146, 57, 17}, "Suffix", true, true, 0},
      {"Edit4", "GroupBox1", {72, 144, 97, 21}, "", true, false, -1},
      {"Label9", "GroupBox1", {8, 176, 0, 13}, "Example:", true, true, -1},
      // The first activation has filled in the example.
      {"Label1", "GroupBox1", {56, 176, 0, 13}, "20060830-IMAGE.JPG", true, true, -1},
      {"RadioGroup1", "GroupBox2", {8, 24, 121, 97}, "How to change it?", true, true, -1},
      {"GroupBox3", "GroupBox2", {136, 24, 121, 97}, "Change by...", true, true, -1},
      {"SpinEdit1", "GroupBox3", {8, 19, 49, 22}, "0", true, true, -1},
      {"Label2", "GroupBox3", {64, 24, 0, 13}, "Hours", true, true, -1},
      {"SpinEdit2", "GroupBox3", {8, 44, 49, 22}, "0", true, true, -1},
      {"Label3", "GroupBox3", {64, 49, 0, 13}, "Minutes", true, true, -1},
      {"SpinEdit3", "GroupBox3", {8, 68, 49, 22}, "0", true, true, -1},
      {"Label4", "GroupBox3", {64, 73, 0, 13}, "Seconds", true, true, -1},
      {"Memo1", "GroupBox6", {8, 16, 217, 457}, "", true, true, -1},
      {"ProgressBar1", "GroupBox9", {9, 14, 552, 25}, "", false, true, -1},
      {"Button3", "GroupBox9", {569, 14, 120, 25}, "Rename!", true, true, -1},
  };
  for (const Row& row : rows) {
    QTest::newRow(row.name) << QString(row.name) << QString(row.parent) << row.geometry
                            << row.caption << row.visible << row.enabled << row.checked;
  }
}

void WindowTest::startingStates() {
  QFETCH(QString, name);
  QFETCH(QString, parent);
  QFETCH(QRect, geometry);
  QFETCH(QString, caption);
  QFETCH(bool, visible);
  QFETCH(bool, enabled);
  QFETCH(int, checked);

  QWidget* control = Control(form(), name);
  QVERIFY(control);
  QWidget* expectedParent = parent.isEmpty() ? form().centralWidget() : Control(form(), parent);
  QCOMPARE(control->parentWidget(), expectedParent);
  if (geometry.width() == 0) {
    QCOMPARE(control->pos(), geometry.topLeft());
    QCOMPARE(control->height(), geometry.height());
    QCOMPARE(control->width(), control->sizeHint().width());
  } else {
    QCOMPARE(control->geometry(), geometry);
  }
  // The folders the fixture's store holds as chosen before.
  if (caption == "<home>") caption = QString::fromStdString(fixture.HomeText());
  if (caption == "<start>") caption = QString::fromStdString(fixture.StartText());
  QCOMPARE(Caption(control), caption);
  QCOMPARE(control->isVisibleTo(&form()), visible);
  QCOMPARE(control->isEnabled(), enabled);
  if (checked >= 0) QCOMPARE(qobject_cast<QCheckBox*>(control)->isChecked(), checked == 1);
}

void WindowTest::radioGroups_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QStringList>("items");
  QTest::newRow("RadioGroup2") << "RadioGroup2" << QStringList{"only JPEG", "all files"};
  QTest::newRow("RadioGroup3") << "RadioGroup3"
                               << QStringList{"use \"create info\" time from the photo (EXIF)",
                                              "use file creation time"};
  QTest::newRow("RadioGroup1") << "RadioGroup1"
                               << QStringList{"keep original time", "add time", "subtract time"};
}

// Item 0 selected; the items share the height below the caption in equal rows.
void WindowTest::radioGroups() {
  QFETCH(QString, name);
  QFETCH(QStringList, items);
  auto* group = form().findChild<fotarel::TRadioGroup*>(name);
  QVERIFY(group);
  QCOMPARE(group->ItemIndex(), 0);
  const QList<QRadioButton*> buttons = group->findChildren<QRadioButton*>();
  QCOMPARE(buttons.size(), items.size());
  for (int i = 0; i < items.size(); ++i) {
    QRadioButton* item = group->Item(i);
    QCOMPARE(fotarel::test::Shown(item->text()), items[i]);
    QCOMPARE(item->isChecked(), i == 0);
    QCOMPARE(item->height(), group->Item(0)->height());
    if (i > 0) QCOMPARE(item->y(), group->Item(i - 1)->geometry().bottom() + 1);
    QVERIFY(item->geometry().bottom() < group->height());
  }
  // The fallback check box reads as a sub-option of the first item: it lies between the two.
  if (name == "RadioGroup3") {
    const int middle = form().CheckBox1->geometry().center().y() - group->y();
    QVERIFY(middle > group->Item(0)->geometry().center().y());
    QVERIFY(middle < group->Item(1)->geometry().center().y());
  }
}

void WindowTest::menus() {
  const auto captions = [](const QMenu* menu) {
    QStringList texts;
    for (const QAction* action : menu->actions()) {
      texts << (action->isSeparator() ? "|" : fotarel::test::Shown(action->text()));
      if (!action->shortcut().isEmpty()) texts << "shortcut!";
    }
    return texts;
  };
  QStringList bar;
  for (const QAction* action : form().menuBar()->actions())
    bar << fotarel::test::Shown(action->text());
  QCOMPARE(bar, (QStringList{"File", "Options", "Help"}));
  QCOMPARE(captions(form().Options1),
           (QStringList{"Include subfolders", "Date folders", "When the name is taken",
                        "Set the copies' file time to the capture time", "Verify the copies",
                        "Skip photos imported before",
                        "Also copy to…", "Time zone…", "Camera clocks…", "More name pieces",
                        "Event…", "Show thumbnails"}));
  // The Part's items keep no shortcut; Stop has Escape, and is there only during a run.
  QCOMPARE(captions(form().File1),
           (QStringList{"Rename", "Check (nothing is copied)", "Stop", "shortcut!", "|",
                        "Problems…", "Eject the card", "|", "Exit"}));
  QCOMPARE(form().Stop1->shortcut(), QKeySequence(Qt::Key_Escape));
  QVERIFY(!form().Stop1->isEnabled());
  QCOMPARE(captions(form().Help1),
           (QStringList{"Fotarel on the web", "Quilo's utilities forum on the web",
                        "Donate on line and support freeware", "|", "About..."}));
  QCOMPARE(captions(form().PopupMenu1), (QStringList{"Refresh file list..."}));

  // The list's context menu is PopupMenu1.
  QWidget* list = form().FileListBox1->viewport();
  QContextMenuEvent rightClick(QContextMenuEvent::Mouse, {5, 5}, list->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(list, &rightClick);
  QTRY_VERIFY(form().PopupMenu1->isVisible());
  form().PopupMenu1->close();
}

// Tab walks the groups in their order and, in the name group, the pieces of the name before
// "Prefix" and "Suffix"; the disabled fields, labels and picture buttons are passed over.
void WindowTest::tabOrder() {
  const QStringList expected = {"only JPEG",
                                "FileListBox1",
                                "Button1",
                                "Button2",
                                "use \"create info\" time from the photo (EXIF)",
                                "CheckBox1",
                                "YY",
                                "MM",
                                "DD",
                                "Minus1",
                                "HH",
                                "MIN",
                                "SS",
                                "Minus2",
                                "FN",
                                "PRE",
                                "SUF",
                                "keep original time",
                                "SpinEdit1",
                                "SpinEdit2",
                                "SpinEdit3",
                                "Memo1",
                                "Button3"};
  form().RadioGroup2->Item(0)->setFocus();
  QStringList visited;
  for (int i = 0; i < expected.size(); ++i) {
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus);
    auto* radio = qobject_cast<QRadioButton*>(focus);
    visited << (radio ? fotarel::test::Shown(radio->text()) : focus->objectName());
    QTest::keyClick(focus, Qt::Key_Tab);
  }
  QCOMPARE(visited, expected);
  QCOMPARE(QApplication::focusWidget(), form().RadioGroup2->Item(0));  // round again
}

void WindowTest::enablingFollowsPrefixAndSuffix_data() {
  QTest::addColumn<QString>("box");
  QTest::addColumn<QString>("edit");
  QTest::addColumn<QString>("withText");
  QTest::newRow("prefix") << "PRE"
                          << "Edit3"
                          << "ab20060830-IMAGE.JPG";
  QTest::newRow("suffix") << "SUF"
                          << "Edit4"
                          << "20060830-IMAGEab.JPG";
}

// Checking enables the field and puts the caret in it; unchecking greys it out and keeps its
// text, which shows in the example again when checked again.
void WindowTest::enablingFollowsPrefixAndSuffix() {
  QFETCH(QString, box);
  QFETCH(QString, edit);
  QFETCH(QString, withText);
  auto* check = qobject_cast<QCheckBox*>(Control(form(), box));
  auto* field = qobject_cast<QLineEdit*>(Control(form(), edit));

  QTest::mouseClick(check, Qt::LeftButton);
  QVERIFY(field->isEnabled());
  QCOMPARE(QApplication::focusWidget(), field);
  QTest::keyClicks(field, "ab");
  QCOMPARE(Example(form()), withText);

  QTest::keyClick(check, Qt::Key_Space);
  QVERIFY(!check->isChecked());
  QVERIFY(!field->isEnabled());
  QCOMPARE(field->text(), QString("ab"));
  QCOMPARE(Example(form()), QString("20060830-IMAGE.JPG"));

  QTest::mouseClick(check, Qt::LeftButton);
  QCOMPARE(Example(form()), withText);
}

void WindowTest::fallbackFollowsTimeSource() {
  QTest::mouseClick(form().CheckBox1, Qt::LeftButton);
  QVERIFY(form().CheckBox1->isChecked());
  QTest::mouseClick(form().RadioGroup3->Item(1), Qt::LeftButton);
  QVERIFY(!form().CheckBox1->isEnabled());
  QVERIFY(form().CheckBox1->isChecked());
  QTest::mouseClick(form().RadioGroup3->Item(0), Qt::LeftButton);
  QVERIFY(form().CheckBox1->isEnabled());
  QVERIFY(form().CheckBox1->isChecked());
  QCOMPARE(Example(form()), QString("20060830-IMAGE.JPG"));
}

void WindowTest::exampleFollowsClicks_data() {
  QTest::addColumn<QStringList>("clicks");
  QTest::addColumn<QString>("example");
  QTest::newRow("opening switches") << QStringList{} << "20060830-IMAGE.JPG";
  QTest::newRow("every switch off") << QStringList{"YY", "MM", "DD", "Minus1", "FN"} << ".JPG";
  QTest::newRow("only the time") << QStringList{"YY", "MM", "DD", "Minus1", "FN", "HH", "MIN", "SS"}
                                 << "184211.JPG";
  QTest::newRow("every switch on, empty texts")
      << QStringList{"HH", "MIN", "SS", "Minus2", "PRE", "SUF"} << "20060830-184211-IMAGE.JPG";
  QTest::newRow("second dash alone")
      << QStringList{"YY", "MM", "DD", "Minus1", "FN", "Minus2"} << "-.JPG";
  QTest::newRow("month and back") << QStringList{"MM", "MM"} << "20060830-IMAGE.JPG";
}

// The example follows each click on its own, whatever the order.
void WindowTest::exampleFollowsClicks() {
  QFETCH(QStringList, clicks);
  QFETCH(QString, example);
  for (const QString& name : clicks) {
    QTest::mouseClick(qobject_cast<QCheckBox*>(Control(form(), name)), Qt::LeftButton);
  }
  QCOMPARE(Example(form()), example);
  QCOMPARE(form().Label1->width(), form().Label1->sizeHint().width());
}

void WindowTest::exampleFollowsEveryKeystroke() {
  QTest::mouseClick(form().PRE, Qt::LeftButton);
  QTest::mouseClick(form().SUF, Qt::LeftButton);
  const struct {
    QLineEdit* field;
    char key;
    const char* example;
  } steps[] = {{form().Edit3, 'P', "P20060830-IMAGE.JPG"},
               {form().Edit3, 'x', "Px20060830-IMAGE.JPG"},
               {form().Edit4, 's', "Px20060830-IMAGEs.JPG"},
               {form().Edit3, '\b', "P20060830-IMAGEs.JPG"}};
  for (const auto& step : steps) {
    if (step.key == '\b') {
      QTest::keyClick(step.field, Qt::Key_Backspace);
    } else {
      QTest::keyClick(step.field, step.key);
    }
    QCOMPARE(Example(form()), QString(step.example));
  }
}

void WindowTest::timeChangeLeavesExample() {
  QTest::mouseClick(form().RadioGroup1->Item(1), Qt::LeftButton);
  QTest::mouseClick(form().SpinEdit1->UpButton(), Qt::LeftButton);
  QTest::keyClicks(form().SpinEdit2, "5");
  QCOMPARE(form().RadioGroup1->ItemIndex(), 1);
  QCOMPARE(form().SpinEdit1->text(), QString("1"));
  QCOMPARE(Example(form()), QString("20060830-IMAGE.JPG"));
}

// Keys go to the field as typed; the focus then moves to Memo1. "refused" counts the keys
// refused with a beep.
void WindowTest::spinEdits_data() {
  QTest::addColumn<QString>("field");
  QTest::addColumn<QTestEventList>("keys");
  QTest::addColumn<QString>("typed");  // the text while the field has the focus
  QTest::addColumn<QString>("left");   // the text after it lost the focus
  QTest::addColumn<int>("value");
  QTest::addColumn<int>("refused");

  const QString separator = QLocale().decimalPoint();
  const auto typing = [](const QString& text) {
    QTestEventList keys;
    keys.addKeyClick(Qt::Key_Backspace);
    keys.addKeyClicks(text);
    return keys;
  };
  const auto step = [](QTestEventList keys, Qt::Key key, int times) {
    for (int i = 0; i < times; ++i) keys.addKeyClick(key);
    return keys;
  };

  QTest::newRow("minutes typed above the bound, held on leaving")
      << "SpinEdit2" << typing("75") << "75"
      << "59" << 59 << 0;
  QTest::newRow("minutes typed below the bound, held on leaving")
      << "SpinEdit2" << typing("-5") << "-5"
      << "0" << 0 << 0;
  QTest::newRow("hours have no bounds") << "SpinEdit1" << typing("-3") << "-3"
                                        << "-3" << -3 << 0;
  QTest::newRow("decimal number reads as the minimum")
      << "SpinEdit2" << typing("1" + separator + "5") << "1" + separator + "5"
      << "1" + separator + "5" << 0 << 0;
  QTest::newRow("plus sign") << "SpinEdit3" << typing("+7") << "+7"
                             << "+7" << 7 << 0;
  QTest::newRow("letters and blanks refused") << "SpinEdit3" << typing("1a 2") << "12"
                                              << "12" << 12 << 2;
  QTest::newRow("Enter refused") << "SpinEdit2" << step(typing("3"), Qt::Key_Return, 1) << "3"
                                 << "3" << 3 << 1;
  QTest::newRow("up arrow held at the bound")
      << "SpinEdit2" << step(typing("58"), Qt::Key_Up, 3) << "59"
      << "59" << 59 << 0;
  QTest::newRow("down arrow held at the bound")
      << "SpinEdit3" << step(typing("0"), Qt::Key_Down, 1) << "0"
      << "0" << 0 << 0;
  QTest::newRow("down arrow without bounds")
      << "SpinEdit1" << step(typing("0"), Qt::Key_Down, 2) << "-2"
      << "-2" << -2 << 0;
  QTest::newRow("step from a typed value past the bound")
      << "SpinEdit2" << step(typing("75"), Qt::Key_Up, 1) << "59"
      << "59" << 59 << 0;
  QTest::newRow("step from a text that is not a number")
      << "SpinEdit2" << step(typing("1" + separator + "5"), Qt::Key_Up, 1) << "1"
      << "1" << 1 << 0;
  QTest::newRow("step stops at the largest number")
      << "SpinEdit1" << step(typing("2147483647"), Qt::Key_Up, 1) << "2147483647"
      << "2147483647" << 2147483647 << 0;
  QTest::newRow("number too large reads as the minimum")
      << "SpinEdit1" << typing("99999999999") << "99999999999"
      << "99999999999" << 0 << 0;
}

void WindowTest::spinEdits() {
  QFETCH(QString, field);
  QFETCH(QTestEventList, keys);
  QFETCH(QString, typed);
  QFETCH(QString, left);
  QFETCH(int, value);
  QFETCH(int, refused);

  auto* spin = form().findChild<TSpinEdit*>(field);
  QSignalSpy refusals(spin, &TSpinEdit::KeyRefused);
  spin->setFocus();
  QTRY_COMPARE(QApplication::focusWidget(), spin);
  keys.simulate(spin);
  QCOMPARE(spin->text(), typed);
  QCOMPARE(refusals.count(), refused);
  form().Memo1->setFocus();
  QTRY_COMPARE(QApplication::focusWidget(), form().Memo1);
  QCOMPARE(spin->text(), left);
  QCOMPARE(spin->Value(), value);
}

namespace {

std::map<QString, QRect> Geometries(TForm1& form) {
  std::map<QString, QRect> geometries;
  for (QWidget* control : form.centralWidget()->findChildren<QWidget*>()) {
    if (!control->objectName().isEmpty() && !control->objectName().startsWith("qt_")) {
      geometries[control->objectName()] = control->geometry();
    }
  }
  return geometries;
}

// Each change holds the moves of the left, top, right and bottom edges.
void CompareAfterResize(TForm1& form, QSize by, const std::map<QString, QMargins>& changes) {
  const auto before = Geometries(form);
  const QSize client = form.centralWidget()->size();
  form.resize(form.size() + by);
  QTRY_COMPARE(form.centralWidget()->size(), client + by);
  const auto after = Geometries(form);
  QCOMPARE(after.size(), before.size());
  for (const auto& [name, was] : before) {
    const auto change = changes.find(name);
    const QRect expected = change == changes.end()
                               ? was
                               : was.adjusted(change->second.left(), change->second.top(),
                                              change->second.right(), change->second.bottom());
    QVERIFY2(after.at(name) == expected, qPrintable(QString("%1: %2,%3 %4x%5, expected %6,%7 %8x%9")
                                                        .arg(name)
                                                        .arg(after.at(name).x())
                                                        .arg(after.at(name).y())
                                                        .arg(after.at(name).width())
                                                        .arg(after.at(name).height())
                                                        .arg(expected.x())
                                                        .arg(expected.y())
                                                        .arg(expected.width())
                                                        .arg(expected.height())));
  }
}

}  // namespace

void WindowTest::widening() {
  const QMargins wider(0, 0, 100, 0), moved(100, 0, 100, 0);
  CompareAfterResize(form(), {100, 0},
                     {{"GroupBox7", wider},
                      {"GroupBox6", wider},
                      {"Memo1", wider},
                      {"GroupBox9", wider},
                      {"ProgressBar1", wider},
                      {"Button3", moved},
                      {"StatusBar1", wider}});
}

// The file list and the log take the height; the run's row stays above the status bar.
void WindowTest::heightening() {
  const QMargins taller(0, 0, 0, 50), moved(0, 50, 0, 50);
  CompareAfterResize(form(), {0, 50},
                     {{"StatusBar1", moved},
                      {"GroupBox9", moved},
                      {"GroupBox4", taller},
                      {"GroupBox5", taller},
                      {"FileListBox1", taller},
                      {"GroupBox6", taller},
                      {"Memo1", taller}});
}

void WindowTest::fileExit() {
  form().Ext1->trigger();
  QTRY_VERIFY(!form().isVisible());
}

QTEST_MAIN(WindowTest)
#include "window_test.moc"
