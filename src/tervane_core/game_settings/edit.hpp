// Option editing: reading one game's options for the options editor (`options`) and changing
// one option of one game (`edit_option`).
//
// A game that follows a preset keeps its own value for a shared option as an override in its
// binding, written into `options.txt` at the next launch; every other option is written
// straight into the file. Both run under the instance store's lock; the caller of
// `edit_option` also holds the game's operation lease and has run a capture first, so that
// changes the game made are recorded before the edit.
//
//   auto shown = edit::options(library, id)->view;
//   edit::edit_option(library, id, "fov", GameSettingValue::integer(90), shown);
//   edit::edit_option(library, id, "fov", std::nullopt, shown);   // follow the preset again
#pragma once

#include <optional>
#include <string_view>

#include "tervane_core/game_settings/engine.hpp"

namespace tervane_core::game_settings::edit {

// Whether the editor reads options for this game version: 1.16 to 1.20 and 26.1, 26.2 with
// any patch, 1.21.0 to 1.21.11, and 26.3.0.
bool supported_version(std::string_view game_version);

// The game's view, version and options as the editor shows them. A file that cannot be read
// is shown as `Unreadable` with the reason; the call itself succeeds.
[[nodiscard]] GameSettingsResult<InstanceOptions> options(GameLibrary library, std::string_view id);

// Sets `key` to `value`, or with no value makes a shared option follow the preset again,
// provided the state still matches the view the user was shown.
[[nodiscard]] GameSettingsResult<void> edit_option(GameLibrary library, std::string_view id, std::string_view key,
                                                   const std::optional<GameSettingValue>& value,
                                                   const GameSettingsView& shown);

// "value is not valid for this game version".
GameSettingsError invalid_value();

// Records that the user decided on `key`: its pending change goes, and the snapshot takes the
// change's value as the accepted state of the file, so the next capture does not report it.
void settle(Binding& binding, std::string_view key);

}  // namespace tervane_core::game_settings::edit
