// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's folders: the two pickers, a folder dropped on the window, the file list
// and the input folder it awaits, and its subfolders.
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QMimeData>
#include <QPushButton>

#include <cerrno>

#include "Disk.h"
#include "FolderWatch.h"
#include "Folders.h"
#include "Listing.h"
#include "Options.h"
#include "System.h"
#include "Text.h"
#include "Unit1.h"
#include "WebLinks.h"

namespace fotarel {

const char* const kInputPrompt =
    QT_TRANSLATE_NOOP("fotarel::TForm1", "Please select the input folder");
const char* const kOutputPrompt =
    QT_TRANSLATE_NOOP("fotarel::TForm1", "Please select the output folder");

namespace {

// The copies would lie among the photos they are made from, and the next run would take them
// for photos.
const char* const kOutputIsInputText = QT_TRANSLATE_NOOP(
    "fotarel::TForm1",
    "%1 is the input folder: the output folder must be another one, or the copies would lie "
    "among the photos they are made from.");
const char* const kInputIsOutputText = QT_TRANSLATE_NOOP(
    "fotarel::TForm1",
    "%1 is the output folder: the input folder must be another one, or the copies would lie "
    "among the photos they are made from.");
const char* const kNoJpegQuestion = QT_TRANSLATE_NOOP(
    "fotarel::TForm1",
    "There are no JPEG images in the selected folder. Do you want to change to all files?");

}  // namespace

namespace {

// The folder that a drop from a file manager stands for: the first local item, or its folder
// when it is a file. Empty for a drop of anything else.
std::string DroppedFolder(const QMimeData* data) {
  for (const QUrl& url : data ? data->urls() : QList<QUrl>()) {
    if (!url.isLocalFile()) continue;
    const QFileInfo item(url.toLocalFile());
    if (!item.exists()) continue;
    const QString folder = item.isDir() ? item.absoluteFilePath() : item.absolutePath();
    return QFile::encodeName(QDir::cleanPath(folder)).toStdString();
  }
  return {};
}

}  // namespace

// The upper part of the group (its first row, up to half-way to the second) is the input's.
// While a folder hovers, that part is framed and the status bar says where it will go.
bool TForm1::DropFolder(QDropEvent* event) {
  const std::string folder = DroppedFolder(event->mimeData());
  if (folder.empty() || running_) {
    ShowDropTarget(DropTarget::None);
    event->ignore();
    return true;
  }
  event->acceptProposedAction();
  const bool input = event->position().y() < DropBorder();
  if (event->type() != QEvent::Drop) {
    ShowDropTarget(input ? DropTarget::Input : DropTarget::Output);
    return true;
  }
  ShowDropTarget(DropTarget::None);
  if (input) {
    Guarded([&] { TakeInputFolder(&folder); });
  } else {
    Guarded([&] { TakeOutputFolder(&folder); });
  }
  return true;
}

int TForm1::DropBorder() const {
  return (Button1->geometry().bottom() + Button2->geometry().top()) / 2;
}

void TForm1::ShowDropTarget(DropTarget target) {
  if (target == DropTarget::None) {
    if (dropHint_->isVisible()) StatusBar1->SetPanelText(1, statusBeforeDrop_);
    dropHint_->hide();
    return;
  }
  if (!dropHint_->isVisible()) statusBeforeDrop_ = StatusBar1->PanelText(1);
  const int border = DropBorder();
  const QRect group = GroupBox7->rect();
  dropHint_->setGeometry(target == DropTarget::Input
                             ? QRect(0, 0, group.width(), border)
                             : QRect(0, border, group.width(), group.height() - border));
  dropHint_->show();
  dropHint_->raise();
  StatusBar1->SetPanelText(1, target == DropTarget::Input
                                  ? tr("Drop here to make it the input folder")
                                  : tr("Drop here to make it the output folder"));
}

// A picked folder as the fields hold it: with a final "/" (the root has one already).
std::string TForm1::FolderText(const std::string& picked) {
  return !picked.empty() && picked.back() == '/' ? picked : picked + '/';
}

void TForm1::Button1Click(QObject*) {
  std::string picked;
  TakeInputFolder(picker_.SelectFolder(Bytes(tr(kInputPrompt)), picked) ? &picked : nullptr);
}

void TForm1::TakeInputFolder(const std::string* picked) {
  if (picked && !Edit2->Path().empty() && platform::SameFolder(*picked, Edit2->Path())) {
    messages_.Error(Bytes(tr(kInputIsOutputText).arg(Readable(*picked))));
    return;
  }
  if (picked) Edit1->SetPath(FolderText(*picked));
  // Also after a cancel: the list may be awaiting the folder.
  FileListBox1->SetDirectory(Edit1->Path());
  ShowInputState();
  if (Edit1->Path().empty()) return;  // cancelled, and still no folder chosen
  if (FileListBox1->Count() == 0 && messages_.Confirm(Bytes(tr(kNoJpegQuestion)))) {
    RadioGroup2->SetItemIndex(AllFiles);
  }
  Label7->SetCaption(Readable(Edit1->Path()));
}

// The stored input folder, or none at all when it cannot be entered: the list then waits
// for it (a card not in its reader yet) and never shows another folder in its place.
void TForm1::ListStoredInput() {
  if (Edit1->Path().empty()) {
    FileListBox1->Clear();
    return ShowInputState();
  }
  try {
    FileListBox1->SetDirectory(Edit1->Path());
  } catch (const FolderError& error) {
    FileListBox1->Await(Edit1->Path(), error.error());
  }
  ShowInputState();
}

void TForm1::WatchInputFolder() {
  if (running_) return;
  try {
    if (FileListBox1->Recheck()) ShowInputState();
  } catch (const FolderError&) {
    ShowInputState();  // there, but not to be read: the list is empty and says so
  }
}

QString TForm1::MissingInputText() const {
  const int error = FileListBox1->Missing();
  const QString folder = Readable(FileListBox1->Directory());
  if (platform::IsGone(error)) return tr("The input folder %1 is not there").arg(folder);
  return tr("The input folder %1 cannot be opened: %2")
      .arg(folder, Readable(platform::ErrorText(error)));
}

// A card on offer is said until it is taken or goes: whatever else changes meanwhile, the
// offer is what a click on the bar does.
void TForm1::ShowInputState() {
  if (running_) return;
  ReadLastImport();
  if (offeredCard_) {
    StatusBar1->SetPanelText(1, OfferText());
  } else if (Edit1->Path().empty()) {
    StatusBar1->SetPanelText(1, tr(kInputPrompt));
  } else if (FileListBox1->Missing()) {
    StatusBar1->SetPanelText(1, MissingInputText());
  } else if (StatusBar1->PanelText(1) != IdleText()) {
    StatusBar1->SetPanelText(1, IdleText());
  }
}

// The output folder is never listed, looked at or created.
void TForm1::Button2Click(QObject*) {
  std::string picked;
  TakeOutputFolder(picker_.SelectFolder(Bytes(tr(kOutputPrompt)), picked) ? &picked : nullptr);
}

void TForm1::TakeOutputFolder(const std::string* picked) {
  if (picked && !Edit1->Path().empty() && platform::SameFolder(*picked, Edit1->Path())) {
    messages_.Error(Bytes(tr(kOutputIsInputText).arg(Readable(*picked))));
    return;
  }
  if (picked) Edit2->SetPath(FolderText(*picked));
  Label8->SetCaption(Readable(Edit2->Path()));
  ListSubfolders();  // an output folder inside the input folder is not listed
}

void TForm1::ListSubfolders() {
  const bool on = ReadListingChoices().subfolders;
  if (on == FileListBox1->Subfolders() && (!on || FileListBox1->Missing())) return;
  std::vector<std::string> backups;
  if (const std::string backup = Options->Text("backup"); !backup.empty())
    backups.push_back(backup);
  FileListBox1->SetSubfolders(on, CopiedInto(Edit2->Path(), backups));
}

void TForm1::SpeedButton1Click(QObject*) {
  shell_.Open(Edit1->Path());
}

void TForm1::SpeedButton2Click(QObject*) {
  shell_.Open(Edit2->Path());
}

void TForm1::RadioGroup2Click(QObject*) {
  FileListBox1->SetMask(ReadListingChoices().mask);
}

void TForm1::Refresh1Click(QObject*) {
  try {
    FileListBox1->Reread();
  } catch (const FolderError&) {
    ShowInputState();
    throw;
  }
  ShowInputState();
}

void TForm1::FileListBox1DblClick(QObject*) {
  shell_.Open(FileListBox1->PathOf(FileListBox1->Item(FileListBox1->ItemIndex())));
}

}  // namespace fotarel
