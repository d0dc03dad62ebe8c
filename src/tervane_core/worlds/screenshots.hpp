// The screenshot operations of the `Worlds` facade share one limit: thumbnails decode whole
// pictures, so at most two are made at a time in the whole process, whatever the game.
#pragma once

#include "tervane_runtime/semaphore.hpp"

namespace tervane_core::worlds::screenshots {

// Two permits, shared by every `Worlds::screenshot_thumbnail` call.
extern tervane_runtime::Semaphore THUMBNAILS;

}  // namespace tervane_core::worlds::screenshots
