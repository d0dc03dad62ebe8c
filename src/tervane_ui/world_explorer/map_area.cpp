/*
 * Turns Qt events into calls on a `MapView` and draws what that view holds. Input handlers change
 * nothing here: the view answers with its `changed` signal, which schedules a repaint that reads
 * the view's state afresh. The widget keeps only a reference, so the view must outlive it.
 */
#include "tervane_ui/world_explorer/map_area.hpp"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <optional>

#include "tervane_ui/world_explorer/canvas.hpp"
#include "tervane_ui/world_explorer/map_view.hpp"
#include "tervane_ui/world_explorer/select.hpp"

namespace tervane_ui::world_explorer {

namespace {

// Pixels one wheel line moves, as the map counts a wheel step.
constexpr double line_pixels = 16;

// Keys without a map meaning give nothing, which `keyPressEvent` uses to hand them on.
std::optional<MapKey> map_key(int key) {
  switch (key) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      return MapKey::ZoomIn;
    case Qt::Key_Minus:
      return MapKey::ZoomOut;
    case Qt::Key_Up:
      return MapKey::Up;
    case Qt::Key_Down:
      return MapKey::Down;
    case Qt::Key_Left:
      return MapKey::Left;
    case Qt::Key_Right:
      return MapKey::Right;
    case Qt::Key_Escape:
      return MapKey::Escape;
    default:
      return std::nullopt;
  }
}

PixelPoint point(QPointF at) { return {at.x(), at.y()}; }

}  // namespace

MapArea::MapArea(MapView& view, QWidget* parent) : QWidget(parent), view_(view) {
  setObjectName("map-area");
  setFocusPolicy(Qt::ClickFocus);
  setMouseTracking(true);
  // Qt no longer clears the background, so `paintEvent` must fill the whole rectangle itself
  // before drawing.
  setAttribute(Qt::WA_OpaquePaintEvent);
  connect(&view_, &MapView::changed, this, qOverload<>(&QWidget::update));
}

void MapArea::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Base));
  // On this path the picture is already rendered and is stretched over the widget; while it is
  // null only the base colour shows.
  if (view_.gpu) {
    if (!view_.image.isNull()) painter.drawImage(QRectF(rect()), view_.image);
  } else if (view_.viewport.width > 0 && view_.viewport.height > 0) {
    std::vector<Rectangle> highlight;
    if (auto square = selection_highlight(view_)) highlight.push_back(*square);
    Frame frame{.tiles = view_.scene_tiles(),
                .sprites = view_.sprites(),
                .rectangles = std::move(highlight),
                .centre_x = view_.camera.x,
                .centre_z = view_.camera.z,
                .scale = view_.camera.scale,
                .chunk_grid = view_.chunk_grid,
                .region_lines = view_.region_lines};
    view_.painter->paint(painter, frame, QRectF(rect()), devicePixelRatioF(), *view_.stats);
  }
  const auto routes = view_.routes();
  paint_routes(painter, routes, QRectF(rect()), view_.camera.x, view_.camera.z, view_.camera.scale);
  view_.painted();
  view_.first_frame_shown();
}

void MapArea::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  view_.layout(Bounds{0, 0, static_cast<double>(width()), static_cast<double>(height())});
}

void MapArea::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  setFocus(Qt::MouseFocusReason);
  view_.press(point(event->position()));
}

void MapArea::mouseMoveEvent(QMouseEvent* event) {
  // A move event carries no `button()`, so a drag is told from a hover by the held `buttons()`.
  view_.move(point(event->position()), (event->buttons() & Qt::LeftButton) != 0);
}

void MapArea::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  // Qt sends the release to the widget that took the press, even when the pointer has left it.
  if (rect().contains(event->position().toPoint())) {
    view_.release(point(event->position()));
  } else {
    view_.release_outside();
  }
}

void MapArea::wheelEvent(QWheelEvent* event) {
  // Without a pixel delta, one wheel notch of 120 gives 120 / 120 * 16 = 16 pixels.
  const double dy =
      event->pixelDelta().isNull() ? event->angleDelta().y() / 120.0 * line_pixels : event->pixelDelta().y();
  view_.wheel(dy, point(event->position()));
  event->accept();
}

void MapArea::keyPressEvent(QKeyEvent* event) {
  const auto key = map_key(event->key());
  // A key that is unmapped or that the view declines goes to the base class, so a parent can still
  // use it.
  if (!key || !view_.key(*key)) QWidget::keyPressEvent(event);
}

}  // namespace tervane_ui::world_explorer
