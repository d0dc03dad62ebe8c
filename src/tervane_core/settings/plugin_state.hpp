// The saved state of one plug-in, kept in `settings.json` under "plugins" by plug-in id. The
// types and their JSON form belong to the plug-in contract; the settings store names them here.
#pragma once

#include "tervane_plugin_api/plugin.hpp"

namespace tervane_core::settings {

using tervane_plugin_api::plugin::Choice;
using tervane_plugin_api::plugin::Number;
using tervane_plugin_api::plugin::PluginState;
using tervane_plugin_api::plugin::SettingValue;
using tervane_plugin_api::plugin::Text;
using tervane_plugin_api::plugin::Toggle;

}  // namespace tervane_core::settings
