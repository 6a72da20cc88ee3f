// SPDX-License-Identifier: GPL-3.0-or-later
// The Options menu: the choices of a run beyond the window's controls, the same run options
// that fotarel-cli's options set. Each item keeps its choice as text values of the settings
// key, read at the first activation and stored when the user changes it; a missing or unknown
// value is the item's default, which is what the window did before it had the item.
//
// An item is one row of OptionItems() (Options.cpp): a check mark, a choice of a few, or a
// dialog that edits the texts; with what its texts do to a run. Adding an item is adding a
// row, in the order the menu shows them.
#pragma once

#include <QObject>

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "BatchRun.h"
#include "Seams.h"

class QAction;
class QMenu;
class QWidget;

namespace fotarel {

// What an item's dialog may need of the window.
struct OptionContext {
  QWidget* parent;
  FolderPicker& picker;
  std::string inputFolder;          // the listed folder
  std::vector<std::string> listed;  // its listed files, by their names in the list
  std::string cameraZone;           // the zone a photo without an offset is taken in
  std::string outputFolder;
  MessageBoxes& messages;
};

// The texts of an item's values, in the order of its value names.
using OptionTexts = std::vector<std::string>;

struct OptionItem {
  enum class Kind { Check, Choice, Dialog, Checks };
  Kind kind;
  const char* caption;              // untranslated; the menu shows it translated
  std::vector<const char*> values;  // the names of its settings values
  // Check: the texts of off and on. Choice: each choice's caption and text. The first is the
  // default. Checks: a sub-menu of check marks, one for each value, "no" or "yes": each
  // one's caption (and no text).
  std::vector<std::pair<const char*, const char*>> choices;
  // Dialog: the defaults; whether a stored text is one the item takes (the value's index and
  // the text); the dialog, which returns the new texts or nothing when cancelled.
  OptionTexts defaults;
  bool (*takes)(std::size_t value, const std::string& text);
  std::optional<OptionTexts> (*edit)(const OptionTexts& texts, const OptionContext& context);
  // What the texts do to a run: empty, or why it cannot go (the log says so). Null for an item
  // that changes only what is listed.
  std::string (*apply)(const OptionTexts& texts, RunOptions& options);
};

std::span<const OptionItem> OptionItems();

// The menu made from the items, and the store of their texts.
class TOptionsMenu : public QObject {
  Q_OBJECT
 public:
  // `changed` is called after the user changed an item; `context` gives its dialog what it
  // needs.
  TOptionsMenu(QMenu& menu, std::function<void(const OptionItem&)> changed,
               std::function<OptionContext()> context);

  // A text read from the store: taken when the item knows it, else the value keeps its default.
  void Set(const OptionItem& item, std::size_t value, const std::string& text);
  const OptionTexts& Texts(const OptionItem& item) const { return texts_.at(&item); }
  // The text of the value `name`, of whichever item has it.
  const std::string& Text(std::string_view name) const;

  // Every item's effect on `options`; empty, or why the run cannot go.
  std::string Apply(RunOptions& options) const;

  // The menu entry of each item (its sub-menu's for a choice), for tests and for the run,
  // which disables the menu; a choice's entries, or the check marks of a sub-menu of them.
  QAction* Action(const OptionItem& item) const { return actions_.at(&item); }
  QAction* ChoiceAction(const OptionItem& item, std::size_t choice) const;

 private:
  void AddCheck(QMenu& menu, const OptionItem& item);
  void AddChoice(QMenu& menu, const OptionItem& item);
  void AddDialog(QMenu& menu, const OptionItem& item);
  void AddChecks(QMenu& menu, const OptionItem& item);
  void Show(const OptionItem& item);  // the menu's marks from the texts
  void Change(const OptionItem& item, OptionTexts texts);

  std::function<void(const OptionItem&)> changed_;
  std::function<OptionContext()> context_;
  std::map<const OptionItem*, OptionTexts> texts_;
  std::map<const OptionItem*, QAction*> actions_;
  std::map<const OptionItem*, std::vector<QAction*>> choices_;
};

}  // namespace fotarel
