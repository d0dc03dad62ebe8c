// The world map's back end for one game: the other end of a map view's connection. Each command
// the view sends becomes a job of its own on the worker pool that asks the core (the worlds
// facade and the map plug-ins, through the launcher service) and answers with exactly one event;
// answers arrive in the order the jobs finish. Nothing is cached here between commands.
//
//   view.connect(map_connection(work, id));   // returns at once, before any command is served
//
// One loop job per connection waits for commands on the pool's blocking lane. When the view
// drops its command sender the loop aborts what still runs: tile and object tokens are
// cancelled and the event channel is closed, so no job sends after that; work a job had handed
// to the core finishes there and its result is dropped. While 128 answers wait unread, further
// jobs wait at their send.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "tervane_runtime/worker_pool.hpp"
#include "tervane_ui/world_explorer/messages.hpp"

namespace tervane_core::launcher_service {
class LauncherService;
}

namespace tervane_ui::features::game {
struct GameWork;
}

namespace tervane_ui::features::game::plugins {

// Texts made here rather than by the core.
inline constexpr std::string_view seed_unavailable_text = "saved seed unavailable";
inline constexpr std::string_view edit_failed_text = "map-edit-failed";

// On the worker pool and service of `work`. UI thread; never fails.
world_explorer::Connection map_connection(const GameWork& work, std::string id);

// The same over a pool and a service of the caller's.
world_explorer::Connection map_connection(const std::shared_ptr<tervane_runtime::WorkerPool>& pool,
                                          std::shared_ptr<tervane_core::launcher_service::LauncherService> service,
                                          std::string id);

// Map back ends whose loop still runs in this process, for tests and the shell's own checks.
std::size_t map_back_ends_serving();

// The one answer to a command, worked out on the calling thread; blocks on the core.
world_explorer::Event map_answer(tervane_core::launcher_service::LauncherService& service, const std::string& id,
                                 world_explorer::Command command);

}  // namespace tervane_ui::features::game::plugins
