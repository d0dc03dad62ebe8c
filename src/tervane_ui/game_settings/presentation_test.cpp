/*
 * Checks the view-model functions against small hand-built records. The line and spec tests start
 * from `bound_game` or `shared_preset`, change one part of the record and compare whole results,
 * so a wrong order or an extra line fails too. The status and attention tests build their views
 * from scratch. Expected texts are literal English, so the fixture sets the language before each
 * of its tests; the switch test compares no texts and does without it.
 */
#include "tervane_ui/game_settings/presentation.hpp"

#include <gtest/gtest.h>

#include "tervane_ui/i18n/texts.hpp"

namespace tervane_ui::game_settings::presentation {
namespace {

using tervane_core::game_settings::SettingChange;
using table::LineSource;

GameSettingValue on(bool flag) { return GameSettingValue::boolean(flag); }
GameSettingValue number(std::int64_t n) { return GameSettingValue::integer(n); }

// A preset that shares autoJump, maxFps and fov and holds (without sharing) guiScale.
SettingsPreset shared_preset() {
  SettingsPreset preset;
  preset.id = 7;
  preset.name = "Survival";
  preset.values = {{"autoJump", on(true)}, {"maxFps", number(120)}, {"fov", number(90)}, {"guiScale", number(2)}};
  preset.excluded = {"guiScale"};
  return preset;
}

// Where the file and the preset hold the same key their values differ (maxFps 60 against 120), so
// a test can tell which side a line shows. zModFlag is in the file alone.
InstanceOptions bound_game() {
  InstanceOptions options;
  options.view.instance = "g1";
  options.view.preset = shared_preset();
  // No "fov" in the file.
  options.values = {{"autoJump", on(false)}, {"maxFps", number(60)}, {"guiScale", number(3)}, {"zModFlag", on(true)}};
  return options;
}

class Presentation : public ::testing::Test {
 protected:
  void SetUp() override { i18n::apply_language(i18n::Language::English, {}); }
};

TEST_F(Presentation, GameLinesTakeTheirSourceFromTheBinding) {
  InstanceOptions options = bound_game();
  // A following line shows the preset's value, not the file's: autoJump is false in the file but
  // listed as true.
  EXPECT_EQ(instance_lines(options),
            (std::vector<OptionLine>{{"autoJump", on(true), LineSource::Following},
                                     {"maxFps", number(120), LineSource::Following},
                                     {"guiScale", number(3), LineSource::Own},   // excluded: the game's own
                                     {"zModFlag", on(true), LineSource::Own}}));  // no "fov" line

  // An undecided change wins over an override of the same key.
  options.view.overrides = {{"maxFps", number(144)}, {"autoJump", on(false)}};
  // maxFps now has 60 in the file, 120 in the preset, 144 kept and 200 undecided; the line shows
  // 200. autoJump has just the override, so its kept false replaces the preset's true.
  options.view.pending = {SettingChange{"maxFps", number(120), number(200), number(120)}};
  EXPECT_EQ(instance_lines(options),
            (std::vector<OptionLine>{{"autoJump", on(false), LineSource::Override},
                                     {"maxFps", number(200), LineSource::Undecided},
                                     {"guiScale", number(3), LineSource::Own},
                                     {"zModFlag", on(true), LineSource::Own}}));
}

TEST_F(Presentation, AnUnboundGameIsAllItsOwn) {
  InstanceOptions options = bound_game();
  options.view.preset.reset();
  // With no preset there is nothing to follow, so autoJump and maxFps turn from Following to Own.
  // The streamed key names the line that fails.
  for (const OptionLine& line : instance_lines(options)) EXPECT_EQ(line.source, LineSource::Own) << line.key;
}

TEST_F(Presentation, PresetLinesAreTheSharedValuesInLineOrder) {
  // fov is listed although the game's file lacks it, because the preset's values alone decide;
  // guiScale is held but excluded and gets no line.
  EXPECT_EQ(preset_lines(shared_preset()),
            (std::vector<OptionLine>{{"autoJump", on(true), LineSource::Own},
                                     {"maxFps", number(120), LineSource::Own},
                                     {"fov", number(90), LineSource::Own}}));
}

TEST_F(Presentation, OptionSpecCarriesThePresetOnlyWhereItShares) {
  InstanceOptions options = bound_game();
  // autoJump is shared and neither kept nor undecided, so the dialog opens with the preset's true,
  // not the file's false.
  auto jump = option_spec(options, "autoJump");
  ASSERT_TRUE(jump);
  EXPECT_TRUE(jump->following);
  EXPECT_EQ(jump->value, on(true));
  EXPECT_EQ(jump->preset_value, on(true));
  EXPECT_EQ(jump->note, "Preset “Survival” shares this option. Saving here changes only this game; the preset and "
                        "other games stay as they are.");

  auto scale = option_spec(options, "guiScale");  // excluded
  ASSERT_TRUE(scale);
  EXPECT_FALSE(scale->following);
  EXPECT_EQ(scale->note, std::nullopt);
  EXPECT_EQ(scale->preset_value, std::nullopt);

  EXPECT_EQ(option_spec(options, "fov"), std::nullopt);  // shared, but not in the file
}

TEST_F(Presentation, GameStatusFirstMatchWins) {
  // One view gathers conditions from the weakest to the strongest and none is cleared, so each
  // step shows that the new condition beats all those set before it.
  GameSettingsView view;
  EXPECT_EQ(game_status(view), (GameStatus{"Follows the preset", false}));
  view.overrides = {{"fov", number(80)}};
  EXPECT_EQ(game_status(view), (GameStatus{"1 kept for this game", false}));
  // The second change carries no values and still counts, hence "2 undecided".
  view.pending = {SettingChange{"fov", number(80), number(70), number(90)}, SettingChange{"maxFps", {}, {}, {}}};
  EXPECT_EQ(game_status(view), (GameStatus{"2 undecided", true}));
  view.issue = "disk full";
  EXPECT_EQ(game_status(view), (GameStatus{"Couldn’t sync", true}));
  view.recovery = true;
  EXPECT_EQ(game_status(view), (GameStatus{"Confirm it has closed", true}));
  // Running also turns attention off, even though recovery, the issue and the pending changes are
  // still set.
  view.busy = true;
  EXPECT_EQ(game_status(view), (GameStatus{"Running", false}));
}

TEST_F(Presentation, AttentionRowsForGamesThatNeedTheUser) {
  live::LibraryCard first;
  first.id = "a";
  first.name = "Alpha";
  live::LibraryCard second;
  second.id = "b";
  second.name = "Beta";
  GameSettingsView pending;
  pending.instance = "b";
  pending.pending = {SettingChange{"fov", number(80), number(70), number(90)}};
  GameSettingsView recovering;
  recovering.instance = "a";
  recovering.recovery = true;
  recovering.pending = pending.pending;
  GameSettingsView orphan = pending;
  orphan.instance = "gone";
  GameSettingsView only_overrides;
  only_overrides.instance = "a";
  only_overrides.overrides = {{"fov", number(80)}};

  // Four views give two rows: "gone" has no card to take a name from, and overrides alone need no
  // decision. Beta comes first because its view does, although its card is second.
  auto rows = attention_rows({pending, recovering, orphan, only_overrides}, {first, second});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].game, "b");
  EXPECT_EQ(rows[0].game_name, "Beta");
  EXPECT_EQ(rows[0].title, "Options changed in the game");
  EXPECT_EQ(rows[0].help, "1 change waits for you to decide whether to share it.");
  ASSERT_TRUE(rows[0].action);
  EXPECT_EQ(rows[0].action->action.kind, 5);
  EXPECT_EQ(rows[0].action->label, "Review…");
  EXPECT_EQ(rows[0].more, 0u);
  // This view has a pending change as well; recovery decides the title.
  EXPECT_EQ(rows[1].title, "Confirm the game has closed");
}

TEST(PresetIntentOfSwitch, SendsTheShownFlagAsBefore) {
  // The switch is turned to false, so the flag shown before was true.
  EXPECT_EQ(switch_intent(7, "autoJump", false),
            PresetIntent(preset_intent::Set{.key = "autoJump", .before = on(true), .value = on(false), .preset = 7}));
  // Pins the positions of the first and a later alternative; reordering the variant, or inserting
  // one ahead of them, fails here.
  EXPECT_EQ(PresetIntent(preset_intent::Create{}).index(), 0u);
  EXPECT_EQ(PresetIntent(preset_intent::Set{}).index(), 6u);
}

}  // namespace
}  // namespace tervane_ui::game_settings::presentation
