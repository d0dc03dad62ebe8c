/*
 * Binds the feed's background reads to the launcher service and picks which set of reads a feed
 * gets. Each read is a plain function that asks the service at the moment it is called, so a test
 * can swap one and keep the rest. Failures come back as values: worlds, servers and checks return
 * an error in place of their result, while a failed presets load travels inside the list read so
 * that the other lists still arrive.
 */
#include "tervane_ui/shell/feed/feed.hpp"

#include <chrono>
#include <utility>

#include "tervane_core/launcher_service/activity_operations.hpp"
#include "tervane_core/launcher_service/diagnostics_operations.hpp"
#include "tervane_core/launcher_service/game_settings_operations.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/launcher_service/settings_operations.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_core/worlds/operations.hpp"
#include "tervane_ui/shell/launcher_shell.hpp"

namespace tervane_ui::shell::feed {

namespace {
constexpr std::size_t finished_tasks_shown = 30;
}

Reads Reads::of(const std::shared_ptr<tervane_core::launcher_service::LauncherService>& service) {
  std::weak_ptr<tervane_core::launcher_service::LauncherService> weak = service;
  Reads reads;
  reads.lists = [service]() {
    ListsRead read;
    // One `library()` call supplies both the records and the collections, so the two come from the
    // same view.
    auto view = service->instance_library().library();
    read.records = std::move(view.instances);
    read.collections = std::move(view.collections);
    read.activity = tervane_core::launcher_service::activity_view(*service, finished_tasks_shown);
    read.settings = service->settings_operations().settings();
    auto presets = service->game_settings().settings_presets();
    // Asked only once the presets have loaded. Otherwise the default result is a filler that is
    // never looked at, because `!presets` is tested first below.
    auto games = presets ? service->game_settings().all_game_settings()
                         : tervane_core::Result<std::vector<tervane_core::game_settings::GameSettingsView>>{};
    if (!presets) {
      read.presets = std::unexpected(std::move(presets.error()));
    } else if (!games) {
      read.presets = std::unexpected(std::move(games.error()));
    } else {
      // Presets and game settings arrive as a pair: if either load fails, the reader gets the
      // error and neither list.
      read.presets = Presets{std::move(*presets), std::move(*games)};
    }
    return read;
  };
  reads.settings = [service] { return service->settings_operations().settings(); };
  reads.records = [service] { return service->instance_library().library().instances; };
  reads.places = [service](const std::string& game) -> tervane_core::Result<PlacesRead> {
    auto worlds = service->world_operations().worlds(game);
    if (!worlds) return std::unexpected(std::move(worlds.error()));
    auto servers = service->world_operations().servers(game);
    if (!servers) return std::unexpected(std::move(servers.error()));
    return PlacesRead{std::move(*worlds), std::move(*servers)};
  };
  reads.server_status = [service](const std::string& game, const std::string& address) {
    return service->world_operations().server_status(game, address);
  };
  reads.check = [service](const tervane_transfer::CancellationToken& token) -> tervane_core::Result<CheckRead> {
    auto checked = tervane_core::launcher_service::home_checks(*service, token);
    if (!checked) return std::unexpected(std::move(checked.error()));
    return CheckRead{std::move(checked->records), std::move(checked->problems)};
  };
  reads.summary = [service](const CheckRead& checked) {
    return tervane_core::launcher_service::home_summary(*service, checked.records, checked.problems);
  };
  reads.now_ms = [service]() -> std::uint64_t {
    const auto since = service->clock().wall_time().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    // A clock set before 1970 gives a negative count. Cast unsigned, -1 would become
    // 18446744073709551615, so such times read as 0.
    return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
  };
  return reads;
}

Feed::Feed(runtime::Worker given_worker, LauncherShell* given_shell, std::optional<Reads> given_reads)
    : worker(std::move(given_worker)), shell(given_shell) {
  // The initializer has moved `given_worker` away, so the body uses the member. The built-in
  // server comes from the service even when the reads are given; without a service it keeps its
  // default.
  if (worker.service) {
    built_in = {worker.service->endpoints().little_skin_api_root(), worker.service->endpoints().little_skin};
  }
  if (given_reads) {
    reads = std::move(*given_reads);
  } else if (worker.service) {
    reads = Reads::of(worker.service);
  }
}

}  // namespace tervane_ui::shell::feed
