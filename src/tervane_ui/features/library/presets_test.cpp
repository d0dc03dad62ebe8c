/*
 * Runs the page's preset actions against a real offline service in a temporary folder and checks
 * the outcome in three places: the stored presets, the messages shown and the state of the dialog.
 * The fixture builds service, page, window and overlay root, and its helpers wait for background
 * answers by pumping the event loop. `changed_` is the running count of the page's signals, and
 * tests pass the total they expect to `settle`. Dialog outcomes are looked up among the overlay's
 * notifications, toasts posted without a dialog in the global queue.
 */
#include "tervane_ui/features/library/presets.hpp"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_core/game_settings/error.hpp"
#include "tervane_core/launcher_service/game_settings_operations.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_ui/features/library/library_actions.hpp"
#include "tervane_ui/game_settings/option_dialog.hpp"
#include "tervane_ui/game_settings/preset_dialogs.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/service_test_support.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/toast/toast.hpp"

namespace tervane_ui::features::library::presets_test {

namespace ask = game_settings::preset_intent;
namespace dialogs = game_settings::preset_dialogs;
using tervane_core::game_settings::GameSettingValue;
using tervane_core::game_settings::SettingsPreset;
using tervane_core::game_settings::catalog::GameSettingGroup;

// Builds the expected message through the same loader as the page, so a test checks which message
// and value were used and not the English wording.
std::string said_with(std::string_view id, std::string_view name, const std::string& value) {
  return i18n::current_loader().format(id, {{std::string(name), value}});
}

class PresetWrites : public ::testing::Test {
 protected:
  // The language is set before anything is worded, and the page gets its worker before a test can
  // send a request, since requests without one are ignored. The toast queue is shared by the whole
  // process, so it is emptied last to keep earlier messages out of the counts.
  void SetUp() override {
    testing::test_app();
    i18n::apply_language(i18n::Language::English, {});
    service_ = testing::open_service(testing::offline_options(dir_.path() / "data"));
    ASSERT_TRUE(service_);
    library_ = std::make_unique<Library>();
    library_->set_worker(testing::worker_over(service_));
    QObject::connect(library_.get(), &Library::changed, [this] { ++changed_; });
    window_ = std::make_unique<QWidget>();
    window_->resize(1000, 800);
    root_ = new kit::OverlayRoot(window_.get());
    window_->show();
    toast::posted().take_all();
  }
  // The page goes first, while the window, the service and the data folder still exist.
  void TearDown() override { library_.reset(); }

