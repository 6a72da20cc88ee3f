// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's choices kept between starts: file types, time source, name pieces and
// texts, and the shift, each a text value of the settings key beside the folders. Read at the
// first activation (a value that is missing or not understood leaves its control as it is),
// stored with the folders when the window closes. And the status bar's idle line, which names
// the camera clocks and zones of the Options menu whenever they are not the defaults.
#include <QCheckBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include <string>

#include "CameraShifts.h"
#include "ImportHistory.h"
#include "Options.h"
#include "OptionDialogs.h"
#include "Text.h"
#include "Unit1.h"
#include "WebLinks.h"
#include "reg.h"

namespace fotarel {

namespace {

// A radio group's items by the texts stored for them, in the order of the items.
struct GroupValue {
  const char* name;
  TRadioGroup* TForm1::*group;
  std::vector<const char*> texts;
};

const GroupValue kGroups[] = {
    {"filetypes", &TForm1::RadioGroup2, {"jpeg", "all"}},
    {"timesource", &TForm1::RadioGroup3, {"exif", "file"}},
    {"shift", &TForm1::RadioGroup1, {"keep", "add", "subtract"}},
};

struct BoxValue {
  const char* name;
  QCheckBox* TForm1::*box;
};

const BoxValue kBoxes[] = {
    {"fallback", &TForm1::CheckBox1}, {"prefixon", &TForm1::PRE}, {"year", &TForm1::YY},
    {"month", &TForm1::MM},           {"day", &TForm1::DD},        {"dash1", &TForm1::Minus1},
    {"hour", &TForm1::HH},            {"minute", &TForm1::MIN},    {"second", &TForm1::SS},
    {"dash2", &TForm1::Minus2},       {"filename", &TForm1::FN},   {"suffixon", &TForm1::SUF},
};

struct EditValue {
  const char* name;
  QLineEdit* TForm1::*edit;
};

const EditValue kEdits[] = {{"prefix", &TForm1::Edit3}, {"suffix", &TForm1::Edit4}};

struct SpinValue {
  const char* name;
  TSpinEdit* TForm1::*spin;
};

const SpinValue kSpins[] = {
    {"shifthours", &TForm1::SpinEdit1},
    {"shiftminutes", &TForm1::SpinEdit2},
    {"shiftseconds", &TForm1::SpinEdit3},
};

// Nothing when the value is missing or cannot be read.
std::optional<std::string> Stored(const char* name) {
  const std::string none = "\x01";  // no text a choice takes
  try {
    std::string text = ReadRegString(kSettingsKey, name, none);
    if (text != none) return text;
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

std::optional<int> Number(const std::string& text) {
  try {
    std::size_t used = 0;
    const int value = std::stoi(text, &used);
    if (used == text.size()) return value;
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

}  // namespace

void TForm1::LoadChoices() {
  for (const GroupValue& value : kGroups) {
    const auto text = Stored(value.name);
    for (std::size_t i = 0; text && i < value.texts.size(); ++i)
      if (*text == value.texts[i]) (this->*value.group)->SetItemIndex(static_cast<int>(i));
  }
  // Quietly: a click on Prefix or Suffix puts the focus in its text, which a start must not.
  for (const BoxValue& value : kBoxes) {
    const auto text = Stored(value.name);
    const QSignalBlocker quiet(this->*value.box);
    if (text == "yes" || text == "no") (this->*value.box)->setChecked(*text == "yes");
  }
  Edit3->setEnabled(PRE->isChecked());
  Edit4->setEnabled(SUF->isChecked());
  for (const EditValue& value : kEdits)
    if (const auto text = Stored(value.name)) (this->*value.edit)->setText(Readable(*text));
  for (const SpinValue& value : kSpins)
    if (const auto text = Stored(value.name))
      if (const auto number = Number(*text)) (this->*value.spin)->SetValue(*number);
}

// A failed write raises, as the folders' do.
void TForm1::SaveChoices() {
  for (const GroupValue& value : kGroups) {
    const int item = (this->*value.group)->ItemIndex();
    if (item >= 0 && static_cast<std::size_t>(item) < value.texts.size())
      WriteRegString(kSettingsKey, value.name, value.texts[static_cast<std::size_t>(item)]);
  }
  for (const BoxValue& value : kBoxes)
    WriteRegString(kSettingsKey, value.name, (this->*value.box)->isChecked() ? "yes" : "no");
  for (const EditValue& value : kEdits)
    WriteRegString(kSettingsKey, value.name, Bytes((this->*value.edit)->text()));
  for (const SpinValue& value : kSpins)
    WriteRegString(kSettingsKey, value.name, std::to_string((this->*value.spin)->Value()));
}

QString TForm1::IdleText() const {
  if (!Options) return QString::fromUtf8(kHomePage);
  QStringList parts;
  QStringList cameras;
  for (const CameraShift& camera : ReadCameraShifts(Options->Text("cameras")))
    cameras << Readable(camera.model) + ' ' + Readable(ShiftText(camera.shift));
  if (!cameras.isEmpty()) parts << tr("Camera clocks: %1").arg(cameras.join(", "));
  if (const std::string& zone = Options->Text("zone"); !zone.empty())
    parts << tr("names in %1").arg(Readable(zone));
  if (const std::string& zone = Options->Text("camerazone"); !zone.empty())
    parts << tr("cameras in %1").arg(Readable(zone));
  if (!lastImport_.isEmpty()) parts << lastImport_;
  return parts.isEmpty() ? QString::fromUtf8(kHomePage) : parts.join("; ");
}

void TForm1::ReadLastImport() {
  lastImport_.clear();
  if (Edit1->Path().empty()) return;
  const auto last = LastImportOf(history::HistoryFile(), Edit1->Path());
  if (!last) return;
  lastImport_ = tr("Last import of this card: %1 into %2, %3 copied")
                    .arg(Readable(ImportDate(last->when)), Readable(last->destination))
                    .arg(last->copied);
}

}  // namespace fotarel
