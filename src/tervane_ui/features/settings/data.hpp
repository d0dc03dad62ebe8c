// What the settings page shows, as `Settings::load` read it last: the launcher settings, the
// Java runtimes found, the plug-ins, the machine's memory, the data folder with its disk use,
// and the Java versions each download source offers. The page's Edit keys build their dialogs
// from it; a change sent from the page is written into it at once, so the next dialog starts
// from what the user last chose rather than from what was read before the change.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "tervane_core/diagnostics/disk.hpp"
#include "tervane_core/java/installations/java.hpp"
#include "tervane_core/plugins/plugin_host.hpp"
#include "tervane_core/settings/launcher_settings.hpp"

namespace tervane_ui::features::settings {

struct SettingsData {
  tervane_core::settings::LauncherSettings settings;
  std::vector<tervane_core::java::installations::InstallationRow> java;
  std::vector<tervane_core::plugins::PluginInfo> plugins;
  std::optional<std::uint64_t> total_memory_mb;
  tervane_core::diagnostics::disk::StorageUsage storage;
  std::filesystem::path data_folder;
  std::vector<tervane_core::java::installations::JavaOffer> offers;
  bool loaded = false;
};

}  // namespace tervane_ui::features::settings
