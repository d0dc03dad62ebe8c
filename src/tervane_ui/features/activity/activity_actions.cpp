/*
 * Carries out the requests routed to the activity page and keeps its view state. Task controls
 * reach the service only when a worker with a service is set, and otherwise do nothing. Retrying
 * and clearing run as background jobs that report back through toasts and events, while new inputs
 * and view changes end in `redraw`.
 */
#include "tervane_ui/features/activity/activity_actions.hpp"

#include <utility>
#include <variant>

#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/launcher_service/retry_operations.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/live/intent.hpp"
#include "tervane_ui/runtime/job.hpp"
#include "tervane_ui/toast/outcome.hpp"

namespace tervane_ui::features::activity {

void Activity::answer(live::LiveIntent intent, QWidget*) {
  answered_.push_back(intent.index());
  std::visit(
      [this](auto& request) {
        using R = std::decay_t<decltype(request)>;
        // The branch is chosen at compile time for each request type. A type without a branch has
        // only its index recorded.
        if constexpr (std::is_same_v<R, live::intent::CancelTask>) {
          cancel(request.task);
        } else if constexpr (std::is_same_v<R, live::intent::PauseTask>) {
          pause(request.task);
        } else if constexpr (std::is_same_v<R, live::intent::ResumeTask>) {
          resume(request.task);
        } else if constexpr (std::is_same_v<R, live::intent::ClearFinished>) {
          clear_finished();
        } else if constexpr (std::is_same_v<R, live::intent::RetryTask>) {
          retry(std::move(request.action));
        }
      },
      intent);
}

// Returns whether the inputs differed; equal ones are dropped without a redraw.
bool Activity::set_inputs(ActivityInputs inputs) {
  if (same_inputs(inputs_, inputs)) return false;
  inputs_ = std::move(inputs);
  redraw();
  return true;
}

void Activity::apply_view_intent(ViewIntent intent) {
  if (intent.kind == 1) {
    tab_ = static_cast<std::size_t>(intent.value);
  } else if (intent.kind == 2) {
    // A toggle: `erase` returns 0 for an absent value, which is then inserted. Sending 5 twice
    // expands it and collapses it again.
    if (!expanded_.erase(intent.value)) expanded_.insert(intent.value);
  }
  redraw();
}

// The methods below check this first, because `worker().service` may be null.
bool Activity::board_ready() const { return has_worker() && worker().service != nullptr; }

void Activity::cancel(std::uint64_t task) {
  // The cancelled operation ends its own task; the next reload shows it.
  if (board_ready()) worker().service->tasks().cancel(task);
}

void Activity::pause(std::uint64_t task) {
  if (!board_ready()) return;
  worker().service->tasks().pause(task);
  emit event(ActivityEvent::ListsChanged);
}

void Activity::resume(std::uint64_t task) {
  if (!board_ready()) return;
  worker().service->tasks().resume(task);
  emit event(ActivityEvent::ListsChanged);
}

void Activity::retry(tervane_core::activity::RetryAction action) {
  if (!board_ready()) return;
  // The job owns its copy of the service handle and the action, since it runs apart from this
  // call.
  runtime::job(
      worker(), this, [](Activity& self) { emit self.event(ActivityEvent::ListsChanged); },
      toast::Toast::info(std::string(i18n::text("activity-retry-started"))),
      [service = worker().service, action = std::move(action)] {
        return tervane_core::launcher_service::retry_task(*service, action);
      },
      [](Activity& self, tervane_core::Result<void> result) {
        toast::post(toast::outcome(
            std::move(result), [] { return std::string(i18n::text("activity-retry-ok")); },
            std::string(i18n::text("activity-retry-failed"))));
        // Sent after a failed retry as well as a successful one.
        emit self.event(ActivityEvent::InstalledChanged);
      });
}

void Activity::clear_finished() {
  if (!board_ready()) return;
  runtime::job(
      worker(), this, {}, std::nullopt, [service = worker().service] { return service->tasks().clear_finished(); },
      [](Activity& self, tervane_core::Result<void> result) {
        // Success shows no toast; the lists are reloaded either way.
        if (!result) {
          toast::post(toast::Toast::error(std::string(i18n::text("activity-clear-failed")))
                          .technical(result.error().message()));
        }
        emit self.event(ActivityEvent::ListsChanged);
      });
}

void Activity::redraw() {
  // Counted before the signal, so a listener already sees the new number.
  ++redraws_;
  emit changed();
}

}  // namespace tervane_ui::features::activity
