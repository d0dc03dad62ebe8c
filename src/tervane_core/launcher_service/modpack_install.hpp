// Installing a catalogue modpack as a new game: the chosen pack version is downloaded into a
// folder of its own under the data folder's `downloads/`, imported as a new game under the same
// activity task, and the game remembers the project it came from.
//
//   auto installed = install_modpack(service, "tervane.modrinth", "abc", std::nullopt, token);
//   if (installed && installed->manual > 0) tell_about_manual_files(installed->record.name);
//
// The task ("install_modpack") keeps a retry of the same request. Blocks; run it on a worker.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "tervane_core/error.hpp"
#include "tervane_core/instances/instance_record.hpp"
#include "tervane_transfer/cancel.hpp"

namespace tervane_core::launcher_service {

class LauncherService;

struct ModpackInstall {
  instances::InstanceRecord record;
  // Files of the pack that must be downloaded by hand on the source's website.
  std::size_t manual = 0;
};

// Without a version the one published last is taken; the pack file is gone afterwards, whatever
// the outcome.
Result<ModpackInstall> install_modpack(LauncherService& service, std::string_view source, std::string_view project,
                                       const std::optional<std::string>& version,
                                       const tervane_transfer::CancellationToken& token);

}  // namespace tervane_core::launcher_service
