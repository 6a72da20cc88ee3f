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
#include "Shots.h"
#include "System.h"
#include "Text.h"
#include "Thumbnails.h"

namespace fotarel {

const char* const TFileListBox::kJpegMask = "*.jpg;*.jpeg;*.jpe";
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
  const std::string& name = entries_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
      return Readable(name);
    case Qt::SizeHintRole:
      // No width: long names are cut at the list's edge, with no sideways scrolling.
      return rowHeight_ > 0 ? QVariant(QSize(0, rowHeight_)) : QVariant();
    default:
      break;
  }
  if (!thumbnails_) return {};
  switch (role) {
    case Qt::CheckStateRole:
      return Checked(index.row()) ? Qt::Checked : Qt::Unchecked;
    case Qt::DecorationRole: {
      const Thumbnail* t = thumbnails_->Find(name);
      return t && !t->picture.isNull() ? t->picture : thumbnails_->Placeholder();
    }
    case Qt::ToolTipRole: {
      const Thumbnail* t = thumbnails_->Find(name);
      if (!t) return Readable(name);
      return t->time.isEmpty()
                 ? QCoreApplication::translate("fotarel::TFileListBox", "%1: no capture time")
                       .arg(Readable(name))
                 : QCoreApplication::translate("fotarel::TFileListBox", "%1: taken %2")
                       .arg(Readable(name), t->time);
    }
    default:
      return {};
  }
}

Qt::ItemFlags TFileListModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractListModel::flags(index);
  if (thumbnails_ && index.isValid()) flags |= Qt::ItemIsUserCheckable;
  return flags;
}

bool TFileListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!thumbnails_ || role != Qt::CheckStateRole || !index.isValid()) return false;
  SetChecked(index.row(), value.value<Qt::CheckState>() == Qt::Checked);
  return true;
}

bool TFileListModel::Checked(int row) const {
  return row >= 0 && row < rowCount() && !unchecked_.count(entries_[static_cast<std::size_t>(row)]);
}

void TFileListModel::SetChecked(int row, bool checked) {
  if (row < 0 || row >= rowCount()) return;
  std::vector<int> rows{row};
  if (!shotOf_.empty() && shotOf_[static_cast<std::size_t>(row)] >= 0)
    rows = shots_[static_cast<std::size_t>(shotOf_[static_cast<std::size_t>(row)])];
  for (int r : rows) {
    const std::string& name = entries_[static_cast<std::size_t>(r)];
    if (checked)
      unchecked_.erase(name);
    else
      unchecked_.insert(name);
    const QModelIndex changed = index(r);
    emit dataChanged(changed, changed, {Qt::CheckStateRole});
  }
}

void TFileListModel::SetEntries(std::vector<std::string> entries) {
  beginResetModel();
  entries_ = std::move(entries);
  FindShots();
  endResetModel();
}

void TFileListModel::SetThumbnails(TThumbnails* thumbnails) {
  if (thumbnails == thumbnails_) return;
  beginResetModel();
  if (thumbnails_) QObject::disconnect(thumbnails_, nullptr, this, nullptr);
  thumbnails_ = thumbnails;
  if (thumbnails_)
    connect(thumbnails_, &TThumbnails::Ready, this,
            [this](const std::string& name) { Show(name); });
  FindShots();
  endResetModel();
}

// Only with thumbnails: the names alone need neither.
void TFileListModel::FindShots() {
  rows_.clear();
  shotOf_.clear();
  shots_.clear();
  if (!thumbnails_) return;
  shotOf_.assign(entries_.size(), -1);
  for (std::size_t i = 0; i < entries_.size(); ++i) rows_.emplace(entries_[i], static_cast<int>(i));
  const platform::NameList names(entries_);
  const Shots shots(names);
  for (std::size_t s = 0; s < shots.size(); ++s) {
    const Shot shot = shots[s];
    if (shot.size() < 2) continue;
    std::vector<int> rows;
    for (std::size_t k = 0; k < shot.size(); ++k) {
      rows.push_back(static_cast<int>(shot[k].index));
      shotOf_[shot[k].index] = static_cast<int>(shots_.size());
    }
    shots_.push_back(std::move(rows));
  }
}

void TFileListModel::Show(const std::string& name) {
  const auto row = rows_.find(name);
  if (row == rows_.end()) return;
  const QModelIndex changed = index(row->second);
  emit dataChanged(changed, changed, {Qt::DecorationRole, Qt::ToolTipRole});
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
  if (model_.Thumbnails()) model_.Thumbnails()->SetFolder(directory_);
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

std::optional<std::set<std::string>> TFileListBox::Chosen() const {
  if (!model_.Thumbnails()) return std::nullopt;
  std::set<std::string> chosen;
  for (int i = 0; i < Count(); ++i)
    if (model_.Checked(i)) chosen.insert(Items()[static_cast<std::size_t>(i)]);
  return chosen;
}

void TFileListBox::SetThumbnails(TThumbnails* thumbnails) {
  if (thumbnails) thumbnails->SetFolder(directory_);
  model_.SetThumbnails(thumbnails);
  setIconSize(thumbnails ? thumbnails->Size() : QSize());
  model_.SetRowHeight(thumbnails ? std::max(namesRowHeight_, thumbnails->Size().height() + 4)
                                 : namesRowHeight_);
  doItemsLayout();
}

int TFileListBox::ItemIndex() const {
  const QModelIndex current = currentIndex();
  return current.isValid() ? current.row() : -1;
}

void TFileListBox::SetItemIndex(int index) {
  setCurrentIndex(index >= 0 && index < Count() ? model_.index(index) : QModelIndex());
}

void TFileListBox::SetRowHeight(int height) {
  namesRowHeight_ = height;
  model_.SetRowHeight(
      model_.Thumbnails() ? std::max(height, model_.Thumbnails()->Size().height() + 4) : height);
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
