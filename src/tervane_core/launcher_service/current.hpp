// Current game settlement: the launcher keeps a current game (the one the home page and the
// play button use) as long as the library holds any game.
//
// `settle_current_in` runs once at start-up on the opened store; `settle_current` runs after
// every operation that adds, copies, imports, restores or rewrites games. A stored current game
// that still exists is never replaced; otherwise the most recently played game is chosen, then
// the most recently created, then the smallest id.
#pragma once

#include <span>

#include "tervane_core/context/context_hub.hpp"
#include "tervane_core/instances/instance_record.hpp"
#include "tervane_core/settings/settings_store.hpp"

namespace tervane_core::instances {
class Instances;
}

namespace tervane_core::launcher_service {

using settings::SettingsResult;
using settings::SettingsStore;
using settings::SharedSettings;

// The game to make current among `records`, or none when there are none.
const instances::InstanceRecord* best_current(std::span<const instances::InstanceRecord> records);

// Repairs the stored current game against `records`; saves only when it changes.
[[nodiscard]] SettingsResult<> settle_current_in(std::span<const instances::InstanceRecord> records,
                                                 SettingsStore& store);

// Copies the records under the store lock, releases it, and only then takes the settings lock
// when the context's current game is missing or stale. A failed save is dropped: the next
// settlement tries again.
void settle_current(instances::Instances& library, SharedSettings& settings, const context::ContextHub& hub);

}  // namespace tervane_core::launcher_service
