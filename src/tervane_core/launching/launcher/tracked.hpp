// A tracked install: the game prepared exactly as a launch prepares it (release, files, loader)
// without starting it, its item progress shown on an activity task and every update passed on.
//
//   auto done = install_tracked(launcher, request, updates, token, tasks, lease.id());
//
// A failure is sent as `Stopped` ("launch cancelled") or `Failed` and returned as well. Blocks.
#pragma once

#include <cstdint>
#include <expected>

#include "tervane_core/activity/tasks.hpp"
#include "tervane_core/launching/launcher/runner.hpp"

namespace tervane_core::launching::launcher {

std::expected<void, LaunchServiceError> install_tracked(const Launcher& launcher, const LaunchRequest& request,
                                                        tervane_runtime::Channel<LaunchUpdate>& updates,
                                                        const tervane_transfer::CancellationToken& token,
                                                        activity::Tasks& tasks, std::uint64_t task);

}  // namespace tervane_core::launching::launcher
