// A layout that places its items in a row and wraps onto further rows when they do not fit,
// with separate gaps between columns and between rows. Items keep their size hints.
//
// With uniform cells every item takes one cell the size of the first item's hint, hidden ones
// too, so places are arithmetic: a long grid can keep only the items near its visible part
// shown (`cells_within`) and pays nothing per hidden item's widgets.
#pragma once

#include <QLayout>
#include <QList>
#include <span>
#include <utility>

namespace tervane_ui::kit {

class FlowLayout : public QLayout {
 public:
  explicit FlowLayout(QWidget* parent = nullptr, int column_gap = 0, int row_gap = 0);
  ~FlowLayout() override;

  void set_gaps(int column_gap, int row_gap);
  // Items of a row line up at the bottom instead of the top.
  void set_align_bottom(bool bottom) {
    align_bottom_ = bottom;
    invalidate();
  }
  // The last item sits at the end of its row, as after a growing spacer.
  void set_last_to_end(bool last_to_end) {
    last_to_end_ = last_to_end;
    invalidate();
  }

  void set_uniform_cells(bool uniform) {
    uniform_ = uniform;
    invalidate();
  }
  // With uniform cells: the indices [first, last) of the items whose cells meet `window`, for
  // the layout placed in `rect` (both in the parent widget's coordinates).
  std::pair<int, int> cells_within(const QRect& rect, const QRect& window) const;

  // Holds exactly `widgets`, in this order: widgets already held keep their items (and the
  // sizes those remember), new ones join as `addWidget` adds them, and the others leave the
  // layout but stay children of its widget. For layouts of widgets only.
  void set_widgets(std::span<QWidget* const> widgets);

  void addItem(QLayoutItem* item) override;
  int count() const override { return static_cast<int>(items_.size()); }
  QLayoutItem* itemAt(int index) const override { return items_.value(index); }
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect& rect) override;

 private:
  int arrange(const QRect& rect, bool apply) const;
  int arrange_uniform(const QRect& rect, bool apply) const;
  struct Cells {
    QSize cell;
    int columns = 1;
  };
  Cells cells_for(int width) const;

  QList<QLayoutItem*> items_;
  int column_gap_;
  int row_gap_;
  bool align_bottom_ = false;
  bool last_to_end_ = false;
  bool uniform_ = false;
};

}  // namespace tervane_ui::kit
