// The settings page's view-model: `settings_view` copies what the page edits out of the launcher
// settings and turns the Java runtimes found into rows; `java_label` words one runtime in a line
// (also for a game's Java choice). Pure functions, UI thread.
//
//   auto view = settings_view(settings, java_rows, storage, layout.root(), total_memory_mb());
//   view.plugins = host.list();                       // the page fills the parts it loads apart
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tervane_core/diagnostics/disk.hpp"
#include "tervane_core/java/installations/java.hpp"
#include "tervane_core/plugins/plugin_host.hpp"
#include "tervane_core/settings/launcher_settings.hpp"
#include "tervane_minecraft/environment.hpp"

namespace tervane_ui::live {

struct JavaRow {
  std::filesystem::path path;  // the runtime's home
  std::string title;           // "Java 21.0.3"
  std::string detail;          // implementor · architecture · home, each part only when known
  bool disabled = false;
  bool downloaded = false;  // under the data folder's "runtimes": the launcher may delete it
  bool operator==(const JavaRow&) const = default;
};

struct SettingsView {
  std::optional<tervane_core::diagnostics::disk::StorageUsage> storage;
  std::optional<std::uint64_t> total_memory_mb;
  std::vector<tervane_core::plugins::PluginInfo> plugins;  // filled by the page
  tervane_core::settings::Preferences preferences;
  tervane_core::settings::LaunchTuning launch_defaults;
  std::vector<tervane_core::settings::MirrorRule> mirror_rules;
  std::vector<std::filesystem::path> java_roots;
  std::vector<JavaRow> java;
  // What each download source offers; filled by the page.
  std::vector<std::pair<tervane_core::settings::JavaSource, std::vector<std::uint32_t>>> java_offers;
  std::filesystem::path data_folder;
  std::optional<std::uint32_t> min_memory_mb;
  std::optional<std::uint32_t> max_memory_mb;
  std::optional<std::uint32_t> download_concurrency;
  bool auto_update = true;
  tervane_core::settings::JavaSource java_source = tervane_core::settings::JavaSource::Mojang;
  bool auto_install_java = true;
  bool auto_download_block_assets = true;
  tervane_core::settings::DownloadSourcePreference download_source =
      tervane_core::settings::DownloadSourcePreference::OfficialFirst;
};

SettingsView settings_view(const tervane_core::settings::LauncherSettings& settings,
                           const std::vector<tervane_core::java::installations::InstallationRow>& runtimes,
                           std::optional<tervane_core::diagnostics::disk::StorageUsage> storage,
                           const std::filesystem::path& data_folder, std::optional<std::uint64_t> total_memory_mb);

// "Java 21 · Eclipse Adoptium · x86_64", with "java-translated" when it does not run natively on
// `host` (an unknown architecture counts as native).
std::string java_label(const tervane_core::java::JavaRuntime& runtime,
                       const tervane_minecraft::HostProfile& host = tervane_minecraft::HostProfile::current());

}  // namespace tervane_ui::live
