/*
 * Carries out the capture's steps with Qt's cursor and an event filter on the application. Mouse
 * moves of the window become differences from `last_` and go to `moved_`; while `held_` is set the
 * cursor is then put back there. Code that places the cursor also sets `last_`, so its own jump is
 * not reported as movement.
 */
#include "tervane_pointer/qt_backend.hpp"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QThread>
#include <cmath>

namespace tervane_pointer {

QtBackend::QtBackend(QWindow* window) : window_(window) {}

QtBackend::~QtBackend() {
  remove_monitor();
  if (hidden_) show();
}

bool QtBackend::supported() const {
  return window_ != nullptr && QGuiApplication::platformName() == QStringLiteral("xcb");
}

bool QtBackend::on_ui_thread() const {
  return QGuiApplication::instance() != nullptr && QThread::currentThread() == QGuiApplication::instance()->thread();
}

std::optional<Point> QtBackend::position() {
  const QPoint at = QCursor::pos();
  return Point{static_cast<double>(at.x()), static_cast<double>(at.y())};
}

bool QtBackend::install_monitor(std::function<void(float, float)> moved) {
  if (QGuiApplication::instance() == nullptr) return false;
  moved_ = std::move(moved);
  last_ = QPointF(QCursor::pos());
  // A repeated call replaces the callback but does not install the filter again.
  if (!monitoring_) QGuiApplication::instance()->installEventFilter(this);
  monitoring_ = true;
  return true;
}

void QtBackend::remove_monitor() {
  if (monitoring_ && QGuiApplication::instance() != nullptr) QGuiApplication::instance()->removeEventFilter(this);
  monitoring_ = false;
  moved_ = nullptr;
}

bool QtBackend::warp(Point to) {
  const QPoint target(static_cast<int>(std::lround(to.x)), static_cast<int>(std::lround(to.y)));
  QCursor::setPos(target);
  last_ = QPointF(target);
  return true;
}

bool QtBackend::hide() {
  QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
  hidden_ = true;
  return true;
}

void QtBackend::show() {
  // Qt keeps override cursors on a stack, so restoring without a matching `hide` could remove one
  // set elsewhere.
  if (!hidden_) return;
  QGuiApplication::restoreOverrideCursor();
  hidden_ = false;
}

bool QtBackend::detach() {
  held_ = QCursor::pos();
  last_ = QPointF(*held_);
  return true;
}

void QtBackend::attach() { held_.reset(); }

// With the pointer held at 100,200, a move to 103,204 reports 3,4 and the cursor is put back; the
// event for 100,200 then differs by 0,0 and is not reported.
bool QtBackend::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseMove && watched == window_) {
    const QPointF at = static_cast<QMouseEvent*>(event)->globalPosition();
    if (last_ && moved_) {
      const QPointF delta = at - *last_;
      if (delta.x() != 0 || delta.y() != 0) moved_(static_cast<float>(delta.x()), static_cast<float>(delta.y()));
    }
    last_ = at;
    if (held_ && at.toPoint() != *held_) {
      QCursor::setPos(*held_);  // the move back is seen as a move too; `last_` absorbs it
      last_ = QPointF(*held_);
    }
  }
  // The base class returns false, so the window still receives the event.
  return QObject::eventFilter(watched, event);
}

}  // namespace tervane_pointer
