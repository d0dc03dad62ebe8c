#include "tervane_ui/features/game/plugins/map_connection.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/launcher_service/map_operations.hpp"
#include "tervane_ui/features/game/load.hpp"

namespace tervane_ui::features::game::plugins {

namespace {

namespace core = tervane_core::launcher_service;
namespace command = world_explorer::command;
namespace event = world_explorer::event;
using world_explorer::Command;
using world_explorer::Event;
using world_explorer::MapFailure;
using world_explorer::WorldContext;
using world_explorer::WorldMapContext;

template <class T>
using Answer = std::expected<T, std::string>;

// A service failure crosses to the view as its sentence only.
template <class T>
Answer<T> sentence(tervane_core::Result<T> result) {
  if (!result) return std::unexpected(std::string(result.error().message()));
  return std::move(*result);
}

event::Annotations listed(core::LauncherService& service, const std::string& id, WorldContext world) {
  auto list = sentence(core::map_annotations(service, id, world.world, world.dimension));
  return event::Annotations{std::move(world), std::move(list)};
}

Event answer(core::LauncherService& service, const std::string& id, command::Open&&) {
  auto providers = core::map_providers(service);
  auto contexts = sentence(core::map_contexts(service, id));
  if (!contexts) return event::Catalog{std::unexpected(std::move(contexts.error()))};
  return event::Catalog{event::CatalogAnswer{std::move(*contexts), std::move(providers)}};
}

Event answer(core::LauncherService& service, const std::string& id, command::Annotations&& asked) {
  return listed(service, id, std::move(asked.world));
}

Event answer(core::LauncherService& service, const std::string& id, command::SaveAnnotation&& asked) {
  if (auto put = core::put_map_annotation(service, id, asked.annotation); !put)
    return event::Annotations{std::move(asked.world), std::unexpected(std::string(put.error().message())), true};
  auto list = listed(service, id, std::move(asked.world));
  list.answers_save = true;
  return list;
}

Event answer(core::LauncherService& service, const std::string& id, command::DeleteAnnotation&& asked) {
  // Whether a row went is not passed on: an id already gone answers with the list like any other.
  if (auto removed = core::remove_map_annotation(service, id, asked.id); !removed)
    return event::Annotations{std::move(asked.world), std::unexpected(std::string(removed.error().message()))};
  return listed(service, id, std::move(asked.world));
}

Event answer(core::LauncherService& service, const std::string& id, command::SaveSeed&& asked) {
  if (auto saved = core::save_map_seed(service, id, asked.seed, asked.version); !saved)
    return event::SeedSaved{std::unexpected(std::string(saved.error().message()))};
  auto contexts = sentence(core::map_contexts(service, id));
  if (!contexts) return event::SeedSaved{std::unexpected(std::move(contexts.error()))};
  const world_explorer::WorldId wanted{world_explorer::WorldId::Seed{asked.seed, asked.version}};
  for (const auto& context : *contexts) {
    if (context.context.world != wanted) continue;
    WorldContext world = context.context;
    return event::SeedSaved{event::SeedWorld{std::move(*contexts), std::move(world)}};
  }
  return event::SeedSaved{std::unexpected(std::string(seed_unavailable_text))};
}

Event answer(core::LauncherService& service, const std::string& id, command::Tile&& asked) {
  auto key = asked.request.key;
  auto reply = core::map_tile(service, id, asked.request, std::move(asked.token));
  return event::Tile{std::move(key), asked.generation, std::move(reply)};
}

Event answer(core::LauncherService& service, const std::string&, command::Overlays&& asked) {
  auto overlays = core::map_overlays(service, asked.world);
  return event::Overlays{std::move(asked.world), std::move(overlays)};
}

Event answer(core::LauncherService& service, const std::string& id, command::LinkXaero&& asked) {
  if (auto linked = core::link_map_xaero(service, id, asked.world, asked.folder); !linked)
    return event::Contexts{std::unexpected(std::string(linked.error().message()))};
  return event::Contexts{sentence(core::map_contexts(service, id))};
}

Event answer(core::LauncherService& service, const std::string& id, command::Edit&& asked) {
  auto applied = core::map_apply(service, id, asked.plugin, asked.edit);
  if (applied) return event::Edited{std::nullopt};
  // Failures with a text are message ids ("map-edit-running", "map-edit-conflict") or the host's
  // own words; one without (off, cancelled, stopped) reads as a failed save.
  if (applied.error().kind == MapFailure::Kind::Failed) return event::Edited{std::move(applied.error().message)};
  return event::Edited{std::string(edit_failed_text)};
}

Event answer(core::LauncherService& service, const std::string& id, command::CheckEditable&&) {
  return event::Editable{core::map_can_edit(service, id)};
}

Event answer(core::LauncherService& service, const std::string& id, command::Objects&& asked) {
  auto objects = core::map_objects(service, id, asked.plugin, asked.request, std::move(asked.token));
  return event::Objects{std::move(asked.key), asked.generation, std::move(objects)};
}

// The token a running job is aborted through: the view's own for tiles and objects. The other
// commands have nothing in the core to stop; their answers are dropped at the closed channel.
std::optional<tervane_transfer::CancellationToken> abort_token(const Command& command) {
  if (const auto* tile = std::get_if<command::Tile>(&command)) return tile->token;
  if (const auto* objects = std::get_if<command::Objects>(&command)) return objects->token;
  return std::nullopt;
}

// What the loop and its jobs share: the running jobs' tokens, to abort them at the end.
class TaskSet {
 public:
  std::uint64_t add(std::optional<tervane_transfer::CancellationToken> token) {
    std::lock_guard guard(lock_);
    const auto ticket = next_++;
    if (token) running_.emplace(ticket, std::move(*token));
    return ticket;
  }
  void finished(std::uint64_t ticket) {
    std::lock_guard guard(lock_);
    running_.erase(ticket);
  }
  void abort_all() {
    std::map<std::uint64_t, tervane_transfer::CancellationToken> running;
    {
      std::lock_guard guard(lock_);
      running.swap(running_);
    }
    for (auto& [ticket, token] : running) token.cancel();
  }

