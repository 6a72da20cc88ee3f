// SPDX-License-Identifier: GPL-3.0-or-later
// The Alt keys of the windows, in English and in German: each menu, menu item, button, check
// box and label that leads to a field has a key of its own within its window or menu, and the
// keys pressed in the real main window reach their controls and menu items.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

#include <map>
#include <memory>

#include "OptionDialogs.h"
#include "Options.h"
#include "ProblemsWindow.h"
#include "TextChecks.h"
#include "WindowFixture.h"

using fotarel::test::OptionNamed;
#include "about.h"

using fotarel::TForm1;

namespace {

class NoShell : public fotarel::ShellOpen {
 public:
  void Open(const std::string&) override {}
};


// The key a caption gives its control: Alt and the character after its "&", or none.
QKeySequence KeyOf(const QString& caption) {
  return QKeySequence::mnemonic(caption);
}

// The captions of one window or one menu, each by the control or item that shows it.
struct Scope {
  QString name;
  std::vector<std::pair<QObject*, QString>> captions;
};

// The buttons with a caption and the labels that lead to a field, of `window` itself (not of
// the windows it opens); a main window's menu bar is part of it.
Scope WindowScope(const QString& name, QWidget* window) {
  Scope scope{name, {}};
  if (auto* main = qobject_cast<QMainWindow*>(window))
    for (QAction* menu : main->menuBar()->actions())
      scope.captions.emplace_back(menu, menu->text());
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
    if (button->window() == window && !button->text().isEmpty())
      scope.captions.emplace_back(button, button->text());
  for (QLabel* label : window->findChildren<QLabel*>())
    if (label->window() == window && label->buddy())
      scope.captions.emplace_back(label, label->text());
  return scope;
}

// Each menu of the window, its submenus and the list's own, with its items.
std::vector<Scope> MenuScopes(QWidget* window) {
  std::vector<Scope> scopes;
  for (QMenu* menu : window->findChildren<QMenu*>()) {
    Scope scope{"menu " + fotarel::test::Shown(menu->title()), {}};
    for (QAction* item : menu->actions())
      if (!item->isSeparator()) scope.captions.emplace_back(item, item->text());
    scopes.push_back(scope);
  }
  return scopes;
}

// What is wrong with a scope's keys: two captions with one key, or a caption without a key
// though one of its characters is no other caption's key.
QStringList KeyFaults(const Scope& scope) {
  std::map<QString, QStringList> byKey;
  for (const auto& [control, caption] : scope.captions)
    if (const QKeySequence key = KeyOf(caption); !key.isEmpty()) byKey[key.toString()] << caption;
  QStringList faults;
  for (const auto& [key, captions] : byKey)
    if (captions.size() > 1) faults << scope.name + ": " + key + " for " + captions.join(" and ");
  for (const auto& [control, caption] : scope.captions) {
    if (!KeyOf(caption).isEmpty()) continue;
    for (const QChar c : caption)
      if (const QKeySequence free = KeyOf(QString('&') + c);
          !c.isSpace() && !free.isEmpty() && !byKey.contains(free.toString())) {
        faults << scope.name + ": no key for " + caption + ", though " + free.toString() +
                      " is free";
        break;
      }
  }
  return faults;
}

void Press(QWidget* target, const QKeySequence& key) {
  QTest::keyClick(target, key[0].key(), key[0].keyboardModifiers());
}

}  // namespace

class MnemonicsTest : public QObject {
  Q_OBJECT
  fotarel::test::WindowFixture fixture;
  TForm1& form() { return fixture.form(); }
  QTranslator german;

  void Translate(bool on) {
    if (on) QVERIFY(german.load("fotarel_de", ":/translations"));
    if (on) QCoreApplication::installTranslator(&german);
  }

 private slots:
  void cleanup() {
    QCoreApplication::removeTranslator(&german);
    fixture.Finish();
  }

  void keysOfTheirOwn_data();
  void keysOfTheirOwn();
  void altKeysReachTheControls_data() { keysOfTheirOwn_data(); }
  void altKeysReachTheControls();
  void altKeysReachMenuItems_data() { keysOfTheirOwn_data(); }
  void altKeysReachMenuItems();
};

void MnemonicsTest::keysOfTheirOwn_data() {
  QTest::addColumn<bool>("inGerman");
  QTest::newRow("English") << false;
  QTest::newRow("German") << true;
}

