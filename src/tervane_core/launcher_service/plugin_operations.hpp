// The settings page's plug-in changes on the launcher service: one setting's value, the on/off
// switch, and the defaults again. Each checks the new state against the plug-in's manifest,
// saves it in `settings.json` and hands it to the running host, all under one hold of the
// settings lock: two changes of one plug-in cannot lose each other's values, and the host never
// runs with values that were not saved.
//
//   set_plugin_value(service, "tervane.discord", "show_game", SettingValue::boolean(false));
//
// An unknown plug-in ("unknown plugin {}") or a value its setting does not accept ("invalid
// plugin setting {}") is `Plugin` and touches nothing; a failed save is `Settings` and leaves
// the host as it was. They block on the settings file: call them from a worker.
#pragma once

#include <string_view>

#include "tervane_core/error.hpp"
#include "tervane_plugin_api/plugin.hpp"

namespace tervane_core::launcher_service {

class LauncherService;

// The plug-in's stored values with this one put in place (a plug-in without a stored state
// starts from none).
Result<void> set_plugin_value(LauncherService& service, std::string_view id, std::string_view key,
                              tervane_plugin_api::plugin::SettingValue value);
// The stored values are kept as they are: values no longer declared read as defaults and do not
// stand in the way of the switch.
Result<void> set_plugin_enabled(LauncherService& service, std::string_view id, bool enabled);
// Every value back to its default; the on/off choice stays.
Result<void> reset_plugin(LauncherService& service, std::string_view id);

}  // namespace tervane_core::launcher_service
