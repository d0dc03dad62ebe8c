#include "tervane_core/plugins/launch.hpp"

#include <algorithm>

#include "tervane_core/plugins/plugin_host.hpp"

namespace tervane_core::plugins {
namespace {

using tervane_plugin_api::launch::LaunchEvent;
using Queue = tervane_runtime::Channel<LaunchEvent>;

bool asks_for_launch_events(const Manifest& manifest) {
  return std::ranges::any_of(manifest.permissions, [](const Permission& permission) {
    return std::holds_alternative<Permission::LaunchEvents>(permission.value);
  });
}

// One plug-in's events of one launch, strictly one call at a time: the next event is taken only
// after the call for the previous one returned or was abandoned at its deadline.
void observe_all(std::shared_ptr<const PluginHost> host, const std::string& id, Queue& queue, std::uint64_t launch) {
  while (auto event = queue.recv()) {
    // A failing observer is stopped (and its presence cleared) by the call itself; its later
    // calls are skipped. Nothing goes back to the launch.
    (void)host->call_scoped(id, std::nullopt, host->call_timeout(), launch,
                            [event = std::move(*event)](const Plugin& plugin, Context& context) -> PluginResult<bool> {
                              const auto* observer = plugin.launch_observer();
                              if (observer == nullptr) return true;
                              if (auto seen = observer->observe(context, event); !seen)
                                return std::unexpected(seen.error());
                              return true;
                            });
  }
}

}  // namespace

launch::LaunchEventSender PluginHost::launch_events() const {
  auto stream = std::make_shared<Queue>();
  const std::uint64_t number = launch::NEXT_LAUNCH.fetch_add(1, std::memory_order_relaxed);
  auto host = shared_from_this();

  // The distributor blocks on the stream, so it runs on the blocking lane like the calls.
  auto distributor = [host, stream, number]() mutable {
    std::vector<std::shared_ptr<Queue>> queues;
    for (const auto& [id, entry] : host->registry().entries) {
      if (!asks_for_launch_events(entry->manifest)) continue;
      auto queue = std::make_shared<Queue>();
      queues.push_back(queue);
      try {
        host->pool_->spawn_blocking([host, id, queue, number] { observe_all(host, id, *queue, number); });
      } catch (const std::exception&) {
        queue->close();  // the pool is shutting down: this observer sees nothing
      }
    }
    std::optional<Clock::time_point> started;
    const auto give = [&](const LaunchEvent& event) {
      for (const auto& queue : queues) queue->send(event);
    };
    while (auto event = stream->recv()) {
      if (std::holds_alternative<LaunchEvent::End>(event->value))
        started.reset();
      else
        started = host->launch_clock_();
      give(*event);
    }
    // The launch went away while its game ran: every observer still learns that it ended.
    if (started) {
      const auto played = std::chrono::duration_cast<std::chrono::seconds>(host->launch_clock_() - *started);
      give(LaunchEvent{LaunchEvent::End{static_cast<std::uint64_t>(std::max<std::int64_t>(played.count(), 0)),
                                        launch::stopped_outcome}});
    }
    for (const auto& queue : queues) queue->close();
  };
  try {
    (void)pool_->spawn_blocking(std::move(distributor));
  } catch (const std::exception&) {
    stream->close();  // no pool: events are dropped, the launch goes on
  }
  return launch::LaunchEventSender(std::move(stream), number);
}

}  // namespace tervane_core::plugins
