#include "tervane_ui/runtime/timers.hpp"

#include <QCoreApplication>
#include <QTimer>

namespace tervane_ui::runtime {

void QtTimers::after(std::chrono::milliseconds delay, std::function<void()> fn) {
  // The application as context: the call is dropped when the event loop is gone.
  QTimer::singleShot(delay, QCoreApplication::instance(), std::move(fn));
}

Timers& default_timers() {
  static QtTimers timers;
  return timers;
}

}  // namespace tervane_ui::runtime
