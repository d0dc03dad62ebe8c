// A game page's options work on a temporary game through the launcher service: the read the
// dialogs open with, the preset binding, the decision on the game's changes and one option,
// with the leases of a running game and a view that went stale.
#include "tervane_core/game_page/option_writes.hpp"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "tervane_core/game_settings/catalog.hpp"
#include "tervane_core/game_settings/error.hpp"
#include "tervane_core/instances/access.hpp"
#include "tervane_core/instances/instance_store.hpp"
#include "tervane_core/launcher_service/game_settings_operations.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_transfer/file_transport.hpp"

namespace tervane_core::game_page {
namespace {

using game_settings::GameSettingsView;
using game_settings::GameSettingValue;
using game_settings::SettingResolution;
using game_settings::catalog::GameSettingGroup;
using launcher_service::LauncherService;

// The options both presets are made from.
const std::string kSource = "fov:0.5\ngamma:1.0\nrenderDistance:16\nautoJump:true\n";

// Sets up two presets and a separate game with other values, so that a test can tell whether a
// value came from the preset or from the game.
class GamePageOptions : public testing::Test {
 protected:
  void SetUp() override {
    launcher_service::LauncherServiceOptions options;
    options.root = dir_.path() / "data";
    options.transport = std::make_shared<tervane_transfer::FileTransport>();
    options.workers = {.workers = 1, .max_blocking_threads = 2};
    auto opened = LauncherService::open(std::move(options));
    ASSERT_TRUE(opened) << opened.error().message();
    service_ = std::move(*opened);

    const std::string source = add_game("Survival");
    // The source file must be written before the presets are created, because they take their
    // values from this game.
    write(source, kSource);
    const std::vector<GameSettingGroup> every{GameSettingGroup::Controls, GameSettingGroup::Video};
    // A failed creation makes value() throw, which GoogleTest reports as a failure of the test.
    video_ = service_->game_settings().create_settings_preset(source, "Video", {GameSettingGroup::Video}).value();
    all_ = service_->game_settings().create_settings_preset(source, "All", every).value();
    game_ = add_game("Creative");
    // Differs from kSource in all four lines (fov 0.0 against 0.5, gamma 0.5 against 1.0, and so
    // on), so a preset value that reaches this file shows.
    write(game_, "fov:0.0\ngamma:0.5\nrenderDistance:8\nautoJump:false\n");
  }

  // Goes to the instance store under its lock and returns the new game's id, which the path
  // helpers below need.
  std::string add_game(const std::string& name) {
    return service_->instances().lock()->create({.name = name, .game_version = "1.20.4"}, 1000).value().id;
  }
  std::filesystem::path file(const std::string& id) const { return service_->layout().game(id) / "options.txt"; }
  // Replaces the whole file. The temporary stream closes at the end of its statement, so the text
  // is on disk before the next call reads it.
  void write(const std::string& id, const std::string& text) {
    std::filesystem::create_directories(file(id).parent_path());
    std::ofstream(file(id), std::ios::binary) << text;
  }
  std::string text(const std::string& id) const { return tervane_testkit::file_contents(file(id)); }
  // Reads afresh on each call. Tests that need an outdated view keep a copy instead of calling
  // this again.
  GameSettingsView view() { return read_options(*service_, game_).value().options.view; }
  // A session: the preset applied at launch, the game leaving `after`, the capture at its exit.
  void play(const std::string& after) {
    // Applying opens a session and capturing closes it. Without the capture the view keeps its
    // recovery mark, and another preset is refused until the user confirms the end.
    ASSERT_TRUE(service_->game_settings().apply_game_settings(game_));
    write(game_, after);
    ASSERT_TRUE(service_->game_settings().capture_after_exit(game_));
  }

