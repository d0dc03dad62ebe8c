/*
 * Checks the JSON texts of bindings and preset fields through the public read and write functions,
 * by exact text and by round trip. These cases pin the stored format: which members may be absent,
 * how empty and null ones are written, and which inputs are refused. The remaining cases fix the
 * wording of settings errors and the equality of editor views.
 */
#include "tervane_core/game_settings/records.hpp"

#include <gtest/gtest.h>

namespace tervane_core::game_settings {
namespace {

TEST(Binding, reads_with_defaults_and_writes_all_six_members) {
  // The unknown member `comment` is skipped, so it is gone from the text written back below.
  auto binding = read_binding(R"({"preset":7,"comment":"dropped"})");
  ASSERT_TRUE(binding) << binding.error().message();
  EXPECT_EQ(*binding, Binding{.preset = 7});
  EXPECT_EQ(write_binding(*binding).value(),
            R"({"preset":7,"overrides":{},"pending":{},"snapshot":null,"skipped":[],"issue":null})");

  EXPECT_NE(read_binding("{}").error().message().find("missing field `preset`"), std::string::npos);
  EXPECT_NE(read_binding(R"({"preset":1,"preset":2})").error().message().find("duplicate field `preset`"),
            std::string::npos);
  // Valid JSON, but a number where the record demands an object.
  EXPECT_FALSE(read_binding("5"));
}

TEST(Binding, round_trips_changes_and_snapshot) {
  // Equality covers all fields, so a member forgotten in `json_record` would come back as its
  // default and fail the comparison wherever the value here is another one.
  Binding binding{
      .preset = 3,
      .overrides = {{"fov", GameSettingValue::integer(80)}},
      .pending = {{"gamma", SettingChange{"gamma", GameSettingValue::decimal("0.5"), GameSettingValue::decimal("1"),
                                          GameSettingValue::decimal("0.5")}}},
      .snapshot = Snapshot{.game_version = "1.20.4",
                           .preset_revision = 2,
                           .shared = {{"gamma", GameSettingValue::decimal("0.5")}},
                           .effective = {{"gamma", GameSettingValue::decimal("0.5")}},
                           .original = std::nullopt,
                           .applied = "gamma:0.5\r\n",
                           .active = true,
                           .published = false},
      .skipped = {"lang"},
      .issue = "options.txt was removed"};
  auto text = write_binding(binding).value();
  EXPECT_EQ(read_binding(text).value(), binding);
  EXPECT_NE(text.find(R"("original":null)"), std::string::npos);
}

TEST(Snapshot, published_and_original_may_be_missing_applied_may_not) {
  // The members stand in another order than the record declares them, and `published` and
  // `original` are left out.
  auto binding = read_binding(
      R"({"preset":1,"snapshot":{"active":false,"applied":"","effective":{},"shared":{},"preset_revision":1,"game_version":"1.20"}})");
  ASSERT_TRUE(binding) << binding.error().message();
  EXPECT_FALSE(binding->snapshot->published);
  EXPECT_FALSE(binding->snapshot->original);
  EXPECT_FALSE(read_binding(
      R"({"preset":1,"snapshot":{"active":false,"effective":{},"shared":{},"preset_revision":1,"game_version":"1.20"}})"));
  // 4294967296 is one more than a 32-bit revision can hold; it must be refused and not wrap round
  // to 0.
  EXPECT_FALSE(read_binding(
      R"({"preset":1,"snapshot":{"active":false,"applied":"","effective":{},"shared":{},"preset_revision":4294967296,"game_version":"1.20"}})"));
}

TEST(PresetFields, writes_excluded_keys_sorted_and_reads_them_back) {
  PresetFields fields{{{"fov", GameSettingValue::integer(70)}, {"gamma", GameSettingValue::decimal("1")}}, {"gamma"}};
  auto text = write_preset_fields(fields).value();
  // A value is wrapped in an object that names its kind, and a decimal travels as the text "1",
  // not as a JSON number.
  EXPECT_EQ(text, R"({"values":{"fov":{"Integer":70},"gamma":{"Decimal":"1"}},"excluded":["gamma"]})");
  EXPECT_EQ(read_preset_fields(text).value(), fields);
  EXPECT_FALSE(read_preset_fields(R"({"values":{}})"));
}

TEST(GameSettingsError, texts_are_the_user_sentences) {
  EXPECT_EQ(GameSettingsError::conflict({"fov", "gamma"}).message(),
            "shared settings changed concurrently: fov, gamma");
  EXPECT_EQ(GameSettingsError::stale().message(), "settings changed elsewhere; reload before editing");
  // The settings error converts to a `ServiceError` without a cast and keeps its sentence.
  ServiceError service = GameSettingsError::session_unconfirmed();
  EXPECT_TRUE(service.is(ServiceError::Kind::GameSettings));
  EXPECT_EQ(service.message(), "previous game session needs confirmation that the game has closed");
}

TEST(GameSettingsView, views_differing_only_in_busy_are_not_equal) {
  GameSettingsView a{.instance = "x"};
  GameSettingsView b = a;
  // `b` is a copy of `a`, so this flag alone must make them unequal.
  b.busy = true;
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace tervane_core::game_settings
