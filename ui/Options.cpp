// SPDX-License-Identifier: GPL-3.0-or-later
#include "Options.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QMenu>

#include <stdexcept>

#include "Import.h"
#include "Disk.h"
#include "OptionDialogs.h"
#include "Text.h"

namespace fotarel {

namespace {

using Kind = OptionItem::Kind;

// The texts of a check mark: off, then on.
const std::vector<std::pair<const char*, const char*>> kNoYes = {{"", "no"}, {"", "yes"}};

std::string ApplyFolders(const OptionTexts& texts, RunOptions& options) {
  options.folders = texts[0];
  return {};
}

std::string ApplyClash(const OptionTexts& texts, RunOptions& options) {
  options.clash = ClashRuleNamed(texts[0]).value_or(ClashRule::Skip);
  return {};
}

std::string ApplySetFileTime(const OptionTexts& texts, RunOptions& options) {
  options.setFileTime = texts[0] == "yes";
  return {};
}

std::string ApplySkipImported(const OptionTexts& texts, RunOptions& options) {
  options.skipImported = texts[0] == "yes";
  return {};
}

std::string ApplyVerify(const OptionTexts& texts, RunOptions& options) {
  options.verify = texts[0] == "yes";
  return {};
}

// "no" or "yes" for each: the sub-seconds in two digits, the camera's model, its number of the
// file, the event's text.
std::string ApplyMorePieces(const OptionTexts& texts, RunOptions& options) {
  NameOptions& name = options.name;
  bool NameOptions::* const pieces[] = {&NameOptions::hundredths, &NameOptions::model,
                                        &NameOptions::number, &NameOptions::eventPiece};
  for (std::size_t i = 0; i < std::size(pieces); ++i) name.*pieces[i] = texts[i] == "yes";
  return {};
}

// One text: the folder that gets a copy of each photo too, or empty for none.
bool TakesBackup(std::size_t, const std::string&) {
  return true;
}

QString Translated(const char* text);

// The folder picker. Cancelled, it keeps the folder there is, unless the user says to copy
// into no other; the output folder is refused at once, since its copies are made anyway.
std::optional<OptionTexts> EditBackup(const OptionTexts& texts, const OptionContext& context) {
  std::string folder;
  const std::string prompt =
      Translated(QT_TRANSLATE_NOOP("fotarel::TOptionsMenu", "Also copy each photo into this folder"))
          .toStdString();
  if (!context.picker.SelectFolder(prompt, folder)) {
    if (texts[0].empty()) return std::nullopt;
    const QString keep =
        Translated(QT_TRANSLATE_NOOP("fotarel::TOptionsMenu", "Go on copying each photo into %1 too?"))
            .arg(Readable(texts[0]));
    if (context.messages.Confirm(Bytes(keep))) return std::nullopt;
    return OptionTexts{""};
  }
  if (!context.outputFolder.empty() && platform::SameFolder(folder, context.outputFolder)) {
    const QString why =
        Translated(QT_TRANSLATE_NOOP("fotarel::TOptionsMenu",
                                     "%1 is the output folder, which gets its copies anyway: "
                                     "choose another folder for the second copy."))
            .arg(Readable(folder));
    context.messages.Error(Bytes(why));
    return std::nullopt;
  }
  return OptionTexts{folder};
}

std::string ApplyBackup(const OptionTexts& texts, RunOptions& options) {
  if (!texts[0].empty()) options.backups = {texts[0]};
  return {};
}

// In the order of the menu. Captions are marked for translation here and translated when
// the menu is made.
const OptionItem kItems[] = {
    {Kind::Check,
     QT_TRANSLATE_NOOP("fotarel::TOptionsMenu", "&Include subfolders"),
     {"subfolders"},
     kNoYes,
     {},
     nullptr,
     nullptr,
     nullptr},
    {Kind::Choice,
     QT_TRANSLATE_NOOP("fotarel::TOptionsMenu", "&Date folders"),
     {"folders"},
     {{QT_TRANSLATE_NOOP("fotarel::TOptionsMenu", "&None"), ""},
      {QT_TRANSLATE_NOOP("fotarel::TOptionsMenu", "&Year"), "year"},
      {QT_TRANSLATE_NOOP("fotarel::TOptionsMenu", "Year/&Month"), "year/month"},
      {QT_TRANSLATE_NOOP("fotarel::TOptionsMenu", "Year/Month/&Day"), "year/month/day"},
      {QT_TRANSLATE_NOOP("fotarel::TOptionsMenu", "Year/Year-Month-Day_&Event"),
       "year/year-month-day_event"}},
     {},
     nullptr,
     nullptr,
     ApplyFolders},
    {Kind::Choice,
     QT_TRANSLATE_NOOP("fotarel::TOptionsMenu", "&When the name is taken"),
     {"clash"},
     {{QT_TRANSLATE_NOOP("fotarel::TOptionsMenu", "&Skip the photo"), "skip"},
      {QT_TRANSLATE_NOOP("fotarel::TOptionsMenu", "&Add a counter (-1, -2, …)"), "counter"}},
     {},
     nullptr,
     nullptr,
     ApplyClash},
    {Kind::Check,
     QT_TRANSLATE_NOOP("fotarel::TOptionsMenu", "Set the copies' &file time to the capture time"),
     {"setfiletime"},
     kNoYes,
     {},
     nullptr,
     nullptr,
     ApplySetFileTime},
    {Kind::Check,
     QT_TRANSLATE_NOOP("fotarel::TOptionsMenu", "&Verify the copies"),
     {"verify"},
     kNoYes,
     {},
     nullptr,
     nullptr,
     ApplyVerify},
    {Kind::Check,
     QT_TRANSLATE_NOOP("fotarel::TOptionsMenu", "Skip photos imported &before"),
     {"skipimported"},
     kNoYes,
     {},
     nullptr,
     nullptr,
     ApplySkipImported},
    {Kind::Dialog,
     QT_TRANSLATE_NOOP("fotarel::TOptionsMenu", "&Also copy to…"),
     {"backup"},
     {},
     {""},
     TakesBackup,
     EditBackup,
     ApplyBackup},
    {Kind::Dialog,
     QT_TRANSLATE_NOOP("fotarel::TOptionsMenu", "Time &zone…"),
     {"zone", "camerazone"},
     {},
     {"", ""},
     TakesZone,
     EditZones,
     ApplyZones},
    {Kind::Dialog,
     QT_TRANSLATE_NOOP("fotarel::TOptionsMenu", "&Camera clocks…"),
     {"cameras"},
     {},
     {""},
     TakesCameraShifts,
     EditCameraShifts,
     ApplyCameraShifts},
    {Kind::Checks,
     QT_TRANSLATE_NOOP("fotarel::TOptionsMenu", "&More name pieces"),
     {"hundredths", "modelpiece", "numberpiece", "eventpiece"},
     {{QT_TRANSLATE_NOOP("fotarel::TOptionsMenu", "&Sub-seconds (two digits)"), ""},
      {QT_TRANSLATE_NOOP("fotarel::TOptionsMenu", "Camera &model"), ""},
      {QT_TRANSLATE_NOOP("fotarel::TOptionsMenu", "Camera's file &number"), ""},
      {QT_TRANSLATE_NOOP("fotarel::TOptionsMenu", "&Event"), ""}},
     {"no", "no", "no", "no"},
     nullptr,
     nullptr,
     ApplyMorePieces},
    {Kind::Dialog,
     QT_TRANSLATE_NOOP("fotarel::TOptionsMenu", "&Event…"),
     {"event", "events"},
     {},
     {"", ""},
     TakesEvent,
     EditEvent,
     ApplyEvent},
    {Kind::Check,
     QT_TRANSLATE_NOOP("fotarel::TOptionsMenu", "&Show thumbnails"),
     {"thumbnails"},
     kNoYes,
     {},
     nullptr,
     nullptr,
     nullptr},
};

QString Translated(const char* text) {
  return QCoreApplication::translate("fotarel::TOptionsMenu", text);
}

}  // namespace

std::span<const OptionItem> OptionItems() {
  return kItems;
}

TOptionsMenu::TOptionsMenu(QMenu& menu, std::function<void(const OptionItem&)> changed,
                           std::function<OptionContext()> context)
    : QObject(&menu), changed_(std::move(changed)), context_(std::move(context)) {
  for (const OptionItem& item : OptionItems()) {
    const bool own = item.kind == Kind::Dialog || item.kind == Kind::Checks;
    texts_[&item] = own ? item.defaults : OptionTexts{item.choices[0].second};
    switch (item.kind) {
      case Kind::Check:
        AddCheck(menu, item);
        break;
      case Kind::Choice:
        AddChoice(menu, item);
        break;
      case Kind::Dialog:
        AddDialog(menu, item);
        break;
      case Kind::Checks:
        AddChecks(menu, item);
        break;
    }
    Show(item);
  }
}

void TOptionsMenu::AddCheck(QMenu& menu, const OptionItem& item) {
  QAction* action = menu.addAction(Translated(item.caption));
  action->setCheckable(true);
  actions_[&item] = action;
  // triggered, not toggled: only the user's click is a change to store.
  connect(action, &QAction::triggered, this,
          [this, &item](bool on) { Change(item, {item.choices[on ? 1 : 0].second}); });
}

void TOptionsMenu::AddChoice(QMenu& menu, const OptionItem& item) {
  QMenu* choices = menu.addMenu(Translated(item.caption));
  actions_[&item] = choices->menuAction();
  auto* group = new QActionGroup(choices);
  for (const auto& [caption, text] : item.choices) {
    QAction* action = choices->addAction(Translated(caption));
    action->setCheckable(true);
    group->addAction(action);
    choices_[&item].push_back(action);
    connect(action, &QAction::triggered, this, [this, &item, text] { Change(item, {text}); });
  }
}

void TOptionsMenu::AddDialog(QMenu& menu, const OptionItem& item) {
  QAction* action = menu.addAction(Translated(item.caption));
  actions_[&item] = action;
  connect(action, &QAction::triggered, this, [this, &item] {
    if (auto texts = item.edit(texts_.at(&item), context_())) Change(item, std::move(*texts));
  });
}

void TOptionsMenu::AddChecks(QMenu& menu, const OptionItem& item) {
  QMenu* checks = menu.addMenu(Translated(item.caption));
  actions_[&item] = checks->menuAction();
  for (std::size_t i = 0; i < item.choices.size(); ++i) {
    QAction* action = checks->addAction(Translated(item.choices[i].first));
    action->setCheckable(true);
    choices_[&item].push_back(action);
    connect(action, &QAction::triggered, this, [this, &item, i](bool on) {
      OptionTexts texts = texts_.at(&item);
      texts[i] = on ? "yes" : "no";
      Change(item, std::move(texts));
    });
  }
}

void TOptionsMenu::Set(const OptionItem& item, std::size_t value, const std::string& text) {
  OptionTexts& texts = texts_.at(&item);
  if (item.kind == Kind::Checks) {
    if (text == "yes" || text == "no") texts.at(value) = text;
  } else if (item.kind == Kind::Dialog) {
    if (item.takes(value, text)) texts.at(value) = text;
  } else {
    for (const auto& choice : item.choices)
      if (text == choice.second) texts.at(0) = text;
  }
  Show(item);
}

const std::string& TOptionsMenu::Text(std::string_view name) const {
  for (const auto& [item, texts] : texts_)
    for (std::size_t i = 0; i < item->values.size(); ++i)
      if (name == item->values[i]) return texts[i];
  throw std::logic_error("no option value " + std::string(name));
}

std::string TOptionsMenu::Apply(RunOptions& options) const {
  for (const OptionItem& item : OptionItems()) {
    if (!item.apply) continue;
    if (std::string why = item.apply(texts_.at(&item), options); !why.empty()) return why;
  }
  return {};
}

QAction* TOptionsMenu::ChoiceAction(const OptionItem& item, std::size_t choice) const {
  return choices_.at(&item).at(choice);
}

void TOptionsMenu::Show(const OptionItem& item) {
  if (item.kind == Kind::Checks) {
    for (std::size_t i = 0; i < item.values.size(); ++i)
      choices_.at(&item)[i]->setChecked(texts_.at(&item)[i] == "yes");
    return;
  }
  const std::string& text = texts_.at(&item).at(0);
  if (item.kind == Kind::Check) actions_.at(&item)->setChecked(text == item.choices[1].second);
  if (item.kind != Kind::Choice) return;
  for (std::size_t i = 0; i < item.choices.size(); ++i)
    choices_.at(&item)[i]->setChecked(text == item.choices[i].second);
}

void TOptionsMenu::Change(const OptionItem& item, OptionTexts texts) {
  texts_.at(&item) = std::move(texts);
  Show(item);
  changed_(item);
}

}  // namespace fotarel
