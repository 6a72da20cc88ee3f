// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileListBox.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <set>
#include <stdexcept>

#include "Files.h"
#include "Folders.h"
#include "System.h"
#include "Text.h"
#include "Tree.h"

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

// Long enough for a burst of notices (a camera or a copy writing several files) to end in
// one re-read, short enough that the list seems to follow at once.
constexpr int kSettleMilliseconds = 150;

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

TFileListBox::TFileListBox() : mask_(kJpegMask) {
  setModel(&model_);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setUniformItemSizes(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  settle_.setSingleShot(true);
  settle_.setInterval(kSettleMilliseconds);
  connect(&settle_, &QTimer::timeout, this, [this] { Follow(); });
  if (watch_.Descriptor() >= 0) {
    notices_ = new QSocketNotifier(watch_.Descriptor(), QSocketNotifier::Read, this);
    connect(notices_, &QSocketNotifier::activated, this, [this] {
      if (watch_.TakeChanges()) settle_.start();
    });
  }
}

TFileListBox::~TFileListBox() = default;

void TFileListBox::SetDirectory(const std::string& path) {
  if (path.empty()) return;
  if (int error = platform::FolderError(path)) CannotEnter(path, error);
  const std::string folder = platform::ResolvedFolder(path);
  if (folder.empty()) CannotEnter(path, errno);

  // Folder names differ by letter case here, so the comparison counts it.
  if (folder == directory_ && !missing_) return;
  directory_ = folder;
  missing_ = 0;
  Reread();
}

void TFileListBox::Clear() {
  directory_.clear();
  missing_ = 0;
  unread_.clear();
  watch_.Clear();
  watched_.clear();
  stamps_.clear();
  model_.SetEntries({});
}

std::string TFileListBox::PathOf(const std::string& entry) const {
  return platform::JoinPath(directory_, entry);
}

void TFileListBox::Await(const std::string& path, int error) {
  directory_ = WithoutFinalSlashes(path);
  missing_ = error;
  watch_.Clear();
  watched_.clear();
  stamps_.clear();
  model_.SetEntries({});
}

bool TFileListBox::Recheck() {
  if (directory_.empty()) return false;
  if (missing_) {
    if (platform::FolderError(directory_) != 0) return false;
    if (const std::string folder = platform::ResolvedFolder(directory_); !folder.empty())
      directory_ = folder;
    missing_ = 0;
    Reread();
    return true;
  }
  const platform::FileStatus status = platform::StatFile(directory_);
  if (!status.exists && (status.error == ENOENT || status.error == ENOTDIR)) {
    Await(directory_, status.error);
    return true;
  }
  // The folder's own time is looked at even with notices: a volume mounted over the folder
  // changes what it holds without a notice to a watch of the folder below.
  const std::vector<std::int64_t> now = Stamps();
  const bool changed = notified_ ? now.front() != stamps_.front() : now != stamps_;
  if (!changed || held_) {
    if (changed) changedWhileHeld_ = true;
    return false;
  }
  Follow();
  return true;
}

void TFileListBox::Hold(bool on) {
  held_ = on;
  if (on || !changedWhileHeld_) return;
  changedWhileHeld_ = false;
  Follow();
}

void TFileListBox::Follow() {
  if (held_) {
    changedWhileHeld_ = true;
    return;
  }
  const int current = ItemIndex();
  const std::string name = current >= 0 ? Item(current) : std::string();
  try {
    Reread();
  } catch (const std::exception&) {
    // Said by the window, from Missing() or an empty list.
  }
  if (!name.empty()) {
    const auto& entries = model_.Entries();
    const auto found = std::find(entries.begin(), entries.end(), name);
    if (found != entries.end()) SetItemIndex(static_cast<int>(found - entries.begin()));
  }
  emit Followed();
}

std::int64_t TFileListBox::Stamp(const std::string& folder) {
  const platform::FileStatus status = platform::StatFile(folder);
  return status.exists ? status.lastWriteSeconds * 1'000'000'000 + status.lastWriteNanoseconds
                       : -1;
}

std::vector<std::int64_t> TFileListBox::Stamps() const {
  std::vector<std::int64_t> stamps;
  for (const std::string& folder : watched_) stamps.push_back(Stamp(folder));
  return stamps;
}

void TFileListBox::Watch(const std::string& folder) {
  watched_.push_back(folder);
  if (watch_.Add(folder) != 0) notified_ = false;
  stamps_.push_back(Stamp(folder));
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
  if (directory_.empty()) return Clear();
  if (int error = platform::FolderError(directory_)) {
    Await(directory_, error);
    CannotEnter(directory_, error);
  }
  // Watched and timed before it is read, so that a change while it is read is not lost; its
  // subfolders are known only once read, and each one found is watched then.
  watch_.Clear();
  settle_.stop();
  watched_.clear();
  stamps_.clear();
  notified_ = true;
  Watch(directory_);
  platform::Listing listing;
  unread_.clear();
  if (subfolders_) {
    platform::TreeListing tree = platform::ListTree(directory_, mask_, leaveOut_);
    listing = {tree.error, std::move(tree.names)};
    for (auto& [folder, error] : tree.unread) unread_.emplace_back(std::move(folder), error);
  } else {
    listing = platform::ListFolder(directory_, mask_);
  }
  if (subfolders_) {
    std::set<std::string> below;
    for (const std::string& entry : listing.names)
      for (std::size_t slash = entry.find('/'); slash != std::string::npos;
           slash = entry.find('/', slash + 1))
        below.insert(entry.substr(0, slash));
    for (const std::string& folder : below) Watch(PathOf(folder));
  }
  model_.SetEntries(std::move(listing.names));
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