  // A game; with `options` it has been launched and holds an options file.
  std::string game(const std::string& name, bool options) {
    auto made = service_->instance_library().create_instance(name, "1.21.4",
                                                             tervane_core::instances::Loader::Vanilla, {});
    EXPECT_TRUE(made);
    if (!made) return {};
    if (options) {
      // One version line and five options. Of these only `autoJump` belongs to the Controls group
      // the tests share, so a preset made from this game leaves the other four out.
      std::ofstream(service_->layout().game(made->id) / "options.txt")
          << "version:3953\nautoJump:true\nfov:0.25\nrenderDistance:12\nsoundCategory_master:0.5\nlang:en_us\n";
    }
    return made->id;
  }
  // Goes straight to the service and not through the page, so preparing data leaves `changed_` at
  // 0. GoogleTest evaluates the streamed message only when the check fails, so `error()` is not
  // asked of a successful result.
  std::int64_t stored(const std::string& name, const std::string& from) {
    auto id = service_->game_settings().create_settings_preset(from, name, {GameSettingGroup::Controls});
    EXPECT_TRUE(id) << id.error().message();
    return id ? *id : 0;
  }
  // A failed read looks like an empty list here, so checks for emptiness rest on the read having
  // worked.
  std::vector<SettingsPreset> presets() {
    auto read = service_->game_settings().settings_presets();
    return read ? *read : std::vector<SettingsPreset>{};
  }
  // Dialogs open only after a background read, so this pumps events until the overlay has one. It
  // returns null if none appears or if it is of another type; callers assert on that before using
  // it.
  template <class Dialog>
  Dialog* opened() {
    EXPECT_TRUE(testing::pump_until([&] { return root_->dialog() != nullptr; }));
    if (root_->dialog() == nullptr) return nullptr;
    // The dialogs have no meta-object of their own: found by their C++ type.
    for (QWidget* child : root_->dialog()->findChildren<QWidget*>()) {
      if (auto* dialog = dynamic_cast<Dialog*>(child)) return dialog;
    }
    return nullptr;
  }
  // Waits for the total number of signals since SetUp, not for new ones: the second write of a
  // test passes 2. Events are processed once more before the exact comparison, so that a surplus
  // signal already queued is noticed too.
  void settle(int count) {
    EXPECT_TRUE(testing::pump_until([&] { return changed_ >= count; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(changed_, count);
  }
  std::vector<std::string> shown() const {
    std::vector<std::string> out;
    for (auto* note : root_->notifications()) out.push_back(note->toast().message);
    return out;
  }

  // Members are destroyed in reverse order, so the folder, declared first, outlives the service
  // that keeps its data there.
  tervane_testkit::TempDir dir_;
  std::shared_ptr<tervane_core::launcher_service::LauncherService> service_;
  std::unique_ptr<QWidget> window_;
  kit::OverlayRoot* root_ = nullptr;
  std::unique_ptr<Library> library_;
  int changed_ = 0;
};

// The request opens the real dialog, then `create_preset` is called directly in place of filling
// in the form. The same dialog is used for both tries, which shows that a refusal leaves it
// usable.
TEST_F(PresetWrites, CreatingFromALaunchedGameChoosesTheNewPresetAndANeverLaunchedOneKeepsTheDialog) {
  const std::string played = game("Played", true);
  const std::string fresh = game("Fresh", false);
  library_->preset(ask::Create{}, window_.get());
  auto* dialog = opened<dialogs::CreatePreset>();
  ASSERT_NE(dialog, nullptr);

  // Watches the dialog's lifetime: still set after a refusal, null once a success has closed and
  // destroyed it.
  QPointer<dialogs::CreatePreset> weak(dialog);
  library_->create_preset({.source = fresh, .name = "Everyday", .groups = {GameSettingGroup::Controls}}, weak,
                          window_.get());
  // The refused write emits `changed` as well, so the count is 1 here and 2 after the second try.
  settle(1);
  ASSERT_TRUE(weak);
  EXPECT_EQ(shown().back(), said_with("preset-save-failed-detail", "detail", "launch this game once to create options.txt"));
  EXPECT_TRUE(presets().empty());

  library_->create_preset({.source = played, .name = "Everyday", .groups = {GameSettingGroup::Controls}}, weak,
                          window_.get());
  settle(2);
  EXPECT_FALSE(weak);
  EXPECT_EQ(shown().back(), said_with("preset-created", "name", "Everyday"));
  const auto made = presets();
  ASSERT_EQ(made.size(), 1u);
  // The new preset is chosen by the success handler, without any click in the list.
  EXPECT_EQ(library_->preset_choice(), made[0].id);
  // Every option read is held; those outside the chosen groups are left out.
  EXPECT_EQ(made[0].values.size(), 5u);
  EXPECT_EQ(made[0].excluded, (tervane_core::game_settings::KeySet{"fov", "lang", "renderDistance",
                                                                     "soundCategory_master"}));
}

// Runs four names in a row against one store, so each case builds on the ones before it.
TEST_F(PresetWrites, NamesFollowTheStoreRulesThroughRenameAndCopy) {
  const std::string played = game("Played", true);
  const std::int64_t survival = stored("Survival", played);
  const std::int64_t creative = stored("Creative", played);
  // Survival was stored first but is expected second in the list; the check on the id below guards
  // that index.
  const SettingsPreset original = presets()[1];
  ASSERT_EQ(original.id, survival);

  struct Case {
    bool copy;
    std::string typed;
    std::string shown;  // the dialog's last notice
    std::string stored_name;  // empty: refused
  };
  const std::string eighty(80, 'n');
  // 81 characters are refused and 80 accepted, the two sides of the limit. The padded name is
  // stored trimmed while its notice keeps the typed spaces, and it may differ from the preset's
  // own name in case alone. For the copy, "creative" clashes with the stored "Creative", so case
  // does not make a name distinct.
  const std::vector<Case> cases{
      {false, std::string(81, 'n'), said_with("preset-save-failed-detail", "detail",
                                              "preset name must contain 1 to 80 printable characters"), ""},
      {false, "  sURVIVAL  ", said_with("preset-renamed", "name", "  sURVIVAL  "), "sURVIVAL"},
      {true, "creative", said_with("preset-save-failed-detail", "detail", "preset name is already used"), ""},
      {true, eighty, said_with("preset-copied", "name", eighty), eighty},
  };
  int writes = 0;
  SettingsPreset current = original;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // No callback is given because `name_preset` is called directly below; the dialog is there
    // only to receive the outcome.
    dialogs::NamePreset* dialog = dialogs::NamePreset::open(c.copy, current.name, nullptr, window_.get());
    QPointer<dialogs::NamePreset> weak(dialog);
    library_->name_preset(c.copy, current, c.typed, weak, window_.get());
    settle(++writes);
    EXPECT_EQ(shown().back(), c.shown);
    if (c.stored_name.empty()) {
      EXPECT_TRUE(weak);  // a refusal keeps the dialog for another try
      // Both refusals come before the one copy in the list, so two presets are right here. A
      // refused case added after that copy would find three.
      EXPECT_EQ(presets().size(), 2u);
    } else {
      EXPECT_FALSE(weak);
      const auto all = presets();
      const auto named = std::ranges::find(all, c.stored_name, &SettingsPreset::name);
      ASSERT_NE(named, all.end());
      EXPECT_EQ(library_->preset_choice(), named->id);
      // Later cases must start from the renamed preset, since a rename writes back the snapshot it
      // is given.
      if (!c.copy) current = *named;
    }
    // A refused dialog is still open and would otherwise be there when the next case starts.
    root_->close_dialog();
  }
  EXPECT_NE(creative, 0);
}

TEST_F(PresetWrites, ACopyCarriesTheStoredValuesNotThoseTheDialogRead) {
  const std::string played = game("Played", true);
  const std::int64_t id = stored("Survival", played);
  const SettingsPreset seen = presets()[0];
  // Changes the stored value after `seen` was read, which leaves the snapshot at true and the
  // store at false.
  ASSERT_TRUE(service_->game_settings().set_preset_value(id, "autoJump", GameSettingValue::boolean(true),
                                                         GameSettingValue::boolean(false)));
  // A null dialog is allowed: the write runs and emits `changed` with nobody to report to.
  library_->name_preset(true, seen, "Survival again", nullptr, window_.get());
  settle(1);
  const auto all = presets();
  const auto copy = std::ranges::find(all, std::string("Survival again"), &SettingsPreset::name);
  ASSERT_NE(copy, all.end());
  EXPECT_EQ(copy->values.at("autoJump"), GameSettingValue::boolean(false));
  EXPECT_EQ(copy->excluded, seen.excluded);
}

// Covers both answers of a delete: refused while a game is bound to the preset, done once it is
// unbound.
TEST_F(PresetWrites, DeletingABoundPresetSaysWhyInTheMessageAlone) {
  const std::string played = game("Played", true);
  const std::int64_t id = stored("Survival", played);
  ASSERT_TRUE(service_->game_settings().bind_settings_preset(played, id));
  library_->preset(ask::Delete{.preset = id}, window_.get());
  settle(1);
  // Taking the toasts also empties the queue, so the check after the second delete counts only its
  // own message.
  const auto toasts = toast::posted().take_all();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].message, "Couldn’t delete the preset.\npreset is bound to a game");
  EXPECT_FALSE(toasts[0].technical_details);
  EXPECT_EQ(presets().size(), 1u);

