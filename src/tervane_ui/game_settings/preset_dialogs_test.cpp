/*
 * Tests the preset dialogs at two levels: first the plain functions that turn typed names, games,
 * groups and ticks into a result, then the real widgets opened over a window and driven by
 * simulated clicks and key presses. The widget tests share a fixture that prepares the
 * application, the language and an overlay, and they look controls up by object name in the dialog
 * now shown. Their callbacks only record or ignore what the commit key hands over, so a dialog
 * stays open after a commit and its state can still be checked.
 */
#include "tervane_ui/game_settings/preset_dialogs.hpp"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <memory>

#include <gtest/gtest.h>

#include "tervane_ui/controls/checkbox.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::game_settings::preset_dialogs {
namespace {

using tervane_core::game_settings::GameSettingValue;

// Appends the whole piece each time, not single bytes, so a multi-byte character stays intact.
std::string repeated(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(PresetName, IsTrimmedAndCountedInCodePoints) {
  struct Case {
    std::string typed;
    std::optional<std::string> name;
  };
  // The pairs around 80 and 81 fix the limit from both sides, for one-byte and three-byte
  // characters. Trimming comes before counting: two spaces, 80 letters and two spaces are 84 typed
  // characters, yet the name is accepted with its 80 letters.
  const Case cases[] = {
      {"Everyday", "Everyday"},
      {" \t Everyday \u3000", "Everyday"},  // an ideographic space is White_Space too
      {"", std::nullopt},
      {"  \u00a0 ", std::nullopt},
      {repeated("a", 80), repeated("a", 80)},
      {repeated("a", 81), std::nullopt},
      {repeated("\u96ea", 80), repeated("\u96ea", 80)},  // 240 bytes, 80 characters
      {repeated("\u96ea", 81), std::nullopt},
      {"  " + repeated("a", 80) + "  ", repeated("a", 80)},
  };
  for (const Case& c : cases) EXPECT_EQ(preset_name(c.typed), c.name) << c.typed;
}

// The last argument tells a copy (true) from a rename (false). The comparison uses the trimmed
// name, so "  Survival " is still the old name, and a blank name is refused even for a copy.
TEST(PresetName, ARenameNeedsANewNameButACopyMayKeepIt) {
  EXPECT_FALSE(name_ready("Survival", "Survival", false));
  EXPECT_FALSE(name_ready("  Survival ", "Survival", false));
  EXPECT_TRUE(name_ready("Survival 2", "Survival", false));
  EXPECT_TRUE(name_ready("Survival", "Survival", true));
  EXPECT_FALSE(name_ready("   ", "Survival", true));
}

TEST(PresetCreateDraft, NeedsAGameANameAndAGroup) {
  const std::vector<SourceGame> games{{"a", "Alpha", "1.20.4"}, {"b", "Beta", "1.21"}};
  // The result is an index into the games: "b" is at 1, an id that is not in the list falls back
  // to the first game, and an empty list has no index to give, whatever id is asked for.
  EXPECT_EQ(initial_source(games, std::string("b")), 1u);
  EXPECT_EQ(initial_source(games, std::string("gone")), 0u);
  EXPECT_EQ(initial_source({}, std::string("a")), std::nullopt);

  auto groups = initial_groups();
  EXPECT_EQ(groups,
            (std::vector<GameSettingGroup>{GameSettingGroup::Controls, GameSettingGroup::Sound, GameSettingGroup::Chat,
                                           GameSettingGroup::Accessibility, GameSettingGroup::General}));
  // Ticking appends to the end and unticking removes, so the list keeps the order of the ticks and
  // a double toggle gives back the initial list.
  toggle_group(groups, GameSettingGroup::Video);
  EXPECT_EQ(groups.back(), GameSettingGroup::Video);
  toggle_group(groups, GameSettingGroup::Video);
  EXPECT_EQ(groups, initial_groups());

  // Index 1 resolves to the id "b", and the draft carries the trimmed name.
  EXPECT_EQ(create_draft(games, 1, "  Mine ", groups),
            (NewPreset{.source = "b", .name = "Mine", .groups = initial_groups()}));
  // Each refusal breaks one condition while the others hold or cannot matter: no game, index 2
  // with just two games, a name of one space, no group.
  EXPECT_EQ(create_draft({}, std::nullopt, "Mine", groups), std::nullopt);
  EXPECT_EQ(create_draft(games, 2, "Mine", groups), std::nullopt);
  EXPECT_EQ(create_draft(games, 0, " ", groups), std::nullopt);
  EXPECT_EQ(create_draft(games, 0, "Mine", {}), std::nullopt);
}

// Four values in two groups: fov, gamma and renderDistance belong to Video, autoJump to Controls.
// With two of them excluded, Video starts with one shared option out of three.
SettingsPreset three_video_one_shared() {
  SettingsPreset preset;
  preset.id = 4;
  preset.name = "Video";
  preset.values = {{"fov", GameSettingValue::integer(90)},
                   {"gamma", GameSettingValue::decimal("1")},
                   {"renderDistance", GameSettingValue::integer(12)},
                   {"autoJump", GameSettingValue::boolean(true)}};
  preset.excluded = {"gamma", "renderDistance", "lang"};  // "lang" has no value: never listed
  return preset;
}

TEST(PresetScopeModel, AGroupHeaderSharesAllThenNone) {
  const SettingsPreset preset = three_video_one_shared();
  // Shared keys are those with a value minus the excluded ones: of the four values gamma and
  // renderDistance drop out, which leaves autoJump and fov.
  KeySet shared = initially_shared(preset);
  EXPECT_EQ(shared, (KeySet{"autoJump", "fov"}));
  auto sections = scope_sections(preset, shared);
  ASSERT_EQ(sections.size(), 2u);  // no sound, chat, accessibility or general section
  EXPECT_EQ(sections[0], (ScopeSection{GameSettingGroup::Controls, {"autoJump"}, 1}));
  EXPECT_EQ(sections[1].group, GameSettingGroup::Video);
  EXPECT_EQ(sections[1].keys.size(), 3u);
  EXPECT_EQ(sections[1].shared, 1u);
  EXPECT_FALSE(scope_ready(preset, shared));  // the unlisted "lang" counts as unchanged

  // With 1 of 3 shared the header counts as not yet full, so the first toggle fills the group to 3
  // instead of clearing it.
  toggle_section(shared, sections[1]);
  EXPECT_EQ(scope_sections(preset, shared)[1].shared, 3u);
  EXPECT_TRUE(scope_ready(preset, shared));
  // A section is a snapshot with its own shared count, so it is built again from the changed set
  // before the second toggle.
  toggle_section(shared, scope_sections(preset, shared)[1]);
  EXPECT_EQ(scope_sections(preset, shared)[1].shared, 0u);
  // Only autoJump is still shared here. "lang" has to survive from the preset's stored exclusions,
  // since no section lists it and no toggle could bring it back.
  EXPECT_EQ(excluded(preset, shared), (KeySet{"fov", "gamma", "lang", "renderDistance"}));

  shared.clear();
  EXPECT_FALSE(scope_ready(preset, shared));  // a preset shares at least one option
  shared = {"autoJump", "fov"};
  EXPECT_FALSE(scope_ready(preset, shared));  // back to the stored choice
}

class PresetDialogs : public ::testing::Test {
 protected:
  // The application has to exist before the first QWidget is built, and the language is fixed
  // because the tests compare English texts.
  void SetUp() override {
    testing::test_app();
    i18n::apply_language(i18n::Language::English, {});
    window_ = std::make_unique<QWidget>();
    window_->resize(1000, 800);
    root_ = new kit::OverlayRoot(window_.get());
    window_->show();
  }
  // Needs an open dialog, as it searches only inside the one the overlay holds now. The result is
  // null when no child has both this name and this type.
  template <class T>
  T* find(const char* id) const {
    return root_->dialog()->findChild<T*>(id);
  }
  key::KeyButton* commit() const { return find<key::KeyButton>("form-commit"); }
  static void click(QWidget* control) { QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center()); }

  std::unique_ptr<QWidget> window_;
  kit::OverlayRoot* root_ = nullptr;
};

TEST_F(PresetDialogs, WithoutGamesThereIsNothingToCreateFrom) {
  auto on_create =
      std::make_shared<const CreatePreset::OnCreate>([](const NewPreset&, const QPointer<CreatePreset>&, QWidget*) {});
  auto* dialog = CreatePreset::open({}, std::nullopt, on_create, window_.get());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(find<QLabel>("form-title")->text(), "New preset");
  EXPECT_EQ(dialog->source_select()->placeholderText(), "No games yet");
  EXPECT_EQ(dialog->source_select()->currentIndex(), -1);
  EXPECT_FALSE(dialog->source_select()->isEnabled());
  // The name is valid, so the missing game alone must keep the commit key disabled.
  QTest::keyClicks(dialog->name_input(), "Everyday");
  EXPECT_TRUE(commit()->spec().is_disabled);
}

TEST_F(PresetDialogs, CreateHandsOverTheTrimmedNameAndTheTickedGroups) {
  std::vector<NewPreset> sent;
  auto on_create = std::make_shared<const CreatePreset::OnCreate>(
      [&](const NewPreset& preset, const QPointer<CreatePreset>&, QWidget*) { sent.push_back(preset); });
  auto* dialog =
      CreatePreset::open({{"a", "Alpha", "1.20.4"}, {"b", "Beta", "1.21"}}, std::string("b"), on_create, window_.get());
  EXPECT_EQ(dialog->source_select()->currentText(), "Beta \u00b7 1.21");
  EXPECT_EQ(commit()->spec().label_text, "Create");
  QTest::keyClicks(dialog->name_input(), "  Everyday ");
  EXPECT_FALSE(commit()->spec().is_disabled);

  // These are the groups ticked at the start, so one click on each empties the list. Number 2 is
  // left out because it starts unticked.
  for (const char* ticked : {"preset-group0", "preset-group1", "preset-group3", "preset-group4", "preset-group5"})
    click(find<controls::Checkbox>(ticked));
  EXPECT_TRUE(dialog->groups().empty());
  EXPECT_TRUE(commit()->spec().is_disabled);

  // Group 2 is Video and group 0 is Controls. Ticking them in this order must show up in the sent
  // preset as Video first, then Controls.
  click(find<controls::Checkbox>("preset-group2"));
  click(find<controls::Checkbox>("preset-group0"));
  click(commit());
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(
      sent[0],
      (NewPreset{.source = "b", .name = "Everyday", .groups = {GameSettingGroup::Video, GameSettingGroup::Controls}}));
  // Handing over the preset locks the form, the name field as well as the checkboxes, while the
  // dialog itself stays open.
  EXPECT_FALSE(dialog->name_input()->isEnabled());
  EXPECT_TRUE(find<controls::Checkbox>("preset-group2")->spec().is_disabled);
}

TEST_F(PresetDialogs, RenameKeepsSaveOffForTheSameNameWhileACopyMayUseIt) {
  std::vector<std::string> names;
  auto on_name = std::make_shared<const NamePreset::OnName>(
      [&](const std::string& name, const QPointer<NamePreset>&, QWidget*) { names.push_back(name); });
  auto* rename = NamePreset::open(false, "Survival", on_name, window_.get());
  EXPECT_EQ(find<QLabel>("form-title")->text(), "Rename preset");
  EXPECT_EQ(rename->name_input()->text(), "Survival");
  EXPECT_EQ(commit()->spec().label_text, "Save");
  EXPECT_TRUE(commit()->spec().is_disabled);
  // The typed spaces change the text of the field but not the trimmed name, so Save has to stay
  // off.
  QTest::keyClicks(rename->name_input(), "  ");
  EXPECT_TRUE(commit()->spec().is_disabled);
  // The rename dialog is closed first because find and commit look at the overlay's current
  // dialog, which must be the copy from here on.
  root_->close_dialog();

  auto* copy = NamePreset::open(true, "Survival", on_name, window_.get());
  EXPECT_EQ(find<QLabel>("form-title")->text(), "Copy preset");
  EXPECT_EQ(copy->name_input()->text(), "Survival copy");
  EXPECT_EQ(commit()->spec().label_text, "Copy");
  // Replaces the suggested "Survival copy" with the original name, which a copy may keep. The
  // recorded list holds this one name because the rename was never committed.
  copy->name_input()->setText(" Survival ");
  EXPECT_FALSE(commit()->spec().is_disabled);
  click(commit());
  EXPECT_EQ(names, std::vector<std::string>{"Survival"});
}

TEST_F(PresetDialogs, ScopeHeaderCountsAndSharesTheWholeGroup) {
  std::vector<KeySet> sent;
  auto on_scope = std::make_shared<const PresetScope::OnScope>(
      [&](const KeySet& excluded, const QPointer<PresetScope>&, QWidget*) { sent.push_back(excluded); });
  PresetScope::open(three_video_one_shared(), on_scope, window_.get());
  auto* video = find<controls::Checkbox>("preset-scope-group2");
  auto* count = find<QLabel>("preset-scope-count2");
  ASSERT_NE(video, nullptr);
  // The header box is already checked at 1 of 3 shared, and only 0 of 3 unchecks it below.
  EXPECT_TRUE(video->spec().is_checked);
  EXPECT_EQ(count->text(), "1/3");
  EXPECT_EQ(find<controls::Checkbox>("preset-scope-renderDistance")->spec().label_text, "Render distance");
  EXPECT_EQ(find<controls::Checkbox>("preset-scope-lang"), nullptr);
  EXPECT_TRUE(commit()->spec().is_disabled);

  click(video);
  EXPECT_EQ(count->text(), "3/3");
  click(video);
  EXPECT_EQ(count->text(), "0/3");
  EXPECT_FALSE(video->spec().is_checked);
  // With Video at 0 of 3, autoJump was the last shared option, so this click leaves the preset
  // sharing nothing.
  click(find<controls::Checkbox>("preset-scope-autoJump"));
  EXPECT_TRUE(commit()->spec().is_disabled);  // nothing shared at all
  // Only gamma is shared now, so the other keys are sent as excluded, "lang" among them although
  // it has no row.
  click(find<controls::Checkbox>("preset-scope-gamma"));
  click(commit());
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], (KeySet{"autoJump", "fov", "lang", "renderDistance"}));
}

}  // namespace
}  // namespace tervane_ui::game_settings::preset_dialogs
