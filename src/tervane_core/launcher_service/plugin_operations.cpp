/*
 * Changes one plug-in's stored state along a single path: copy it, edit the copy, check it, save
 * it, then pass it to the running host. The public calls differ only in the edit they make and in
 * how much of the state they put up for checking.
 */
#include "tervane_core/launcher_service/plugin_operations.hpp"

#include <string>
#include <utility>

#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/plugins/plugin_host.hpp"
#include "tervane_core/settings/settings_store.hpp"

namespace tervane_core::launcher_service {
namespace {

using tervane_plugin_api::plugin::PluginState;

// Runs `change` on a copy of the stored state, checks `checked(next)`, saves and publishes,
// all while the settings lock is held.
template <class Change, class Checked>
Result<void> change_plugin(LauncherService& service, std::string_view id, Change&& change, Checked&& checked) {
  const auto& host = service.plugins();
  (void)host->list();  // the registry is read before the lock: its first build calls plug-in code
  auto store = service.settings()->lock();
  const auto& stored = store->settings().plugins;
  auto found = stored.find(std::string(id));
  PluginState next = found == stored.end() ? PluginState{} : found->second;
  change(next);
  // Only the local copy has been edited so far, so returning here needs no undoing.
  if (auto valid = host->validate_state(id, checked(next)); !valid) return valid;
  if (auto saved = store->set_plugin(id, next); !saved) return std::unexpected(ServiceError(std::move(saved.error())));
  host->set_state(std::string(id), std::move(next));
  return {};
}

PluginState as_is(const PluginState& state) { return state; }

}  // namespace

Result<void> set_plugin_value(LauncherService& service, std::string_view id, std::string_view key,
                              tervane_plugin_api::plugin::SettingValue value) {
  // The edit runs once, so the value can be moved out of the parameter. The check covers the
  // values already stored along with the new one.
  return change_plugin(
      service, id, [&](PluginState& state) { state.values.insert_or_assign(std::string(key), std::move(value)); },
      as_is);
}

Result<void> set_plugin_enabled(LauncherService& service, std::string_view id, bool enabled) {
  return change_plugin(
      service, id, [&](PluginState& state) { state.enabled = enabled; },
      [](const PluginState& state) { return PluginState{.enabled = state.enabled, .values = {}}; });
}

Result<void> reset_plugin(LauncherService& service, std::string_view id) {
  return change_plugin(
      service, id, [](PluginState& state) { state.values.clear(); }, as_is);
}

}  // namespace tervane_core::launcher_service