  ASSERT_TRUE(service_->game_settings().bind_settings_preset(played, std::nullopt));
  library_->preset(ask::Delete{.preset = id}, window_.get());
  settle(2);
  const auto deleted = toast::posted().take_all();
  ASSERT_EQ(deleted.size(), 1u);
  EXPECT_EQ(deleted[0].message, i18n::said("preset-deleted"));
  EXPECT_TRUE(deleted[0].is_sticky);
  EXPECT_TRUE(presets().empty());
}

// Both requests are built before either write lands, so both expect the old value true. The first
// stores false; the second finds false where it expected true and is refused, which leaves one
// toast and the first result in place.
TEST_F(PresetWrites, TwoQuickSwitchesOfOneOptionLeaveTheSecondStale) {
  const std::string played = game("Played", true);
  const std::int64_t id = stored("Survival", played);
  const auto flip = game_settings::presentation::switch_intent(id, "autoJump", false);
  library_->preset(flip, window_.get());
  library_->preset(flip, window_.get());
  // Both writes signal, the refused one included, hence 2.
  settle(2);
  const auto toasts = toast::posted().take_all();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].message, i18n::said("preset-stale"));
  EXPECT_EQ(presets()[0].values.at("autoJump"), GameSettingValue::boolean(false));
}

// Sends the four requests that look a preset up by id before opening a dialog. The preset is
// deleted behind the page's back, so each lookup must end in the stale message.
TEST_F(PresetWrites, APresetDeletedElsewhereOpensNoDialog) {
  const std::string played = game("Played", true);
  const std::int64_t id = stored("Survival", played);
  ASSERT_TRUE(service_->game_settings().delete_settings_preset(id));
  for (const ask::PresetIntent& request : std::vector<ask::PresetIntent>{
           ask::Rename{.preset = id}, ask::Copy{.preset = id}, ask::Scope{.preset = id},
           ask::Edit{.key = "autoJump", .preset = id}}) {
    library_->preset(request, window_.get());
    std::vector<toast::Toast> toasts;
    // Each poll empties the queue, so what it took is collected in `toasts`; otherwise a message
    // seen by one poll would be lost to the checks below.
    ASSERT_TRUE(testing::pump_until([&] {
      auto more = toast::posted().take_all();
      toasts.insert(toasts.end(), more.begin(), more.end());
      return !toasts.empty();
    }));
    EXPECT_EQ(toasts[0].message, i18n::said("preset-stale"));
    EXPECT_EQ(root_->dialog(), nullptr);
  }
  // These requests stop at the read, and only writes emit `changed`.
  EXPECT_EQ(changed_, 0);
}