  tervane_testkit::TempDir dir_;
  std::shared_ptr<LauncherService> service_;
  std::int64_t video_ = 0;
  std::int64_t all_ = 0;
  std::string game_;
};

// Checks what the dialogs open with: the game's own values, though presets exist, and the presets
// in name order.
TEST_F(GamePageOptions, TheReadGivesTheGameAndEveryPresetByName) {
  const auto read = read_options(*service_, game_).value();
  EXPECT_EQ(read.options.view.instance, game_);
  EXPECT_EQ(read.options.values.at("renderDistance"), GameSettingValue::integer(8));
  ASSERT_EQ(read.presets.size(), 2u);
  // Video was created first, so finding All in front shows the order comes from the names and not
  // from creation.
  EXPECT_EQ(read.presets[0].name, "All");
  EXPECT_EQ(read.presets[1].name, "Video");
  // The presets could still be read here, but an unknown game fails the whole read.
  EXPECT_TRUE(read_options(*service_, "nobody").error().is(ServiceError::Kind::NoInstance));
}

// Uses a value kept on top of the preset as the witness: binding again from scratch would lose it.
TEST_F(GamePageOptions, ChoosingTheBoundPresetWritesNothing) {
  ASSERT_TRUE(choose_preset(*service_, game_, video_));
  ASSERT_TRUE(write_option(*service_, game_, option_write::Edit{view(), "gamma", GameSettingValue::decimal("0.25")}));
  const auto kept = view();
  ASSERT_EQ(kept.overrides.size(), 1u);

  ASSERT_TRUE(choose_preset(*service_, game_, video_));
  EXPECT_EQ(view(), kept);  // a fresh binding would have dropped the kept value
  // The edit to gamma 0.25 is held in the view's overrides. The file still says 0.5, so neither
  // binding nor editing has touched it up to here.
  EXPECT_EQ(text(game_), "fov:0.0\ngamma:0.5\nrenderDistance:8\nautoJump:false\n");

  // Another preset starts afresh, without the values kept under the old one.
  ASSERT_TRUE(choose_preset(*service_, game_, all_));
  EXPECT_TRUE(view().overrides.empty());
  EXPECT_EQ(view().preset->id, all_);
}

// Switching presets would lose a decision the user still owes, so it is refused, while leaving
// presets altogether is allowed and drops the open question.
TEST_F(GamePageOptions, UndecidedChangesBlockAnotherPresetButNotLeavingPresets) {
  ASSERT_TRUE(choose_preset(*service_, game_, video_));
  // The Video preset holds fov 0.5, gamma 1.0 and render distance 16. Only gamma comes back
  // different, as 0.75, so one change waits for a decision.
  play("fov:0.5\ngamma:0.75\nrenderDistance:16\nautoJump:false\n");
  ASSERT_EQ(view().pending.size(), 1u);

  auto refused = choose_preset(*service_, game_, all_);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "resolve pending changes before switching preset");
  // The refusal is not about an outdated view, so it gets the general message.
  EXPECT_EQ(options_failure(refused.error()), "options-save-failed");
  EXPECT_EQ(view().preset->id, video_);

  ASSERT_TRUE(choose_preset(*service_, game_, std::nullopt));
  EXPECT_FALSE(view().preset);
  EXPECT_TRUE(view().pending.empty());
}

// Goes through the three ways to choose a preset and the three kinds of write, and expects the
// same refusal from each.
TEST_F(GamePageOptions, EveryWriteWhileTheGameRunsIsBusyAndLeavesTheFile) {
  ASSERT_TRUE(choose_preset(*service_, game_, video_));
  const auto shown = view();
  const std::string before = text(game_);
  // Kept in a variable for the rest of the test, since the game counts as running only while this
  // is held.
  auto running = std::move(*service_->instances().reserve(game_)).playing(1);
  ASSERT_TRUE(running);

  EXPECT_TRUE(choose_preset(*service_, game_, all_).error().is(ServiceError::Kind::InstanceBusy));
  // Choosing the bound preset would write nothing, yet it is refused too, so the lease comes
  // before that shortcut.
  EXPECT_TRUE(choose_preset(*service_, game_, video_).error().is(ServiceError::Kind::InstanceBusy));
  EXPECT_TRUE(choose_preset(*service_, game_, std::nullopt).error().is(ServiceError::Kind::InstanceBusy));
  const OptionWrite writes[] = {
      option_write::Edit{shown, "autoJump", GameSettingValue::boolean(true)},
      option_write::Resolve{shown, {"gamma"}, SettingResolution::Local},
      option_write::Recover{},
  };
  for (const auto& request : writes) {
    auto refused = write_option(*service_, game_, request);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().is(ServiceError::Kind::InstanceBusy)) << refused.error().message();
  }
  EXPECT_EQ(text(game_), before);
  // Reading the view still works while the game runs; only writes are refused.
  EXPECT_EQ(view().preset->id, video_);
}

