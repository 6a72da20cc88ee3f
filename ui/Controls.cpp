// SPDX-License-Identifier: GPL-3.0-or-later
#include "Controls.h"

#include <QButtonGroup>
#include <QMouseEvent>
#include <QRadioButton>

#include <algorithm>

#include "Text.h"

namespace fotarel {

std::string TPathEdit::Path() const { return text() == shown_ ? path_ : Bytes(text()); }

void TPathEdit::SetPath(std::string path) {
  path_ = std::move(path);
  shown_ = Readable(path_);
  setText(shown_);
}

void TLabel::SetCaption(const QString& caption) {
  setText(caption);
  resize(sizeHint().width(), height());
}

TRadioGroup::TRadioGroup() : group_(new QButtonGroup(this)) {
  group_->setExclusive(true);
  connect(group_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
    if (checked) emit Click();
  });
}

void TRadioGroup::SetItems(const QStringList& items) {
  for (QRadioButton* item : items_) delete item;
  items_.clear();
  for (const QString& caption : items) {
    auto* item = new TRadioButton(caption, this);
    group_->addButton(item, static_cast<int>(items_.size()));
    items_.push_back(item);
  }
  Arrange();
}

int TRadioGroup::ItemIndex() const { return group_->checkedId(); }

void TRadioGroup::SetItemIndex(int index) {
  if (index >= 0 && index < static_cast<int>(items_.size())) {
    items_[static_cast<std::size_t>(index)]->setChecked(true);
  } else if (QAbstractButton* checked = group_->checkedButton()) {
    group_->setExclusive(false);
    checked->setChecked(false);
    group_->setExclusive(true);
  }
}

void TRadioGroup::resizeEvent(QResizeEvent* event) {
  QGroupBox::resizeEvent(event);
  Arrange();
}

// The caption takes one text line at the top and the frame a few pixels at the bottom; the
// items share the rest in equal rows, any spare pixels split above and below them.
void TRadioGroup::Arrange() {
  if (items_.empty()) return;
  const int count = static_cast<int>(items_.size());
  const int textHeight = fontMetrics().height();
  const int frame = 5;
  const int inner = std::max(0, height() - textHeight - frame);
  const int row = inner / count;
  const int top = textHeight + 1 + (inner % count) / 2;
  const int left = 8;
  for (int i = 0; i < count; ++i) {
    items_[static_cast<std::size_t>(i)]->setGeometry(left, top + i * row,
                                                     std::max(0, width() - left - frame), row);
  }
}

TStatusBar::TStatusBar(const std::vector<int>& panelWidths) {
  setSizeGripEnabled(true);
  setCursor(Qt::PointingHandCursor);
  // Qt's own minimum has room for a larger font than the bar's height in the layout table; an
  // explicit minimum lets the bar keep that height.
  setMinimumHeight(1);
  for (int width : panelWidths) {
    auto* panel = new QLabel(this);
    panel->setFixedWidth(width);
    addWidget(panel);
    panels_.push_back(panel);
  }
  auto* last = new QLabel(this);
  // Never wider than the bar: a long text is shortened to fit, and shown whole as a tool tip.
  last->setMinimumWidth(1);
  addWidget(last, 1);
  panels_.push_back(last);
  texts_.resize(panels_.size());
}

QString TStatusBar::PanelText(int panel) const {
  return texts_.at(static_cast<std::size_t>(panel));
}

void TStatusBar::SetPanelText(int panel, const QString& text) {
  texts_.at(static_cast<std::size_t>(panel)) = text;
  if (static_cast<std::size_t>(panel) + 1 < panels_.size()) {
    panels_.at(static_cast<std::size_t>(panel))->setText(text);
  } else {
    panels_.back()->setToolTip(text);
    Fit();
  }
}

// The last panel's text as far as it fits, ended with "…" where it does not.
void TStatusBar::Fit() {
  QLabel* last = panels_.back();
  const int room = last->contentsRect().width() - 2 * last->margin();
  last->setText(room > 0 ? last->fontMetrics().elidedText(texts_.back(), Qt::ElideRight, room)
                         : texts_.back());
}

void TStatusBar::resizeEvent(QResizeEvent* event) {
  QStatusBar::resizeEvent(event);
  Fit();
}

void TStatusBar::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
  event->accept();
}

// A click is a press and a release of the left button over the bar.
void TStatusBar::mouseReleaseEvent(QMouseEvent* event) {
  const bool click =
      pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  event->accept();
  if (click) emit Click();
}

TProgressBar::TProgressBar() : max_(maximum()) { setTextVisible(false); }

void TProgressBar::SetMax(int max) {
  max_ = max;
  setRange(minimum(), std::max(max, minimum() + 1));
}

}  // namespace fotarel
