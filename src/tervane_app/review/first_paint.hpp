#pragma once
// Runs a step once a widget has been painted for the first time: after the paint event, so the
// step sees the finished frame.
//
//   new FirstPaint(&program.shell(), [] { std::puts("painted"); });   // owned by the widget
//
// By default the calls the program queued before that frame run first (the review tool pictures
// the window as they leave it). `FirstPaint::Order::AtOnce` runs the step as soon as the frame is
// done, ahead of them: the start-up benchmark times the frame, not the work queued behind it.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <functional>
#include <utility>

namespace tervane_app::review {

class FirstPaint final : public QObject {
 public:
  enum class Order { AfterQueuedCalls, AtOnce };

  FirstPaint(QWidget* widget, std::function<void()> then, Order order = Order::AfterQueuedCalls)
      : QObject(widget), then_(std::move(then)), order_(order) {
    widget->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && then_) {
      watched->removeEventFilter(this);
      if (order_ == Order::AtOnce) {
        // Posted events of high priority are delivered before the normal ones already queued.
        QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::HighEventPriority);
      } else {
        QTimer::singleShot(0, watched, std::move(then_));
        then_ = nullptr;
      }
    }
    return false;
  }

  bool event(QEvent* event) override {
    if (event->type() == QEvent::User && then_) {
      auto then = std::move(then_);
      then_ = nullptr;
      then();
      return true;
    }
    return QObject::event(event);
  }

 private:
  std::function<void()> then_;
  Order order_;
};

// Prints "first-frame" and the steady clock's reading in nanoseconds, then quits: the start-up
// benchmark times the frame by the reading, not by when the line reaches it.
inline void report_first_frame_and_quit() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  std::printf("first-frame %lld\n", static_cast<long long>(std::chrono::nanoseconds(now).count()));
  std::fflush(stdout);
  QCoreApplication::quit();
}

}  // namespace tervane_app::review
