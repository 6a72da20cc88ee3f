// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's run: the options read from the controls and the Options menu, the run on
// a thread of its own while every control but Stop waits, and its summary.
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <initializer_list>
#include <optional>
#include <utility>

#include "EngineTexts.h"
#include "Fonts.h"
#include "Import.h"
#include "Layout.h"
#include "Options.h"
#include "ProblemsWindow.h"
#include "RunDisplay.h"
#include "Text.h"
#include "Thumbnails.h"
#include "Unit1.h"
#include "reg.h"

namespace fotarel {

namespace {

// The engine's own words that the window shows in a box; here for lupdate to find them.
[[maybe_unused]] const char* const kEngineTexts[] = {
    QT_TRANSLATE_NOOP("fotarel::TForm1",
                      "You have selected a folder with no valid files. Change the file "
                      "extension preference or change the folder."),
};

}  // namespace

NameOptions TForm1::ReadNameOptions() const {
  NameOptions options;
  options.PRE = PRE->isChecked();
  options.prefix = Bytes(Edit3->text());
  options.YY = YY->isChecked();
  options.MM = MM->isChecked();
  options.DD = DD->isChecked();
  options.Minus1 = Minus1->isChecked();
  options.HH = HH->isChecked();
  options.MIN = MIN->isChecked();
  options.SS = SS->isChecked();
  options.Minus2 = Minus2->isChecked();
  options.FN = FN->isChecked();
  options.SUF = SUF->isChecked();
  options.suffix = Bytes(Edit4->text());
  // The pieces of Options > "More name pieces" and "Event…".
  if (!Options) return options;
  RunOptions run;
  run.name = options;
  Options->Apply(run);
  return run.name;
}

ListingChoices TForm1::ReadListingChoices() const {
  return {.mask = MaskOf(RadioGroup2->ItemIndex() == OnlyJpeg ? FileKinds::Jpeg : FileKinds::All),
          .subfolders = Options->Text("subfolders") == "yes",
          .selection = FileListBox1->Chosen()};
}

std::string TForm1::ReadRunOptions(RunOptions& options) const {
  options.source = RadioGroup3->ItemIndex() == FileTime ? TimeSource::FileTime : TimeSource::Exif;
  options.fallback = CheckBox1->isChecked();
  switch (RadioGroup1->ItemIndex()) {
    case AddTime:
      options.shift.mode = ShiftMode::Add;
      break;
    case SubtractTime:
      options.shift.mode = ShiftMode::Subtract;
      break;
    default:
      options.shift.mode = ShiftMode::Keep;
  }
  options.shift.hours = SpinEdit1->Value();
  options.shift.minutes = SpinEdit2->Value();
  options.shift.seconds = SpinEdit3->Value();
  options.name = ReadNameOptions();
  // With all files, each is read by its content (its format's reader); else the JPEGs alone.
  options.reader =
      RadioGroup2->ItemIndex() == AllFiles ? PhotoReader::AllFormats : PhotoReader::Jpeg;
  return Options->Apply(options);
}

// The items are read one by one: a value that cannot be read leaves its item's default and
// keeps no other from being read.
void TForm1::LoadOptions() {
  for (const OptionItem& item : OptionItems()) {
    for (std::size_t i = 0; i < item.values.size(); ++i) {
      try {
        const std::string none = "\x01";  // no text the items take
        const std::string text = ReadRegString(kSettingsKey, item.values[i], none);
        if (text != none) Options->Set(item, i, text);
      } catch (const std::exception&) {
      }
    }
  }
}

void TForm1::OptionChanged(const OptionItem& item) {
  const OptionTexts& texts = Options->Texts(item);
  for (std::size_t i = 0; i < item.values.size(); ++i)
    WriteRegString(kSettingsKey, item.values[i], texts[i]);
  OsveziPrimer(nullptr);
  ListSubfolders();
  ShowThumbnails();
  ShowInputState();  // the camera clocks and zones, when they are not the defaults
}

void TForm1::ShowThumbnails() {
  const bool on = Options->Text("thumbnails") == "yes";
  if (on == (thumbnails_ != nullptr)) return;
  if (!on) {
    FileListBox1->SetThumbnails(nullptr);
    thumbnails_.reset();
    return;
  }
  // A camera's thumbnail is 160 by 120: at half that it is seen, and a screen holds a dozen.
  thumbnails_ = std::make_unique<TThumbnails>(Scaled(Form1Design::kThumbnail, scale_));
  FileListBox1->SetThumbnails(thumbnails_.get());
}

OptionContext TForm1::OptionsContext() {
  return {this,          picker_, FileListBox1->Directory(), FileListBox1->Items(),
          Options->Text("camerazone"), Edit2->Path(), messages_};
}

void TForm1::Button3Click(QObject*) {
  StartRun(false);
}

void TForm1::Check1Click(QObject*) {
  StartRun(true);
}

void TForm1::Stop1Click(QObject*) {
  if (display_) display_->RequestStop();
}

void TForm1::Problems1Click(QObject*) {
  if (!ProblemsForm) ProblemsForm = new TProblemsForm(this);
  ProblemsForm->SetProblems(problems_);
  ProblemsForm->show();
  ProblemsForm->raise();
  ProblemsForm->activateWindow();
}

// While a run goes, every control but Stop is disabled, so that no option changes in the
// middle of it and no second run starts; the log can be scrolled, not typed into.
class TForm1::RunState {
 public:
  RunState(TForm1& form, RunDisplay& display) : form_(form), focus_(QApplication::focusWidget()) {
    form_.running_ = true;
    form_.display_ = &display;
    for (QWidget* control : std::initializer_list<QWidget*>{form_.GroupBox4, form_.GroupBox7,
                                                            form_.GroupBox8, form_.Button3})
      Disable(control);
    for (QAction* menu : form_.MainMenu1->actions())
      if (menu != form_.File1->menuAction()) Disable(menu);
    for (QAction* item : form_.File1->actions()) Disable(item);
    form_.Stop1->setEnabled(true);
    form_.Memo1->setReadOnly(true);
    form_.FileListBox1->Hold(true);
    qApp->installEventFilter(&form_);
  }
  ~RunState() {
    qApp->removeEventFilter(&form_);
    form_.FileListBox1->Hold(false);
    form_.Memo1->setReadOnly(false);
    form_.Stop1->setEnabled(false);
    for (const auto& [control, enabled] : controls_) control->setEnabled(enabled);
    for (const auto& [action, enabled] : actions_) action->setEnabled(enabled);
    form_.running_ = false;
    form_.display_ = nullptr;
    if (focus_ && focus_->isEnabled()) focus_->setFocus();
    if (form_.closeAfterRun_) QTimer::singleShot(0, &form_, [form = &form_] { form->close(); });
  }
  RunState(const RunState&) = delete;
  RunState& operator=(const RunState&) = delete;