 private:
  std::mutex lock_;
  std::uint64_t next_ = 0;
  std::map<std::uint64_t, tervane_transfer::CancellationToken> running_;
};

// How often a loop with no command looks whether its pool is shutting down.
constexpr auto pool_look = std::chrono::milliseconds(250);

std::atomic<std::size_t> serving{0};

// Counts a loop from its first line to its last.
class Serving {
 public:
  Serving() { serving.fetch_add(1); }
  ~Serving() { serving.fetch_sub(1); }
  Serving(const Serving&) = delete;
  Serving& operator=(const Serving&) = delete;
};

void serve(const std::weak_ptr<tervane_runtime::WorkerPool>& weak_pool,
           const std::shared_ptr<core::LauncherService>& service, const std::string& id,
           const world_explorer::BackEndEnds& ends) {
  const Serving counted;
  auto tasks = std::make_shared<TaskSet>();
  for (;;) {
    auto next = ends.commands->recv_for(pool_look);
    if (!next) {
      if (ends.commands->is_finished()) break;
      // A pool that is shutting down waits for its running jobs; this one would never end.
      auto pool = weak_pool.lock();
      if (!pool || pool->is_shut_down()) break;
      continue;
    }
    // What was still queued when the view left is aborted at once, never started; its token
    // is cancelled as a running job's is, so whatever waits on it ends too.
    if (ends.commands->is_closed()) {
      if (auto token = abort_token(*next)) token->cancel();
      continue;
    }
    auto pool = weak_pool.lock();
    if (!pool) break;
    const auto ticket = tasks->add(abort_token(*next));
    try {
      (void)pool->spawn([service, id, tasks, ticket, events = ends.events, command = std::move(*next)]() mutable {
        try {
          auto event = map_answer(*service, id, std::move(command));
          (void)events.send(std::move(event));  // a closed channel drops it
        } catch (...) {
          // A job that fails unexpectedly ends without an answer; the view is not told.
        }
        tasks->finished(ticket);
      });
    } catch (const std::exception&) {
      tasks->finished(ticket);  // the pool is shutting down: the command goes unanswered
    }
  }
  // Close first: a job finishing from now on finds the channel shut and sends nothing.
  ends.events.channel()->close();
  tasks->abort_all();
}

}  // namespace

std::size_t map_back_ends_serving() { return serving.load(); }

Event map_answer(core::LauncherService& service, const std::string& id, Command command) {
  return std::visit([&](auto&& asked) { return answer(service, id, std::forward<decltype(asked)>(asked)); },
                    std::move(command));
}

world_explorer::Connection map_connection(const std::shared_ptr<tervane_runtime::WorkerPool>& pool,
                                          std::shared_ptr<core::LauncherService> service, std::string id) {
  auto [connection, ends] = world_explorer::make_connection();
  try {
    // The loop only waits, so it takes a thread of the blocking lane rather than a worker.
    // It holds the pool weakly: a pool it kept alive could never be shut down.
    (void)pool->spawn_blocking([weak = std::weak_ptr(pool), service = std::move(service), id = std::move(id),
                                ends = std::move(ends)] { serve(weak, service, id, ends); });
  } catch (const std::exception&) {
    // A pool that is shutting down: the back-end ends go with the job and the view sees the
    // event channel close.
  }
  return std::move(connection);
}

world_explorer::Connection map_connection(const GameWork& work, std::string id) {
  return map_connection(work.worker.pool, work.worker.service, std::move(id));
}

}  // namespace tervane_ui::features::game::plugins
