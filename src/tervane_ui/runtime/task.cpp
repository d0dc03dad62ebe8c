#include "tervane_ui/runtime/task.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>
#include <atomic>
#include <deque>
#include <mutex>

namespace tervane_ui::runtime {
namespace {

// What a worker hands the UI thread waits in a queue of ours under a mutex, and the Qt event
// that wakes the UI thread carries nothing. Qt's own queue is invisible to ThreadSanitizer (the
// system's Qt is not built for it), so a functor carried inside it read as a race on every
// answer. One event per post keeps the order of delivery Qt gave before.
class UiHandOff final : public QObject {
 public:
  static UiHandOff& of(QCoreApplication& app) {
    static UiHandOff* const hand_off = [&app] {
      auto* made = new UiHandOff;  // lives as long as the process, like the application's queue
      made->moveToThread(app.thread());
      published().store(made, std::memory_order_release);
      return made;
    }();
    hand_off->serve(app);
    return *hand_off;
  }

  void post(std::function<void()> fn) {
    // Made before the queue's lock is let go, read after it is taken: the event is then ordered
    // for the sanitizer too.
    auto* wake = new QEvent(wake_up());
    {
      const std::lock_guard lock(mutex_);
      if (serving_ == nullptr) {
        delete wake;
        return;  // the application has ended: nothing waits for the answer
      }
      waiting_.push_back(std::move(fn));
    }
    QCoreApplication::postEvent(this, wake);
  }

 protected:
  bool event(QEvent* event) override {
    // The UI thread meets the hand-off through Qt's event, out of the sanitizer's sight: this
    // orders it after the making, on whichever thread posted first.
    (void)published().load(std::memory_order_acquire);
    std::function<void()> next;
    {
      const std::lock_guard lock(mutex_);
      if (event->type() != wake_up()) return QObject::event(event);
      if (waiting_.empty()) return true;
      next = std::move(waiting_.front());
      waiting_.pop_front();
    }
    next();
    return true;
  }

 private:
  static std::atomic<UiHandOff*>& published() {
    static std::atomic<UiHandOff*> made{nullptr};
    return made;
  }

  static QEvent::Type wake_up() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
  }

  // Ends with the application: what still waits is dropped unrun, as the application's own
  // queue drops its events. The calls hold what they were to use (the core's service, say),
  // which would otherwise stay held for the rest of the process.
  void serve(QCoreApplication& app) {
    {
      const std::lock_guard lock(mutex_);
      if (serving_ == &app) return;
      serving_ = &app;
    }
    QObject::connect(
        &app, &QObject::destroyed, this, [this, ended = &app] { drop(ended); }, Qt::DirectConnection);
  }

  void drop(QObject* ended) {
    std::deque<std::function<void()>> dropped;
    {
      const std::lock_guard lock(mutex_);
      if (serving_ != ended) return;
      serving_ = nullptr;
      dropped.swap(waiting_);
    }
    // Outside the lock: letting go of a call may end what it held, which may post again.
  }

  std::mutex mutex_;
  std::deque<std::function<void()>> waiting_;
  QObject* serving_ = nullptr;  // guarded by mutex_: the application served, none once it ended
};

}  // namespace

void post_to_ui(std::function<void()> fn) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return;  // the application has ended: nothing waits for the answer
  UiHandOff::of(*app).post(std::move(fn));
}

JoinError JoinError::panicked(std::exception_ptr failure) {
  // The core's conversion knows every payload that carries a text.
  return {Kind::Panicked, tervane_core::ServiceError::from_exception(failure).detail()};
}

tervane_core::ServiceError from_join(const JoinError& error) {
  if (error.kind == JoinError::Kind::Cancelled) return tervane_core::ServiceError::cancelled();
  return tervane_core::ServiceError::unexpected(error.message);
}

}  // namespace tervane_ui::runtime