// The main window with its menus, and every window it opens.
void MnemonicsTest::keysOfTheirOwn() {
  QFETCH(bool, inGerman);
  Translate(inGerman);
  fixture.Start();
  std::vector<Scope> scopes = MenuScopes(&form());
  scopes.push_back(WindowScope("main window", &form()));
  const fotarel::OptionContext context{&form(), fixture.seams, {}, {}, {}, {}, fixture.seams};
  NoShell shell;
  std::vector<std::unique_ptr<QWidget>> windows;
  windows.emplace_back(new fotarel::TZoneDialog({"", ""}, &form()));
  windows.emplace_back(new fotarel::TEventDialog({"", ""}, &form()));
  windows.emplace_back(new fotarel::TCameraClocksDialog({}, {"Canon EOS 40D"}, context));
  windows.emplace_back(new fotarel::TSyncPhotoDialog(context, &form()));
  windows.emplace_back(new fotarel::TProblemsForm(&form()));
  windows.emplace_back(new fotarel::TAboutForm(shell, "3.0"));
  for (const auto& window : windows)
    scopes.push_back(WindowScope(window->metaObject()->className(), window.get()));

  QStringList faults;
  int keys = 0;
  for (const Scope& scope : scopes) {
    faults << KeyFaults(scope);
    for (const auto& [control, caption] : scope.captions) keys += !KeyOf(caption).isEmpty();
  }
  QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
  QVERIFY(keys > 0);  // the captions were read at all
}

// Alt and each key of the window clicks its control, and no other: a check box changes, a
// radio item is chosen, a button does what its click does.
void MnemonicsTest::altKeysReachTheControls() {
  QFETCH(bool, inGerman);
  Translate(inGerman);
  fixture.Start();
  std::vector<std::pair<QAbstractButton*, std::unique_ptr<QSignalSpy>>> buttons;
  for (const auto& [control, caption] : WindowScope("main window", &form()).captions)
    if (auto* button = qobject_cast<QAbstractButton*>(control))
      buttons.emplace_back(button, std::make_unique<QSignalSpy>(button, &QAbstractButton::clicked));
  QVERIFY(buttons.size() > 20);
  int pressed = 0;
  for (const auto& [button, spy] : buttons) {
    const QKeySequence key = KeyOf(button->text());
    if (key.isEmpty()) continue;  // the second "-", whose one character is the first's
    if (button == form().Button1) fixture.seams.Cancel(), fixture.seams.Answer(false);
    if (button == form().Button2) fixture.seams.Cancel();
    if (button == form().Button3) fixture.seams.Expect("Information");  // nothing to copy
    const bool wasChecked = button->isChecked();
    Press(&form(), key);
    QTRY_VERIFY2(spy->count() == 1, qPrintable(key.toString() + " " + button->text()));
    ++pressed;
    for (const auto& [other, otherSpy] : buttons)
      QVERIFY2(other == button || otherSpy->isEmpty(),
               qPrintable(key.toString() + " clicked " + other->text()));
    if (qobject_cast<QCheckBox*>(button)) QCOMPARE(button->isChecked(), !wasChecked);
    if (qobject_cast<QRadioButton*>(button)) QVERIFY(button->isChecked());
    spy->clear();
    // The time source back to the photo's, which the fallback box needs to be enabled.
    form().RadioGroup3->SetItemIndex(TForm1::ExifTime);
  }
  QCOMPARE(pressed, static_cast<int>(buttons.size()) - 1);
}

// Alt and a menu's key opens it; an item's key, and a submenu's, reach the item.
void MnemonicsTest::altKeysReachMenuItems() {
  QFETCH(bool, inGerman);
  Translate(inGerman);
  fixture.Start();
  const auto choose = [&](const std::vector<QAction*>& path) {
    Press(&form(), KeyOf(form().Options1->title()));
    QTRY_COMPARE(QApplication::activePopupWidget(), form().Options1);
    for (QAction* item : path) {
      QWidget* open = QApplication::activePopupWidget();
      QVERIFY(open);
      QTest::keyClick(open, KeyOf(item->text())[0].key());
    }
    QTRY_VERIFY(!QApplication::activePopupWidget());
  };
  QAction* thumbnails = form().Options->Action(OptionNamed("thumbnails"));
  QVERIFY(!thumbnails->isChecked());
  choose({thumbnails});
  QVERIFY(thumbnails->isChecked());
  QVERIFY(form().FileListBox1->Chosen());  // the list's check boxes came with them

  QAction* months = form().Options->ChoiceAction(OptionNamed("folders"), 2);
  choose({form().Options->Action(OptionNamed("folders")), months});
  QVERIFY(months->isChecked());
  QCOMPARE(form().Options->Text("folders"), std::string("year/month"));
}

QTEST_MAIN(MnemonicsTest)
#include "mnemonics_test.moc"
