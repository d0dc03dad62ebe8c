// The game-options engine: moves option values between a shared preset and a game's own
// `options.txt`.
//
// - `view` assembles what the options editor shows for one game;
// - `apply` runs before a launch: it writes the bound preset's shared values (with the game's
//   overrides and undecided values) into `options.txt` and keeps a snapshot of what it wrote;
// - `capture` runs after the game exits (and before every edit and apply) and records which
//   shared options the game changed, as pending changes;
// - `resolve` carries out the user's decision on selected pending or overridden options.
//
// A game without a binding is independently managed: the engine leaves its file alone.
// Every function runs while the caller holds the instance store's lock, so one game's records
// are never changed by two engine calls at once; the game itself is the other writer of the
// file and is met optimistically (document.hpp).
//
//   auto guard = instances.lock();
//   engine::apply({*guard, database}, id);            // before the launch
//   engine::capture({*guard, database}, id, true);    // after the game exited
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/game_settings/error.hpp"
#include "tervane_core/game_settings/records.hpp"

namespace tervane_core::storage {
class Database;
}
namespace tervane_core::instances {
class InstanceStore;
}

namespace tervane_core::game_settings {

// What the engine works on: the game records and folders of the instance store, and the
// launcher database that holds presets and bindings. Both are used under the store's lock.
struct GameLibrary {
  const instances::InstanceStore& store;
  tervane_core::storage::Database& database;
};

namespace engine {

[[nodiscard]] GameSettingsResult<GameSettingsView> view(GameLibrary library, std::string_view id);

// Applies the bound preset. A session that was never confirmed closed stops it with
// `SessionUnconfirmed`; a failed publication is also kept as the binding's issue. When the
// game's `options.txt` was deleted since the last session, the problem becomes the binding's
// issue, the stale snapshot is dropped and the apply goes on as for a game without a file.
[[nodiscard]] GameSettingsResult<void> apply(GameLibrary library, std::string_view id);

// Records the shared options the game changed since the last apply. Unless `confirmed` (the
// game is known to have closed), a running session stops it with `SessionUnconfirmed`. A
// problem with the file is kept as the binding's issue and returned.
[[nodiscard]] GameSettingsResult<void> capture(GameLibrary library, std::string_view id, bool confirmed);

// Carries out `resolution` for the selected keys, provided the state still matches `shown`.
[[nodiscard]] GameSettingsResult<void> resolve(GameLibrary library, std::string_view id,
                                               const std::vector<std::string>& keys, SettingResolution resolution,
                                               const GameSettingsView& shown);

}  // namespace engine

// The path of a game's `options.txt`.
std::filesystem::path options_path(const instances::InstanceStore& store, std::string_view id);

}  // namespace tervane_core::game_settings
