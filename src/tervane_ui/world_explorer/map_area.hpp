// The map area widget: forwards pointer, wheel and keys to its `MapView`, reports its size as
// the view's bounds, and paints the view's scene with the CPU painter on each redraw.
#pragma once

#include <QWidget>

namespace tervane_ui::world_explorer {

class MapView;

class MapArea : public QWidget {
  Q_OBJECT

 public:
  explicit MapArea(MapView& view, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  MapView& view_;
};

}  // namespace tervane_ui::world_explorer
