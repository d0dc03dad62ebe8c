// What the settings page tells the application and the shell, in declaration order: the saved
// preferences (the application applies them to the window), the automatic-update switch and an
// update check (for the updater), changed lists (the shell reloads its lists) and changed
// plug-ins (the shell hands them on).
#pragma once

#include <variant>
#include <vector>

#include "tervane_core/plugins/plugin_host.hpp"
#include "tervane_core/settings/preferences.hpp"

namespace tervane_ui::features::settings {

struct SettingsEvent {
  struct PreferencesSaved {
    tervane_core::settings::Preferences preferences;
  };
  struct AutoUpdateChanged {
    bool on = false;
  };
  struct CheckForUpdates {};
  struct ListsChanged {};
  struct PluginsChanged {
    std::vector<tervane_core::plugins::PluginInfo> plugins;
  };

  std::variant<PreferencesSaved, AutoUpdateChanged, CheckForUpdates, ListsChanged, PluginsChanged> value;
};

}  // namespace tervane_ui::features::settings
