/*
 * Runs the launcher's `prepare` on the calling thread while a second thread drains a private
 * channel, so item counts can reach the task before each update moves on to the caller.
 */
#include "tervane_core/launching/launcher/tracked.hpp"

#include <thread>

namespace tervane_core::launching::launcher {

std::expected<void, LaunchServiceError> install_tracked(const Launcher& launcher, const LaunchRequest& request,
                                                        tervane_runtime::Channel<LaunchUpdate>& updates,
                                                        const tervane_transfer::CancellationToken& token,
                                                        activity::Tasks& tasks, std::uint64_t task) {
  tervane_runtime::Channel<LaunchUpdate> inner;
  std::jthread forwarder([&] {
    while (auto update = inner.recv()) {
      if (const auto* signal = std::get_if<LaunchSignal>(&update->value)) {
        if (const auto* item = std::get_if<LaunchSignal::Item>(&signal->value))
          tasks.progress(task, item->done, item->total);
      }
      // Moved only after the progress call, because `signal` and `item` point into `update`.
      updates.send(std::move(*update));
    }
  });
  auto plan = launcher.prepare(request, inner, token);
  if (!plan) {
    if (plan.error().kind() == LaunchServiceError::Kind::Cancelled) {
      inner.send(LaunchUpdate::signal(LaunchSignal::Stopped{}));
    } else {
      inner.send(LaunchUpdate::signal(LaunchSignal::Failed{plan.error().failure()}));
    }
  }
  // Ends the forwarder's `recv` loop; without it `join` would block. The failure signal has to be
  // sent before this.
  inner.close();
  forwarder.join();
  if (!plan) return std::unexpected(plan.error());
  return {};
}

}  // namespace tervane_core::launching::launcher