TEST_F(PresetWrites, AnOptionEditAnsweredWhileTheValueChangedElsewhereStaysOpen) {
  const std::string played = game("Played", true);
  const std::int64_t id = stored("Survival", played);
  library_->preset(ask::Edit{.key = "autoJump", .preset = id}, window_.get());
  auto* dialog = opened<game_settings::option_dialog::OptionDialog>();
  ASSERT_NE(dialog, nullptr);
  // The dialog opened on true. Storing false behind it makes its later commit carry an outdated
  // expected value.
  ASSERT_TRUE(service_->game_settings().set_preset_value(id, "autoJump", GameSettingValue::boolean(true),
                                                         GameSettingValue::boolean(false)));
  dialog->commit(window_.get());
  settle(1);
  // The dialog must survive the refusal so that the player can read the notice and decide again.
  EXPECT_EQ(root_->dialog() != nullptr, true);
  EXPECT_EQ(shown().back(), i18n::said("preset-stale"));
}

// Needs no service: the errors are made by hand, one that wraps the stale kind and one that has
// nothing to do with game settings.
TEST(PresetFailure, StaleIsWordedAloneAndAnythingElseCarriesItsSentence) {
  testing::test_app();
  i18n::apply_language(i18n::Language::English, {});
  EXPECT_EQ(presets::preset_failure(tervane_core::game_settings::GameSettingsError::stale()), i18n::said("preset-stale"));
  EXPECT_EQ(presets::preset_failure(tervane_core::ServiceError::no_instance("x")),
            "Couldn’t save.\n" + tervane_core::ServiceError::no_instance("x").message());
}

}  // namespace tervane_ui::features::library::presets_test
