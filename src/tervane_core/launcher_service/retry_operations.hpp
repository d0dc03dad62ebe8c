// Running a finished task's retry action again: the action names an operation of the launching,
// Java, content or library services, so the retry spans them.
#pragma once

#include "tervane_core/activity/retry_action.hpp"
#include "tervane_core/error.hpp"

namespace tervane_core::launcher_service {

class LauncherService;

// Runs the operation a finished task's retry action names again, with its stored inputs and
// a new cancellation token, as a new task of its own; gives that operation's error unchanged.
// The installation's progress messages are drained and dropped: the task shows the progress.
// Actions of operations this build does not have yet are refused with `Unexpected`.
Result<void> retry_task(LauncherService& service, const activity::RetryAction& action);

}  // namespace tervane_core::launcher_service
