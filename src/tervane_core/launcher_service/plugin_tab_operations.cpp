/*
 * Answers for a game page's plug-in tabs by turning the game's id into its record and folder and
 * then asking the plug-in host. An id without a record ends each call with that error before the
 * host is asked. Only the listing gathers facts about the game; a view or an action names its
 * plug-in directly.
 */
#include "tervane_core/launcher_service/plugin_tab_operations.hpp"

#include <utility>

#include "tervane_core/diagnostics/reports.hpp"
#include "tervane_core/instances/access.hpp"
#include "tervane_core/java/installations/java.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/plugins/plugin_host.hpp"
#include "tervane_core/storage/layout.hpp"

namespace tervane_core::launcher_service {

Result<std::vector<plugins::tabs::PluginTab>> plugin_tabs(LauncherService& service, std::string_view id) {
  const auto environment = service.java()->environment();
  auto record = service.instances().record(id);
  if (!record) return std::unexpected(std::move(record.error()));
  // The facts are what each plug-in's tab looks at to decide whether it appears. They take in the
  // known Java runtimes, and a failure to gather them is returned as the call's error.
  auto facts = service.diagnostics().game_facts(*record, environment.runtimes);
  if (!facts) return std::unexpected(std::move(facts.error()));
  return service.plugins()->tabs(*facts, service.layout().game(record->id));
}

Result<std::optional<tervane_plugin_api::view::View>> plugin_view(LauncherService& service, std::string_view id,
                                                                  std::string_view plugin) {
  auto record = service.instances().record(id);
  if (!record) return std::unexpected(std::move(record.error()));
  return service.plugins()->tab_view(plugin, record->id, service.layout().game(record->id));
}

Result<std::optional<std::vector<plugins::tabs::PluginEffect>>> plugin_action(LauncherService& service,
                                                                              std::string_view id,
                                                                              std::string_view plugin,
                                                                              std::string_view action) {
  auto record = service.instances().record(id);
  if (!record) return std::unexpected(std::move(record.error()));
  // The host gets the game's folder along with its id, so that paths the plug-in names can be
  // resolved within that game.
  return service.plugins()->tab_action(plugin, record->id, service.layout().game(record->id), action);
}

}  // namespace tervane_core::launcher_service
