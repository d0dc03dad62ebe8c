// Preset and binding storage: the only code that reads and writes the tables
// `game_settings_presets` and `game_settings_bindings` of `launcher.db`.
//
// Every function runs on the open launcher database, which callers reach under the instance
// store's lock; none opens a transaction of its own, so a caller that changes a preset and
// bindings together runs the calls inside one transaction and commits them as a whole. Every
// refusal comes before the first write.
//
//   auto id = storage::save_preset(db, {.name = "Fast", .values = values});   // insert: id 0
//   auto preset = storage::preset(db, *id);
//   preset->values["fov"] = GameSettingValue::integer(90);
//   storage::save_preset(db, *preset);   // Stale when another writer raised the revision
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "tervane_core/game_settings/error.hpp"
#include "tervane_core/game_settings/records.hpp"

namespace tervane_core::storage {
class Database;
}

namespace tervane_core::game_settings::storage {

using tervane_core::storage::Database;

// Every stored preset, ordered by name (bytes), then id.
[[nodiscard]] GameSettingsResult<std::vector<SettingsPreset>> list(Database& db);

// One stored preset; "unknown preset" when none has the id.
[[nodiscard]] GameSettingsResult<SettingsPreset> preset(Database& db, std::int64_t id);

// Inserts a preset whose id is 0 (revision 1) and answers the new id, or updates the stored
// preset of that id when its revision still equals `preset.revision` (raising it by one).
// The name is trimmed and must hold 1 to 80 printable characters and be unused by any other
// preset ignoring case; the excluded keys must be keys of the values, and one key at least
// must be shared. A preset whose revision is already the highest a revision can be takes no
// update.
[[nodiscard]] GameSettingsResult<std::int64_t> save_preset(Database& db, const SettingsPreset& preset);

// Removes a preset no game is bound to.
[[nodiscard]] GameSettingsResult<void> delete_preset(Database& db, std::int64_t id);

// A game's binding, or none.
[[nodiscard]] GameSettingsResult<std::optional<Binding>> binding(Database& db, std::string_view instance);

// Stores the game's binding in place of any earlier one, or removes it when none is given.
[[nodiscard]] GameSettingsResult<void> save_binding(Database& db, std::string_view instance,
                                                    const std::optional<Binding>& binding);

}  // namespace tervane_core::game_settings::storage
