// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: every option of a renaming run is the state of one of its controls.
#pragma once

#include <QMainWindow>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BatchRun.h"
#include "Controls.h"
#include "FileListBox.h"
#include "Mounts.h"
#include "Import.h"
#include "Problems.h"
#include "Seams.h"
#include "SpinEdit.h"

class QAction;
class QCheckBox;
class QDropEvent;
class QFrame;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace fotarel {

class Layout;
class RunDisplay;
class TOptionsMenu;
struct OptionItem;
struct OptionContext;
class TAboutForm;
class TThumbnails;
class TProblemsForm;

// Set first thing when the main window is created, read by the store and the About window.
extern std::string ProgramVersion;
// 1 until the first activation has loaded the saved folders.
extern std::uint8_t FirstActivation;
// Where the store keeps this program's values, below the root of the user's hive.
extern const char* const kSettingsKey;
// The pickers' prompts, which the status bar and the log repeat while no folder is chosen.
extern const char* const kInputPrompt;
extern const char* const kOutputPrompt;

class TForm1 : public QMainWindow {
  Q_OBJECT
 public:
  TForm1(FolderPicker& picker, MessageBoxes& messages, ShellOpen& shell);
  ~TForm1() override;

  // The controls, owned by the window; Edit1 and Edit2 hold the input and output folders.
  TPathEdit* Edit1;
  TPathEdit* Edit2;
  TStatusBar* StatusBar1;
  QMenuBar* MainMenu1;
  QMenu* File1;
  QMenu* Help1;
  QAction* Ext1;
  QAction* Fotarelontheweb1;
  QAction* Quilosutilitiesforum1;
  QAction* Donate1;
  QAction* N1;
  QAction* About1;
  QGroupBox* GroupBox4;
  TRadioGroup* RadioGroup2;
  QGroupBox* GroupBox5;
  TFileListBox* FileListBox1;
  QMenu* PopupMenu1;
  QAction* Refresh1;
  QGroupBox* GroupBox7;
  TLabel* Label5;
  QPushButton* Button1;
  QToolButton* SpeedButton1;
  TLabel* Label7;
  TLabel* Label8;
  QToolButton* SpeedButton2;
  QPushButton* Button2;
  TLabel* Label6;
  QGroupBox* GroupBox8;
  TRadioGroup* RadioGroup3;
  QCheckBox* CheckBox1;
  QGroupBox* GroupBox1;
  TLabel* Label9;
  QCheckBox* FN;
  QCheckBox* HH;
  QCheckBox* YY;
  QCheckBox* MM;
  QCheckBox* DD;
  QCheckBox* MIN;
  QCheckBox* SS;
  QCheckBox* Minus1;
  QCheckBox* Minus2;
  QCheckBox* PRE;
  QCheckBox* SUF;
  QLineEdit* Edit3;
  QLineEdit* Edit4;
  QGroupBox* GroupBox2;
  TRadioGroup* RadioGroup1;
  QGroupBox* GroupBox3;
  TLabel* Label2;
  TLabel* Label3;
  TLabel* Label4;
  TSpinEdit* SpinEdit1;
  TSpinEdit* SpinEdit2;
  TSpinEdit* SpinEdit3;
  QGroupBox* GroupBox6;
  QPlainTextEdit* Memo1;
  QGroupBox* GroupBox9;
  TProgressBar* ProgressBar1;
  QPushButton* Button3;
  QAction* N2;
  QAction* Rename1;
  TLabel* Label1;
  // File menu items of a run beyond Rename: a check that writes nothing, and a stop.
  QAction* Check1;
  QAction* Stop1;
  // After a run with refusals: the window that lists them.
  QAction* Problems1;
  TProblemsForm* ProblemsForm = nullptr;
  // After a run whose verdict says the card can be formatted: the card unmounted and its
  // drive powered off.
  QAction* Eject1;
  // The Options menu, between File and Help, and its items (Options.h).
  QMenu* Options1;
  TOptionsMenu* Options = nullptr;

  // The About window, made after this one (its creation reads ProgramVersion); About...
  // shows it.
  TAboutForm* AboutForm = nullptr;

  // Handlers, each given the control that raised the event. An error escaping one is shown
  // in the error box and the program goes on.
  void FormCreate(QObject* Sender);
  void FormActivate(QObject* Sender);
  void FormClose(QObject* Sender);
  void PREClick(QObject* Sender);
  void SUFClick(QObject* Sender);
  void Edit3Change(QObject* Sender);
  void Edit4Change(QObject* Sender);
  void RadioGroup3Click(QObject* Sender);
  void OsveziPrimer(QObject* Sender);
  void Ext1Click(QObject* Sender);
  void Button1Click(QObject* Sender);
  void Button2Click(QObject* Sender);
  void SpeedButton1Click(QObject* Sender);
  void SpeedButton2Click(QObject* Sender);
  void RadioGroup2Click(QObject* Sender);
  void Refresh1Click(QObject* Sender);
  void FileListBox1DblClick(QObject* Sender);
  void Button3Click(QObject* Sender);
  void Check1Click(QObject* Sender);
  void Stop1Click(QObject* Sender);
  void Problems1Click(QObject* Sender);
  void Eject1Click(QObject* Sender);
  void StatusBar1Click(QObject* Sender);
  void Fotarelontheweb1Click(QObject* Sender);
  void Quilosutilitiesforum1Click(QObject* Sender);
  void Donate1Click(QObject* Sender);
  void About1Click(QObject* Sender);

