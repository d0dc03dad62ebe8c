/*
 * Draws the presets tab from hand-made library inputs, then checks the widgets it builds and the
 * requests it sends. A test edits the fixture's inputs, calls draw, looks widgets up by object
 * name and calls the handlers stored in their specs, so no mouse event is involved. Each draw
 * destroys the tab drawn before it, so a widget pointer must be looked up again afterwards. The
 * logs of sent intents and chosen ids are not cleared by a draw and keep growing through a test.
 */
#include "tervane_ui/features/library/presets_view.hpp"

#include <QLabel>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_ui/controls/fader.hpp"
#include "tervane_ui/controls/lights.hpp"
#include "tervane_ui/game_settings/preset_intent.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/live/intent.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::features::library::presets_view_test {

namespace ask = game_settings::preset_intent;
using tervane_core::game_settings::GameSettingValue;
using tervane_core::game_settings::GameSettingsView;
using tervane_core::game_settings::SettingsPreset;

// The preset holds four options whatever is passed; the excluded keys only mark which of them it
// does not share.
SettingsPreset sample(std::int64_t id, std::string name, tervane_core::game_settings::KeySet excluded = {}) {
  SettingsPreset preset;
  preset.id = id;
  preset.name = std::move(name);
  preset.values = {{"autoJump", GameSettingValue::boolean(true)},
                   {"fov", GameSettingValue::decimal("0.5")},
                   {"renderDistance", GameSettingValue::integer(12)},
                   {"gamma", GameSettingValue::decimal("1.0")}};
  preset.excluded = std::move(excluded);
  return preset;
}

// The game id becomes the suffix of widget names, so g1 is found later as preset-game-g1.
GameSettingsView bound(std::string game, const SettingsPreset& preset) {
  GameSettingsView view;
  view.instance = std::move(game);
  view.preset = preset;
  return view;
}

class PresetsTab : public ::testing::Test {
 protected:
  void SetUp() override {
    // Qt needs its application object before the first widget is constructed.
    testing::test_app();
    i18n::apply_language(i18n::Language::English, {});
    inputs_.loaded = true;
  }
  QWidget* draw(std::string_view query = {}, std::int64_t choice = 0) {
    // The new tab is built before reset deletes the old one. Both callbacks only record into the
    // fixture, so nothing outside the tab reacts to a click.
    shown_.reset(presets_view::presets({.inputs = inputs_,
                                        .query = query,
                                        .choice = choice,
                                        .send = [this](live::LiveIntent intent) { sent_.push_back(std::move(intent)); },
                                        .choose = [this](std::int64_t id) { chosen_.push_back(id); }}));
    return shown_.get();
  }
  template <class W>
  W* find(const std::string& id) const {
    // findChild searches descendants only, never the root, so tests check the root through
    // shown_->objectName() instead.
    return shown_->findChild<W*>(QString::fromStdString(id));
  }
  std::string text(const std::string& id) const {
    auto* label = find<QLabel>(id);
    // The marker keeps a missing label apart from a label whose text is empty.
    return label != nullptr ? label->text().toStdString() : std::string("<none>");
  }

  LibraryInputs inputs_;
  std::unique_ptr<QWidget> shown_;
  std::vector<live::LiveIntent> sent_;
  std::vector<std::int64_t> chosen_;
};

// A preset is present together with the failure on purpose: the failure must win over a list that
// could be drawn.
TEST_F(PresetsTab, AFailedReadReplacesEverythingAndAnEmptyListOffersTheFirstPreset) {
  inputs_.presets = {sample(1, "Everyday")};
  inputs_.presets_failure = "database is locked";
  draw();
  EXPECT_EQ(shown_->objectName(), "presets-error");
  EXPECT_EQ(find<QWidget>("preset-list"), nullptr);
  find<key::KeyButton>("presets-retry")->spec().click();
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<live::intent::Refresh>(sent_[0]));

  inputs_.presets_failure.reset();
  inputs_.presets.clear();
  draw();
  EXPECT_EQ(shown_->objectName(), "presets-empty");
  find<key::KeyButton>("preset-empty-new")->spec().click();
  // The count is two because the Refresh from the first half is still in the log.
  ASSERT_EQ(sent_.size(), 2u);
  EXPECT_EQ(std::get<live::intent::Preset>(sent_[1]).request, ask::PresetIntent(ask::Create{}));
}

