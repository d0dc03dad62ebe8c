/*
 * Exercises the dialog builders mostly without showing anything: a test builds a spec from plain
 * values, looks at its fields and preselection, then hands typed texts to its reader or unpacks
 * its restore request to see what would be sent. The fixture prepares the test application and
 * fixes the language, because expectations compare literal English texts. The last test instead
 * presses real keys in a window, and its send callback writes saved preferences back into the data
 * the builders read, so that a later dialog starts from an earlier change.
 */
#include "tervane_ui/features/settings/edit_dialogs.hpp"

#include <QWidget>

#include <gtest/gtest.h>

#include "tervane_ui/features/settings/data.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/settings_dialog/settings_dialog.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::features::settings {
// The file's own namespace keeps its using-directive from the files compiled with it.
namespace edit_dialogs_test {
namespace {

using namespace live::intent;  // NOLINT(google-build-using-namespace)
using settings_dialog::FieldSpec;
using settings_dialog::Texts;

class EditDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::test_app();
    i18n::apply_language(tervane_core::settings::Language::English);
  }
};

// Unpacks an accepted answer as the expected request type. A refusal fails the test with the
// reader's own error text and yields a default request so that the remaining checks still run,
// while a request of another type makes std::get throw. Tests that expect a refusal call the
// reader directly.
template <class Kind>
Kind read(const EditSpec& spec, const Texts& texts) {
  auto answer = spec.reader(texts);
  EXPECT_TRUE(answer) << (answer ? "" : answer.error());
  return answer ? std::get<Kind>(*answer) : Kind{};
}

