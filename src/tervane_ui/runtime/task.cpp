#include "tervane_ui/runtime/task.hpp"

#include <QCoreApplication>
#include <QMetaObject>

namespace tervane_ui::runtime {

void post_to_ui(std::function<void()> fn) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return;  // the application has ended: nothing waits for the answer
  QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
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
