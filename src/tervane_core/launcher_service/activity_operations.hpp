// The activity page's snapshot: the task board read together with the network's traffic.
#pragma once

#include <cstddef>

#include "tervane_core/activity/tasks.hpp"

namespace tervane_core::launcher_service {

class LauncherService;

// Running tasks, the newest `limit` finished ones, and the shared connection budget's traffic
// read just before.
activity::ActivityView activity_view(LauncherService& service, std::size_t limit);

}  // namespace tervane_core::launcher_service