 private:
  void Disable(QWidget* control) {
    controls_.emplace_back(control, control->isEnabled());
    control->setEnabled(false);
  }
  void Disable(QAction* action) {
    actions_.emplace_back(action, action->isEnabled());
    action->setEnabled(false);
  }

  TForm1& form_;
  QPointer<QWidget> focus_;
  std::vector<std::pair<QWidget*, bool>> controls_;
  std::vector<std::pair<QAction*, bool>> actions_;
};

// The options are read once, as the run starts; nothing can change them during the run,
// since every control that holds one is disabled until it ends. A check goes through every
// step of the run and writes nothing. The list shows the folder; the session lists it again
// as it starts, and says what it finds.
void TForm1::StartRun(bool check) {
  Memo1->clear();
  // Only folders the user chose; the status bar keeps asking for the one not chosen yet.
  for (const auto& [field, prompt] : {std::pair{Edit1, kInputPrompt}, {Edit2, kOutputPrompt}}) {
    if (!field->Path().empty()) continue;
    Memo1->appendPlainText(tr(prompt) + tr(": nothing was copied."));
    StatusBar1->SetPanelText(1, tr(prompt));
    return;
  }
  // With check boxes the run takes the checked files: a photo that came a moment ago, not
  // shown yet, is checked by the list's reading now, so that it is copied as the rest.
  if (FileListBox1->Chosen()) {
    try {
      FileListBox1->Reread();
    } catch (const std::exception&) {
    }
  }
  ImportRequest request{.inputFolder = FileListBox1->Directory(),
                        .listing = ReadListingChoices(),
                        .outputFolder = Edit2->Path(),
                        .run = {}};
  if (const std::string why = ReadRunOptions(request.run); !why.empty()) {
    Memo1->appendPlainText(Readable(why));
    return;
  }
  request.run.dryRun = check;
  RunDisplay display(*Memo1, *ProgressBar1,
                     [this](const QString& text) { StatusBar1->SetPanelText(1, text); });
  ProblemList problems(display);
  Problems1->setEnabled(false);
  ImportResult result;
  {
    const RunState running(*this, display);
    display.Run([&](LogSink&, ProgressSink& progress) {
      result = Import(request, problems, progress);
    });
  }
  problems_ = problems.Take(result.verdict);
  Problems1->setEnabled(!problems_.empty());
  if (ProblemsForm) ProblemsForm->SetProblems(problems_);
  CardAfterRun(result);
  if (result.run.emptyList) messages_.Information(Bytes(tr(kNoValidFilesText)));
  ShowSummary(result);
}

// The session's summary; refusals, the one thing to act on, lead its first line.
void TForm1::ShowSummary(const ImportResult& result) {
  const std::vector<std::string> lines = result.SummaryLines(false);
  if (lines.empty()) return;
  QString first = TranslatedLine(lines.front());
  if (const long long refused = result.Counts().refused; refused > 0)
    first = tr("%n refused, see above: ", "", static_cast<int>(refused)) + first;
  Memo1->appendPlainText(first);
  StatusBar1->SetPanelText(1, first);
  for (std::size_t i = 1; i < lines.size(); ++i) Memo1->appendPlainText(TranslatedLine(lines[i]));
  for (const std::string& line : result.plan) Memo1->appendPlainText(TranslatedLine(line));
}

}  // namespace fotarel
