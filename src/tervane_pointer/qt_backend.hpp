// The capture's back end over Qt: the pointer's position and warps through QCursor, hiding by
// a blank override cursor, and movement from the application's mouse-move events. X11 has no
// way to detach the pointer from the mouse, so a detached pointer is moved back to where it
// was held after every movement. Only an X11 window ("xcb") is supported: offscreen and
// Wayland windows cannot place the pointer and are refused as unsupported.
//
//   auto capture = Capture::start(std::make_shared<QtBackend>(widget->windowHandle()), {}, 1.0f);
//
// UI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <functional>

#include "tervane_pointer/capture.hpp"

namespace tervane_pointer {

class QtBackend final : public QObject, public Backend {
  Q_OBJECT

 public:
  explicit QtBackend(QWindow* window);
  ~QtBackend() override;

  bool supported() const override;
  bool on_ui_thread() const override;
  std::optional<Point> position() override;
  bool install_monitor(std::function<void(float, float)> moved) override;
  void remove_monitor() override;
  bool warp(Point to) override;
  bool hide() override;
  void show() override;
  bool detach() override;
  void attach() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWindow> window_;
  std::function<void(float, float)> moved_;
  bool monitoring_ = false;
  bool hidden_ = false;
  std::optional<QPointF> last_;  // the pointer's last seen screen position
  std::optional<QPoint> held_;   // while detached: where the pointer is kept
};

}  // namespace tervane_pointer
