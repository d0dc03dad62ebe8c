// The facts about one game and its problem list: what `diagnose` needs (the release's Java
// needs, damaged installed files, the mods, the newest session), and the `GameFacts` the
// analyzer plug-ins receive.
//
//   auto problems = inspect::inspect(layout, record, settings, runtimes, /*check_files=*/true, mods);
//   auto facts = inspect::game_facts(layout, record, runtimes, mods);
//
// Nothing here fails: an unreadable input becomes an unknown value (no release document, no
// damaged count, no session outcome, no mods, the folder taken as present).
//
// The scan of the `mods` folder and the reading of a mod's metadata belong to the installed-
// content service; the caller passes them in as `ModScan` (none: no mods are known).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "tervane_core/diagnostics/problems.hpp"
#include "tervane_core/instances/instance_record.hpp"
#include "tervane_core/java/runtime.hpp"
#include "tervane_core/settings/launcher_settings.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_minecraft/launch.hpp"
#include "tervane_minecraft/release/release_manifest.hpp"
#include "tervane_plugin_api/analysis.hpp"

namespace tervane_core::diagnostics::inspect {

// Every item of the game folder's `mods` folder in the scan's order, with the metadata of each
// non-folder item when it could be read; empty when the folder cannot be scanned.
using ModScan = std::function<std::vector<problems::ModEntry>(const std::filesystem::path& game)>;

std::vector<problems::ModEntry> mods_with_metadata(const std::filesystem::path& game, const ModScan& scan);

// True when the selected account exists and can give a player profile.
bool account_usable(const settings::LauncherSettings& settings);

tervane_minecraft::LaunchDirectories launch_directories(const storage::Layout& layout,
                                                        const instances::InstanceRecord& record);

// The game's release document from its versions folder; none when it has no release id or the
// document cannot be read or decoded.
std::optional<tervane_minecraft::release::ReleaseManifest> release_manifest(
    const tervane_minecraft::LaunchDirectories& directories, const instances::InstanceRecord& record);

// Installed files of the release that fail their checks; none when no plan can be built.
std::optional<std::uint64_t> damaged_count(const tervane_minecraft::LaunchDirectories& directories,
                                           const tervane_minecraft::release::ReleaseManifest& release);

tervane_plugin_api::analysis::GameFacts game_facts(const storage::Layout& layout,
                                                   const instances::InstanceRecord& record,
                                                   std::span<const java::JavaRuntime> runtimes, const ModScan& scan);

std::vector<problems::Problem> inspect(const storage::Layout& layout, const instances::InstanceRecord& record,
                                       const settings::LauncherSettings& settings,
                                       std::span<const java::JavaRuntime> runtimes, bool check_files,
                                       const ModScan& scan);

}  // namespace tervane_core::diagnostics::inspect