TEST_F(PresetsTab, AnUnknownChoiceDetailsTheFirstPresetWithItsGamesAndNoDelete) {
  const auto everyday = sample(4, "Everyday");
  inputs_.presets = {sample(2, "Building"), everyday};
  // The recovery flag is what should give g2 its status chip and preset 4 its attention lamp.
  GameSettingsView waiting = bound("g2", everyday);
  waiting.recovery = true;
  GameSettingsView unbound;
  unbound.instance = "g3";
  // Two of the three views are bound to preset 4; g3 has no preset and must not be counted.
  inputs_.game_settings = {bound("g1", everyday), waiting, unbound};
  live::LibraryCard card;
  card.id = "g1";
  card.name = "Survival";
  inputs_.cards = {card};

  // No preset has id 99, so the detail falls back to the first in the list, which has id 2.
  draw({}, 99);
  EXPECT_EQ(find<QWidget>("preset-scope-2") != nullptr, true);  // the first is detailed
  EXPECT_EQ(find<controls::Lamp>("preset-attention-2"), nullptr);

  draw({}, 4);
  // Nothing is excluded, so all four options count, and the two games are g1 and g2.
  EXPECT_EQ(text("preset-detail-facts"), i18n::current_loader().format(
                                             "preset-detail-facts", {{"options", std::int64_t{4}}, {"games", std::int64_t{2}}}));
  EXPECT_NE(find<controls::Lamp>("preset-attention-4"), nullptr);
  EXPECT_NE(find<QWidget>("preset-game-g1"), nullptr);
  EXPECT_NE(find<kit::Chip>("preset-game-status-g2"), nullptr);  // waiting for the game to close
  EXPECT_NE(find<QWidget>("preset-game-g2"), nullptr);          // no card: named by its id

  find<key::KeyButton>("preset-game-open-g1")->spec().click();
  // This refers into the log, so it holds only until another intent is recorded.
  const auto& open = std::get<live::intent::OpenProblem>(sent_.back());
  EXPECT_EQ(open.game, "g1");
  EXPECT_EQ(open.action.group, 1);
  EXPECT_TRUE(presets_view::users(inputs_.presets[0], inputs_.game_settings).empty());
}

TEST_F(PresetsTab, TheSearchFiltersTheSharedOptionsAndHidesTheLeftOutLine) {
  // Three of the four keys are left out, so autoJump is the one shared option.
  inputs_.presets = {sample(1, "Everyday", {"gamma", "fov", "renderDistance"})};
  draw();
  EXPECT_NE(find<QLabel>("preset-left-out"), nullptr);
  // Blanks trim down to an empty search, which matches every shared option.
  EXPECT_EQ(presets_view::shown_lines(inputs_.presets[0], "   ").size(), 1u);
  EXPECT_EQ(presets_view::shown_lines(inputs_.presets[0], "AUTO").size(), 1u);
  EXPECT_EQ(presets_view::shown_lines(inputs_.presets[0], "auto").size(), 1u);
  draw("x");
  EXPECT_EQ(find<QLabel>("preset-left-out"), nullptr);

  // A switch of the shared yes/no option sends the shown value as the expected one.
  inputs_.presets = {sample(1, "Everyday")};
  draw();
  auto* flip = find<controls::Fader>("preset-option-autoJump-switch");
  ASSERT_NE(flip, nullptr);
  // The option was drawn as true, so the request carries true as the value before and false as the
  // new one.
  flip->spec().handler();
  EXPECT_EQ(std::get<live::intent::Preset>(sent_.back()).request,
            ask::PresetIntent(ask::Set{.key = "autoJump",
                                       .before = GameSettingValue::boolean(true),
                                       .value = GameSettingValue::boolean(false),
                                       .preset = 1}));
}

}  // namespace tervane_ui::features::library::presets_view_test
