// A game's options from its page, against the real service: the options group's switch and
// review, the option and preset dialogs answered by the host, and their refusals.
#include "tervane_ui/features/game/options.hpp"

#include <QWidget>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_core/game_page/option_writes.hpp"
#include "tervane_core/launcher_service/game_settings_operations.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_ui/controls/fader.hpp"
#include "tervane_ui/features/game/game_actions.hpp"
#include "tervane_ui/game_settings/bind.hpp"
#include "tervane_ui/game_settings/option_dialog.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/instance_detail/settings/tab.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/service_test_support.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/toast/toast.hpp"

// The check cannot see that a failed ASSERT ends the test before an optional is read.
// NOLINTBEGIN(bugprone-unchecked-optional-access)
namespace tervane_ui::features::game::options_test {

namespace intent = instance_detail::intent;
using instance_detail::InstanceIntent;
using tervane_core::game_settings::GameSettingValue;
using tervane_core::game_settings::SettingResolution;
using tervane_core::game_settings::catalog::GameSettingGroup;

// The window below needs the application before the fixture's members are made.
struct ApplicationFirst {
  ApplicationFirst() { testing::test_app(); }
};

// Each test gets a real service with one game, four stored options and a preset made from that
// game, plus a page in a visible window. The page's intents are recorded and then dispatched to
// the real host, so a test can check both what was asked and what came of it.
class GameOptions : public ::testing::Test {
 protected:
  // Has to stay the first member: members are constructed in declaration order, and window_ is a
  // QWidget.
  ApplicationFirst application_;
  void SetUp() override {
    testing::test_app();
    i18n::apply_language(tervane_core::settings::Language::English);
    // The posted list outlives a test, so it is emptied here to keep later counts to this test's
    // own toasts.
    toast::posted().take_all();
    service_ = testing::open_service(testing::offline_options(dir_.path() / "data"));
    ASSERT_TRUE(service_);
    auto created = service_->instance_library().create_instance("Pack", "1.21.4",
                                                                 tervane_core::instances::Loader::Vanilla, std::nullopt);
    ASSERT_TRUE(created);
    id_ = created->id;
    // Written before the preset is created, so the preset is made from a game that already has
    // these values.
    write("fov:0.0\ngamma:0.5\nrenderDistance:8\nautoJump:false\n");
    preset_ = service_->game_settings()
                  .create_settings_preset(id_, "Everything", {GameSettingGroup::Controls, GameSettingGroup::Video})
                  .value();
    game_.set_worker(testing::worker_over(service_));
    window_.resize(1100, 800);
    root_ = new kit::OverlayRoot(&window_);
    window_.show();
    page_ = std::make_unique<InstanceDetailView>(id_, [this](InstanceIntent intent, QWidget* window) {
      sent_.push_back(intent);
      game_.dispatch(id_, page_.get(), std::move(intent), window);
    });
    game_.opened(page_.get());
    // The tests start only once the page has its record.
    ASSERT_TRUE(testing::pump_until([&] { return page_->record().has_value(); }));
  }

  void write(const std::string& text) {
    // Replaces the whole file. The temporary stream is closed at the end of the statement, so the
    // text is on disk before the next call; binary mode keeps the line breaks as given.
    std::ofstream(service_->layout().game(id_) / "options.txt", std::ios::binary) << text;
  }
  // A session: the preset applied at launch, the game leaving `after`, the capture at its exit.
  void play(const std::string& after) {
    // A failed ASSERT in this helper leaves only the helper, not the test that called it.
    ASSERT_TRUE(service_->game_settings().apply_game_settings(id_));
    write(after);
    ASSERT_TRUE(service_->game_settings().capture_after_exit(id_));
  }
  // Reads the options afresh and waits for them.
  const tervane_core::game_settings::InstanceOptions& options() {
    page_->select_settings_group(1, &window_);
    EXPECT_TRUE(testing::pump_until(
        [&] { return !page_->is_loading(Section::Options) && page_->options() && *page_->options(); }));
    // Refers to what the page holds, which a later read can replace. The tests copy the view out
    // before they go on.
    return **page_->options();
  }
  QWidget* draw() {
    // The tab is built anew from the page's current state, so pointers found in an earlier tab are
    // dead after this call. The window owns the new one as its parent.
    delete tab_;
    tab_ = instance_detail::settings::settings_tab(*page_, &window_, kit::body());
    tab_->setParent(&window_);
    tab_->resize(1000, 700);
    tab_->show();
    return tab_;
  }
  // Messages of the notifications on the overlay root, where the dialogs' outcomes appear.
  // toast::posted() is a separate list, used for the direct writes.
  std::vector<std::string> shown() const {
    std::vector<std::string> out;
    for (auto* note : root_->notifications()) out.push_back(note->toast().message);
    return out;
  }
  template <class Dialog>
  Dialog* opened() {
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // The null check below covers the timeout.
    EXPECT_TRUE(testing::pump_until([&] { return root_->dialog() != nullptr; }));
    if (root_->dialog() == nullptr) return nullptr;
    // The dialogs have no meta-object of their own: found by their C++ type.
    for (QWidget* child : root_->dialog()->findChildren<QWidget*>()) {
      if (auto* dialog = dynamic_cast<Dialog*>(child)) return dialog;
    }
    return nullptr;
  }
  // Waits until the page took the answer of the write it sent.
  void answered() { ASSERT_TRUE(testing::pump_until([&] { return !page_->busy(); })); }

