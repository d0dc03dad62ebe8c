/*
 * Reads one game's options for display and changes them one at a time, deciding where each change
 * is kept. An edit first compares the current view with the one the user saw, then loads the
 * game's binding. With no binding, or for an option the preset does not share, the value goes
 * through `write_file` into `options.txt`. For a shared option only the binding changes: its
 * override is set or erased, `settle` clears the pending change, and the binding is saved.
 */
#include "tervane_core/game_settings/edit.hpp"

#include "tervane_core/game_settings/catalog.hpp"
#include "tervane_core/game_settings/document.hpp"
#include "tervane_core/game_settings/storage.hpp"
#include "tervane_core/instances/instance_store.hpp"

namespace tervane_core::game_settings::edit {
namespace {

GameSettingsError not_following() { return GameSettingsError::invalid("this option does not follow a preset"); }

GameSettingsResult<void> write_file(GameLibrary library, std::string_view id, const instances::InstanceRecord& record,
                                    std::string_view key, const GameSettingValue& value) {
  const std::filesystem::path path = options_path(library.store, id);
  auto existing = read_existing(path);
  if (!existing) return std::unexpected(existing.error());
  // A reference, so `set` changes the parsed lines while `existing->text` keeps the text as read,
  // for the comparison and for `publish`.
  Document& document = existing->document;
  // The launcher never adds an option line: the game decides which options its file holds.
  if (!document.values(record.game_version).contains(std::string(key))) {
    // An option whose last line does not decode is refused here too, because `values` leaves it
    // out.
    return std::unexpected(GameSettingsError::invalid("this game's options file does not hold that option"));
  }
  auto encoded = catalog::encode(key, value, record.game_version);
  if (!encoded) return std::unexpected(invalid_value());
  document.set(key, *encoded);
  std::string changed = document.text();
  // An edit that changes no byte skips the write and leaves the file untouched.
  if (changed == existing->text) return {};
  // Passing the text read above as the expected state makes `publish` refuse if the file has
  // changed since.
  return publish(path, existing->text, changed);
}

}  // namespace

bool supported_version(std::string_view game_version) {
  auto release = catalog::release(game_version);
  return release && catalog::supported(*release);
}

GameSettingsError invalid_value() { return GameSettingsError::invalid("value is not valid for this game version"); }

// Changes only the binding in memory; the caller must save it. With 90 pending for "fov", the
// snapshot's effective value becomes 90 and the pending entry goes.
void settle(Binding& binding, std::string_view key) {
  auto pending = binding.pending.find(std::string(key));
  if (pending == binding.pending.end()) return;
  // Must come before the erase, which invalidates `pending`.
  if (binding.snapshot) binding.snapshot->effective.insert_or_assign(pending->first, pending->second.value);
  binding.pending.erase(pending);
}

GameSettingsResult<InstanceOptions> options(GameLibrary library, std::string_view id) {
  const instances::InstanceRecord* record = library.store.get(id);
  if (record == nullptr) return std::unexpected(GameSettingsError::invalid("unknown game"));
  auto view = engine::view(library, id);
  if (!view) return std::unexpected(view.error());

  InstanceOptions result{
      .view = std::move(*view), .version = record->game_version, .values = {}, .file = OptionsFile::unsupported()};
  // Returns before the file is touched, with no values and the file marked unsupported.
  if (!supported_version(record->game_version)) return result;

  auto text = read(options_path(library.store, id));
  if (!text) {
    result.file = OptionsFile::unreadable(text.error().message());
  } else if (!*text) {
    result.file = OptionsFile::missing();
  } else if (auto document = Document::parse(**text); !document) {
    result.file = OptionsFile::unreadable(document.error().message());
  } else {
    result.values = document->values(record->game_version);
    result.file = OptionsFile::ready();
  }
  return result;
}

GameSettingsResult<void> edit_option(GameLibrary library, std::string_view id, std::string_view key,
                                     const std::optional<GameSettingValue>& value, const GameSettingsView& shown) {
  auto current = engine::view(library, id);
  if (!current) return std::unexpected(current.error());
  // The whole view is compared, so a difference in another option also refuses the edit.
  if (*current != shown) return std::unexpected(GameSettingsError::stale());

  const instances::InstanceRecord* record = library.store.get(id);
  if (record == nullptr) return std::unexpected(GameSettingsError::invalid("unknown game"));
  auto loaded = storage::binding(library.database, id);
  if (!loaded) return std::unexpected(loaded.error());

  if (!*loaded) {
    if (!value) return std::unexpected(not_following());
    return write_file(library, id, *record, key, *value);
  }

  // Edits work on this local binding, so a return before `save_binding` leaves the stored one as
  // it was.
  Binding binding = std::move(**loaded);
  // Applies to unshared options too, although those would go straight to the file.
  if (binding.snapshot && binding.snapshot->active) return std::unexpected(GameSettingsError::session_unconfirmed());
  auto preset = storage::preset(library.database, binding.preset);
  if (!preset) return std::unexpected(preset.error());
  const bool shared = preset->shares(key);

  if (!value) {
    if (!shared) return std::unexpected(not_following());
    // Erasing an absent override does nothing, so following the preset twice is harmless.
    binding.overrides.erase(std::string(key));
    settle(binding, key);
    return storage::save_binding(library.database, id, binding);
  }
  if (!shared) return write_file(library, id, *record, key, *value);

  // A shared option keeps the game's own value in the binding; it reaches the file at the
  // next launch.
  if (!catalog::encode(key, *value, record->game_version)) return std::unexpected(invalid_value());
  // The encoding above only tests the value; the binding keeps the typed one, replacing any
  // earlier override.
  binding.overrides.insert_or_assign(std::string(key), *value);
  settle(binding, key);
  return storage::save_binding(library.database, id, binding);
}

}  // namespace tervane_core::game_settings::edit