// Restoring settles several changes in one write, and the notice tells the user how many.
TEST_F(GamePageOptions, DecidingThreeKeysIsCountedInTheNotice) {
  ASSERT_TRUE(choose_preset(*service_, game_, all_));
  // Against the All preset, fov goes from 0.5 to 1.0, gamma from 1.0 to 0.25 and render distance
  // from 16 to 12. autoJump stays true, which leaves three changes.
  play("fov:1.0\ngamma:0.25\nrenderDistance:12\nautoJump:true\n");
  const auto shown = view();
  ASSERT_EQ(shown.pending.size(), 3u);

  auto done = write_option(
      *service_, game_, option_write::Resolve{shown, {"fov", "gamma", "renderDistance"}, SettingResolution::Restore});
  ASSERT_TRUE(done) << done.error().message();
  EXPECT_EQ(*done, (OptionNotice{.message = "options-resolved", .arguments = {{"count", std::int64_t{3}}}}));
  EXPECT_TRUE(view().pending.empty());
  // Uses a fresh view, so the refusal is due to the empty key list and not to staleness.
  EXPECT_EQ(
      write_option(*service_, game_, option_write::Resolve{view(), {}, SettingResolution::Local}).error().message(),
      "no settings selected");
}

// Sends the same edit twice, first with an outdated view and then with a fresh one, so the view
// alone decides the outcome.
TEST_F(GamePageOptions, ASwitchFromBeforeTheGameRewroteItsFileIsStaleUntilReloaded) {
  ASSERT_TRUE(choose_preset(*service_, game_, all_));
  play("fov:0.5\ngamma:1\nrenderDistance:16\nautoJump:true\n");
  const auto shown = view();
  // Changes autoJump to false after `shown` was taken, so that view no longer matches the file.
  write(game_, "fov:0.5\ngamma:1\nrenderDistance:16\nautoJump:false\n");  // the game wrote again

  const option_write::Edit flip{shown, "autoJump", GameSettingValue::boolean(true)};
  auto stale = write_option(*service_, game_, flip);
  ASSERT_FALSE(stale);
  EXPECT_EQ(options_failure(stale.error()), "options-stale");

  auto done = write_option(*service_, game_, option_write::Edit{view(), "autoJump", GameSettingValue::boolean(true)});
  ASSERT_TRUE(done) << done.error().message();
  EXPECT_EQ(*done, OptionNotice{});  // a single option shows no notice
}

// Covers a session whose exit was never captured, for example because the launcher was closed
// first.
TEST_F(GamePageOptions, ConfirmingTheEndOfASessionClearsTheWait) {
  ASSERT_TRUE(choose_preset(*service_, game_, video_));
  // Applied without the capture that play() adds, which leaves the session open.
  ASSERT_TRUE(service_->game_settings().apply_game_settings(game_));
  ASSERT_TRUE(view().recovery);
  EXPECT_EQ(choose_preset(*service_, game_, all_).error().message(),
            "previous game session needs confirmation that the game has closed");

  // The request carries no view, so the game comes from the id argument.
  auto done = write_option(*service_, game_, option_write::Recover{});
  ASSERT_TRUE(done) << done.error().message();
  EXPECT_EQ(done->message, "options-checked");
  EXPECT_FALSE(view().recovery);
}

}  // namespace
}  // namespace tervane_core::game_page