TEST_F(EditDialogs, MemoryStartsEmptyAndRestoresTheRecommendedMaximum) {
  // The third argument is the machine's memory: from 16384 MB the restore request takes 8192 as
  // the maximum and leaves the minimum unset.
  const EditSpec spec = memory_dialog(std::nullopt, std::nullopt, 16'384);
  ASSERT_EQ(spec.fields.size(), 2u);
  for (const auto& field : spec.fields) {
    EXPECT_EQ(field.value, "");
    EXPECT_EQ(field.placeholder, "Not set");
  }
  const auto restored = std::get<SetMemory>(*spec.restore_defaults);
  EXPECT_FALSE(restored.minimum_mb);
  EXPECT_EQ(restored.maximum_mb, 8192u);
  // With no machine size there is nothing to derive a maximum from, so restoring clears it even
  // though 2048 was set.
  EXPECT_FALSE(std::get<SetMemory>(*memory_dialog(512, 2048, std::nullopt).restore_defaults).maximum_mb);
  EXPECT_EQ(memory_dialog(512, 2048, std::nullopt).fields[0].value, "512");
}

TEST_F(EditDialogs, WindowPreselectsNotSetAndEmptySizesSendDefaultsWithoutASize) {
  tervane_core::settings::LaunchTuning defaults;
  defaults.window_width = 1280;
  defaults.window_height = 720;
  defaults.wrapper = "gamemoderun";
  const EditSpec spec = window_dialog(defaults);
  // Choice index 2 stands for not set, which is where a tuning without a fullscreen value opens.
  EXPECT_EQ(std::get<FieldSpec::Choice>(spec.fields[2].kind).selected, 2u);
  // Texts go to the reader in field order: width, height, then the choice's index as text.
  const auto sent = read<SetLaunchDefaults>(spec, {"", "", "2"}).tuning;
  EXPECT_FALSE(sent.window_width || sent.window_height || sent.fullscreen);
  // The request carries a whole LaunchTuning, so the reader has to pass on fields this dialog
  // doesn't edit; dropping them would erase the wrapper on save.
  EXPECT_EQ(sent.wrapper, "gamemoderun");
  // The index text is parsed leniently: "+1" counts as 1 and turns fullscreen on, while text that
  // is no number gives an unset value instead of an error.
  EXPECT_EQ(read<SetLaunchDefaults>(spec, {"800", "600", "+1"}).tuning.fullscreen, true);
  EXPECT_FALSE(read<SetLaunchDefaults>(spec, {"800", "600", "garbage"}).tuning.fullscreen);
  const auto restored = std::get<SetLaunchDefaults>(*spec.restore_defaults).tuning;
  EXPECT_FALSE(restored.window_width);
  EXPECT_EQ(restored.wrapper, "gamemoderun");
}

TEST_F(EditDialogs, CommandsRestoreReloadsWhenTheRestIsRefused) {
  tervane_core::settings::LaunchTuning broken;
  broken.environment = {{"BAD NAME", "1"}};
  // Restoring the commands would send the other launch defaults along with them. The environment
  // name with a space is not accepted, so the request becomes a reload instead of a save.
  EXPECT_TRUE(std::holds_alternative<ReloadSettings>(*commands_dialog(broken).restore_defaults));
  tervane_core::settings::LaunchTuning fine;
  fine.pre_launch = "./a.sh";
  EXPECT_FALSE(std::get<SetLaunchDefaults>(*commands_dialog(fine).restore_defaults).tuning.pre_launch);
}

TEST_F(EditDialogs, ListsDialogsReadLinesAndOnlyFoldersAndMirrorsRestoreAnEmptyList) {
  const EditSpec roots = java_roots_dialog({});
  // One folder per line: surrounding spaces are trimmed and the blank line is dropped, leaving two
  // paths.
  EXPECT_EQ(read<SetJavaRoots>(roots, {"  /opt/a  \n\n  /opt/b "}).roots,
            (std::vector<std::filesystem::path>{"/opt/a", "/opt/b"}));
  EXPECT_TRUE(std::get<SetJavaRoots>(*roots.restore_defaults).roots.empty());
  EXPECT_TRUE(std::get<SetMirrorRules>(*mirrors_dialog({{"a", "b"}}).restore_defaults).rules.empty());
  EXPECT_EQ(mirrors_dialog({{"https://a/", "https://b/"}}).fields[0].value, "https://a/ => https://b/");
  tervane_core::settings::LaunchTuning defaults;
  defaults.environment = {{"A", "1"}, {"B", "2"}};
  for (ListRow row : {ListRow::JvmArguments, ListRow::GameArguments, ListRow::Environment}) {
    const EditSpec spec = list_dialog(row, defaults);
    // Argument and environment dialogs offer no restore request, unlike the folder and mirror
    // dialogs above.
    EXPECT_FALSE(spec.restore_defaults);
    EXPECT_EQ(std::get<FieldSpec::Area>(spec.fields[0].kind).rows, 4u);
  }
  EXPECT_EQ(list_dialog(ListRow::Environment, defaults).fields[0].value, "A=1\nB=2");
}

TEST_F(EditDialogs, ConcurrencyRefusesZeroAndThirtyThree) {
  const EditSpec spec = concurrency_dialog(std::nullopt);
  // 0 and 33 sit just outside both ends of the accepted range. Empty text is not an error: it
  // means no count, the same result as restoring.
  EXPECT_EQ(spec.reader({"0"}).error(), "Enter a whole number from 1 to 32");
  EXPECT_EQ(spec.reader({"33"}).error(), "Enter a whole number from 1 to 32");
  EXPECT_FALSE(read<SetDownloadConcurrency>(spec, {""}).count);
  EXPECT_FALSE(std::get<SetDownloadConcurrency>(*spec.restore_defaults).count);
}

TEST_F(EditDialogs, AFontNoLongerInstalledOpensOnDefaultAndDefaultClearsIt) {
  tervane_core::settings::Preferences preferences;
  preferences.look.mono_font = "Gone Mono";
  preferences.look.sans_font = "Kept Sans";
  const EditSpec spec = font_dialog(FontRow::Mono, preferences, {"Alpha", "Beta"});
  const auto& select = std::get<FieldSpec::Select>(spec.fields[0].kind);
  // "Gone Mono" is not among the offered families, so the select falls back to index 0, the
  // Default entry placed ahead of them.
  EXPECT_EQ(select.preselected, 0u);
  EXPECT_EQ(select.options.front(), "Default");
  auto saved = read<SavePreferences>(spec, {"Default"}).preferences;
  EXPECT_FALSE(saved.look.mono_font);
  EXPECT_EQ(saved.look.sans_font, "Kept Sans");
  EXPECT_EQ(read<SavePreferences>(spec, {"Beta"}).preferences.look.mono_font, "Beta");
  EXPECT_FALSE(font_dialog(FontRow::Sans, preferences, {}).intro);
  // The sole family lands at index 1 because Default takes index 0.
  EXPECT_EQ(
      std::get<FieldSpec::Select>(font_dialog(FontRow::Sans, preferences, {"Kept Sans"}).fields[0].kind).preselected,
      1u);
}

TEST_F(EditDialogs, ThemesWriteOnlyTheirOwnSlot) {
  tervane_core::settings::Preferences preferences;
  preferences.look.light_theme = "Paper";
  preferences.look.dark_theme = "Night";
  const EditSpec spec = theme_dialog(ThemeSlot::Dark, preferences, {"Night", "Rose"});
  // Themes have no Default entry in front, so "Night" is at index 0.
  EXPECT_EQ(std::get<FieldSpec::Select>(spec.fields[0].kind).preselected, 0u);
  const auto chosen = read<SavePreferences>(spec, {"Rose"}).preferences.look;
  EXPECT_EQ(chosen.dark_theme, "Rose");
  EXPECT_EQ(chosen.light_theme, "Paper");
  const auto restored = std::get<SavePreferences>(*spec.restore_defaults).preferences.look;
  EXPECT_FALSE(restored.dark_theme);
  EXPECT_EQ(restored.light_theme, "Paper");
  // "Paper" is not offered here, and the theme select then preselects nothing, where the font
  // select would fall back to its first entry.
  EXPECT_FALSE(
      std::get<FieldSpec::Select>(theme_dialog(ThemeSlot::Light, preferences, {"Night"}).fields[0].kind).preselected);
}

TEST_F(EditDialogs, TheDownloadDialogPreselectsTwentyOneElseTheLast) {
  const EditSpec offered = download_spec(tervane_core::settings::JavaSource::Mojang, {8, 17, 21, 25});
  // 21 is third in the list, hence index 2; the list below lacks it, so its last entry, index 1,
  // is taken.
  EXPECT_EQ(std::get<FieldSpec::Select>(offered.fields[0].kind).preselected, 2u);
  EXPECT_EQ(read<InstallJava>(offered, {"25"}).major, 25u);
  const EditSpec other = download_spec(tervane_core::settings::JavaSource::OracleGraalVm, {17, 25});
  EXPECT_EQ(std::get<FieldSpec::Select>(other.fields[0].kind).preselected, 1u);
}

// A page holding the Edit keys over its data: each key opens its dialog in the page's window,
// filled from the data as it is when the key is pressed.
TEST_F(EditDialogs, EveryEditKeyOpensItsDialogFromThePagesCopy) {
  QWidget window;
  window.resize(1000, 800);
  auto* root = new kit::OverlayRoot(&window);
  SettingsData data;
  std::vector<live::LiveIntent> sent;
  const auto send = [&](live::LiveIntent intent, QWidget*) {
    // As the controller does: the page's copy takes the change when it is sent.
    if (auto* saved = std::get_if<SavePreferences>(&intent)) data.settings.preferences = saved->preferences;
    // The move comes after the preferences were copied out, since the intent must not be read once
    // moved from.
    sent.push_back(std::move(intent));
  };
  const auto keys = edit_keys(data, {"Paper", "Night"});
  EXPECT_EQ(keys.size(), 14u);
  for (const auto& one : keys) {
    auto* key = new key::KeyButton(edit_key(one.id, one.builder, send, &window), &window);
    key->spec().click();
    auto* dialog = dynamic_cast<settings_dialog::SettingsDialog*>(root->dialog());
    ASSERT_NE(dialog, nullptr) << one.id;
    // Closing the dialog before the next key is pressed also proves that cancelling sends nothing,
    // which the empty list below confirms.
    dialog->cancel();
  }
  EXPECT_TRUE(sent.empty());

  // Two changes made one after the other through the dialogs: the second keeps the first.
  auto font = keys[9].builder();
  // Keys are picked by position: 9 is the sans font and 12 the light theme, as the final checks
  // show. Adding a key earlier in edit_keys shifts these numbers.
  settings_dialog::SettingsDialog::open<live::LiveIntent>(std::move(font), send, &window);
  auto* dialog = static_cast<settings_dialog::SettingsDialog*>(root->dialog());
  ASSERT_EQ(dialog->form().fields.size(), 1u);
  // Reading the form gives an action, not a request; the trailing call runs it, which sends the
  // font and updates data.
  dialog->form().read({"Alpha"}).value()();
  dialog->cancel();
  // Build this after the font was sent: the builder takes the preferences as they are now. Built
  // earlier, its request would carry the old sans font and undo "Alpha".
  auto theme = keys[12].builder();
  send(*theme.reader({"Night"}), &window);
  ASSERT_EQ(sent.size(), 2u);
  const auto& last = std::get<SavePreferences>(sent[1]).preferences.look;
  EXPECT_EQ(last.sans_font, "Alpha");
  EXPECT_EQ(last.light_theme, "Night");
}

}  // namespace
}  // namespace edit_dialogs_test
}  // namespace tervane_ui::features::settings
