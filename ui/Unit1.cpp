// SPDX-License-Identifier: GPL-3.0-or-later
#include "Unit1.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include "Folders.h"
#include "Fonts.h"
#include "Layout.h"
#include "Options.h"
#include "ProblemsWindow.h"
#include "Settings.h"
#include "Text.h"
#include "Thumbnails.h"
#include "WebLinks.h"
#include "about.h"
#include "reg.h"

namespace fotarel {

namespace {

// Comes with the program's other pictures; a missing one leaves the buttons blank.
const char* const kFolderPicture = ":/pictures/folder.png";

constexpr int kInputWatchMilliseconds = 1000;

}  // namespace

const char* const kSettingsKey = "Software\\Brenlow\\Fotarel";

TForm1::TForm1(FolderPicker& picker, MessageBoxes& messages, ShellOpen& shell)
    : picker_(picker),
      messages_(messages),
      shell_(shell),
      client_(new QWidget),
      scale_(TextScale()) {
  setCentralWidget(client_);
  CreateControls();
  CreateMenus();
  SetFonts();
  SetStartingStates();
  layout_ = new Layout(client_, Form1Design::kClient, Form1Layout(), controls_, scale_);
  for (TLabel* label : client_->findChildren<TLabel*>()) label->Fit();
  Wire();
  WatchActivation();
  AcceptFoldersAndKeys();
  WatchCards();
  // A card is inserted, or taken out, without a word to the program: a look once a second
  // costs one stat.
  auto* inputWatch = new QTimer(this);
  connect(inputWatch, &QTimer::timeout, this, [this] { WatchInputFolder(); });
  inputWatch->start(kInputWatchMilliseconds);
  // The frame's corner at (184, 104); a client area of 701 by 644 pixels (times the text
  // scale) below the menu bar. How thick the frame is, the window manager decides.
  move(Form1Design::kPosition);
  resize(Scaled(Form1Design::kClient, scale_) + QSize(0, MainMenu1->sizeHint().height()));
  Guarded([this] { FormCreate(this); });
}

TForm1::~TForm1() = default;

template <class Control, class... Arguments>
Control* TForm1::Make(const char* name, Arguments&&... arguments) {
  auto* control = new Control(std::forward<Arguments>(arguments)...);
  control->setObjectName(QString::fromLatin1(name));
  controls_.push_back(control);
  return control;
}

// Every control is made without a parent; the layout table gives each its place.
void TForm1::CreateControls() {
  Edit1 = Make<TPathEdit>("Edit1");
  Edit2 = Make<TPathEdit>("Edit2");
  StatusBar1 = Make<TStatusBar>("StatusBar1",
                                std::vector<int>{Scaled(Form1Design::kCreditPanelWidth, scale_)});
  GroupBox4 = Make<QGroupBox>("GroupBox4");
  RadioGroup2 = Make<TRadioGroup>("RadioGroup2");
  GroupBox5 = Make<QGroupBox>("GroupBox5");
  FileListBox1 = Make<TFileListBox>("FileListBox1");
  GroupBox7 = Make<QGroupBox>("GroupBox7");
  Label5 = Make<TLabel>("Label5");
  Button1 = Make<QPushButton>("Button1");
  SpeedButton1 = Make<QToolButton>("SpeedButton1");
  Label7 = Make<TLabel>("Label7");
  Label8 = Make<TLabel>("Label8");
  SpeedButton2 = Make<QToolButton>("SpeedButton2");
  Button2 = Make<QPushButton>("Button2");
  Label6 = Make<TLabel>("Label6");
  GroupBox8 = Make<QGroupBox>("GroupBox8");
  RadioGroup3 = Make<TRadioGroup>("RadioGroup3");
  CheckBox1 = Make<TCheckBox>("CheckBox1");
  GroupBox1 = Make<QGroupBox>("GroupBox1");
  Label9 = Make<TLabel>("Label9");
  FN = Make<TCheckBox>("FN");
  HH = Make<TCheckBox>("HH");
  YY = Make<TCheckBox>("YY");
  MM = Make<TCheckBox>("MM");
  DD = Make<TCheckBox>("DD");
  MIN = Make<TCheckBox>("MIN");
  SS = Make<TCheckBox>("SS");
  Minus1 = Make<TCheckBox>("Minus1");
  Minus2 = Make<TCheckBox>("Minus2");
  PRE = Make<TCheckBox>("PRE");
  SUF = Make<TCheckBox>("SUF");
  Edit3 = Make<QLineEdit>("Edit3");
  Edit4 = Make<QLineEdit>("Edit4");
  GroupBox2 = Make<QGroupBox>("GroupBox2");
  RadioGroup1 = Make<TRadioGroup>("RadioGroup1");
  GroupBox3 = Make<QGroupBox>("GroupBox3");
  Label2 = Make<TLabel>("Label2");
  Label3 = Make<TLabel>("Label3");
  Label4 = Make<TLabel>("Label4");
  SpinEdit1 = Make<TSpinEdit>("SpinEdit1");
  SpinEdit2 = Make<TSpinEdit>("SpinEdit2");
  SpinEdit3 = Make<TSpinEdit>("SpinEdit3");
  GroupBox6 = Make<QGroupBox>("GroupBox6");
  Memo1 = Make<QPlainTextEdit>("Memo1");
  GroupBox9 = Make<QGroupBox>("GroupBox9");
  ProgressBar1 = Make<TProgressBar>("ProgressBar1");
  Button3 = Make<QPushButton>("Button3");
  Label1 = Make<TLabel>("Label1");
}

void TForm1::CreateMenus() {
  MainMenu1 = new QMenuBar;
  MainMenu1->setObjectName("MainMenu1");
  setMenuBar(MainMenu1);
  File1 = MainMenu1->addMenu(tr("&File"));
  Rename1 = File1->addAction(tr("&Rename"));
  Check1 = File1->addAction(tr("&Check (nothing is copied)"));
  Stop1 = File1->addAction(tr("&Stop"));
  Stop1->setShortcut(Qt::Key_Escape);
  Stop1->setEnabled(false);
  N2 = File1->addSeparator();
  Problems1 = File1->addAction(tr("&Problems…"));
  Problems1->setEnabled(false);
  Eject1 = File1->addAction(tr("&Eject the card"));
  Eject1->setEnabled(false);
  File1->addSeparator();
  Ext1 = File1->addAction(tr("E&xit"));
  Options1 = MainMenu1->addMenu(tr("&Options"));
  Options = new TOptionsMenu(
      *Options1, [this](const OptionItem& item) { Guarded([&] { OptionChanged(item); }); },
      [this] { return OptionsContext(); });
  Help1 = MainMenu1->addMenu(tr("&Help"));
  Fotarelontheweb1 = Help1->addAction(tr("&Fotarel on the web"));
  Quilosutilitiesforum1 = Help1->addAction(tr("&Quilo's utilities forum on the web"));
  Donate1 = Help1->addAction(tr("&Donate on line and support freeware"));
  N1 = Help1->addSeparator();
  About1 = Help1->addAction(tr("&About..."));

  PopupMenu1 = new QMenu(this);
  Refresh1 = PopupMenu1->addAction(tr("&Refresh file list..."));
  FileListBox1->SetPopupMenu(PopupMenu1);
}

void TForm1::SetFonts() {
  // The captions' widths in the layout table fit a face narrower than DejaVu Sans: its
  // condensed width (where installed) keeps them within their controls.
  const QFont font = WindowFont(Form1Design::kFontPixels, scale_);
  client_->setFont(font);  // the menus and the status bar keep the desktop's fonts

  QFont bold = font;
  bold.setBold(true);
  for (QWidget* label : {Label7, Label8, Label1}) label->setFont(bold);

  QFont rename = bold;
  rename.setPixelSize(Scaled(Form1Design::kRenameButtonFontPixels, scale_));
  Button3->setFont(rename);

  QFont log("DejaVu Sans Mono");
  log.setStyleHint(QFont::Monospace);
  log.setPixelSize(Scaled(Form1Design::kLogFontPixels, scale_));
  Memo1->setFont(log);

  // Set in full, or the bar would take the window's font from its parent.
  QFont status = QApplication::font(StatusBar1);
  status.setResolveMask(QFont::AllPropertiesResolved);
  StatusBar1->setFont(status);
}

void TForm1::SetStartingStates() {
  setWindowTitle("Fotarel");
  // The fields that hold the two folders are never seen; empty until the user chose one.
  for (TPathEdit* folder : {Edit1, Edit2}) {
    folder->SetPath({});
    folder->setFocusPolicy(Qt::ClickFocus);
    folder->hide();
  }

  GroupBox4->setTitle(tr("Input files"));
  GroupBox7->setTitle(tr("Input and output folders"));
  GroupBox8->setTitle(tr("Output"));
  GroupBox6->setTitle(tr("Log"));
  GroupBox9->setTitle(tr("Start renaming"));

  Label5->SetCaption(tr("Input folder:"));
  Label6->SetCaption(tr("Output folder:"));
  Label7->SetCaption("Label7");
  Label8->SetCaption("Label8");
  // Two buttons of one caption: each its own key, the second on the dots.
  Button1->setText(tr("&Change..."));
  Button2->setText(tr("Change&..."));
  const QIcon folderPicture(kFolderPicture);
  for (QToolButton* open : {SpeedButton1, SpeedButton2}) {
    open->setAutoRaise(true);
    open->setFocusPolicy(Qt::NoFocus);
    open->setIcon(folderPicture);
    open->setIconSize(Scaled(Form1Design::kFolderPicture, scale_));
  }
  SpeedButton1->setToolTip(tr("Open input folder"));
  SpeedButton2->setToolTip(tr("Open output folder"));

  RadioGroup2->setTitle(tr("Input file types"));
  RadioGroup2->SetItems({tr("only &JPEG"), tr("&all files")});
  RadioGroup2->SetItemIndex(OnlyJpeg);
  GroupBox5->setTitle(tr("Input file list"));
  FileListBox1->SetRowHeight(Scaled(Form1Design::kFileListRowHeight, scale_));

  RadioGroup3->setTitle(tr("Output file name options"));
  RadioGroup3->SetItems(
      {tr("use \"create info\" time from the photo (&EXIF)"), tr("use fi&le creation time")});
  RadioGroup3->SetItemIndex(ExifTime);
  CheckBox1->setText(tr("if &no EXIF info found, use file creation time"));

  GroupBox1->setTitle(tr("Rename file - what should the new file name contain?"));
  // Each caption has its Alt key, unique in the window; the second "-" has none left.
  const std::pair<QCheckBox*, QString> pieces[] = {
      {PRE, tr("&Prefix")},  {YY, tr("&Year")},
      {MM, tr("&Month")},    {DD, tr("&Day")},
      {Minus1, "&-"},        {HH, tr("Ho&ur")},
      {MIN, tr("Minu&te")},  {SS, tr("&Second")},
      {Minus2, "-"},         {FN, tr("Ori&ginal file name")},
      {SUF, tr("Suffi&x")}};
  for (const auto& [box, caption] : pieces) box->setText(caption);
  const NameOptions defaults;
  PRE->setChecked(defaults.PRE);
  YY->setChecked(defaults.YY);
  MM->setChecked(defaults.MM);
  DD->setChecked(defaults.DD);
  Minus1->setChecked(defaults.Minus1);
  HH->setChecked(defaults.HH);
  MIN->setChecked(defaults.MIN);
  SS->setChecked(defaults.SS);
  Minus2->setChecked(defaults.Minus2);
  FN->setChecked(defaults.FN);
  SUF->setChecked(defaults.SUF);
  Edit3->setEnabled(PRE->isChecked());
  Edit4->setEnabled(SUF->isChecked());
  Label9->SetCaption(tr("Example:"));
  Label1->SetCaption(QString());

  GroupBox2->setTitle(tr("Change time in file name?"));
  RadioGroup1->setTitle(tr("How to change it?"));
  RadioGroup1->SetItems({tr("&keep original time"), tr("add t&ime"), tr("su&btract time")});
  RadioGroup1->SetItemIndex(KeepTime);
  GroupBox3->setTitle(tr("Change by..."));
  const int kNoBounds = 0, kMinuteMax = 59;
  SpinEdit1->SetBounds(kNoBounds, kNoBounds);
  SpinEdit2->SetBounds(0, kMinuteMax);
  SpinEdit3->SetBounds(0, kMinuteMax);
  Label2->SetCaption(tr("Hours"));
  Label3->SetCaption(tr("Minutes"));
  Label4->SetCaption(tr("Seconds"));

  // A line is one file, its name and its copy's: never broken (a break falls at the arrow or
  // at the date folders' "/"); a long one scrolls sideways.
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  Memo1->setTabChangesFocus(true);
  // The run's lines are no typing to undo; recording each one would slow a long run down.
  Memo1->setUndoRedoEnabled(false);
  ProgressBar1->hide();
  Button3->setText(tr("&Rename!"));

  StatusBar1->SetPanelText(0, QString::fromUtf8(kAuthorCredit));
  StatusBar1->SetPanelText(1, QString::fromUtf8(kHomePage));
}

template <class Sender, class Signal>
void TForm1::On(Sender* sender, Signal signal, void (TForm1::*handler)(QObject*)) {
  connect(sender, signal, this,
          [this, sender, handler] { Guarded([&] { (this->*handler)(sender); }); });
}

void TForm1::Wire() {
  On(PRE, &QCheckBox::toggled, &TForm1::PREClick);
  On(SUF, &QCheckBox::toggled, &TForm1::SUFClick);
  On(Edit3, &QLineEdit::textChanged, &TForm1::Edit3Change);
  On(Edit4, &QLineEdit::textChanged, &TForm1::Edit4Change);
  for (QCheckBox* piece : {YY, MM, DD, Minus1, HH, MIN, SS, Minus2, FN}) {
    On(piece, &QCheckBox::toggled, &TForm1::OsveziPrimer);
  }
  On(RadioGroup3, &TRadioGroup::Click, &TForm1::RadioGroup3Click);
  On(RadioGroup2, &TRadioGroup::Click, &TForm1::RadioGroup2Click);
  On(Button1, &QPushButton::clicked, &TForm1::Button1Click);
  On(Button2, &QPushButton::clicked, &TForm1::Button2Click);
  On(SpeedButton1, &QToolButton::clicked, &TForm1::SpeedButton1Click);
  On(SpeedButton2, &QToolButton::clicked, &TForm1::SpeedButton2Click);
  On(FileListBox1, &TFileListBox::DblClick, &TForm1::FileListBox1DblClick);
  connect(FileListBox1, &TFileListBox::Followed, this, [this] { ShowInputState(); });
  On(Refresh1, &QAction::triggered, &TForm1::Refresh1Click);
  On(Button3, &QPushButton::clicked, &TForm1::Button3Click);
  On(Rename1, &QAction::triggered, &TForm1::Button3Click);
  On(Check1, &QAction::triggered, &TForm1::Check1Click);
  On(Stop1, &QAction::triggered, &TForm1::Stop1Click);
  On(Problems1, &QAction::triggered, &TForm1::Problems1Click);
  On(Eject1, &QAction::triggered, &TForm1::Eject1Click);
  On(Ext1, &QAction::triggered, &TForm1::Ext1Click);
  On(StatusBar1, &TStatusBar::Click, &TForm1::StatusBar1Click);
  On(Fotarelontheweb1, &QAction::triggered, &TForm1::Fotarelontheweb1Click);
  On(Quilosutilitiesforum1, &QAction::triggered, &TForm1::Quilosutilitiesforum1Click);
  On(Donate1, &QAction::triggered, &TForm1::Donate1Click);
  On(About1, &QAction::triggered, &TForm1::About1Click);
}

bool TForm1::Guarded(const std::function<void()>& handler) {
  try {
    handler();
    return true;
  } catch (const std::exception& error) {
    messages_.Error(error.what());
  } catch (...) {
    messages_.Error(Bytes(tr("Unknown error")));
  }
  return false;
}

// The window becomes the active one again only after another window of the program held
// that role: not when the user comes back from another program, nor when a modal box closes.
void TForm1::WatchActivation() {
  connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) {
    if (!focus || focus == windowHandle() || focus->modality() != Qt::NonModal) return;
    if (focus->type() == Qt::Popup || focus->type() == Qt::ToolTip) return;
    activeForm_ = false;
  });
}

