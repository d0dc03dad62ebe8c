// What the new-game dialog asks of the core besides creating the game: the game maker's version
// catalogue, a loader's versions for a game version, and the download of a new game's files.
//
//   auto versions = game_versions(service);                          // newest first
//   auto fabric = loader_versions(service, "1.21.4", Loader::Fabric);
//   auto done = download_game_files(service, record.id);              // an activity task
//
// Nothing is cached: each call reads the source chain and fetches again. All block; run them on
// a worker thread.
#pragma once

#include <string_view>
#include <vector>

#include "tervane_core/error.hpp"
#include "tervane_core/instances/instance_record.hpp"
#include "tervane_core/minecraft/loader.hpp"
#include "tervane_core/minecraft/versions.hpp"  // the catalogue's entries
#include "tervane_transfer/cancel.hpp"

namespace tervane_core::launcher_service {

class LauncherService;

Result<std::vector<tervane_minecraft::CatalogEntry>> game_versions(
    LauncherService& service, const tervane_transfer::CancellationToken& token = {});

// Vanilla lists nothing.
Result<std::vector<minecraft::LoaderVersion>> loader_versions(LauncherService& service, std::string_view game_version,
                                                              instances::Loader loader,
                                                              const tervane_transfer::CancellationToken& token = {});

// Installs the game's files as the install task (retry `install_instance`) under the game's
// operation lease, with a new cancellation token the activity page holds; its progress is shown
// there only, the launch messages are dropped.
Result<void> download_game_files(LauncherService& service, std::string_view id);

}  // namespace tervane_core::launcher_service
