// Putting a game's files in place without starting it: installing a game, repairing it, and
// switching it to another game version or loader. Each runs under the game's operation lease as
// one activity task with a retry action, on the launch's own installation pass.
//
//   tervane_runtime::Channel<launcher::LaunchUpdate> updates;   // drained by the caller
//   auto done = install_instance(parts, tasks, "survival", token, updates);
//
// The record changes only once the installation succeeded; a failed or cancelled run leaves the
// installed flag, game version and loader as they were. Calls block; run them on a worker.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tervane_core/error.hpp"
#include "tervane_core/instances/instance_record.hpp"
#include "tervane_core/launching/launcher/runner.hpp"
#include "tervane_runtime/channel.hpp"
#include "tervane_transfer/cancel.hpp"

namespace tervane_core::activity {
class Tasks;
}

namespace tervane_core::launching {

struct LaunchParts;

// "Fabric 0.16.10", or the loader's name alone ("Vanilla") without a version.
std::string loader_text(instances::Loader loader, const std::optional<std::string>& version);

// Installs what the game needs to start and marks it installed, as an "install_game" task.
Result<void> install_instance(const LaunchParts& parts, activity::Tasks& tasks, std::string_view id,
                              const tervane_transfer::CancellationToken& token,
                              tervane_runtime::Channel<launcher::LaunchUpdate>& updates);

// The same pass on an installed game, as a "repair_game" task; notes "repaired" in its history.
Result<void> repair_instance(const LaunchParts& parts, activity::Tasks& tasks, std::string_view id,
                             const tervane_transfer::CancellationToken& token,
                             tervane_runtime::Channel<launcher::LaunchUpdate>& updates);

// Installs the new setup first, then stores it (as a "change_version" task) and notes the change
// in the game's history; gives the stored record. The loader version is ignored for vanilla.
Result<instances::InstanceRecord> change_runtime(const LaunchParts& parts, activity::Tasks& tasks, std::string_view id,
                                                 std::string_view game_version, instances::Loader loader,
                                                 const std::optional<std::string>& loader_version,
                                                 const tervane_transfer::CancellationToken& token,
                                                 tervane_runtime::Channel<launcher::LaunchUpdate>& updates);

}  // namespace tervane_core::launching
