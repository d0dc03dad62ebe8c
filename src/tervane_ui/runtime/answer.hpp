// `answer`: the light sibling of `job` for code that started the work itself. It waits for the
// task on the UI thread and hands `apply` its value, or nothing when the task did not finish;
// a task that panicked also posts the sticky toast "common-work-stopped" with the panic's
// sentence as technical details (a cancelled one posts nothing). An error the core returned
// inside T is a value like any other.
//
//   auto task = worker.spawn([service] { return service->presets(); });
//   answer(std::move(task), this, [this](std::optional<Result<Presets>> presets) { ... });
//
// With a receiver, `apply` is dropped once the receiver has gone (the toast is still posted).
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <utility>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/runtime/task.hpp"
#include "tervane_ui/toast/toast.hpp"

namespace tervane_ui::runtime {

// The toast of a broken task, when it shows one.
std::optional<toast::Toast> stopped_toast(const JoinError& error);

template <class T>
void answer(Task<T> task, QObject* receiver, std::function<void(std::optional<T>)> apply) {
  QPointer<QObject> guard(receiver);
  bool guarded = receiver != nullptr;
  task.when_finished([task, guard, guarded, apply = std::move(apply)]() mutable {
    TaskOutcome<T> outcome = task.take();
    std::optional<T> value;
    if (outcome) {
      value = std::move(*outcome);
    } else if (auto toast = stopped_toast(outcome.error())) {
      toast::post(std::move(*toast));
    }
    if (guarded && !guard) return;
    apply(std::move(value));
  });
}

}  // namespace tervane_ui::runtime