  // Members are destroyed in reverse order, so the folder goes after the service that works in it,
  // and the page goes before the window.
  tervane_testkit::TempDir dir_;
  std::shared_ptr<tervane_core::launcher_service::LauncherService> service_;
  std::string id_;
  std::int64_t preset_ = 0;
  Game game_;
  QWidget window_;
  kit::OverlayRoot* root_ = nullptr;
  QWidget* tab_ = nullptr;
  std::unique_ptr<InstanceDetailView> page_;
  // In the order they were sent, so back() is the latest request.
  std::vector<InstanceIntent> sent_;
};

TEST_F(GameOptions, TheSwitchSendsTheNegatedValueAndIsWrittenAtOnce) {
  options();
  auto* fader = draw()->findChild<controls::Fader*>("options-autoJump-switch");
  ASSERT_NE(fader, nullptr);
  // The file says autoJump:false, so the switch starts off and its handler must send true.
  ASSERT_FALSE(fader->spec().on);
  fader->spec().handler();
  const auto* write = std::get_if<intent::WriteOption>(&sent_.back());
  ASSERT_NE(write, nullptr);
  EXPECT_EQ(write->value, GameSettingValue::boolean(true));
  answered();
  // The end of busy does not yet mean the new value has been read, so this waits for the reload
  // that follows the write.
  EXPECT_TRUE(testing::pump_until([&] {
    return page_->options() && *page_->options() &&
           (*page_->options())->values.at("autoJump") == GameSettingValue::boolean(true);
  }));
  EXPECT_TRUE(toast::posted().take_all().empty());  // a single option shows no notice
}

TEST_F(GameOptions, ResolvingThreeKeysIsCountedAndAConflictMarksItsKeysUntilTheSelectionChanges) {
  ASSERT_TRUE(service_->game_settings().bind_settings_preset(id_, preset_));
  // Against the starting file, fov goes from 0.0 to 1.0, gamma from 0.5 to 0.25 and renderDistance
  // from 8 to 12. autoJump stays false, which leaves three pending keys.
  play("fov:1.0\ngamma:0.25\nrenderDistance:12\nautoJump:false\n");
  auto view = options().view;
  ASSERT_EQ(view.pending.size(), 3u);

  // The preset changes one of them at the same time: sharing the game's value conflicts.
  ASSERT_TRUE(service_->game_settings().set_preset_value(preset_, "renderDistance", GameSettingValue::integer(8),
                                                         GameSettingValue::integer(20)));
  // Taken again after the preset changed, so the request does not carry the view from before it.
  view = options().view;
  page_->pick_all_options(true, {"fov", "gamma", "renderDistance"});
  page_->resolve_options(SettingResolution::Share, view, &window_);
  // The selection empties as soon as the request is sent, before any answer.
  EXPECT_TRUE(page_->options_picked().empty());
  answered();
  EXPECT_EQ(page_->options_conflicts(), std::vector<std::string>{"renderDistance"});
  auto toasts = toast::posted().take_all();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].message, i18n::current_loader().format("options-conflict", {{"count", std::int64_t{1}}}));
  // fov is not the conflicting key: any change of the selection clears the marks.
  page_->toggle_option("fov");
  EXPECT_TRUE(page_->options_conflicts().empty());

  view = options().view;
  page_->pick_all_options(true, {"fov", "gamma", "renderDistance"});
  // Restore goes through where Share was refused, and its notice counts all three keys.
  page_->resolve_options(SettingResolution::Restore, view, &window_);
  answered();
  toasts = toast::posted().take_all();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].message, i18n::current_loader().format("options-resolved", {{"count", std::int64_t{3}}}));
}