  // Items of the radio groups, as the handlers and the run read them.
  enum InputFileTypes { OnlyJpeg = 0, AllFiles = 1 };
  enum TimeSourceItems { ExifTime = 0, FileTime = 1 };
  enum TimeChangeItems { KeepTime = 0, AddTime = 1, SubtractTime = 2 };

  // Whether the status bar offers a card just mounted.
  bool CardOffered() const { return offeredCard_.has_value(); }

 protected:
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Enter on a focused button, and folders dropped on "Input and output folders".
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  template <class Control, class... Arguments>
  Control* Make(const char* name, Arguments&&... arguments);
  void CreateControls();
  void CreateMenus();
  void SetStartingStates();
  void SetFonts();
  void Wire();
  template <class Sender, class Signal>
  void On(Sender* sender, Signal signal, void (TForm1::*handler)(QObject*));
  // Runs a handler; shows an error escaping it in the error box. False after an error.
  bool Guarded(const std::function<void()>& handler);
  void WatchActivation();
  void AcceptFoldersAndKeys();

  // What Button1Click and Button2Click do with the picker's answer (null: cancelled); a
  // folder dropped on the window is taken the same way.
  void TakeInputFolder(const std::string* picked);
  void TakeOutputFolder(const std::string* picked);
  bool DropFolder(QDropEvent* event);
  enum class DropTarget { None, Input, Output };
  int DropBorder() const;  // the height in GroupBox7 below which a drop is the output's
  void ShowDropTarget(DropTarget target);

  // The input folder that the list awaits, and what the status bar says of it.
  static std::string StoredFolder(const char* name);
  void ShowKeptAside();
  // What the status bar shows when it has nothing to say of the folders or a run.
  QString IdleText() const;
  // The last import of the present card, as the status bar's idle text ends with it.
  void ReadLastImport();
  QString lastImport_;
  void ListStoredInput();
  void WatchInputFolder();
  QString MissingInputText() const;
  void ShowInputState();

  // The run of Button3Click and Check1Click, on a thread of its own; while it goes, only Stop
  // (and Escape) can be used.
  void StartRun(bool check);
  class RunState;
  void ShowSummary(const ImportResult& result);

  // The window's own choices: read at the first activation, stored with the folders.
  void LoadChoices();
  void SaveChoices();
  // The Options menu's texts: read at the first activation, stored as they change.
  void LoadOptions();
  void OptionChanged(const OptionItem& item);
  OptionContext OptionsContext();
  void ListSubfolders();
  // Options > "Show thumbnails": the list's pictures and check boxes, read while it is on.
  void ShowThumbnails();

  NameOptions ReadNameOptions() const;
  // The mask and the subfolders of the list, which the run lists by too.
  ListingChoices ReadListingChoices() const;
  // Empty, or why the run cannot go.
  std::string ReadRunOptions(RunOptions& options) const;
  static std::string FolderText(const std::string& picked);

  FolderPicker& picker_;
  MessageBoxes& messages_;
  ShellOpen& shell_;
  QWidget* client_;
  // The desktop's text scale when the window was built: every size of the layout table
  // times it.
  const double scale_;
  std::vector<QWidget*> controls_;
  Layout* layout_ = nullptr;
  // Whether this window is the program's active one; activation from another application
  // or back from a modal box does not count as a new activation.
  bool activeForm_ = false;
  // A close was cancelled because the folders could not be saved; the next one closes.
  bool closeRefused_ = false;
  bool running_ = false;        // a run is going
  QFrame* dropHint_ = nullptr;  // over the part of GroupBox7 where a hovering folder goes
  QString statusBeforeDrop_;
  RunDisplay* display_ = nullptr;  // the run's, while it goes
  std::unique_ptr<TThumbnails> thumbnails_;  // while they are shown
  std::vector<Problem> problems_;            // of the last run
  // Cards: the mount table's watch, the cards mounted at the last look (by their folders),
  // the one the status bar offers, and the one the last run allows to eject.
  void WatchCards();
  void ScanCards();
  bool TakeOfferedCard();
  QString OfferText() const;
  void CardAfterRun(const ImportResult& result);
  std::unique_ptr<platform::MountWatch> mountWatch_;
  std::vector<std::string> knownCards_;
  std::optional<platform::Card> offeredCard_;
  std::optional<platform::Mount> ejectable_;
  bool closeAfterRun_ = false;     // a close came during the run: it follows once the run ends
};

}  // namespace fotarel
