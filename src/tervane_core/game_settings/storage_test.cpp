/*
 * Runs the storage functions on a database file that each test opens in a temporary directory of
 * its own. Most cases save through the public calls, read the result back and compare the exact
 * message of a refusal. States those calls would not produce, such as a malformed settings text or
 * a preset at the highest revision, are written into the tables with plain SQL.
 */
#include "tervane_core/game_settings/storage.hpp"

#include <gtest/gtest.h>

#include "tervane_core/storage/database.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::game_settings::storage {
namespace {

using V = GameSettingValue;

class PresetStorage : public ::testing::Test {
 protected:
  // The id stays 0, so saving inserts; the single value with nothing excluded satisfies the rule
  // that one key must be shared.
  SettingsPreset fresh(std::string name) {
    return SettingsPreset{.name = std::move(name), .values = {{"fov", V::integer(70)}}};
  }
  // Only for saves that must be refused, since it takes the error without looking whether there is
  // one.
  std::string message_of(const SettingsPreset& preset) { return save_preset(db, preset).error().message(); }

  // Declared before `db`, which needs its path to open, and therefore destroyed after it.
  tervane_testkit::TempDir dir;
  Database db = tervane_core::storage::database::open(dir.path() / "launcher.db").value();
};

TEST_F(PresetStorage, names_are_trimmed_and_unique_ignoring_case) {
  auto id = save_preset(db, fresh("  Fast  ")).value();
  EXPECT_EQ(preset(db, id)->name, "Fast");
  EXPECT_EQ(preset(db, id)->revision, 1u);
  EXPECT_EQ(message_of(fresh("FAST")), "preset name is already used");
  // The no-break space at the end is trimmed away, leaving "fast".
  EXPECT_EQ(message_of(fresh("fast\u00A0")), "preset name is already used");
  // Both names are lowered to Unicode lower case and compared: letters outside ASCII count,
  // but the sharp s lowers to itself and not to "ss".
  save_preset(db, fresh("Été")).value();
  EXPECT_EQ(message_of(fresh("ÉTÉ")), "preset name is already used");
  save_preset(db, fresh("Straße")).value();
  EXPECT_TRUE(save_preset(db, fresh("STRASSE")));

  auto renamed = preset(db, id).value();
  // Lowered, this equals the stored "Fast", but that row is the preset's own, so the rename passes
  // and raises the revision from 1 to 2.
  renamed.name = "FAST";
  ASSERT_TRUE(save_preset(db, renamed));
  EXPECT_EQ(preset(db, id)->name, "FAST");
  EXPECT_EQ(preset(db, id)->revision, 2u);
}

TEST_F(PresetStorage, name_must_hold_one_to_eighty_printable_characters) {
  const std::string refused = "preset name must contain 1 to 80 printable characters";
  std::string eighty;
  // Each "é" is two bytes in UTF-8, so this name would fail a limit counted in bytes.
  for (int i = 0; i < 80; ++i) eighty += "é";
  EXPECT_TRUE(save_preset(db, fresh(eighty)));
  EXPECT_EQ(message_of(fresh(eighty + "x")), refused);
  EXPECT_EQ(message_of(fresh("  ")), refused);
  EXPECT_EQ(message_of(fresh("a\tb")), refused);
  // U+0085 is a control character outside ASCII, whereas U+00A0 below is allowed between letters.
  EXPECT_EQ(message_of(fresh("a\u0085b")), refused);
  EXPECT_TRUE(save_preset(db, fresh("a\u00A0b")));
}

TEST_F(PresetStorage, shared_and_excluded_keys_are_checked_before_writing) {
  SettingsPreset preset{.name = "Video", .values = {{"fov", V::integer(70)}, {"gamma", V::decimal("1")}}};
  preset.excluded = {"fov", "gamma"};
  EXPECT_EQ(message_of(preset), "select at least one shared setting");
  // With no values at all there is nothing to share either.
  EXPECT_EQ(message_of(SettingsPreset{.name = "Empty"}), "select at least one shared setting");
  preset.excluded = {"lang"};
  EXPECT_EQ(message_of(preset), "unknown excluded setting");
  preset.excluded = {"gamma"};
  auto id = save_preset(db, preset).value();
  // Qualified because the local variable `preset` hides the function of that name.
  auto stored = storage::preset(db, id).value();
  EXPECT_TRUE(stored.shares("fov"));
  EXPECT_FALSE(stored.shares("gamma"));
  // The three refused saves left no row behind; only the last one counts.
  EXPECT_EQ(list(db)->size(), 1u);
}

TEST_F(PresetStorage, an_update_from_an_older_revision_is_stale) {
  auto id = save_preset(db, fresh("Fast")).value();
  auto first = preset(db, id).value();
  // Both copies hold revision 1. Saving the first raises the stored row to 2, so the second no
  // longer matches.
  auto second = first;
  first.values["fov"] = V::integer(90);
  ASSERT_TRUE(save_preset(db, first));
  second.values["fov"] = V::integer(100);
  EXPECT_EQ(save_preset(db, second).error().kind(), GameSettingsError::Kind::Stale);
  // The stale save must not have overwritten the first writer's 90 with its 100.
  EXPECT_EQ(preset(db, id)->values.at("fov"), V::integer(90));

  // Read afresh so that its revision is current and only the missing row can make the save stale.
  auto deleted = preset(db, id).value();
  ASSERT_TRUE(delete_preset(db, id));
  EXPECT_EQ(save_preset(db, deleted).error().kind(), GameSettingsError::Kind::Stale);
}

TEST_F(PresetStorage, lists_by_name_bytes_then_id) {
  save_preset(db, fresh("alpha")).value();
  save_preset(db, fresh("Beta")).value();
  auto presets = list(db).value();
  ASSERT_EQ(presets.size(), 2u);
  // In byte order "B" (0x42) comes before "a" (0x61), although "alpha" was saved first.
  EXPECT_EQ(presets[0].name, "Beta");
  EXPECT_EQ(presets[1].name, "alpha");
  EXPECT_EQ(preset(db, 99).error().message(), "unknown preset");
}

TEST_F(PresetStorage, a_bound_preset_cannot_be_deleted) {
  auto id = save_preset(db, fresh("Fast")).value();
  ASSERT_TRUE(save_binding(db, "game", Binding{.preset = id}));
  EXPECT_EQ(delete_preset(db, id).error().message(), "preset is bound to a game");
  EXPECT_TRUE(preset(db, id));
  // Storing no binding removes the row, which frees the preset for deletion.
  ASSERT_TRUE(save_binding(db, "game", std::nullopt));
  EXPECT_TRUE(delete_preset(db, id));
  EXPECT_EQ(delete_preset(db, id).error().message(), "unknown preset");
}

TEST_F(PresetStorage, bindings_are_replaced_whole_and_read_strictly) {
  EXPECT_EQ(binding(db, "game").value(), std::nullopt);
  // No preset with id 1 or 2 is stored in this test; `save_binding` takes the id as it is given.
  ASSERT_TRUE(save_binding(db, "game", Binding{.preset = 1}));
  ASSERT_TRUE(save_binding(db, "game", Binding{.preset = 2, .issue = "x"}));
  EXPECT_EQ(binding(db, "game").value(), (Binding{.preset = 2, .issue = "x"}));
  // A count of 1 proves the second save replaced the row. The `preset` column must have moved to 2
  // as well, as `delete_preset` relies on it and not on the state text.
  auto stmt = db.prepare("SELECT count(*), preset FROM game_settings_bindings").value();
  ASSERT_TRUE(stmt.step().value());
  EXPECT_EQ(stmt.column_int64(0), 1);
  EXPECT_EQ(stmt.column_int64(1), 2);

  // "5" is valid JSON but no object, so the refusal comes from the record reader and is `Invalid`,
  // not a database error.
  ASSERT_TRUE(db.run("UPDATE game_settings_bindings SET state=?1", "5"));
  auto broken = binding(db, "game");
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().kind(), GameSettingsError::Kind::Invalid);
}