void TForm1::AcceptFoldersAndKeys() {
  for (QPushButton* button : findChildren<QPushButton*>()) button->installEventFilter(this);
  // Drops on the group's labels and buttons reach the group, which none of them accepts.
  GroupBox7->setAcceptDrops(true);
  GroupBox7->installEventFilter(this);
  // A frame over the part of the group that a folder hovering there goes to; it takes no
  // clicks, and no row of its own in the layout table.
  dropHint_ = new QFrame(GroupBox7);
  dropHint_->setObjectName("DropHint");
  dropHint_->setFrameStyle(QFrame::Box | QFrame::Plain);
  dropHint_->setLineWidth(2);
  QPalette highlight = dropHint_->palette();
  highlight.setColor(QPalette::WindowText, highlight.color(QPalette::Highlight));
  dropHint_->setPalette(highlight);
  dropHint_->setAttribute(Qt::WA_TransparentForMouseEvents);
  dropHint_->hide();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // During a run, Escape stops it wherever the focus is: the menu bar, once a menu is closed
  // with Escape, would otherwise take the next one only to leave its keyboard mode.
  if (running_ && type == QEvent::ShortcutOverride && !QApplication::activePopupWidget() &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    Stop1Click(this);
    event->accept();
    return true;
  }
  if (type == QEvent::KeyPress) {
    // A push button outside a dialog takes only Space; users of such a window expect Enter
    // (and the keypad's Enter) to press a focused button too.
    const auto* key = static_cast<QKeyEvent*>(event);
    auto* button = qobject_cast<QPushButton*>(watched);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (button && enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      button->click();
      return true;
    }
  }
  if (watched == GroupBox7 &&
      (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop))
    return DropFolder(static_cast<QDropEvent*>(event));
  if (watched == GroupBox7 && type == QEvent::DragLeave) ShowDropTarget(DropTarget::None);
  return QMainWindow::eventFilter(watched, event);
}

