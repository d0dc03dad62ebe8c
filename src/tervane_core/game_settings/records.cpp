/*
 * Turns bindings and preset fields into the JSON texts kept in the database and back. The
 * `json_record` functions describe the members of each type, and the JSON layer reads and writes
 * by these descriptions; a `Binding` draws on those of `Snapshot` and `SettingChange` for its
 * nested members. The read and write functions turn a JSON error into an `Invalid` settings error,
 * so callers meet one error type. Preset fields pass through a list form on the way, since the
 * public type holds the excluded keys as a set.
 */
#include "tervane_core/game_settings/records.hpp"

#include "tervane_json/json.hpp"

namespace tervane_core::game_settings {
namespace {

// The `settings` column as the JSON layer sees it: the excluded keys as a list.
struct PresetFieldsForm {
  ValuesMap values{};
  std::vector<std::string> excluded{};
};

tervane_json::Record<PresetFieldsForm> json_record(tervane_json::Tag<PresetFieldsForm>) {
  using namespace tervane_json;
  // Neither member is `Default`, so a text without one of them is refused, even where an empty one
  // would do.
  return Record<PresetFieldsForm>("struct PresetFields", ObjectOnly)
      .field("values", &PresetFieldsForm::values, KeepEmpty)
      .field("excluded", &PresetFieldsForm::excluded, KeepEmpty);
}

// Only a text that is not UTF-8 fails to write.
GameSettingsResult<std::string> written(std::expected<std::string, tervane_json::JsonError> text) {
  if (!text) return std::unexpected(GameSettingsError::invalid(text.error().message()));
  return std::move(*text);
}

}  // namespace

bool SettingsPreset::shares(std::string_view key) const {
  // `KeySet` compares plain strings only, so the lookup needs a `std::string` made from the view.
  const std::string k(key);
  return values.contains(k) && !excluded.contains(k);
}

tervane_json::Record<SettingChange> json_record(tervane_json::Tag<SettingChange>) {
  using namespace tervane_json;
  return Record<SettingChange>("struct SettingChange", ObjectOnly)
      .field("setting", &SettingChange::setting)
      .field("before", &SettingChange::before)
      .field("value", &SettingChange::value)
      .field("shared_before", &SettingChange::shared_before);
}

tervane_json::Record<Snapshot> json_record(tervane_json::Tag<Snapshot>) {
  using namespace tervane_json;
  // `published` may be absent and then reads as false; `applied` has no such flag and must be
  // there.
  return Record<Snapshot>("struct Snapshot", ObjectOnly)
      .field("game_version", &Snapshot::game_version)
      .field("preset_revision", &Snapshot::preset_revision)
      .field("shared", &Snapshot::shared, KeepEmpty)
      .field("effective", &Snapshot::effective, KeepEmpty)
      .field("original", &Snapshot::original, WriteNull)
      .field("applied", &Snapshot::applied)
      .field("active", &Snapshot::active)
      .field("published", &Snapshot::published, Default);
}

tervane_json::Record<Binding> json_record(tervane_json::Tag<Binding>) {
  using namespace tervane_json;
  // Only `preset` is required. `KeepEmpty` keeps empty members in the text as {} or [].
  return Record<Binding>("struct Binding", ObjectOnly)
      .field("preset", &Binding::preset)
      .field("overrides", &Binding::overrides, Default | KeepEmpty)
      .field("pending", &Binding::pending, Default | KeepEmpty)
      .field("snapshot", &Binding::snapshot, WriteNull)
      .field("skipped", &Binding::skipped, Default | KeepEmpty)
      .field("issue", &Binding::issue, WriteNull);
}

GameSettingsResult<std::string> write_binding(const Binding& binding) {
  return written(tervane_json::write_compact(binding));
}

GameSettingsResult<Binding> read_binding(std::string_view text) {
  auto binding = tervane_json::read<Binding>(text);
  if (!binding) return std::unexpected(GameSettingsError::invalid(binding.error().message()));
  return std::move(*binding);
}

GameSettingsResult<std::string> write_preset_fields(const PresetFields& fields) {
  PresetFieldsForm form{fields.values, {fields.excluded.begin(), fields.excluded.end()}};
  return written(tervane_json::write_compact(form));
}

GameSettingsResult<PresetFields> read_preset_fields(std::string_view text) {
  auto form = tervane_json::read<PresetFieldsForm>(text);
  if (!form) return std::unexpected(GameSettingsError::invalid(form.error().message()));
  // Building the set drops repeats: ["fov","fov"] reads as one excluded key.
  return PresetFields{std::move(form->values), KeySet(form->excluded.begin(), form->excluded.end())};
}

}  // namespace tervane_core::game_settings