TEST_F(PresetStorage, an_update_at_the_highest_revision_is_refused_and_the_listing_stays_readable) {
  // A revision one higher would be one the listing refuses, for every preset at once.
  ASSERT_TRUE(db.run("INSERT INTO game_settings_presets(name,revision,settings) VALUES(?1,?2,?3)", "Video",
                     std::int64_t{4294967295}, R"({"values":{"fov":{"Integer":70}},"excluded":[]})"));
  // 4294967295 is the largest 32-bit value, so the listing still accepts this row.
  auto stored = list(db).value().at(0);
  EXPECT_EQ(stored.revision, 4294967295u);
  stored.values["fov"] = V::integer(90);
  auto saved = save_preset(db, stored);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().message(), "preset cannot take more changes; save it as a new preset");
  auto after = list(db);
  ASSERT_TRUE(after) << after.error().message();
  // The value is still 70, so the refused save wrote nothing.
  EXPECT_EQ(after->at(0).values.at("fov"), V::integer(70));
  EXPECT_EQ(after->at(0).revision, 4294967295u);
}

TEST_F(PresetStorage, a_broken_settings_text_fails_the_listing) {
  // Written past `save_preset`, which would not produce such a text: `values` must be an object,
  // not 3. This one row is enough to fail the listing.
  ASSERT_TRUE(db.run("INSERT INTO game_settings_presets(name,settings) VALUES(?1,?2)", "x", "{\"values\":3}"));
  EXPECT_EQ(list(db).error().kind(), GameSettingsError::Kind::Invalid);
}

}  // namespace
}  // namespace tervane_core::game_settings::storage
