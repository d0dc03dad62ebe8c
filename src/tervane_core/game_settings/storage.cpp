/*
 * Keeps presets and game bindings in two database tables, with preset values and binding state as
 * JSON text columns. Both `preset` and `save_preset` read the whole preset table through `list`,
 * so one unreadable row fails them for every preset. `save_preset` makes its checks first and then
 * lets the revision condition of the UPDATE detect a competing store. The name check there and the
 * binding check in `delete_preset` are statements apart from the write that follows, so they lean
 * on the caller's lock to stay true until then.
 */
#include "tervane_core/game_settings/storage.hpp"

#include <limits>

#include "tervane_core/storage/sqlite.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/unicode_case.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::game_settings::storage {
namespace {

using tervane_core::storage::SqliteError;

// Counted in code points, not bytes: eighty times "é" takes 160 bytes and still fits.
constexpr std::size_t kMaxNameCharacters = 80;

GameSettingsError database_error(const SqliteError& error) { return GameSettingsError::database(error.message()); }

// Works for a result of any value type, and the `std::unexpected` it gives converts to the return
// type of each function here.
template <class T>
std::unexpected<GameSettingsError> fail(const std::expected<T, SqliteError>& result) {
  return std::unexpected(database_error(result.error()));
}

// The trimmed name, or none when it is empty, too long or holds a control character.
std::optional<std::string> checked_name(std::string_view name) {
  const std::string_view trimmed = tervane_text::trim(name);
  // Checked before decoding, so `code_points` gets only valid UTF-8.
  if (!tervane_text::is_valid_utf8(trimmed)) return std::nullopt;
  const auto characters = tervane_text::code_points(trimmed);
  // The length counts after trimming: a name of two spaces is empty here.
  if (characters.empty() || characters.size() > kMaxNameCharacters) return std::nullopt;
  for (char32_t c : characters) {
    // A tab or U+0085 inside the name is refused; a no-break space inside it is no control
    // character and passes.
    if (tervane_text::is_control(c)) return std::nullopt;
  }
  return std::string(trimmed);
}

}  // namespace

GameSettingsResult<std::vector<SettingsPreset>> list(Database& db) {
  auto statement = db.prepare("SELECT id,name,revision,settings FROM game_settings_presets ORDER BY name,id");
  if (!statement) return fail(statement);
  std::vector<SettingsPreset> presets;
  while (true) {
    auto row = statement->step();
    if (!row) return fail(row);
    if (!*row) break;
    // The column numbers follow the SELECT: 0 id, 1 name, 2 revision, 3 settings.
    for (int column = 0; column < 4; ++column) {
      if (statement->column_is_null(column)) {
        return std::unexpected(GameSettingsError::database("a stored preset has an empty column"));
      }
    }
    // Read as 64 bits so that the range can be checked before the cast; 4294967296 would otherwise
    // turn into revision 0.
    const std::int64_t revision = statement->column_int64(2);
    if (revision < 0 || revision > std::numeric_limits<std::uint32_t>::max()) {
      return std::unexpected(GameSettingsError::database("a stored preset revision is out of range"));
    }
    auto fields = read_preset_fields(statement->column_text(3));
    // One broken text ends the whole listing; the presets read so far are dropped.
    if (!fields) return std::unexpected(fields.error());
    presets.push_back(SettingsPreset{.id = statement->column_int64(0),
                                     .name = statement->column_text(1),
                                     .revision = static_cast<std::uint32_t>(revision),
                                     .values = std::move(fields->values),
                                     .excluded = std::move(fields->excluded)});
  }
  return presets;
}

GameSettingsResult<SettingsPreset> preset(Database& db, std::int64_t id) {
  auto presets = list(db);
  if (!presets) return std::unexpected(presets.error());
  for (auto& stored : *presets) {
    if (stored.id == id) return std::move(stored);
  }
  return std::unexpected(GameSettingsError::invalid("unknown preset"));
}

