/*
 * Checks the preset binding in two layers. The BindModel tests call the plain functions on
 * hand-built views and options, with no widget involved. The ChoosePresetTest tests open the
 * dialog under an OverlayRoot, click its rows and its commit button, and read the outcome from
 * child widgets found by object name. Both layers build on video() and unbound_game(), whose
 * values are matched so that one option differs, one is equal, one is missing from the game and
 * one is excluded. Tests that compare words need English applied first; blocker and differs are
 * checked without it, since they give ids and booleans.
 */
#include "tervane_ui/game_settings/bind.hpp"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::game_settings::bind {
namespace {

using tervane_core::game_settings::GameSettingValue;
using tervane_core::game_settings::OptionsFile;
using tervane_core::game_settings::SettingChange;

GameSettingValue number(std::int64_t n) { return GameSettingValue::integer(n); }
GameSettingValue flag(bool on) { return GameSettingValue::boolean(on); }

// What a person reads in a tooltip: Qt draws a text that looks like markup as markup.
QString read_in_tooltip(const QString& tip) {
  // Markup goes through a QTextDocument, so real tags vanish as they would on screen, while
  // escaped angle brackets come back as the typed characters.
  if (!Qt::mightBeRichText(tip)) return tip;
  QTextDocument document;
  document.setHtml(tip);
  return document.toPlainText();
}

// The id 3 also names the dialog row, "options-bind-3". Four values less the excluded one make the
// 3 shared options the tests expect.
SettingsPreset video() {
  SettingsPreset preset;
  preset.id = 3;
  preset.name = "Video";
  preset.values = {{"fov", number(90)},
                   {"renderDistance", number(12)},
                   {"simulationDistance", number(8)},
                   {"autoJump", flag(false)}};
  // autoJump keeps a value here that differs from the game's, so a preview that ignored the
  // exclusion would list a second change.
  preset.excluded = {"autoJump"};
  return preset;
}

// view.preset stays empty, which is what makes the game unbound. simulationDistance is left out so
// that one option shared by video() counts as missing.
InstanceOptions unbound_game() {
  InstanceOptions options;
  options.view.instance = "g1";
  options.file = OptionsFile::ready();
  options.values = {{"fov", number(70)}, {"renderDistance", number(12)}, {"autoJump", flag(true)}};
  return options;
}

TEST(BindModel, BlockersComeInOrderAndOnlyAnotherBindingDiffers) {
  GameSettingsView view;
  EXPECT_EQ(blocker(view), std::nullopt);
  // The conditions are added from the lowest rank up and none is taken away, so each expectation
  // shows the new one winning over those already set.
  view.pending = {SettingChange{"fov", number(1), number(2), number(1)}};
  EXPECT_EQ(blocker(view), "options-bind-pending");
  view.recovery = true;
  EXPECT_EQ(blocker(view), "options-bind-recovery");
  view.busy = true;
  EXPECT_EQ(blocker(view), "options-busy");

  GameSettingsView bound;
  EXPECT_FALSE(differs(std::nullopt, bound));
  EXPECT_TRUE(differs(3, bound));
  // From here the view is bound to id 3: choosing 3 is no change, while 4 and "No preset" both
  // are.
  bound.preset = video();
  EXPECT_FALSE(differs(3, bound));
  EXPECT_TRUE(differs(4, bound));
  EXPECT_TRUE(differs(std::nullopt, bound));
}

TEST(BindModel, ThePreviewListsChangesSkipsEqualsAndCountsMissing) {
  i18n::apply_language(i18n::Language::English, {});
  const std::vector<SettingsPreset> presets{video()};
  InstanceOptions game = unbound_game();
  EXPECT_EQ(shared_count(video()), 3u);  // the excluded binding is no shared option

  // Choosing none for an unbound game is no change, so there is no preview at all, which is not
  // the same as a preview with an empty list.
  EXPECT_EQ(preview_of(presets, game, std::nullopt), std::nullopt);
  auto shown = preview_of(presets, game, 3);
  ASSERT_TRUE(shown);
  // fov differs, render distance is equal, simulation distance is missing, autoJump is excluded.
  EXPECT_EQ(*shown, Preview(preview::Changes{{{"Field of view", "70°", "90°"}}, 1}));

  // With fov equal at 90 the list is empty, yet a Changes still comes back, because
  // simulationDistance is still missing.
  game.values["fov"] = number(90);
  EXPECT_EQ(*preview_of(presets, game, 3), Preview(preview::Changes{{}, 1}));

  // The game's values stay filled in during the loop, so the state of the file alone decides the
  // result.
  for (auto file : {OptionsFile::missing(), OptionsFile::unsupported(), OptionsFile::unreadable("bad")}) {
    game.file = file;
    EXPECT_EQ(*preview_of(presets, game, 3), Preview(preview::FirstLaunch{}));
  }
  // The file is still the unreadable one from the last round of the loop, so these two checks also
  // show that StopSyncing is decided ahead of FirstLaunch.
  game.view.preset = video();
  EXPECT_EQ(*preview_of(presets, game, std::nullopt), Preview(preview::StopSyncing{}));
  EXPECT_EQ(*preview_of(presets, game, 99), Preview(preview::StopSyncing{}));  // deleted meanwhile

  EXPECT_EQ(chosen_notice(presets, 3), "Now uses “Video”. Applies on the next launch.");
  EXPECT_EQ(chosen_notice(presets, std::nullopt), "No longer uses a preset. The game keeps its current options.");
}

// Gives each test a shown window with an overlay root, and stands in for the opener by noting each
// choice in sent_. The callback never calls finished, so after a commit the dialog stays busy
// until the test ends the submission itself.
class ChoosePresetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::test_app();
    i18n::apply_language(i18n::Language::English, {});
    window_ = std::make_unique<QWidget>();
    window_->resize(1000, 800);
    root_ = new kit::OverlayRoot(window_.get());
    window_->show();
    on_choose_ = std::make_shared<const ChoosePreset::OnChoose>([this](std::optional<std::int64_t> chosen,
                                                                       const QPointer<ChoosePreset>&,
                                                                       QWidget*) { sent_.push_back(chosen); });
  }
  ChoosePreset* open(std::vector<SettingsPreset> presets, InstanceOptions options) {
    return ChoosePreset::open(std::move(presets), std::move(options), on_choose_, window_.get());
  }
  // Searches below the root's current dialog, so one must be open. The result is null when no
  // child of that type has the name, which the tests use to show that a part is absent.
  template <class T>
  T* find(const char* id) const {
    return root_->dialog()->findChild<T*>(id);
  }
  // A missing label reads as an empty string, so the comparison fails with both texts shown
  // instead of ending the run on a null pointer.
  QString text_of(const char* id) const {
    auto* label = find<QLabel>(id);
    return label == nullptr ? QString() : label->text();
  }
  key::KeyButton* commit() const { return find<key::KeyButton>("form-commit"); }
  static bool shows(QWidget* in, const QString& text) {
    const auto labels = in->findChildren<QLabel*>();
    return std::ranges::any_of(labels, [&](QLabel* label) { return label->text() == text; });
  }
  // Sends a mouse event to the middle of the control instead of calling choose, so the row's own
  // click handling is tested too.
  static void click(QWidget* control) { QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center()); }

  std::unique_ptr<QWidget> window_;
  kit::OverlayRoot* root_ = nullptr;
  std::shared_ptr<const ChoosePreset::OnChoose> on_choose_;
  std::vector<std::optional<std::int64_t>> sent_;
};

