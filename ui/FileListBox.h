// SPDX-License-Identifier: GPL-3.0-or-later
// The list of a folder's files, filtered by a mask, in the order of names without regard to
// letter case.
//
// Entries keep the name bytes exactly as the file system gave them and show a readable form.
// The whole listing is sorted once and handed to the view in one model reset: inserting
// 100,000 names one at a time into a sorted widget would be quadratic.
//
// The list follows its folder: the kernel's change notices (platform/FolderWatch.h) make it
// read the folder again, and where no notice can be had it looks at the folders' times at
// each Recheck. It never enters the folder, so that nothing of the program keeps the volume
// busy while it waits.
#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QTimer>

#include <cstdint>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "FolderWatch.h"

class QAbstractItemDelegate;
class QMenu;
class QSocketNotifier;

namespace fotarel {

// A folder that cannot be entered or read; error() is the errno.
class FolderError : public std::runtime_error {
 public:
  FolderError(const std::string& what, int error) : std::runtime_error(what), error_(error) {}
  int error() const { return error_; }

 private:
  int error_;
};

class TThumbnails;

class TFileListModel : public QAbstractListModel {
 public:
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  const std::vector<std::string>& Entries() const { return entries_; }
  void SetEntries(std::vector<std::string> entries);
  void SetRowHeight(int height) { rowHeight_ = height; }

  // With thumbnails, each row shows its picture and a check box, and tells its capture
  // time; null: names alone, as without.
  void SetThumbnails(TThumbnails* thumbnails);
  TThumbnails* Thumbnails() const { return thumbnails_; }
  // Whether the row's file is to be copied. The files of one shot (a RAW and its JPEG) are
  // checked and unchecked together; a file keeps its mark while the folder is re-read.
  bool Checked(int row) const;
  void SetChecked(int row, bool checked);

 private:
  void FindShots();
  void Show(const std::string& name);  // a thumbnail has come

  std::vector<std::string> entries_;
  int rowHeight_ = 0;
  TThumbnails* thumbnails_ = nullptr;
  std::set<std::string> unchecked_;
  // With thumbnails: each row by its name, and the rows of each shot of several files.
  std::unordered_map<std::string, int> rows_;
  std::vector<int> shotOf_;  // the row's shot in shots_, -1 for a file alone
  std::vector<std::vector<int>> shots_;
};

class TFileListBox : public QListView {
  Q_OBJECT
 public:
  // Lists nothing: no folder, Mask the JPEG mask.
  TFileListBox();
  ~TFileListBox() override;

  // The folder, its links resolved; empty while no folder was given.
  const std::string& Directory() const { return directory_; }
  // Lists the folder `path`. An empty path changes nothing; the folder already listed is not
  // re-read. Throws FolderError, changing nothing, when the folder cannot be entered.
  void SetDirectory(const std::string& path);
  // No folder: the list is empty and follows nothing.
  void Clear();
  // The path of an entry, for opening it.
  std::string PathOf(const std::string& entry) const;

  // The folder `path` cannot be listed now (`error`: ENOENT for a card not in its reader):
  // the list shows nothing, and Directory() is that folder, awaited until Recheck finds it.
  void Await(const std::string& path, int error);
  // 0 while the folder is listed; otherwise why it cannot be (an errno).
  int Missing() const { return missing_; }
  // Lists the awaited folder once it can be entered, and awaits a listed folder that is gone;
  // where no change notices could be had, reads the folder again when its time changed.
  // True when that changed what the list shows.
  bool Recheck();
  // Whether the kernel's notices are followed (else Recheck looks for changes).
  bool Notified() const { return notified_; }
  // While held, notices are kept for later: a run's copies into a folder below this one
  // would wake the list for each file. Released, the list reads the folder if it changed.
  void Hold(bool on);

  // With subfolders: the files of the folders below too, by their paths below the folder
  // ("DCIM/100CANON/IMG_0001.JPG"); hidden folders, links to folders and `leaveOut` (the
  // output and backup folders) are not entered. A change re-reads the folder.
  void SetSubfolders(bool on, const std::vector<std::string>& leaveOut);
  bool Subfolders() const { return subfolders_; }

  const std::string& Mask() const { return mask_; }
  // Patterns separated by ";". A different mask re-reads the folder (an awaited one once it
  // is there).
  void SetMask(const std::string& mask);

  // Reads the folder again. Throws FolderError when it cannot be entered (the list then shows
  // nothing and awaits it) or read (the list is then empty). With no folder, lists nothing.
  void Reread();

  int Count() const { return static_cast<int>(model_.Entries().size()); }
  // Throws std::out_of_range "List index out of bounds (i)" for an index with no entry.
  const std::string& Item(int index) const;
  const std::vector<std::string>& Items() const { return model_.Entries(); }
  // The entries to copy: the checked ones with thumbnails shown; without them, unset (all).
  std::optional<std::set<std::string>> Chosen() const;

  // Shows each file's picture and a check box (null: names alone); rows grow to the
  // pictures' height.
  void SetThumbnails(TThumbnails* thumbnails);
  bool Checked(int index) const { return model_.Checked(index); }
  void SetChecked(int index, bool checked) { model_.SetChecked(index, checked); }
  int ItemIndex() const;  // the current entry, -1 when there is none
  void SetItemIndex(int index);

  void SetRowHeight(int height);
  void SetPopupMenu(QMenu* menu) { popup_ = menu; }

  static const char* const kJpegMask;
  static const char* const kAllFilesMask;

 signals:
  // A double-click with the left button anywhere in the list, on an entry or not.
  void DblClick();
  // The folder changed under the list and the list followed it (or lost it).
  void Followed();

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  TFileListModel model_;
  int namesRowHeight_ = 0;
  std::string directory_;
  int missing_ = 0;
  std::string mask_;
  bool subfolders_ = false;
  std::vector<std::string> leaveOut_;
  QMenu* popup_ = nullptr;
  // Rows of names alone, and rows of a picture with its name under it.
  QAbstractItemDelegate* plainRows_ = nullptr;
  QAbstractItemDelegate* picturedRows_ = nullptr;
  int RowHeight() const;

  void Watch(const std::string& folder);
  void Follow();
  // The last-write times of the watched folders, compared where there are no notices.
  static std::int64_t Stamp(const std::string& folder);
  std::vector<std::int64_t> Stamps() const;
  platform::FolderWatch watch_;
  QSocketNotifier* notices_ = nullptr;
  QTimer settle_;  // a burst of notices (a card being written) is one re-read
  bool notified_ = false, held_ = false, changedWhileHeld_ = false;
  std::vector<std::string> watched_;
  std::vector<std::int64_t> stamps_;
};

}  // namespace fotarel