void TForm1::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() != QEvent::ActivationChange || !isActiveWindow() || activeForm_) return;
  activeForm_ = true;
  Guarded([this] { FormActivate(this); });
}

void TForm1::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
}

// An error in the close handler is shown and cancels the close, once: a window that cannot
// save must still be closable. The next close of the session tries to save again (the cause
// may be gone) and closes whatever comes of it; the user has been told already.
void TForm1::closeEvent(QCloseEvent* event) {
  // During a run: it stops after the file in hand, and the close follows.
  if (running_) {
    closeAfterRun_ = true;
    Stop1Click(this);
    event->ignore();
    return;
  }
  if (!closeRefused_) {
    if (!Guarded([this] { FormClose(this); })) {
      closeRefused_ = true;
      event->ignore();
      return;
    }
  } else {
    try {
      FormClose(this);
    } catch (...) {
    }
  }
  QMainWindow::closeEvent(event);
}

void TForm1::PREClick(QObject* Sender) {
  Edit3->setEnabled(PRE->isChecked());
  if (PRE->isChecked()) Edit3->setFocus();
  OsveziPrimer(Sender);
}

void TForm1::SUFClick(QObject* Sender) {
  Edit4->setEnabled(SUF->isChecked());
  if (SUF->isChecked()) Edit4->setFocus();
  OsveziPrimer(Sender);
}

