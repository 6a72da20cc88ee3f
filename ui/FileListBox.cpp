// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileListBox.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QSocketNotifier>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cerrno>
#include <set>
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

// Long enough for a burst of notices (a camera or a copy writing several files) to end in
// one re-read, short enough that the list seems to follow at once.
constexpr int kSettleMilliseconds = 150;

// With pictures, a row is the picture with the name under it: beside a picture the list's
// width leaves no room for a camera's file name.
class NameUnderPicture : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    option->decorationPosition = QStyleOptionViewItem::Top;
    option->displayAlignment = Qt::AlignHCenter | Qt::AlignTop;
    option->textElideMode = Qt::ElideMiddle;
  }
};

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

TFileListBox::TFileListBox() : mask_(kJpegMask) {
  setModel(&model_);
  plainRows_ = itemDelegate();
  picturedRows_ = new NameUnderPicture(this);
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
  if (!status.exists && platform::IsGone(status.error)) {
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
  return status.exists ? status.lastWriteSeconds * 1'000'000'000 + status.lastWriteNanoseconds : -1;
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
  if (model_.Thumbnails()) model_.Thumbnails()->SetFolder(directory_);
  InputListing listing =
      ListInput(directory_, {.mask = mask_, .subfolders = subfolders_, .selection = {}}, leaveOut_);
  std::vector<std::string> names;
  names.reserve(listing.files.size());
  for (const ListedFile file : listing.files) names.emplace_back(file.path);
  if (subfolders_) {
    std::set<std::string> below;
    for (const std::string& entry : names)
      for (std::size_t slash = entry.find('/'); slash != std::string::npos;
           slash = entry.find('/', slash + 1))
        below.insert(entry.substr(0, slash));
    for (const std::string& folder : below) Watch(PathOf(folder));
  }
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
  setItemDelegate(thumbnails ? picturedRows_ : plainRows_);
  model_.SetRowHeight(RowHeight());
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
  model_.SetRowHeight(RowHeight());
  doItemsLayout();
}

int TFileListBox::RowHeight() const {
  if (!model_.Thumbnails()) return namesRowHeight_;
  const int name = std::max(namesRowHeight_, fontMetrics().height());
  return model_.Thumbnails()->Size().height() + name + 6;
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
