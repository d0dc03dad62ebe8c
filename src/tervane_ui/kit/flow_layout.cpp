/*
 * Arranges items in wrapping rows, in one of two modes. The general mode walks the items, skips
 * empty ones and breaks rows by their size hints; the uniform mode computes each place from the
 * first item's hint and the index. Measuring and placing share one pass: `heightForWidth` runs it
 * with `apply` false and `setGeometry` with `apply` true, so the height reported and the rows
 * placed follow the same rules. The layout owns its items, but not the widgets in them.
 */
#include "tervane_ui/kit/flow_layout.hpp"

#include <QHash>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace tervane_ui::kit {

FlowLayout::FlowLayout(QWidget* parent, int column_gap, int row_gap)
    : QLayout(parent), column_gap_(column_gap), row_gap_(row_gap) {
  setContentsMargins(0, 0, 0, 0);
}

// Deletes the layout items only; the widgets belong to their parent. `takeAt` returning null on an
// empty list ends the loop.
FlowLayout::~FlowLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::set_gaps(int column_gap, int row_gap) {
  column_gap_ = column_gap;
  row_gap_ = row_gap;
  invalidate();
}

void FlowLayout::set_widgets(std::span<QWidget* const> widgets) {
  // Taking every item out and adding the widgets again would make new items and queue a show
  // call for each widget: a reordering keeps them.
  QHash<QWidget*, QLayoutItem*> held;
  for (QLayoutItem* item : std::as_const(items_)) {
    // Only the first item of a widget is kept. Items without a widget and second items for the
    // same widget are deleted here.
    if (QWidget* widget = item->widget(); widget != nullptr && !held.contains(widget)) {
      held.insert(widget, item);
    } else {
      delete item;
    }
  }
  items_.clear();
  QList<QLayoutItem*> next;
  next.reserve(static_cast<qsizetype>(widgets.size()));
  for (QWidget* widget : widgets) {
    // A reused item leaves `held`, so what remains after the loop is exactly the items whose
    // widgets were not asked for.
    if (auto found = held.find(widget); found != held.end()) {
      next.append(found.value());
      held.erase(found);
    } else {
      // `addWidget` ends in `addItem`, which appends to `items_`. The list was emptied above, so
      // `takeLast` takes back the item just made.
      addWidget(widget);
      next.append(items_.takeLast());
    }
  }
  for (QLayoutItem* item : std::as_const(held)) delete item;
  items_ = std::move(next);
  invalidate();
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* FlowLayout::takeAt(int index) {
  if (index < 0 || index >= items_.size()) return nullptr;
  return items_.takeAt(index);
}

QSize FlowLayout::minimumSize() const {
  QSize size;
  // One item answers for all, as every cell has its size; the others are not asked.
  if (uniform_ && !items_.empty()) {
    const QMargins m = contentsMargins();
    return items_.front()->minimumSize() + QSize(m.left() + m.right(), m.top() + m.bottom());
  }
  for (QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
  QMargins m = contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
  // One row of everything.
  if (uniform_ && !items_.empty()) {
    const QSize cell = items_.front()->sizeHint();
    const auto n = static_cast<int>(items_.size());
    const QMargins m = contentsMargins();
    return {n * cell.width() + (n - 1) * column_gap_ + m.left() + m.right(), cell.height() + m.top() + m.bottom()};
  }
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
  // The base class records the rectangle that `geometry()` returns.
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

FlowLayout::Cells FlowLayout::cells_for(int width) const {
  Cells cells;
  if (items_.empty()) return cells;
  cells.cell = items_.front()->sizeHint();
  const int pitch = cells.cell.width() + column_gap_;
  // Adding one gap to the width makes up for the last column having none after it. With cells of
  // 100 and a gap of 10, width 540 gives 550 / 110 = 5 columns and width 539 gives 4. An area
  // narrower than one cell still gets one column, which also keeps the divisions by `columns`
  // valid.
  if (pitch > 0) cells.columns = std::max(1, (width + column_gap_) / pitch);
  return cells;
}

int FlowLayout::arrange_uniform(const QRect& rect, bool apply) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  const Cells cells = cells_for(area.width());
  const auto n = static_cast<int>(items_.size());
  // Rounds up: 10 items in 4 columns give 13 / 4 = 3 rows.
  const int rows = (n + cells.columns - 1) / cells.columns;
  if (apply) {
    for (int i = 0; i < n; ++i) {
      const QPoint at(area.x() + (i % cells.columns) * (cells.cell.width() + column_gap_),
                      area.y() + (i / cells.columns) * (cells.cell.height() + row_gap_));
      // A widget is placed directly: the item's own placing asks the widget's layout for its
      // limits, which for a hidden card means laying out its insides.
      QLayoutItem* item = items_[i];
      if (QWidget* widget = item->widget()) {
        widget->setGeometry(QRect(at, cells.cell));
      } else {
        item->setGeometry(QRect(at, cells.cell));
      }
    }
  }
  const int height = rows > 0 ? rows * cells.cell.height() + (rows - 1) * row_gap_ : 0;
  const QMargins m = contentsMargins();
  // `area.y()` already lies below the top margin, so the result is the full height with both
  // margins.
  return area.y() + height - rect.y() + m.bottom();
}

std::pair<int, int> FlowLayout::cells_within(const QRect& rect, const QRect& window) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  const Cells cells = cells_for(area.width());
  const auto n = static_cast<int>(items_.size());
  const int pitch = cells.cell.height() + row_gap_;
  if (n == 0 || pitch <= 0 || window.isEmpty()) return {0, 0};
  // Example with cells 100 high, a row gap of 10, 4 columns, 30 items and the area at y 0: a
  // window from 220 to 449 touches rows 2 to 4, so the result is {8, 20}.
  const int first_row = std::max(0, (window.top() - area.y()) / pitch);
  const int last_row = (window.bottom() - area.y()) / pitch;  // inclusive; a gap row counts
  // Division rounds toward zero, so a window ending just above the area would seem to touch row 0;
  // the second test rules that out.
  if (last_row < first_row || window.bottom() < area.y()) return {0, 0};
  // Clamping to `n` covers a part-filled last row, and turns a window below all rows into the
  // empty range {n, n}.
  return {std::min(n, first_row * cells.columns), std::min(n, (last_row + 1) * cells.columns)};
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
  if (uniform_) return arrange_uniform(rect, apply);
  QRect area = rect.marginsRemoved(contentsMargins());
  struct Placed {
    QLayoutItem* item;
    QPoint at;
    QSize size;
  };
  std::vector<Placed> row;
  // Found once: asking per row would scan the hidden items again for every row.
  QLayoutItem* last_item = nullptr;
  if (last_to_end_) {
    for (auto it = items_.rbegin(); it != items_.rend() && last_item == nullptr; ++it) {
      if (!(*it)->isEmpty()) last_item = *it;
    }
  }
  int x = area.x();
  int y = area.y();
  int row_height = 0;
  // Places the collected row. It has to wait until the row is complete, since bottom alignment
  // needs the height of the tallest item.
  auto finish_row = [&] {
    if (last_to_end_ && !row.empty() && row.back().item == last_item) {
      // `QRect::right()` is the last pixel inside, hence the + 1 here and in the wrap test below.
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
    // The first item of a row is taken whatever its width, so an item wider than the area gets a
    // row to itself. With width 300, gap 10 and items 100 wide, the third starts at 220, would end
    // at 320 and wraps.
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
  // The loop closes a row only when the next item does not fit, so the last one is closed here.
  finish_row();
  QMargins m = contentsMargins();
  return y + row_height - rect.y() + m.bottom();
}

}  // namespace tervane_ui::kit