void TForm1::Edit3Change(QObject* Sender) {
  OsveziPrimer(Sender);
}

void TForm1::Edit4Change(QObject* Sender) {
  OsveziPrimer(Sender);
}

// The check mark stays; only whether it can be changed follows the time source.
void TForm1::RadioGroup3Click(QObject*) {
  CheckBox1->setEnabled(RadioGroup3->ItemIndex() == ExifTime);
}

void TForm1::OsveziPrimer(QObject*) {
  Label1->SetCaption(Readable(ComposeExample(ReadNameOptions())));
}

void TForm1::Ext1Click(QObject*) {
  close();
}

// Start-up and shut-down: the store records the program's presence and version, and keeps
// the two folders between runs.

std::string ProgramVersion;
std::uint8_t FirstActivation = 0;

void TForm1::FormCreate(QObject*) {
  ProgramVersion = "3.0";
  FirstActivation = 1;
  WriteRegString(kSettingsKey, "prisoten", "ja");
  WriteRegString(kSettingsKey, "verzija", ProgramVersion);
}

// Only the first activation loads the saved folders. A folder is only one the user chose:
// a value that is missing, empty, relative or cannot be read leaves no folder, and the
// status bar asks for one. A saved input folder that is gone is awaited, and the status bar
// says so. A damaged store that the start's write set aside is said once.
void TForm1::FormActivate(QObject* Sender) {
  if (FirstActivation == 1) {
    LoadOptions();
    LoadChoices();
    OsveziPrimer(nullptr);
    Edit1->SetPath(StoredFolder("input"));
    Edit2->SetPath(StoredFolder("output"));
    Label7->SetCaption(Readable(Edit1->Path()));
    Label8->SetCaption(Readable(Edit2->Path()));
    try {
      ListSubfolders();  // once the output folder is known, which is not listed
    } catch (const std::exception&) {
    }
    ListStoredInput();
    ShowKeptAside();
    ShowThumbnails();
    FirstActivation = 0;
  }
  OsveziPrimer(Sender);
}

