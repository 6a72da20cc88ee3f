// SPDX-License-Identifier: GPL-3.0-or-later
#include "Layout.h"

#include <QEvent>
#include <QGroupBox>
#include <QWidget>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>

#include "Fonts.h"

namespace fotarel {

namespace {

constexpr unsigned LT = akLeft | akTop;
constexpr unsigned LTR = akLeft | akTop | akRight;
constexpr unsigned LTRB = akLeft | akTop | akRight | akBottom;
constexpr unsigned TR = akTop | akRight;
constexpr unsigned LTB = akLeft | akTop | akBottom;
constexpr unsigned LRB = akLeft | akRight | akBottom;  // docked to the bottom edge

// Parents come before their children. Labels size themselves to their captions; their widths
// here hold only until a caption is set.
constexpr LayoutRow kForm1[] = {
    // name                  parent         left   top  width height anchors tab
    {"Edit1", nullptr, -5000, 458, 33, 21, LT, 0},
    {"Edit2", nullptr, -5000, 491, 33, 21, LT, 1},
    {"StatusBar1", nullptr, 0, 625, 701, 19, LRB, kNoTab},
    {"GroupBox4", nullptr, 0, 88, 169, 481, LTB, 3},
    {"GroupBox7", nullptr, 0, 0, 697, 81, LTR, 4},
    {"GroupBox8", nullptr, 176, 88, 281, 481, LT, 5},
    {"GroupBox6", nullptr, 464, 88, 233, 481, LTRB, 6},
    {"GroupBox9", nullptr, 0, 576, 697, 48, LRB, 7},

    {"Label5", "GroupBox7", 16, 24, 56, 13, LT, kNoTab},
    {"Button1", "GroupBox7", 88, 18, 56, 25, LT, 0},
    {"SpeedButton1", "GroupBox7", 156, 18, 23, 22, LT, kNoTab},
    {"Label7", "GroupBox7", 189, 24, 39, 13, LT, kNoTab},
    {"Label6", "GroupBox7", 16, 56, 64, 13, LT, kNoTab},
    {"Button2", "GroupBox7", 88, 50, 56, 25, LT, 1},
    {"SpeedButton2", "GroupBox7", 155, 50, 23, 22, LT, kNoTab},
    {"Label8", "GroupBox7", 189, 56, 39, 13, LT, kNoTab},

    {"RadioGroup2", "GroupBox4", 8, 24, 153, 65, LT, 0},
    {"GroupBox5", "GroupBox4", 8, 96, 153, 377, LTB, 1},
    {"FileListBox1", "GroupBox5", 8, 16, 137, 353, LTRB, 0},

    {"RadioGroup3", "GroupBox8", 8, 24, 265, 105, LT, 0},
    {"CheckBox1", "GroupBox8", 40, 70, 225, 17, LT, 1},
    {"GroupBox1", "GroupBox8", 8, 136, 265, 201, LT, 2},
    {"GroupBox2", "GroupBox8", 8, 344, 265, 129, LT, 3},

    {"PRE", "GroupBox1", 16, 24, 57, 17, LT, 9},
    {"Edit3", "GroupBox1", 72, 22, 97, 21, LT, 11},
    {"YY", "GroupBox1", 16, 45, 57, 17, LT, 0},
    {"MM", "GroupBox1", 88, 45, 73, 17, LT, 1},
    {"DD", "GroupBox1", 168, 45, 65, 17, LT, 2},
    {"Minus1", "GroupBox1", 16, 64, 57, 17, LT, 3},
    {"HH", "GroupBox1", 16, 85, 57, 17, LT, 4},
    {"MIN", "GroupBox1", 88, 85, 65, 17, LT, 5},
    {"SS", "GroupBox1", 168, 85, 65, 17, LT, 6},
    {"Minus2", "GroupBox1", 16, 106, 57, 17, LT, 7},
    {"FN", "GroupBox1", 16, 127, 121, 17, LT, 8},
    {"SUF", "GroupBox1", 16, 146, 57, 17, LT, 10},
    {"Edit4", "GroupBox1", 72, 144, 97, 21, LT, 12},
    {"Label9", "GroupBox1", 8, 176, 43, 13, LT, kNoTab},
    {"Label1", "GroupBox1", 56, 176, 5, 13, LT, kNoTab},

    {"RadioGroup1", "GroupBox2", 8, 24, 121, 97, LT, 0},
    {"GroupBox3", "GroupBox2", 136, 24, 121, 97, LT, 1},
    {"SpinEdit1", "GroupBox3", 8, 19, 49, 22, LT, 0},
    {"Label2", "GroupBox3", 64, 24, 28, 13, LT, kNoTab},
    {"SpinEdit2", "GroupBox3", 8, 44, 49, 22, LT, 1},
    {"Label3", "GroupBox3", 64, 49, 37, 13, LT, kNoTab},
    {"SpinEdit3", "GroupBox3", 8, 68, 49, 22, LT, 2},
    {"Label4", "GroupBox3", 64, 73, 42, 13, LT, kNoTab},

    {"Memo1", "GroupBox6", 8, 16, 217, 457, LTRB, 0},
    {"ProgressBar1", "GroupBox9", 9, 14, 552, 25, LTR, 0},
    {"Button3", "GroupBox9", 569, 14, 120, 25, TR, 1},
};

[[noreturn]] void Fault(const std::string& what) {
  throw std::logic_error("Main window layout: " + what);
}

// One axis: a control anchored on both sides stretches with its parent, one anchored on the
// far side only keeps its distance from that side.
void Follow(bool nearSide, bool farSide, int delta, int& position, int& size) {
  if (nearSide && farSide) {
    size = std::max(0, size + delta);
  } else if (farSide) {
    position += delta;
  }
}

}  // namespace

std::span<const LayoutRow> Form1Layout() {
  return kForm1;
}

Layout::Layout(QWidget* client, QSize designClient, std::span<const LayoutRow> designRows,
               const std::vector<QWidget*>& controls, double scale)
    : QObject(client), client_(client) {
  for (LayoutRow row : designRows) {
    const QRect place = Scaled(QRect(row.left, row.top, row.width, row.height), scale);
    row.left = place.left();
    row.top = place.top();
    row.width = place.width();
    row.height = place.height();
    rows_.push_back(row);
  }
  designClient = Scaled(designClient, scale);
  const std::span<const LayoutRow> rows = rows_;
  std::map<std::string, QWidget*> byName;
  for (QWidget* control : controls) {
    if (!byName.emplace(control->objectName().toStdString(), control).second) {
      Fault("two controls are named " + control->objectName().toStdString());
    }
  }
  std::map<std::string, const Placed*> placedByName;
  placed_.reserve(rows.size());
  for (const LayoutRow& row : rows) {
    const auto control = byName.find(row.name);
    if (control == byName.end()) Fault(std::string("no control for the row ") + row.name);
    QWidget* parent = client;
    QSize parentDesign = designClient;
    if (row.parent) {
      const auto found = placedByName.find(row.parent);
      if (found == placedByName.end()) {
        Fault(std::string(row.name) + " comes before its parent " + row.parent);
      }
      parent = found->second->widget;
      parentDesign = QSize(found->second->row->width, found->second->row->height);
    }
    QWidget* widget = control->second;
    byName.erase(control);
    widget->setParent(parent);  // on top of the siblings placed before it
    widget->setGeometry(row.left, row.top, row.width, row.height);
    placed_.push_back({&row, widget, parentDesign});
    placedByName.emplace(row.name, &placed_.back());
  }
  // Every placed control was erased from the map; what is left has no row.
  if (!byName.empty()) Fault("no row for the control " + byName.begin()->first);
  TabOrder();
  client->installEventFilter(this);
}

void Layout::Resize() {
  for (const Placed& p : placed_) {
    const LayoutRow& row = *p.row;
    if ((row.anchors & (akRight | akBottom)) == 0) continue;
    const QWidget* parent = p.widget->parentWidget();
    int left = row.left, top = row.top, width = row.width, height = row.height;
    Follow(row.anchors & akLeft, row.anchors & akRight, parent->width() - p.parentDesign.width(),
           left, width);
    Follow(row.anchors & akTop, row.anchors & akBottom, parent->height() - p.parentDesign.height(),
           top, height);
    p.widget->setGeometry(left, top, width, height);
  }
}

bool Layout::eventFilter(QObject* watched, QEvent* event) {
  if (watched == client_ && event->type() == QEvent::Resize) Resize();
  return QObject::eventFilter(watched, event);
}

// Tab goes through each parent's controls in their order and into a group before the next
// control of its parent. A radio group's buttons have no rows of their own and follow the
// group. Qt chains only widgets that take the focus.
void Layout::TabOrder() {
  std::vector<QWidget*> chain;
  ChainTabs(client_, chain);
  std::erase_if(chain, [](const QWidget* w) { return w->focusPolicy() == Qt::NoFocus; });
  for (std::size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void Layout::ChainTabs(const QWidget* parent, std::vector<QWidget*>& chain) const {
  std::vector<const Placed*> children;
  for (const Placed& p : placed_) {
    if (p.widget->parentWidget() == parent && p.row->tab != kNoTab) children.push_back(&p);
  }
  std::stable_sort(children.begin(), children.end(),
                   [](const Placed* a, const Placed* b) { return a->row->tab < b->row->tab; });
  for (const Placed* child : children) {
    chain.push_back(child->widget);
    ChainTabs(child->widget, chain);
  }
  if (!children.empty() || !qobject_cast<const QGroupBox*>(parent)) return;
  for (QWidget* inner : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (inner->focusPolicy() & Qt::TabFocus) chain.push_back(inner);
  }
}

}  // namespace fotarel
