// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileListBox.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>

#include <cerrno>
#include <stdexcept>

#include "Files.h"
#include "Folders.h"
#include "Listing.h"
#include "System.h"
#include "Text.h"

namespace fotarel {

const char* const TFileListBox::kJpegMask = kJpegFilesMask;
const char* const TFileListBox::kAllFilesMask = "*.*";

namespace {

[[noreturn]] void CannotEnter(const std::string& folder, int error) {
  throw FolderError(Filled(QCoreApplication::translate("fotarel::TFileListBox",
                                                       "Cannot open the folder \"%1\": %2"),
                           {folder, platform::ErrorText(error)}),
                    error);
}

std::string WithoutFinalSlashes(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace

int TFileListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

QVariant TFileListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  switch (role) {
    case Qt::DisplayRole:
      return Readable(entries_[static_cast<std::size_t>(index.row())]);
    case Qt::SizeHintRole:
      // No width: long names are cut at the list's edge, with no sideways scrolling.
      return rowHeight_ > 0 ? QVariant(QSize(0, rowHeight_)) : QVariant();
    default:
      return {};
  }
}

void TFileListModel::SetEntries(std::vector<std::string> entries) {
  beginResetModel();
  entries_ = std::move(entries);
  endResetModel();
}

TFileListBox::TFileListBox() : directory_(platform::CurrentDirectory()), mask_(kJpegMask) {
  setModel(&model_);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setUniformItemSizes(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void TFileListBox::SetDirectory(const std::string& path) {
  if (path.empty()) return;
  // Enter the folder once to test it, then go back, so that a failure changes nothing.
  if (int error = platform::SetCurrentDirectory(path)) CannotEnter(path, error);
  platform::SetCurrentDirectory(directory_);

  // Folder names differ by letter case here, so the comparison counts it.
  if (WithoutFinalSlashes(path) == directory_ && !missing_) return;

  if (int error = platform::SetCurrentDirectory(path)) CannotEnter(path, error);
  directory_ = platform::CurrentDirectory();
  missing_ = 0;
  Reread();
}

void TFileListBox::Await(const std::string& path, int error) {
  directory_ = WithoutFinalSlashes(path);
  missing_ = error;
  model_.SetEntries({});
}

bool TFileListBox::Recheck() {
  if (missing_) {
    if (platform::SetCurrentDirectory(directory_) != 0) return false;
    directory_ = platform::CurrentDirectory();
    missing_ = 0;
    Reread();
    return true;
  }
  const platform::FileStatus status = platform::StatFile(directory_);
  if (status.exists || (status.error != ENOENT && status.error != ENOTDIR)) return false;
  Await(directory_, status.error);
  return true;
}

void TFileListBox::SetSubfolders(bool on, const std::vector<std::string>& leaveOut) {
  if (on == subfolders_ && (!on || leaveOut == leaveOut_)) return;
  subfolders_ = on;
  leaveOut_ = leaveOut;
  if (!missing_) Reread();
}

void TFileListBox::SetMask(const std::string& mask) {
  if (mask == mask_) return;
  mask_ = mask;
  if (!missing_) Reread();
}

// A folder that cannot be entered any more (a card taken out) lists nothing: its old entries
// would name files that are not there.
void TFileListBox::Reread() {
  if (int error = platform::SetCurrentDirectory(directory_)) {
    Await(directory_, error);
    CannotEnter(directory_, error);
  }
  InputListing listing =
      ListInput(directory_, {.mask = mask_, .subfolders = subfolders_, .selection = {}}, leaveOut_);
  std::vector<std::string> names;
  names.reserve(listing.files.size());
  for (ListedFile& file : listing.files) names.push_back(std::move(file.path));
  model_.SetEntries(std::move(names));
  if (listing.error != 0) {
    throw std::runtime_error(Filled(tr("Cannot read the folder \"%1\": %2"),
                                    {directory_, platform::ErrorText(listing.error)}));
  }
}

const std::string& TFileListBox::Item(int index) const {
  if (index < 0 || index >= Count()) {
    throw std::out_of_range(Filled(tr("List index out of bounds (%1)"), {std::to_string(index)}));
  }
  return model_.Entries()[static_cast<std::size_t>(index)];
}

int TFileListBox::ItemIndex() const {
  const QModelIndex current = currentIndex();
  return current.isValid() ? current.row() : -1;
}

void TFileListBox::SetItemIndex(int index) {
  setCurrentIndex(index >= 0 && index < Count() ? model_.index(index) : QModelIndex());
}

void TFileListBox::SetRowHeight(int height) {
  model_.SetRowHeight(height);
  doItemsLayout();
}

void TFileListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  QListView::mouseDoubleClickEvent(event);
  if (event->button() == Qt::LeftButton) emit DblClick();
}

void TFileListBox::contextMenuEvent(QContextMenuEvent* event) {
  if (!popup_) return QListView::contextMenuEvent(event);
  popup_->popup(event->globalPos());
  event->accept();
}

}  // namespace fotarel