std::string TForm1::StoredFolder(const char* name) {
  try {
    std::string folder = ReadRegString(kSettingsKey, name, {});
    if (folder.starts_with('/')) return folder;
  } catch (const std::exception&) {
  }
  return {};
}

void TForm1::ShowKeptAside() {
  const std::string aside = platform::TakeKeptAside();
  if (aside.empty()) return;
  QString text = tr("The settings file was damaged; it is kept as %1").arg(Readable(aside));
  if (const QString input = StatusBar1->PanelText(1); input != IdleText())
    text += QStringLiteral(". ") + input;
  StatusBar1->SetPanelText(1, text);
}

// A failed write raises; the first such close is then cancelled and the error shown.
void TForm1::FormClose(QObject*) {
  WriteRegString(kSettingsKey, "input", Edit1->Path());
  WriteRegString(kSettingsKey, "output", Edit2->Path());
  SaveChoices();
}

void TForm1::StatusBar1Click(QObject*) {
  if (running_ || TakeOfferedCard()) return;
  shell_.Open(kHomePage);
}

void TForm1::Fotarelontheweb1Click(QObject*) {
  shell_.Open(kProductPage);
}

void TForm1::Quilosutilitiesforum1Click(QObject*) {
  shell_.Open(kForumPage);
}

void TForm1::Donate1Click(QObject*) {
  shell_.Open(kDonationsPage);
}

void TForm1::About1Click(QObject*) {
  if (AboutForm) AboutForm->exec();
}

}  // namespace fotarel