GameSettingsResult<std::int64_t> save_preset(Database& db, const SettingsPreset& preset) {
  auto name = checked_name(preset.name);
  if (!name)
    return std::unexpected(GameSettingsError::invalid("preset name must contain 1 to 80 printable characters"));
  for (const auto& key : preset.excluded) {
    if (!preset.values.contains(key)) return std::unexpected(GameSettingsError::invalid("unknown excluded setting"));
  }
  // Every excluded key is known to be a key of `values` by now, so equal sizes mean that nothing
  // is left to share: two values, both excluded. A preset without values is caught too, as 0
  // equals 0. The loop above has to run first, or one value and one unknown excluded key would get
  // this message.
  if (preset.values.size() == preset.excluded.size()) {
    return std::unexpected(GameSettingsError::invalid("select at least one shared setting"));
  }
  // One revision more would be out of the range `list` reads, and would fail it for every preset.
  if (preset.id != 0 && preset.revision == std::numeric_limits<std::uint32_t>::max()) {
    return std::unexpected(GameSettingsError::invalid("preset cannot take more changes; save it as a new preset"));
  }
  // Done before any statement runs, so a text that cannot be written leaves the table as it was.
  auto settings = write_preset_fields(PresetFields{preset.values, preset.excluded});
  if (!settings) return std::unexpected(settings.error());

  auto presets = list(db);
  if (!presets) return std::unexpected(presets.error());
  const std::string wanted = tervane_text::unicode_lower(*name);
  for (const auto& other : *presets) {
    // The preset's own row is passed over, which lets "Fast" be renamed to "FAST".
    if (other.id != preset.id && tervane_text::unicode_lower(other.name) == wanted) {
      return std::unexpected(GameSettingsError::invalid("preset name is already used"));
    }
  }

  if (preset.id == 0) {
    // No revision is given, so a new row takes the table's default.
    auto inserted = db.run("INSERT INTO game_settings_presets(name,settings) VALUES(?1,?2)", *name, *settings);
    if (!inserted) return fail(inserted);
    // Has to follow the insert directly: another insert on this connection would change the
    // answer.
    return db.last_insert_rowid();
  }
  // Compares and raises the revision in one statement. If two holders both read revision 1, the
  // first update makes it 2 and the second finds no row with revision 1.
  auto updated =
      db.run("UPDATE game_settings_presets SET name=?1,settings=?2,revision=revision+1 WHERE id=?3 AND revision=?4",
             *name, *settings, preset.id, preset.revision);
  if (!updated) return fail(updated);
  // No row: the preset was deleted, or another writer stored it after the holder read it.
  if (db.changes() == 0) return std::unexpected(GameSettingsError::stale());
  // The caller's copy still carries the old revision; it must be read again before the next save,
  // or that save is stale.
  return preset.id;
}

GameSettingsResult<void> delete_preset(Database& db, std::int64_t id) {
  auto check = db.prepare("SELECT EXISTS(SELECT 1 FROM game_settings_bindings WHERE preset=?1)");
  if (!check) return fail(check);
  if (auto bound = check->bind(1, id); !bound) return fail(bound);
  auto row = check->step();
  if (!row) return fail(row);
  // EXISTS gives a row in either case, so the value in it decides and not its presence.
  if (*row && check->column_int64(0) != 0)
    return std::unexpected(GameSettingsError::invalid("preset is bound to a game"));

  auto removed = db.run("DELETE FROM game_settings_presets WHERE id=?1", id);
  if (!removed) return fail(removed);
  // A DELETE that matches no row still succeeds in SQLite; only the change count shows that the id
  // was unknown.
  if (db.changes() == 0) return std::unexpected(GameSettingsError::invalid("unknown preset"));
  return {};
}

GameSettingsResult<std::optional<Binding>> binding(Database& db, std::string_view instance) {
  auto statement = db.prepare("SELECT state FROM game_settings_bindings WHERE instance=?1");
  if (!statement) return fail(statement);
  if (auto bound = statement->bind(1, instance); !bound) return fail(bound);
  auto row = statement->step();
  if (!row) return fail(row);
  // No row is a normal answer, a game without a binding, and not an error.
  if (!*row) return std::optional<Binding>();
  if (statement->column_is_null(0)) return std::unexpected(GameSettingsError::database("a stored binding is empty"));
  auto state = read_binding(statement->column_text(0));
  if (!state) return std::unexpected(state.error());
  return std::optional<Binding>(std::move(*state));
}

GameSettingsResult<void> save_binding(Database& db, std::string_view instance, const std::optional<Binding>& binding) {
  if (!binding) {
    // The change count is not looked at, so removing a binding that does not exist succeeds.
    auto removed = db.run("DELETE FROM game_settings_bindings WHERE instance=?1", instance);
    if (!removed) return fail(removed);
    return {};
  }
  auto state = write_binding(*binding);
  if (!state) return std::unexpected(state.error());
  // The preset id is stored twice: in its own column, which `delete_preset` searches, and inside
  // the state text, which `binding` reads. Both come from the same `Binding` here and must be
  // written together to agree. In the SQL, `excluded` is SQLite's name for the row that could not
  // be inserted and has nothing to do with excluded keys.
  auto stored = db.run(
      "INSERT INTO game_settings_bindings(instance,preset,state) VALUES(?1,?2,?3) "
      "ON CONFLICT(instance) DO UPDATE SET preset=excluded.preset,state=excluded.state",
      instance, binding->preset, *state);
  if (!stored) return fail(stored);
  return {};
}

}  // namespace tervane_core::game_settings::storage
