// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's layout table: one row per control (place and size in pixels at 96 dots
// per inch, anchors, tab order), and the code that applies the rows.
#pragma once

#include <QObject>
#include <QPoint>
#include <QSize>

#include <span>
#include <vector>

class QWidget;

namespace fotarel {

enum Anchor : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
inline constexpr int kNoTab = -1;

struct LayoutRow {
  const char* name;
  const char* parent;  // nullptr: the window's client area
  int left, top, width, height;
  unsigned anchors;
  int tab;  // position in the parent's tab order, or kNoTab
};

// The main window's sizes that are not one control's place (pixels at 96 dots per inch).
struct Form1Design {
  static constexpr QPoint kPosition{184, 104};  // the window frame's top-left corner
  static constexpr QSize kClient{701, 644};     // below the menu bar
  static constexpr int kFontPixels = 10;
  static constexpr int kRenameButtonFontPixels = 11;
  // The log's letters are 7 pixels high, as a raster face whose letters fill their cells
  // draws them; a scalable face needs 10 pixels for letters of that height.
  static constexpr int kLogFontPixels = 10;
  static constexpr int kFileListRowHeight = 13;
  static constexpr int kCreditPanelWidth = 180;
  static constexpr QSize kFolderPicture{25, 25};
  static constexpr QSize kThumbnail{80, 60};  // a list row's picture, with thumbnails shown
};

std::span<const LayoutRow> Form1Layout();

// Puts each control of `controls` (named by objectName) where its row says, every size and
// place times `scale`: parent, geometry, stacking and tab order; then keeps the anchored ones in
// place whenever `client` changes size. A control hidden before keeps hidden; the rest show with
// their parents. Tab order needs the controls' focus policies set first. A row that names no
// control, a control without a row, or a row whose parent comes later is a fault of the program: it
// throws std::logic_error.
class Layout : public QObject {
 public:
  Layout(QWidget* client, QSize designClient, std::span<const LayoutRow> rows,
         const std::vector<QWidget*>& controls, double scale = 1);

  // Sets every anchored control from its parent's size now against the size its row gives.
  void Resize();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Placed {
    const LayoutRow* row;
    QWidget* widget;
    QSize parentDesign;
  };
  void TabOrder();
  void ChainTabs(const QWidget* parent, std::vector<QWidget*>& chain) const;

  QWidget* client_;
  std::vector<LayoutRow> rows_;  // the table's rows at the window's scale
  std::vector<Placed> placed_;
};

}  // namespace fotarel
