// GameSettings: the game-options operations the pages and the launch call. It binds games to
// presets; creates, copies, edits and deletes presets; reads and edits one game's options;
// applies the bound preset before a launch and records the game's changes after it; and
// carries out the user's decisions on those changes.
//
// Every operation takes the instance store's lock around its preset and option work (the
// presets and bindings live in the launcher database beside the games); operations that
// change one game's file or binding first take that game's operation lease, and release the
// store lock before the lease. Failures come back as `ServiceError::GameSettings` carrying the
// `GameSettingsError`, or `InstanceBusy` / `NoInstance` from the access registry.
//
//   auto settings = GameSettings::open(instances, layout.database());
//   auto id = settings->create_settings_preset("survival", "Shared video", {GameSettingGroup::Video});
//   settings->bind_settings_preset("creative", *id);
//   settings->apply_game_settings("creative");   // by the launch, holding the game's lease
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/error.hpp"
#include "tervane_core/game_settings/catalog.hpp"
#include "tervane_core/game_settings/records.hpp"
#include "tervane_core/storage/layout.hpp"

namespace tervane_core::storage {
class Database;
}
namespace tervane_core::instances {
class Instances;
}

namespace tervane_core::launcher_service {

namespace catalog = game_settings::catalog;
using game_settings::GameSettingsView;
using game_settings::GameSettingValue;
using game_settings::InstanceOptions;
using game_settings::KeySet;
using game_settings::SettingResolution;
using game_settings::SettingsPreset;
using game_settings::ValuesMap;

// The keys of `values` whose display group is not among `shared_groups`: the keys a preset
// made from those values holds but does not share.
KeySet unshared_keys(const ValuesMap& values, const std::vector<catalog::GameSettingGroup>& shared_groups);

class GameSettings {
 public:
  // `database` is a connection to the launcher database used only by this service and only
  // under the instance store's lock.
  GameSettings(instances::Instances& instances, std::unique_ptr<tervane_core::storage::Database> database);
  // Opens its own connection to `database_file`, which the instance store has already set up.
  [[nodiscard]] static Result<GameSettings> open(instances::Instances& instances,
                                                 const std::filesystem::path& database_file);
  [[nodiscard]] static Result<GameSettings> open(instances::Instances& instances, const storage::Layout& layout) {
    return open(instances, layout.database());
  }

  GameSettings(GameSettings&&) noexcept;
  GameSettings& operator=(GameSettings&&) noexcept;
  ~GameSettings();

  // --- Reading ---

  // Sets `busy` when the game has an operation in progress or runs; a busy view shows no
  // `recovery`.
  void mark_busy(GameSettingsView& view) const;
  // Every game's view in the store's order, each marked busy when due.
  [[nodiscard]] Result<std::vector<GameSettingsView>> all_game_settings();
  // One game's options for the editor, its view marked busy when due. No lease is taken.
  [[nodiscard]] Result<InstanceOptions> game_options(std::string_view id);
  // Every preset, ordered by name, then id.
  [[nodiscard]] Result<std::vector<SettingsPreset>> settings_presets();

  // --- One game's options ---

  // Takes the game's lease, records the game's changes, then edits the option (edit.hpp).
  [[nodiscard]] Result<void> edit_game_option(std::string_view id, std::string_view key,
                                              const std::optional<GameSettingValue>& value,
                                              const GameSettingsView& shown);
  // Binds the game to a preset, or with none makes it independently managed again.
  [[nodiscard]] Result<void> bind_settings_preset(std::string_view id, std::optional<std::int64_t> preset);
  // Records the game's changes and carries out the user's decision on the selected keys.
  [[nodiscard]] Result<void> resolve_game_settings(std::string_view id, const std::vector<std::string>& keys,
                                                   SettingResolution resolution, const GameSettingsView& shown);
  // Records the changes of a session whose end the user confirmed.
  [[nodiscard]] Result<void> recover_game_settings(std::string_view id);

  // --- The launch, which holds the game's lease ---

  // Applies the bound preset before the game starts; a failure is also kept as the binding's
  // issue.
  [[nodiscard]] Result<void> apply_game_settings(std::string_view id);
  // Records the game's changes after it exited.
  [[nodiscard]] Result<void> capture_after_exit(std::string_view id);

  // --- Presets ---

  // A new preset of the game's current options, sharing the options of `shared_groups`;
  // gives its id. The game is not bound to it.
  [[nodiscard]] Result<std::int64_t> create_settings_preset(
      std::string_view id, std::string_view name, const std::vector<catalog::GameSettingGroup>& shared_groups);
  // A copy of the preset under a new name; gives the new id.
  [[nodiscard]] Result<std::int64_t> copy_settings_preset(std::int64_t preset, std::string_view name);
  [[nodiscard]] Result<void> delete_settings_preset(std::int64_t preset);
  // Stores a changed name, values or sharing scope; the keys of a preset never change. A
  // change of scope adjusts the snapshots of bound games in the same transaction.
  [[nodiscard]] Result<void> edit_settings_preset(const SettingsPreset& update);
  // Sets one value of a preset, provided it still holds the value the user last saw.
  [[nodiscard]] Result<void> set_preset_value(std::int64_t preset, std::string_view key, const GameSettingValue& seen,
                                              const GameSettingValue& value);

 private:
  instances::Instances* instances_;
  std::unique_ptr<tervane_core::storage::Database> database_;
};

}  // namespace tervane_core::launcher_service
