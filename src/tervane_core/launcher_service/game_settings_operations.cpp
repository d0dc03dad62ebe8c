/*
 * Carries out the game-settings operations by joining the instance store and the launcher database
 * into a GameLibrary and passing it to the engine, edit and storage functions. The store's lock
 * also guards the database connection, so even operations that touch presets alone take it. Where
 * an operation needs a game's lease, it reserves that first and locks second; the locals are
 * destroyed in reverse, which gives back the lock before the lease. Errors of the settings code
 * are turned into ServiceError by refuse or lifted. Changing a preset can also rewrite the
 * bindings of its games, and those writes share one transaction.
 */
#include "tervane_core/launcher_service/game_settings_operations.hpp"

#include <algorithm>

#include "tervane_core/game_settings/document.hpp"
#include "tervane_core/game_settings/edit.hpp"
#include "tervane_core/game_settings/engine.hpp"
#include "tervane_core/game_settings/storage.hpp"
#include "tervane_core/instances/access.hpp"
#include "tervane_core/lifted.hpp"
#include "tervane_core/storage/sqlite.hpp"

namespace tervane_core::launcher_service {

using tervane_core::game_settings::Binding;
using tervane_core::game_settings::GameLibrary;
using tervane_core::game_settings::GameSettingValue;
using tervane_core::game_settings::GameSettingsError;
using tervane_core::game_settings::GameSettingsResult;
using tervane_core::game_settings::GameSettingsView;
using tervane_core::game_settings::InstanceOptions;
using tervane_core::game_settings::KeySet;
using tervane_core::game_settings::SettingResolution;
using tervane_core::game_settings::SettingsPreset;
using tervane_core::game_settings::ValuesMap;
using tervane_core::game_settings::options_path;
using tervane_core::game_settings::read_values;
namespace edit = tervane_core::game_settings::edit;
namespace engine = tervane_core::game_settings::engine;
namespace {

// Gives back a bare std::unexpected, which converts to a Result of any value type, so functions
// with different results can share it.
std::unexpected<ServiceError> refuse(GameSettingsError error) {
  return std::unexpected(ServiceError(std::move(error)));
}

// Takes the game's lease, then the store's lock, records what the game changed in its file
// since the last apply (a session awaiting confirmation refuses), and only then runs `then`,
// so that the user's decision meets the file as it is. The lock goes before the lease.
template <class Then>
Result<void> after_capture(instances::Instances& instances, tervane_core::storage::Database& database,
                           std::string_view id, Then then) {
  auto lease = instances.reserve(id);
  if (!lease) return std::unexpected(lease.error());
  auto store = instances.lock();
  const GameLibrary library{*store, database};
  // With false, a session whose end is not confirmed makes the capture fail and `then` never runs.
  // recover_game_settings and capture_after_exit pass true instead, since there the end of the
  // session is known.
  if (auto captured = engine::capture(library, id, false); !captured) return refuse(std::move(captured.error()));
  return lifted(then(library));
}

// Drops the values, so that two sets of options can be compared by their keys alone.
KeySet keys_of(const ValuesMap& values) {
  KeySet keys;
  for (const auto& [key, value] : values) keys.insert(key);
  return keys;
}

}  // namespace

// With no shared groups every key comes back, and with all groups of the values listed the result
// is empty. create_settings_preset relies on the first case to notice a preset that would share
// nothing.
KeySet unshared_keys(const ValuesMap& values, const std::vector<catalog::GameSettingGroup>& shared_groups) {
  KeySet keys;
  for (const auto& [key, value] : values) {
    if (std::find(shared_groups.begin(), shared_groups.end(), catalog::game_setting_group(key)) ==
        shared_groups.end()) {
      keys.insert(key);
    }
  }
  return keys;
}

// Keeps a pointer to the instances without owning them, so they must outlive this object; the
// database connection is owned. A pointer, unlike a reference, can be reassigned, which the
// defaulted move assignment needs.
GameSettings::GameSettings(instances::Instances& instances, std::unique_ptr<tervane_core::storage::Database> database)
    : instances_(&instances), database_(std::move(database)) {}

// Defaulted here and not in the header, where Database is only declared: destroying the unique_ptr
// needs the complete type. After a move the source has no database left, so its operations must
// not be called.
GameSettings::GameSettings(GameSettings&&) noexcept = default;
GameSettings& GameSettings::operator=(GameSettings&&) noexcept = default;
GameSettings::~GameSettings() = default;

Result<GameSettings> GameSettings::open(instances::Instances& instances, const std::filesystem::path& database_file) {
  auto database = tervane_core::storage::Database::open(database_file);
  if (!database) return refuse(GameSettingsError::database(database.error().message()));
  return GameSettings(instances, std::make_unique<tervane_core::storage::Database>(std::move(*database)));
}

// Recovery is only ever cleared here, never set, so a view that was not offering it stays as it
// was. Takes no lock itself; the callers in this class hold the store's lock.
void GameSettings::mark_busy(GameSettingsView& view) const {
  view.busy = instances_->is_busy(view.instance);
  if (view.busy) view.recovery = false;
}

// The lock is held for the whole loop, so the views describe one state of the store. A single view
// that cannot be made fails the entire call, and no partial list is returned.
Result<std::vector<GameSettingsView>> GameSettings::all_game_settings() {
  auto store = instances_->lock();
  std::vector<GameSettingsView> views;
  for (const auto& record : store->instances()) {
    auto view = engine::view({*store, *database_}, record.id);
    if (!view) return refuse(std::move(view.error()));
    mark_busy(*view);
    views.push_back(std::move(*view));
  }
  return views;
}

Result<InstanceOptions> GameSettings::game_options(std::string_view id) {
  auto store = instances_->lock();
  // Checked first, so an unknown id is reported as NoInstance and not as whatever error the
  // settings code would give.
  if (store->get(id) == nullptr) return std::unexpected(ServiceError::no_instance(std::string(id)));
  auto options = edit::options({*store, *database_}, id);
  if (!options) return refuse(std::move(options.error()));
  mark_busy(options->view);
  return std::move(*options);
}

Result<std::vector<SettingsPreset>> GameSettings::settings_presets() {
  // The store itself is not read; its lock is taken because it guards the database connection.
  auto store = instances_->lock();
  return lifted(game_settings::storage::list(*database_));
}

Result<void> GameSettings::edit_game_option(std::string_view id, std::string_view key,
                                            const std::optional<GameSettingValue>& value,
                                            const GameSettingsView& shown) {
  // The lambda captures by reference, which is fine because after_capture runs it before returning
  // and does not keep it.
  return after_capture(*instances_, *database_, id,
                       [&](GameLibrary library) { return edit::edit_option(library, id, key, value, shown); });
}

Result<void> GameSettings::bind_settings_preset(std::string_view id, std::optional<std::int64_t> preset) {
  auto lease = instances_->reserve(id);
  if (!lease) return std::unexpected(lease.error());
  auto store = instances_->lock();
  if (store->get(id) == nullptr) return std::unexpected(ServiceError::no_instance(std::string(id)));

  auto binding = game_settings::storage::binding(*database_, id);
  if (!binding) return refuse(std::move(binding.error()));
  // Comes before the unbinding below, so neither switching nor unbinding is possible while a
  // session is active. Its changes are still to be recorded against the binding that would be
  // lost.
  if (*binding && (*binding)->snapshot && (*binding)->snapshot->active) {
    return refuse(GameSettingsError::session_unconfirmed());
  }
  if (!preset) return lifted(game_settings::storage::save_binding(*database_, id, std::nullopt));
  // Pending changes block a switch but not an unbinding, which has already returned above. The
  // test also precedes the one for an unchanged preset, so naming the current preset is refused
  // too while changes are pending.
  if (*binding && !(*binding)->pending.empty()) {
    return refuse(GameSettingsError::invalid("resolve pending changes before switching preset"));
  }
  auto stored = game_settings::storage::preset(*database_, *preset);
  if (!stored) return refuse(std::move(stored.error()));
  // Binding to the current preset again writes nothing, so the stored snapshot and issue survive;
  // the fresh Binding below would replace them. The preset was loaded first, so a missing one is
  // an error even here.
  if (*binding && (*binding)->preset == *preset) return {};
  return lifted(game_settings::storage::save_binding(*database_, id, Binding{.preset = *preset}));
}

Result<void> GameSettings::resolve_game_settings(std::string_view id, const std::vector<std::string>& keys,
                                                 SettingResolution resolution, const GameSettingsView& shown) {
  return after_capture(*instances_, *database_, id,
                       [&](GameLibrary library) { return engine::resolve(library, id, keys, resolution, shown); });
}

// Makes the same capture call as capture_after_exit, but starts from a user's request and not from
// the launch, so it has to reserve the game itself.
Result<void> GameSettings::recover_game_settings(std::string_view id) {
  auto lease = instances_->reserve(id);
  if (!lease) return std::unexpected(lease.error());
  auto store = instances_->lock();
  return lifted(engine::capture({*store, *database_}, id, true));
}

// Takes no lease, as the launch that calls it already holds the game's. On failure the message
// goes into the binding's issue, if the game has a binding, and the caller still gets the original
// error.
Result<void> GameSettings::apply_game_settings(std::string_view id) {
  auto store = instances_->lock();
  auto applied = engine::apply({*store, *database_}, id);
  if (applied) return {};
  // Kept for the game page; a failure to keep it must not hide the apply's own failure.
  if (auto binding = game_settings::storage::binding(*database_, id); binding && *binding) {
    (*binding)->issue = applied.error().message();
    (void)game_settings::storage::save_binding(*database_, id, **binding);
  }
  // The error is moved out last, because its message is read for the issue just above.
  return refuse(std::move(applied.error()));
}

// Runs under the launch's lease, like apply_game_settings, and so takes the store's lock alone.
Result<void> GameSettings::capture_after_exit(std::string_view id) {
  auto store = instances_->lock();
  return lifted(engine::capture({*store, *database_}, id, true));
}

Result<std::int64_t> GameSettings::create_settings_preset(std::string_view id, std::string_view name,
                                                          const std::vector<catalog::GameSettingGroup>& shared_groups) {
  // The lease keeps other operations that reserve the game away while its options file is being
  // read.
  auto lease = instances_->reserve(id);
  if (!lease) return std::unexpected(lease.error());
  auto store = instances_->lock();
  const instances::InstanceRecord* record = store->get(id);
  if (record == nullptr) return std::unexpected(ServiceError::no_instance(std::string(id)));

  auto values = read_values(options_path(*store, id), record->game_version);
  if (!values) return refuse(std::move(values.error()));
  KeySet excluded = unshared_keys(*values, shared_groups);
  // If 2 of 3 values are unshared, one is left to share and the preset is stored; with 3 of 3 it
  // is refused. A file without any values gives 0 of 0 and is refused the same way.
  if (excluded.size() == values->size()) {
    return refuse(GameSettingsError::invalid("no supported preferences in the selected groups"));
  }
  // The unshared values are stored as well, with their keys in excluded, so a later change of
  // scope can share them without reading the game again. The keys were collected above, before the
  // values are moved.
  return lifted(game_settings::storage::save_preset(
      *database_,
      SettingsPreset{.name = std::string(name), .values = std::move(*values), .excluded = std::move(excluded)}));
}

// Takes over the values and the excluded keys but not the id, so the copy is saved as a new
// preset. Games bound to the original stay with it.
Result<std::int64_t> GameSettings::copy_settings_preset(std::int64_t preset, std::string_view name) {
  auto store = instances_->lock();
  auto stored = game_settings::storage::preset(*database_, preset);
  if (!stored) return refuse(std::move(stored.error()));
  return lifted(game_settings::storage::save_preset(
      *database_, SettingsPreset{.name = std::string(name), .values = stored->values, .excluded = stored->excluded}));
}

Result<void> GameSettings::delete_settings_preset(std::int64_t preset) {
  auto store = instances_->lock();
  return lifted(game_settings::storage::delete_preset(*database_, preset));
}

// Works in two phases: first it checks the update and prepares the changed bindings in memory,
// then it writes everything in one transaction. A refusal in the first phase therefore leaves the
// database untouched.
Result<void> GameSettings::edit_settings_preset(const SettingsPreset& update) {
  auto store = instances_->lock();
  auto stored = game_settings::storage::preset(*database_, update.id);
  if (!stored) return refuse(std::move(stored.error()));
  // Equal key sets also guarantee that the lookup with at() in the loop below finds every key and
  // cannot throw.
  if (keys_of(update.values) != keys_of(stored->values)) {
    return refuse(GameSettingsError::invalid("options cannot be added to or removed from a preset"));
  }
  for (const auto& [key, value] : update.values) {
    // Values are validated only where they differ from the stored ones, so an old value that no
    // longer passes does not block renaming the preset or editing another option.
    if (stored->values.at(key) != value && !catalog::valid(key, value)) {
      return refuse(GameSettingsError::invalid("value is not valid for this option"));
    }
  }

  std::vector<std::pair<std::string, Binding>> bindings;
  // A new name or new values leave the bindings alone; the games are visited only when the set of
  // excluded keys differs.
  if (update.excluded != stored->excluded) {
    for (const auto& record : store->instances()) {
      auto binding = game_settings::storage::binding(*database_, record.id);
      if (!binding) return refuse(std::move(binding.error()));
      if (!*binding || (*binding)->preset != update.id) continue;
      Binding& bound = **binding;
      const bool affected = std::any_of(bound.pending.begin(), bound.pending.end(),
                                        [&](const auto& pending) { return update.excluded.contains(pending.first); });
      // One such game refuses the whole edit, even if other bound games were already prepared in
      // this loop, since nothing has been written yet.
      if ((bound.snapshot && bound.snapshot->active) || affected) {
        return refuse(GameSettingsError::invalid(
            "close bound games and resolve affected pending changes before changing sharing scope"));
      }
      // Excluded keys leave the snapshot, so the preset no longer counts as having set them:
      // effective keys a, b, c with b excluded become a, c. Erasing an absent key does nothing,
      // and keys that become shared are not added here.
      if (bound.snapshot) {
        for (const auto& key : update.excluded) bound.snapshot->effective.erase(key);
      }
      bindings.emplace_back(record.id, std::move(bound));
    }
  }

  // Declared after the lock, so the transaction object is destroyed before the lock is released.
  // An early return below never reaches the commit, which keeps the preset and its bindings in
  // step.
  auto transaction = database_->begin();
  if (!transaction) return refuse(GameSettingsError::database(transaction.error().message()));
  if (auto saved = game_settings::storage::save_preset(*database_, update); !saved)
    return refuse(std::move(saved.error()));
  for (const auto& [id, binding] : bindings) {
    if (auto kept = game_settings::storage::save_binding(*database_, id, binding); !kept)
      return refuse(std::move(kept.error()));
  }
  if (auto committed = transaction->commit(); !committed) {
    return refuse(GameSettingsError::database(committed.error().message()));
  }
  return {};
}

Result<void> GameSettings::set_preset_value(std::int64_t preset, std::string_view key, const GameSettingValue& seen,
                                            const GameSettingValue& value) {
  // Lives outside the block so that the preset outlasts the lock. edit_settings_preset locks the
  // store itself, so this lock has to be released before that call.
  SettingsPreset changed;
  {
    auto store = instances_->lock();
    auto stored = game_settings::storage::preset(*database_, preset);
    if (!stored) return refuse(std::move(stored.error()));
    changed = std::move(*stored);
  }
  auto held = changed.values.find(std::string(key));
  // An option the preset does not hold counts as stale too. If the user saw 5 and the preset now
  // holds 7, the edit is refused and 7 stays.
  if (held == changed.values.end() || held->second != seen) return refuse(GameSettingsError::stale());
  held->second = value;
  // Goes through the full edit, so a changed value must still be valid for its option before
  // anything is stored.
  return edit_settings_preset(changed);
}

}  // namespace tervane_core::launcher_service