TEST_F(ChoosePresetTest, AnUnboundGameChoosesAPresetAfterItsPreview) {
  auto* dialog = open({video()}, unbound_game());
  EXPECT_EQ(find<QLabel>("form-title")->text(), "Choose preset");
  EXPECT_EQ(dialog->chosen(), std::nullopt);
  // The dialog starts on the game's current binding, here none, so there is nothing to commit. The
  // label still follows the choice, and "No preset" reads as "Stop using".
  EXPECT_TRUE(commit()->spec().is_disabled);
  EXPECT_EQ(commit()->spec().label_text, "Stop using");
  EXPECT_EQ(find<QWidget>("options-bind-preview"), nullptr);

  // Of the 3 shared options, fov goes from 70 to 90 and is the 1 change, simulationDistance is the
  // 1 missing, and renderDistance is equal at 12 and goes unmentioned.
  click(find<QWidget>("options-bind-3"));
  EXPECT_EQ(dialog->chosen(), 3);
  EXPECT_FALSE(commit()->spec().is_disabled);
  EXPECT_EQ(commit()->spec().label_text, "Use preset");
  EXPECT_EQ(text_of("options-bind-heading"), "The next launch changes 1 option:");
  EXPECT_EQ(text_of("options-bind-missing"), "1 more option isn’t in this game and won’t be applied.");
  EXPECT_TRUE(shows(find<QWidget>("options-bind-3"), "Shares 3 options"));

  click(commit());
  EXPECT_EQ(sent_, (std::vector<std::optional<std::int64_t>>{3}));
  click(find<QWidget>("options-bind-none"));  // inert while busy
  EXPECT_EQ(dialog->chosen(), 3);
  dialog->finished(form::Outcome::success(chosen_notice({video()}, 3)), window_.get());
  EXPECT_EQ(root_->dialog(), nullptr);
}

