#include "tervane_ui/kit/flow_layout.hpp"

#include <QWidget>
#include <vector>

namespace tervane_ui::kit {

FlowLayout::FlowLayout(QWidget* parent, int column_gap, int row_gap)
    : QLayout(parent), column_gap_(column_gap), row_gap_(row_gap) {
  setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::set_gaps(int column_gap, int row_gap) {
  column_gap_ = column_gap;
  row_gap_ = row_gap;
  invalidate();
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* FlowLayout::takeAt(int index) {
  if (index < 0 || index >= items_.size()) return nullptr;
  return items_.takeAt(index);
}

QSize FlowLayout::minimumSize() const {
  QSize size;
  for (QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
  QMargins m = contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
  // One row of everything.
  int width = 0;
  int height = 0;
  int n = 0;
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    QSize hint = item->sizeHint();
    width += hint.width() + (n++ > 0 ? column_gap_ : 0);
    height = std::max(height, hint.height());
  }
  QMargins m = contentsMargins();
  return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
  QRect area = rect.marginsRemoved(contentsMargins());
  struct Placed {
    QLayoutItem* item;
    QPoint at;
    QSize size;
  };
  std::vector<Placed> row;
  auto last_item = [this]() -> QLayoutItem* {
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
      if (!(*it)->isEmpty()) return *it;
    }
    return nullptr;
  };
  int x = area.x();
  int y = area.y();
  int row_height = 0;
  auto finish_row = [&] {
    if (last_to_end_ && !row.empty() && row.back().item == last_item()) {
      row.back().at.setX(area.right() + 1 - row.back().size.width());
    }
    if (apply) {
      for (const Placed& p : row) {
        int dy = align_bottom_ ? row_height - p.size.height() : 0;
        p.item->setGeometry(QRect(p.at + QPoint(0, dy), p.size));
      }
    }
    row.clear();
  };
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    QSize hint = item->sizeHint();
    if (!row.empty() && x + hint.width() > area.right() + 1) {
      finish_row();
      x = area.x();
      y += row_height + row_gap_;
      row_height = 0;
    }
    row.push_back({item, QPoint(x, y), hint});
    x += hint.width() + column_gap_;
    row_height = std::max(row_height, hint.height());
  }
  finish_row();
  QMargins m = contentsMargins();
  return y + row_height - rect.y() + m.bottom();
}

}  // namespace tervane_ui::kit
