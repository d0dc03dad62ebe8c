// Fuzz target of the stored option presets: the two JSON columns of `launcher.db` (a preset's
// `settings`, a game's binding `state`), which a crash, a full disk or a hand edit of the
// database can leave in any state. The first byte chooses, modulo four: the settings text, the
// state text, or either stored in its table and read through preset storage (for a preset the
// next byte picks the stored revision); the rest is the text.
// Oracles: what reads writes back to a text that reads equal and is written the same again;
// storage gives what the reader gives, or its error with a message; a save of what storage
// gave is either refused before anything is written or stored so that it reads back equal
// (and a preset's revision one higher, still readable).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "tervane_core/game_settings/records.hpp"
#include "tervane_core/game_settings/storage.hpp"
#include "tervane_core/storage/database.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace fuzz_targets {
namespace presets_checks {

namespace gs = tervane_core::game_settings;
using tervane_core::storage::Database;

void check(bool holds) {
  if (!holds) std::abort();
}

void check_values(const gs::ValuesMap& values) {
  for (const auto& [key, value] : values) (void)value.display();
}

gs::PresetFields check_fields(std::string_view text) {
  auto fields = gs::read_preset_fields(text);
  check(fields.has_value());
  check_values(fields->values);
  auto written = gs::write_preset_fields(*fields);
  check(written.has_value());
  auto again = gs::read_preset_fields(*written);
  check(again.has_value() && *again == *fields);
  auto rewritten = gs::write_preset_fields(*again);
  check(rewritten.has_value() && *rewritten == *written);
  return *fields;
}

void read_fields(std::string_view text) {
  if (auto fields = gs::read_preset_fields(text); !fields) {
    check(!fields.error().message().empty());
    return;
  }
  (void)check_fields(text);
}

void check_binding(const gs::Binding& binding) {
  check_values(binding.overrides);
  for (const auto& [key, change] : binding.pending) {
    (void)change.value.display();
    (void)change.before.display();
  }
  auto written = gs::write_binding(binding);
  check(written.has_value());
  auto again = gs::read_binding(*written);
  check(again.has_value() && *again == binding);
  auto rewritten = gs::write_binding(*again);
  check(rewritten.has_value() && *rewritten == *written);
}

void read_state(std::string_view text) {
  auto binding = gs::read_binding(text);
  if (!binding) {
    check(!binding.error().message().empty());
    return;
  }
  check_binding(*binding);
}

std::string query_text(Database& db, std::string_view sql) {
  auto statement = db.prepare(sql);
  check(statement.has_value());
  auto row = statement->step();
  check(row.has_value() && *row);
  return statement->column_text(0);
}

void stored_preset(Database& db, std::int64_t revision, std::string_view text) {
  check(db.run("INSERT INTO game_settings_presets(id,name,revision,settings) VALUES(5,'Video',?1,?2)", revision, text)
            .has_value());
  auto listed = gs::storage::list(db);
  if (revision < 0 || revision > std::numeric_limits<std::uint32_t>::max()) {
    check(!listed && !listed.error().message().empty());
    return;
  }
  auto fields = gs::read_preset_fields(text);
  if (!fields) {
    check(!listed && listed.error().message() == fields.error().message());
    return;
  }
  check(listed.has_value() && listed->size() == 1);
  const gs::SettingsPreset preset = listed->front();
  check(preset.id == 5 && preset.name == "Video" && preset.revision == revision);
  check(preset.values == fields->values && preset.excluded == fields->excluded);
  (void)check_fields(text);

  const std::string row_before = query_text(db, "SELECT revision || ':' || settings FROM game_settings_presets");
  auto saved = gs::storage::save_preset(db, preset);
  if (!saved) {
    // Refused before the first write.
    check(!saved.error().message().empty());
    check(query_text(db, "SELECT revision || ':' || settings FROM game_settings_presets") == row_before);
    return;
  }
  check(*saved == 5);
  auto reread = gs::storage::preset(db, 5);
  check(reread.has_value());
  check(reread->values == preset.values && reread->excluded == preset.excluded && reread->name == preset.name);
  check(reread->revision == preset.revision + 1);
}

void stored_binding(Database& db, std::string_view text) {
  check(db.run("INSERT INTO game_settings_bindings(instance,preset,state) VALUES('survival',5,?1)", text).has_value());
  auto expected = gs::read_binding(text);
  auto got = gs::storage::binding(db, "survival");
  if (!expected) {
    check(!got && got.error().message() == expected.error().message());
    return;
  }
  if (!got) std::abort();
  const std::optional<gs::Binding>& stored = *got;
  if (!stored) std::abort();
  const gs::Binding& binding = *stored;
  check(binding == *expected);
  check_binding(binding);
  check(gs::storage::save_binding(db, "survival", binding).has_value());
  auto again = gs::storage::binding(db, "survival");
  check(again.has_value() && *again == binding);
  check(query_text(db, "SELECT state FROM game_settings_bindings") == gs::write_binding(binding).value());
  check(gs::storage::save_binding(db, "survival", std::nullopt).has_value());
  auto removed = gs::storage::binding(db, "survival");
  check(removed.has_value() && !removed->has_value());
}

// One database for every run; each run works inside a transaction it rolls back. Its folder
// goes at once, as test programs end without destroying statics: the connection keeps the
// unlinked file, and with the journal in memory nothing is made beside it any more.
Database& database() {
  static Database db = [] {
    const tervane_testkit::TempDir dir("tervane-presets-fuzz");
    auto opened = tervane_core::storage::database::open(dir.path() / "launcher.db");
    check(opened.has_value());
    check(opened->execute("PRAGMA journal_mode=MEMORY").has_value());
    return std::move(*opened);
  }();
  return db;
}

void in_database(std::uint8_t mode, const std::uint8_t* data, std::size_t size) {
  Database& db = database();
  check(db.execute("BEGIN").has_value());
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (mode == 2) {
    constexpr std::int64_t revisions[] = {1,
                                          0,
                                          7,
                                          std::numeric_limits<std::uint32_t>::max(),
                                          std::int64_t{std::numeric_limits<std::uint32_t>::max()} + 1,
                                          -1,
                                          std::numeric_limits<std::int64_t>::max(),
                                          std::numeric_limits<std::int64_t>::min()};
    const std::int64_t revision = size == 0 ? 1 : revisions[data[0] % std::size(revisions)];
    stored_preset(db, revision, size == 0 ? text : text.substr(1));
  } else {
    stored_binding(db, text);
  }
  check(db.execute("ROLLBACK").has_value());
}

}  // namespace presets_checks

int presets_fuzz(const std::uint8_t* data, std::size_t size) {
  using namespace presets_checks;
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 4) {
    case 0: read_fields(text); break;
    case 1: read_state(text); break;
    default: in_database(data[0] % 4, data + 1, size - 1); break;
  }
  return 0;
}

}  // namespace fuzz_targets