TEST_F(GameOptions, AnEditAfterTheGameRewroteItsFileStaysOpenAsStaleAndRereads) {
  ASSERT_TRUE(service_->game_settings().bind_settings_preset(id_, preset_));
  // The same values as before, so the session leaves no change to decide on.
  play("fov:0.0\ngamma:0.5\nrenderDistance:8\nautoJump:false\n");
  options();
  page_->ask(intent::EditOption{.key = "autoJump"}, &window_);
  auto* dialog = opened<game_settings::option_dialog::OptionDialog>();
  ASSERT_NE(dialog, nullptr);
  write("fov:0.0\ngamma:0.5\nrenderDistance:8\nautoJump:true\n");  // the game wrote again
  // Noted before the commit, so that a different revision afterwards proves the page read the
  // options again.
  const auto reads = page_->revision();
  dialog->commit(&window_);
  ASSERT_TRUE(testing::pump_until([&] { return !shown().empty() && page_->revision() != reads; }));
  // A failed outcome leaves the dialog open.
  EXPECT_NE(root_->dialog(), nullptr);
  EXPECT_TRUE(shown().back().starts_with(i18n::said("options-stale") + "\n")) << shown().back();
  // The dialog was opened on false; the reread page shows the true that the game wrote.
  EXPECT_EQ((*page_->options())->values.at("autoJump"), GameSettingValue::boolean(true));
}

TEST_F(GameOptions, ACutOffEditEndsItsDialogAsStoppedAndRereads) {
  CoreCalls reads = CoreCalls::of(service_);
  // Only this call is replaced; the reads still reach the real service. The exception ends the job
  // without a value, which takes the stopped_dialog path instead of a normal failure.
  reads.write_option = [](const std::string&, const tervane_core::game_page::OptionWrite&)
      -> std::expected<tervane_core::game_page::OptionNotice, tervane_core::ServiceError> {
    throw std::runtime_error("the worker fell over");
  };
  game_.use_reads(std::move(reads));
  options();
  page_->ask(intent::EditOption{.key = "fov"}, &window_);
  auto* dialog = opened<game_settings::option_dialog::OptionDialog>();
  ASSERT_NE(dialog, nullptr);
  const auto before = page_->revision();
  dialog->commit(&window_);
  ASSERT_TRUE(testing::pump_until([&] { return !shown().empty(); }));
  EXPECT_EQ(shown().back(), i18n::said("common-work-stopped"));
  EXPECT_NE(root_->dialog(), nullptr);
  EXPECT_TRUE(testing::pump_until([&] { return page_->revision() != before; }));  // the options are read again
  toast::posted().take_all();
}

TEST_F(GameOptions, BindingWhileTheGameRunsIsRefused) {
  options();
  // Kept in a local until the test ends, so the game still counts as running at the commit.
  auto running = std::move(*service_->instances().reserve(id_)).playing(1);
  ASSERT_TRUE(running);
  page_->ask(intent::ChoosePreset{}, &window_);
  auto* dialog = opened<game_settings::bind::ChoosePreset>();
  ASSERT_NE(dialog, nullptr);
  dialog->choose(preset_);
  // The dialog itself turns the choice down, so it has nothing chosen and is not ready.
  EXPECT_FALSE(dialog->chosen());
  EXPECT_FALSE(dialog->ready());
  // Even a commit that slipped through is refused by the core, and the dialog stays.
  dialog->commit(&window_);
  ASSERT_TRUE(testing::pump_until([&] { return !shown().empty(); }));
  EXPECT_TRUE(shown().back().starts_with(i18n::said("options-save-failed") + "\n")) << shown().back();
  EXPECT_NE(root_->dialog(), nullptr);
  // Asked of the service rather than the page: no preset was bound.
  EXPECT_FALSE(service_->game_settings().game_options(id_)->view.preset);
}

TEST_F(GameOptions, ChoosingAPresetBindsItWithItsNotice) {
  options();
  page_->ask(intent::ChoosePreset{}, &window_);
  auto* dialog = opened<game_settings::bind::ChoosePreset>();
  ASSERT_NE(dialog, nullptr);
  dialog->choose(preset_);
  dialog->commit(&window_);
  // A success closes the dialog, unlike the refusals in the tests above.
  ASSERT_TRUE(testing::pump_until([&] { return root_->dialog() == nullptr; }));
  // "Everything" is the preset's name from the fixture, put into the notice by chosen_notice.
  EXPECT_EQ(shown().back(), i18n::current_loader().format("options-bound", {{"name", "Everything"}}));
  EXPECT_EQ(service_->game_settings().game_options(id_)->view.preset->id, preset_);
}

}  // namespace tervane_ui::features::game::options_test
// NOLINTEND(bugprone-unchecked-optional-access)
