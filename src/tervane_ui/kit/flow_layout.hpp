// A layout that places its items in a row and wraps onto further rows when they do not fit,
// with separate gaps between columns and between rows. Items keep their size hints.
#pragma once

#include <QLayout>
#include <QList>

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

  QList<QLayoutItem*> items_;
  int column_gap_;
  int row_gap_;
  bool align_bottom_ = false;
  bool last_to_end_ = false;
};

}  // namespace tervane_ui::kit
