#pragma once
// Runs a step once a widget has been painted for the first time: after the paint event, so the
// step sees the finished frame.
//
//   new FirstPaint(&program.shell(), [] { std::puts("painted"); });   // owned by the widget

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <utility>

namespace tervane_app::review {

class FirstPaint final : public QObject {
 public:
  FirstPaint(QWidget* widget, std::function<void()> then) : QObject(widget), then_(std::move(then)) {
    widget->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && then_) {
      watched->removeEventFilter(this);
      QTimer::singleShot(0, watched, std::move(then_));
      then_ = nullptr;
    }
    return false;
  }

 private:
  std::function<void()> then_;
};

}  // namespace tervane_app::review