TEST_F(ChoosePresetTest, ABoundGameStopsUsingItsPresetOrMatchesAlready) {
  InstanceOptions game = unbound_game();
  game.view.preset = video();
  // fov is raised to 90 so that neither preset has a value left to change in this game.
  game.values["fov"] = number(90);
  SettingsPreset same = video();
  same.id = 5;
  same.name = "Same";
  auto* dialog = open({video(), same}, game);
  EXPECT_EQ(dialog->chosen(), 3);
  click(find<QWidget>("options-bind-none"));
  EXPECT_EQ(text_of("options-bind-preview"), "Options stop syncing. This game keeps its current options.");
  EXPECT_EQ(commit()->spec().label_text, "Stop using");
  // Preset 5 holds the same values under another id, so it is still another binding: a preview
  // appears, but with a heading only and no change list.
  click(find<QWidget>("options-bind-5"));
  EXPECT_EQ(text_of("options-bind-heading"), "This game’s options already match the preset.");
  EXPECT_EQ(find<QScrollArea>("options-bind-changes"), nullptr);
  // Going back to the bound preset leaves nothing to commit, so the preview goes away and the
  // button is disabled again.
  click(find<QWidget>("options-bind-3"));
  EXPECT_EQ(find<QWidget>("options-bind-preview"), nullptr);
  EXPECT_TRUE(commit()->spec().is_disabled);
}

// Preset names are the player's own: a row's name and its tooltip read as typed.
TEST_F(ChoosePresetTest, APresetNameThatLooksLikeMarkupReadsAsTyped) {
  SettingsPreset odd = video();
  odd.name = "<i>PvP</i>";
  open({odd}, unbound_game());
  const auto labels = find<QWidget>("options-bind-3")->findChildren<QLabel*>();
  // The name label is recognised as the first one in the row that has a tooltip.
  const auto name = std::ranges::find_if(labels, [](const QLabel* label) { return !label->toolTip().isEmpty(); });
  ASSERT_NE(name, labels.end());
  // The label can be told to draw plain text, but a tooltip has no such setting, so the tooltip is
  // judged by what Qt would show of it.
  EXPECT_EQ((*name)->textFormat(), Qt::PlainText);
  EXPECT_EQ(read_in_tooltip((*name)->toolTip()).toStdString(), odd.name);
}

TEST_F(ChoosePresetTest, WithoutAnOptionsFileThePreviewIsTheFirstLaunch) {
  InstanceOptions game = unbound_game();
  game.file = OptionsFile::missing();
  game.values.clear();
  open({video()}, game);
  click(find<QWidget>("options-bind-3"));
  EXPECT_EQ(text_of("options-bind-preview"),
            "The game has no options file yet. It writes one on its first launch, and the preset applies from the "
            "launch after.");
}

// Ten options that each go from 0.5 to 1 give more lines than fit into the height limit.
TEST_F(ChoosePresetTest, ALongChangeListScrollsWithin220Pixels) {
  SettingsPreset many;
  many.id = 8;
  many.name = "Sound";
  InstanceOptions game = unbound_game();
  for (const char* key :
       {"soundCategory_master", "soundCategory_music", "soundCategory_record", "soundCategory_weather",
        "soundCategory_block", "soundCategory_hostile", "soundCategory_neutral", "soundCategory_player",
        "soundCategory_ambient", "soundCategory_voice"}) {
    many.values[key] = GameSettingValue::decimal("1");
    game.values[key] = GameSettingValue::decimal("0.5");
  }
  open({many}, game);
  click(find<QWidget>("options-bind-8"));
  EXPECT_EQ(text_of("options-bind-heading"), "The next launch changes 10 options:");
  auto* list = find<QScrollArea>("options-bind-changes");
  ASSERT_NE(list, nullptr);
  EXPECT_LE(list->height(), 220);
  // Layout work is posted to the event queue, so the queue is run before the scroll range is read.
  QCoreApplication::processEvents();
  EXPECT_GT(list->verticalScrollBar()->maximum(), 0);
}

TEST_F(ChoosePresetTest, ABlockedGameExplainsWhyAndChoosesNothing) {
  InstanceOptions game = unbound_game();
  // Pending changes are set as well, so the text also shows that the running game is named first.
  game.view.busy = true;
  game.view.pending = {SettingChange{"fov", number(1), number(2), number(1)}};
  auto* dialog = open({}, game);
  EXPECT_EQ(text_of("options-bind-blocker"), "The game is running. Options can be changed after it closes.");
  // Choosing none would change nothing even in a free dialog, so the direct call with 4 is the one
  // that shows the block holds.
  click(find<QWidget>("options-bind-none"));
  dialog->choose(4);
  EXPECT_EQ(dialog->chosen(), std::nullopt);
  EXPECT_TRUE(commit()->spec().is_disabled);
  EXPECT_TRUE(shows(root_->dialog(), "No presets yet. Make one from a game in Library › Presets."));
}

}  // namespace
}  // namespace tervane_ui::game_settings::bind
