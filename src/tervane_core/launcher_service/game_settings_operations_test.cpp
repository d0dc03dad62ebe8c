/*
 * Drives one GameSettings service over a temporary launcher root and checks how shared option
 * values move between a preset, a game's binding and its options.txt. The usual path makes a
 * preset from one game, binds a second one, applies before a launch, writes the file as the game
 * would and captures after exit. An apply leaves an active snapshot, and capture or recovery has
 * to end that session before the next apply, edit or rebinding is accepted. Values the game
 * changed wait as pending until they are shared, forced into the preset, kept locally or restored.
 */
#include "tervane_core/launcher_service/game_settings_operations.hpp"

#include <filesystem>
#include <fstream>
#include <future>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tervane_core/game_settings/engine.hpp"
#include "tervane_core/game_settings/storage.hpp"
#include "tervane_core/instances/access.hpp"
#include "tervane_core/storage/sqlite.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::launcher_service {
// The file's own namespace keeps its using-directive from the files compiled with it.
namespace game_settings_operations_test {

namespace {
using namespace tervane_core::game_settings;  // NOLINT(google-build-using-namespace)

using V = GameSettingValue;
using catalog::GameSettingGroup;

// The UTF-8 byte order mark. It stands directly before the first key, so a reader that took it as
// part of the line would not recognise `fov`.
const std::string kMark = "\xEF\xBB\xBF";

// A preset source game whose Video options are shared and whose key binding is not.
const std::string kSurvivalOptions =
    "fov:0.5\ngamma:1.0\nrenderDistance:16\nsimulationDistance:10\nkey_key.jump:key.keyboard.space\n";

// Holds one service and its files for each test. The helpers write options.txt directly, as a game
// would, and read stored state back through the service or through a database connection of their
// own.
class GameSettingsTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, not in the order written here: `dir_` comes first
  // because root() reads it, and `instances_` comes before `settings_`, which is opened from it.
  GameSettingsTest()
      : instances_(std::move(*instances::InstanceStore::open(root()))),
        settings_(std::move(*GameSettings::open(instances_, root() / "launcher.db"))) {}

  std::filesystem::path root() const { return dir_.path() / "data"; }

  // Returns the id the store gave, which is what paths, bindings and service calls take. The lock
  // handle is a local and ends with this function, before the test calls `settings_`.
  std::string add_game(const std::string& name, const std::string& version = "1.20.4") {
    auto store = instances_.lock();
    return store->create({.name = name, .game_version = version}, 1000).value().id;
  }
  // Has to name the same path the service works on; otherwise the tests would write one file while
  // apply and capture looked at another.
  std::filesystem::path options_file(const std::string& id) const {
    return root() / "profiles" / id / "game" / "options.txt";
  }
  // Replaces the whole file. The stream is a temporary, so it is flushed and closed at the end of
  // its statement, before a following service call reads the file. Binary mode keeps "\r\n" and
  // lone "\n" exactly as given.
  void write_options(const std::string& id, const std::string& text) {
    std::filesystem::create_directories(options_file(id).parent_path());
    std::ofstream(options_file(id), std::ios::binary) << text;
  }
  std::string options_text(const std::string& id) const { return tervane_testkit::file_contents(options_file(id)); }
  // Tells a file that was left alone from one replaced by a new file with equal text, which
  // options_text() cannot show.
  ino_t inode(const std::string& id) const {
    struct stat info {};
    ::stat(options_file(id).c_str(), &info);
    return info.st_ino;
  }

  // A preset made from the survival game, sharing its Video options (`preset_`).
  void video_preset() {
    // The survival game is only the source of the values. It stays unbound until a test binds it
    // itself, so changes to the preset do not reach its file.
    survival_ = add_game("Survival");
    // The file has to exist before the preset is made, since the preset takes its values from it:
    // fov 90, gamma 1, render distance 16, simulation distance 10, and the key binding as an
    // excluded key.
    write_options(survival_, kSurvivalOptions);
    preset_ = settings_.create_settings_preset(survival_, "Shared video", {GameSettingGroup::Video}).value();
  }

  // The creative game with `options`, bound to the video preset (`preset_`).
  std::string bound_game(const std::string& options, const std::string& version = "1.20.4") {
    // Runs first because it sets `preset_`, which the binding below needs. Each call makes a new
    // survival game and preset, so a test calls either this helper or video_preset(), once.
    video_preset();
    const auto game = add_game("Creative", version);
    write_options(game, options);
    // Binding stores the link and leaves options.txt as it was; the preset's values reach the file
    // at the next apply. EXPECT is used because the ASSERT macros need a function that returns
    // void.
    EXPECT_TRUE(settings_.bind_settings_preset(game, preset_));
    return game;
  }
  // One launch of the game: the apply before it, the game leaving `after` in its file, and the
  // capture after it exited.
  void play(const std::string& game, const std::string& after) {
    // A failed ASSERT leaves only this helper, not the calling test. On success the snapshot is no
    // longer active, so the game can be edited or applied again.
    ASSERT_TRUE(settings_.apply_game_settings(game));
    write_options(game, after);
    ASSERT_TRUE(settings_.capture_after_exit(game));
  }
  // Stands in for a launcher that stopped half-way: the binding as it left it.
  void store_binding(const std::string& game, const Binding& binding) {
    // Opens a second connection to the same launcher.db that `settings_` uses, so the next service
    // call meets this binding as if an earlier run had stored it.
    auto db = tervane_core::storage::Database::open(root() / "launcher.db").value();
    ASSERT_TRUE(game_settings::storage::save_binding(db, game, binding));
  }

  // Reads the stored binding itself, not the view the service builds from it. The result is empty
  // for a game that follows no preset.
  std::optional<Binding> binding_of(const std::string& id) {
    auto db = tervane_core::storage::Database::open(root() / "launcher.db").value();
    return game_settings::storage::binding(db, id).value();
  }
  // Returns a copy as stored at this moment, with its current revision, so a test can change
  // fields and hand it to edit_settings_preset().
  SettingsPreset preset_of(std::int64_t id) {
    const auto presets = settings_.settings_presets().value();
    for (const auto& preset : presets) {
      if (preset.id == id) return preset;
    }
    // The failure is recorded and an empty preset returned, because a function with a return value
    // cannot use FAIL().
    ADD_FAILURE() << "no preset " << id;
    return {};
  }
  // Reads the state anew on each call. Edits and resolutions compare the view they are given with
  // the current state, so a view taken before another change is refused as stale.
  GameSettingsView view_of(const std::string& id) { return settings_.game_options(id).value().view; }

  // Declared first so that it is destroyed last: the service and the instance store are gone
  // before their directory is removed.
  tervane_testkit::TempDir dir_;
  instances::Instances instances_;
  GameSettings settings_;
  std::string survival_;
  // Stays 0 until video_preset() has run.
  std::int64_t preset_ = 0;
};

// The file mixes what a rewrite could damage: a byte order mark, CRLF endings, an unknown key, an
// empty line and a last line without an ending. Only the three shared values may differ
// afterwards.
TEST_F(GameSettingsTest, apply_rewrites_only_shared_values_keeping_crlf_mark_and_unknown_lines_byte_for_byte) {
  const auto game = bound_game(kMark +
                               "fov:0.0\r\nunknownThing:xyz\r\n\r\ngamma:0.5\r\nrenderDistance:12\r\n"
                               "key_key.jump:key.keyboard.j\r\nlang:en_us");
  ASSERT_TRUE(settings_.apply_game_settings(game));

  // A file value x for fov stands for 70 + 40 * x degrees, so the shared 90 is written as 0.5.
  // Gamma was "1.0" in the source game and comes out as "1", because numbers are written in their
  // shortest form.
  EXPECT_EQ(options_text(game), kMark +
                                    "fov:0.5\r\nunknownThing:xyz\r\n\r\ngamma:1\r\nrenderDistance:16\r\n"
                                    "key_key.jump:key.keyboard.j\r\nlang:en_us");
  auto binding = binding_of(game).value();
  // The game's file has no simulation distance line, and the launcher never adds one.
  EXPECT_EQ(binding.skipped, std::vector<std::string>{"simulationDistance"});
  // The session is still open: the values are on disk (`published`) and no capture has run
  // (`active`). With no game running, the view therefore asks for recovery.
  ASSERT_TRUE(binding.snapshot);
  EXPECT_TRUE(binding.snapshot->active);
  EXPECT_TRUE(binding.snapshot->published);
  // The excluded key binding is not part of what was applied, so a later change to it by the game
  // is not taken for a change to a shared value.
  EXPECT_FALSE(binding.snapshot->effective.contains("key_key.jump"));
  EXPECT_TRUE(view_of(game).recovery);
}

// Two different reasons lead to the same skipped list: gamma and renderDistance have no line in
// this file, while simulationDistance has one but is not an option of 1.17.1.
TEST_F(GameSettingsTest, apply_skips_a_shared_option_the_game_version_lacks_and_leaves_its_line) {
  const auto game = bound_game("fov:0.0\nsimulationDistance:12\n", "1.17.1");
  ASSERT_TRUE(settings_.apply_game_settings(game));
  // The value 12 stays although the preset holds 10, which shows that a skipped option is not
  // written even when its line is present.
  EXPECT_EQ(options_text(game), "fov:0.5\nsimulationDistance:12\n");
  EXPECT_EQ(binding_of(game)->skipped, (std::vector<std::string>{"gamma", "renderDistance", "simulationDistance"}));
}

TEST_F(GameSettingsTest, a_shared_change_the_game_made_is_captured_then_shared_raising_the_revision) {
  const auto game = bound_game("fov:0.0\ngamma:0.5\nrenderDistance:12\n");
  ASSERT_TRUE(settings_.apply_game_settings(game));
  ASSERT_EQ(options_text(game), "fov:0.5\ngamma:1\nrenderDistance:16\n");

  // The game rewrites its file as it does on exit, with its own number format.
  write_options(game, "fov:1.0\ngamma:1.0\nrenderDistance:16\n");
  ASSERT_TRUE(settings_.capture_after_exit(game));

  auto shown = view_of(game);
  ASSERT_EQ(shown.pending.size(), 1u);
  // Fov went from the applied 90 to 110 (70 + 40 * 1.0), while the preset still holds 90.
  EXPECT_EQ(shown.pending[0], (SettingChange{"fov", V::integer(90), V::integer(110), V::integer(90)}));
  EXPECT_FALSE(shown.recovery);

  // Share moves 110 into the preset, raises its revision from 1 to 2 and clears the pending entry.
  // The view passed in is the one taken after the capture, so it is not stale.
  ASSERT_TRUE(settings_.resolve_game_settings(game, {"fov"}, SettingResolution::Share, shown));
  auto shared = preset_of(preset_);
  EXPECT_EQ(shared.revision, 2u);
  EXPECT_EQ(shared.values.at("fov"), V::integer(110));
  EXPECT_TRUE(binding_of(game)->pending.empty());

  // The survival game takes the shared value at its next launch.
  ASSERT_TRUE(settings_.bind_settings_preset(survival_, preset_));
  ASSERT_TRUE(settings_.apply_game_settings(survival_));
  EXPECT_EQ(options_text(survival_),
            "fov:1\ngamma:1\nrenderDistance:16\nsimulationDistance:10\n"
            "key_key.jump:key.keyboard.space\n");
}

// Apply writes 0.5 and the game leaves 0.0, so 70 is pending against the shared 90.
TEST_F(GameSettingsTest, the_next_apply_keeps_a_pending_value_and_a_game_going_back_drops_it) {
  const auto game = bound_game("fov:0.0\ngamma:0.5\n");
  play(game, "fov:0.0\ngamma:1\n");
  ASSERT_EQ(binding_of(game)->pending.size(), 1u);

  ASSERT_TRUE(settings_.apply_game_settings(game));
  // The pending 70 wins over the shared 90 and is written as "fov:0"; otherwise a launch would
  // undo the player's change before anyone had decided on it.
  EXPECT_EQ(options_text(game), "fov:0\ngamma:1\n");
  // 0.5 is 90 again, equal to the shared value, so nothing is left to decide and the capture
  // removes the pending entry.
  write_options(game, "fov:0.5\ngamma:1\n");
  ASSERT_TRUE(settings_.capture_after_exit(game));
  EXPECT_TRUE(binding_of(game)->pending.empty());
}

TEST_F(GameSettingsTest, an_edit_from_a_stale_view_is_refused) {
  const auto game = bound_game("fov:0.0\ngamma:0.5\n");
  ASSERT_TRUE(settings_.apply_game_settings(game));
  // Ends the session first. With an active snapshot the edits would be refused for that reason,
  // and the stale view would never be tested.
  ASSERT_TRUE(settings_.capture_after_exit(game));

  const auto shown = view_of(game);
  ASSERT_TRUE(settings_.edit_game_option(game, "gamma", V::decimal("0.25"), shown));
  // A second window still shows the state from before the first edit.
  auto refused = settings_.edit_game_option(game, "gamma", V::decimal("0.75"), shown);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "settings changed elsewhere; reload before editing");
  EXPECT_EQ(binding_of(game)->overrides.at("gamma"), V::decimal("0.25"));

  // A change the game made since the view was shown is captured by the edit and makes it stale.
  const auto before_game_change = view_of(game);
  write_options(game, "fov:0.25\ngamma:1\n");
  EXPECT_EQ(settings_.edit_game_option(game, "gamma", std::nullopt, before_game_change).error().message(),
            "settings changed elsewhere; reload before editing");
  // The refused edit still stored what it captured: fov 80 from "fov:0.25" is now pending, so a
  // reloaded view shows it.
  EXPECT_EQ(view_of(game).pending.size(), 1u);
}

// A bound game's shared option is stored as an override and reaches the file at the next apply.
// The excluded key binding has no shared value to override, so its edit goes straight into the
// file.
TEST_F(GameSettingsTest, editing_writes_an_override_for_a_shared_option_and_the_file_otherwise) {
  const auto game = bound_game("fov:0.0\ngamma:0.5\nkey_key.jump:key.keyboard.j\n");

  ASSERT_TRUE(settings_.edit_game_option(game, "fov", V::integer(100), view_of(game)));
  EXPECT_EQ(options_text(game), "fov:0.0\ngamma:0.5\nkey_key.jump:key.keyboard.j\n");
  EXPECT_EQ(binding_of(game)->overrides.at("fov"), V::integer(100));

  ASSERT_TRUE(settings_.edit_game_option(game, "key_key.jump", V::text("key.keyboard.k"), view_of(game)));
  EXPECT_EQ(options_text(game), "fov:0.0\ngamma:0.5\nkey_key.jump:key.keyboard.k\n");

  // Equal text would not prove that nothing was written, so the file's identity is compared around
  // an edit to the value it already has.
  const auto same = inode(game);
  ASSERT_TRUE(settings_.edit_game_option(game, "key_key.jump", V::text("key.keyboard.k"), view_of(game)));
  EXPECT_EQ(inode(game), same) << "an unchanged value must not rewrite the file";

  // One refused edit and its message. An empty `value` asks to drop the override and follow the
  // preset, which an excluded option cannot do.
  struct Refusal {
    std::string key;
    std::optional<V> value;
    std::string message;
  };
  for (const auto& r : {Refusal{"key_key.jump", std::nullopt, "this option does not follow a preset"},
                        Refusal{"lang", V::text("en_us"), "this game's options file does not hold that option"},
                        Refusal{"fov", V::integer(200), "value is not valid for this game version"}}) {
    // The view is read anew for each case, so the refusal comes from the edit itself and not from
    // a stale view.
    auto refused = settings_.edit_game_option(game, r.key, r.value, view_of(game));
    ASSERT_FALSE(refused) << r.key;
    EXPECT_EQ(refused.error().message(), r.message) << r.key;
  }

  // An empty value drops the override of 100, and the apply below then writes the shared 90 as
  // 0.5. The key binding edited earlier keeps its "k".
  ASSERT_TRUE(settings_.edit_game_option(game, "fov", std::nullopt, view_of(game)));
  EXPECT_TRUE(binding_of(game)->overrides.empty());
  ASSERT_TRUE(settings_.apply_game_settings(game));
  EXPECT_EQ(options_text(game), "fov:0.5\ngamma:1\nkey_key.jump:key.keyboard.k\n");
}

// With no preset to follow, an edit changes the file at once (90 becomes "0.5"), apply succeeds
// without changing it, and no binding is stored.
TEST_F(GameSettingsTest, an_independent_game_is_edited_in_its_file_only) {
  const auto game = add_game("Alone");
  write_options(game, "fov:0.0\n");
  EXPECT_EQ(settings_.edit_game_option(game, "fov", std::nullopt, view_of(game)).error().message(),
            "this option does not follow a preset");
  ASSERT_TRUE(settings_.edit_game_option(game, "fov", V::integer(90), view_of(game)));
  EXPECT_EQ(options_text(game), "fov:0.5\n");
  ASSERT_TRUE(settings_.apply_game_settings(game));
  EXPECT_EQ(options_text(game), "fov:0.5\n");
  EXPECT_FALSE(binding_of(game));
}

TEST_F(GameSettingsTest, options_show_how_the_file_could_be_read) {
  const auto modern = add_game("Modern", "1.21.11");
  const auto newest = add_game("Newest", "26.3");
  const auto linked = add_game("Linked");
  // A file that does not exist yet is a normal state with a result of its own, not an error.
  EXPECT_EQ(settings_.game_options(modern)->file, OptionsFile::missing());
  write_options(newest, "gamma:0.5\n");
  auto read = settings_.game_options(newest).value();
  EXPECT_EQ(read.file, OptionsFile::ready());
  EXPECT_EQ(read.values, (ValuesMap{{"gamma", V::decimal("0.5")}}));
  // Versions are matched closely: 1.21.11 and 26.3 are supported, yet 1.21.12 and 26.3.1 are not.
  // For those the file's gamma is left out of the result, although the line could be read.
  for (const std::string version : {"1.21.12", "1.15.2", "26.3.1"}) {
    const auto other = add_game("Other " + version, version);
    write_options(other, "gamma:0.5\n");
    EXPECT_EQ(settings_.game_options(other).value(),
              (InstanceOptions{.view = {.instance = other}, .version = version, .file = OptionsFile::unsupported()}));
  }

  write_options(modern, "fov:0\n");
  std::filesystem::create_directories(options_file(linked).parent_path());
  // The link's target is a readable file of a supported game, so the link itself is the only
  // reason for the refusal.
  std::filesystem::create_symlink(options_file(modern), options_file(linked));
  EXPECT_EQ(settings_.game_options(linked)->file, OptionsFile::unreadable("options.txt must not be a symbolic link"));
  EXPECT_TRUE(settings_.game_options("nobody").error().is(ServiceError::Kind::NoInstance));
}

// An apply with no capture after it leaves the session open. Until recovery the launcher cannot
// know whether the game still writes its file, so apply, edit and unbind all give the same error.
TEST_F(GameSettingsTest, an_unconfirmed_session_stops_apply_and_edits_until_recovered) {
  const auto game = bound_game("fov:0.0\n");
  ASSERT_TRUE(settings_.apply_game_settings(game));
  write_options(game, "fov:1\n");

  auto refused = settings_.apply_game_settings(game);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "previous game session needs confirmation that the game has closed");
  // The refused apply left the file alone. Writing the shared 0.5 here would have lost the game's
  // 110 before it was captured.
  EXPECT_EQ(options_text(game), "fov:1\n");
  EXPECT_EQ(settings_.edit_game_option(game, "fov", V::integer(80), view_of(game)).error().message(),
            refused.error().message());
  EXPECT_EQ(settings_.bind_settings_preset(game, std::nullopt).error().message(), refused.error().message());

  // Recovery captures like a normal exit: 110 becomes pending, and the next apply therefore writes
  // "fov:1" and not the shared 0.5.
  ASSERT_TRUE(settings_.recover_game_settings(game));
  EXPECT_EQ(view_of(game).pending.size(), 1u);
  ASSERT_TRUE(settings_.apply_game_settings(game));
  EXPECT_EQ(options_text(game), "fov:1\n");
}

TEST_F(GameSettingsTest, a_deleted_options_file_is_reported_once_and_later_launches_go_on) {
  const auto game = bound_game("fov:0.0\ngamma:0.5\n");
  ASSERT_TRUE(settings_.apply_game_settings(game));
  ASSERT_TRUE(settings_.capture_after_exit(game));
  // Removed after the capture, so no session is open and the next apply is the one to find the
  // file missing.
  std::filesystem::remove(options_file(game));

  ASSERT_TRUE(settings_.apply_game_settings(game));
  auto binding = binding_of(game).value();
  EXPECT_EQ(binding.issue, "options.txt was removed");
  EXPECT_FALSE(binding.snapshot);
  // With no file to write to, all five options of the preset are listed, the excluded key binding
  // among them. The launch goes on, and no file is created.
  EXPECT_EQ(binding.skipped.size(), 5u);
  EXPECT_FALSE(std::filesystem::exists(options_file(game)));

  // The file is still missing, but the report was given at the launch before, so this apply clears
  // the issue.
  ASSERT_TRUE(settings_.apply_game_settings(game));
  EXPECT_EQ(binding_of(game)->issue, std::nullopt);

  // The game made a new file at its first launch; the preset applies again.
  write_options(game, "fov:0.0\n");
  ASSERT_TRUE(settings_.apply_game_settings(game));
  EXPECT_EQ(options_text(game), "fov:0.5\n");
}

TEST_F(GameSettingsTest, an_unreadable_options_file_is_reported_and_launches_go_on) {
  const auto game = bound_game("fov:0.0\ngamma:0.5\n");
  ASSERT_TRUE(settings_.apply_game_settings(game));
  // The game leaves a byte that is not UTF-8 behind.
  const std::string damaged = "fov:0.0\ngamma:\xff\n";
  write_options(game, damaged);
  // The capture fails but still closes the session; otherwise the applies below would ask for
  // confirmation that the game has closed.
  EXPECT_EQ(settings_.capture_after_exit(game).error().message(), "options.txt is not lossless UTF-8");

  // Unlike a removed file, a damaged one is reported at each launch. It is never rewritten, since
  // the unreadable byte could not be kept.
  for (int launch = 0; launch < 2; ++launch) {
    ASSERT_TRUE(settings_.apply_game_settings(game)) << "launch " << launch;
    const auto binding = binding_of(game).value();
    EXPECT_EQ(binding.issue, "options.txt is not lossless UTF-8");
    EXPECT_FALSE(binding.snapshot);
    EXPECT_EQ(binding.skipped.size(), 5u);
    EXPECT_EQ(options_text(game), damaged);
  }

  // The game wrote a sound file again; the preset applies again.
  write_options(game, "fov:0.0\n");
  ASSERT_TRUE(settings_.apply_game_settings(game));
  EXPECT_EQ(options_text(game), "fov:0.5\n");
  EXPECT_EQ(binding_of(game)->issue, std::nullopt);
}

TEST_F(GameSettingsTest, a_file_removed_during_a_session_is_the_capture_issue) {
  const auto game = bound_game("fov:0.0\n");
  ASSERT_TRUE(settings_.apply_game_settings(game));
  // Here the session is still open, so the capture finds the loss and stores it as the issue. It
  // also ends the session, and no recovery is asked for.
  std::filesystem::remove(options_file(game));

  EXPECT_EQ(settings_.capture_after_exit(game).error().message(), "options.txt was removed");
  EXPECT_EQ(view_of(game).issue, "options.txt was removed");
  EXPECT_FALSE(view_of(game).recovery);
  EXPECT_TRUE(settings_.apply_game_settings(game));
}

TEST_F(GameSettingsTest, share_refuses_a_concurrent_preset_change_that_replace_overrides) {
  const auto game = bound_game("fov:0.0\n");
  play(game, "fov:1\n");

  // Another game's decision changed the shared field of view meanwhile.
  ASSERT_TRUE(settings_.set_preset_value(preset_, "fov", V::integer(90), V::integer(75)));
  // Taken after the preset changed, so the view is current and Share is refused for the conflict
  // itself.
  const auto shown = view_of(game);
  auto refused = settings_.resolve_game_settings(game, {"fov"}, SettingResolution::Share, shown);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "shared settings changed concurrently: fov");

  // Replace accepts the conflict and writes 110 over the 75, which is revision 3. The refused
  // Share did not raise the revision, so the same view still holds.
  ASSERT_TRUE(settings_.resolve_game_settings(game, {"fov"}, SettingResolution::Replace, shown));
  EXPECT_EQ(preset_of(preset_).values.at("fov"), V::integer(110));
  EXPECT_EQ(preset_of(preset_).revision, 3u);
}

TEST_F(GameSettingsTest, local_keeps_the_value_for_the_game_and_restore_goes_back_to_the_preset) {
  const auto game = bound_game("fov:0.0\n");
  play(game, "fov:1\n");

  // Local turns the pending 110 into an override of this game and leaves the preset alone, still
  // at revision 1.
  ASSERT_TRUE(settings_.resolve_game_settings(game, {"fov"}, SettingResolution::Local, view_of(game)));
  EXPECT_EQ(view_of(game).overrides, (ValuesMap{{"fov", V::integer(110)}}));
  EXPECT_EQ(preset_of(preset_).revision, 1u);

  EXPECT_EQ(settings_.resolve_game_settings(game, {}, SettingResolution::Restore, view_of(game)).error().message(),
            "no settings selected");
  // Gamma is shared, but this game has neither a pending change nor an override for it, so there
  // is nothing to restore.
  EXPECT_EQ(
      settings_.resolve_game_settings(game, {"gamma"}, SettingResolution::Restore, view_of(game)).error().message(),
      "selected setting is no longer pending or overridden");
  ASSERT_TRUE(settings_.resolve_game_settings(game, {"fov"}, SettingResolution::Restore, view_of(game)));
  ASSERT_TRUE(settings_.apply_game_settings(game));
  EXPECT_EQ(options_text(game), "fov:0.5\n");
}

TEST_F(GameSettingsTest, a_change_of_sharing_scope_waits_for_affected_pending_changes) {
  const auto game = bound_game("fov:0.0\ngamma:0.5\n");
  // Fov comes back as applied and gamma changes from 1 to 0.25, so only gamma is pending.
  play(game, "fov:0.5\ngamma:0.25\n");
  ASSERT_EQ(binding_of(game)->pending.size(), 1u);

  auto update = preset_of(preset_);
  // Excluding gamma would leave its pending change without a shared value to be decided against,
  // so the edit is refused.
  update.excluded.insert("gamma");
  EXPECT_EQ(settings_.edit_settings_preset(update).error().message(),
            "close bound games and resolve affected pending changes before changing sharing scope");

  // Starts again from the stored exclusions, so that fov is the only new one. Fov has no pending
  // change, and the edit is accepted.
  update.excluded = preset_of(preset_).excluded;
  update.excluded.insert("fov");
  auto narrowed = settings_.edit_settings_preset(update);
  ASSERT_TRUE(narrowed) << narrowed.error().message();
  // The kept snapshot is narrowed together with the preset; otherwise a later capture would still
  // compare fov as a shared option.
  EXPECT_FALSE(binding_of(game)->snapshot->effective.contains("fov"));
  EXPECT_EQ(preset_of(preset_).revision, 2u);

  // Each case below begins with a fresh copy at the current revision, so only the one changed
  // field can cause the refusal.
  auto grown = preset_of(preset_);
  grown.values.emplace("lang", V::text("en_us"));
  EXPECT_EQ(settings_.edit_settings_preset(grown).error().message(),
            "options cannot be added to or removed from a preset");
  auto wrong = preset_of(preset_);
  // "0.50" equals 0.5 as a number but is not its shortest form. Values are compared in one fixed
  // form, so other spellings are not accepted.
  wrong.values.at("gamma") = V::decimal("0.50");
  EXPECT_EQ(settings_.edit_settings_preset(wrong).error().message(), "value is not valid for this option");
  auto stale = preset_of(preset_);
  stale.revision = 1;
  stale.name = "Renamed";
  EXPECT_EQ(settings_.edit_settings_preset(stale).error().message(),
            "settings changed elsewhere; reload before editing");
}

// Both edits expect 90. Whichever is stored first changes it, so the other no longer finds the
// value it expected, whatever the order of the threads.
TEST_F(GameSettingsTest, of_two_concurrent_preset_edits_from_one_view_only_one_is_stored) {
  video_preset();
  auto edit = [&](std::int64_t fov) {
    return settings_.set_preset_value(preset_, "fov", V::integer(90), V::integer(fov));
  };
  // The async policy gives each edit a thread of its own; the default policy could put both off
  // until get() and run them one after the other.
  auto first = std::async(std::launch::async, edit, 80);
  auto second = std::async(std::launch::async, edit, 100);
  const auto a = first.get();
  const auto b = second.get();
  EXPECT_NE(a.has_value(), b.has_value());
  const auto& refused = a ? b : a;
  EXPECT_EQ(refused.error().message(), "settings changed elsewhere; reload before editing");
  // One step from revision 1 shows that the refused edit stored nothing.
  EXPECT_EQ(preset_of(preset_).revision, 2u);
}

TEST_F(GameSettingsTest, set_preset_value_needs_the_value_the_user_last_saw) {
  video_preset();
  const std::string stale = "settings changed elsewhere; reload before editing";
  // The decimal 90 is not the integer 90: the expected value has to match in kind as well as in
  // number.
  EXPECT_EQ(settings_.set_preset_value(preset_, "fov", V::decimal("90"), V::integer(80)).error().message(), stale);
  // An option the preset does not hold gives the same stale message, since no expected value can
  // match it.
  EXPECT_EQ(settings_.set_preset_value(preset_, "lang", V::text("en_us"), V::text("de_de")).error().message(), stale);
  EXPECT_EQ(settings_.set_preset_value(99, "fov", V::integer(90), V::integer(80)).error().message(), "unknown preset");
  ASSERT_TRUE(settings_.set_preset_value(preset_, "fov", V::integer(90), V::integer(80)));
  EXPECT_EQ(settings_.set_preset_value(preset_, "fov", V::integer(90), V::integer(70)).error().message(), stale);
}

TEST_F(GameSettingsTest, presets_are_created_copied_bound_and_deleted) {
  video_preset();
  auto created = preset_of(preset_);
  EXPECT_EQ(created.name, "Shared video");
  EXPECT_EQ(created.excluded, KeySet{"key_key.jump"});
  // The survival file has no sound options, and a preset that would share nothing is refused.
  EXPECT_EQ(settings_.create_settings_preset(survival_, "Sounds", {GameSettingGroup::Sound}).error().message(),
            "no supported preferences in the selected groups");
  // Names are compared without regard to case, so this one counts as "Shared video".
  EXPECT_EQ(settings_.create_settings_preset(survival_, "shared VIDEO", {GameSettingGroup::Video}).error().message(),
            "preset name is already used");

  const auto copy = settings_.copy_settings_preset(preset_, "Copy").value();
  const auto game = add_game("Creative");
  ASSERT_TRUE(settings_.bind_settings_preset(game, copy));
  // Kept from before the rename and compared after it: the binding refers to the preset by id, so
  // a new name does not touch it.
  const auto bound = binding_of(game);
  auto renamed = preset_of(copy);
  renamed.name = "Copy, renamed";
  ASSERT_TRUE(settings_.edit_settings_preset(renamed));
  EXPECT_EQ(binding_of(game), bound);
  EXPECT_EQ(settings_.delete_settings_preset(copy).error().message(), "preset is bound to a game");
  EXPECT_EQ(settings_.bind_settings_preset(game, 99).error().message(), "unknown preset");
  EXPECT_TRUE(settings_.bind_settings_preset("nobody", preset_).error().is(ServiceError::Kind::NoInstance));
  // Unbinding has to come before the delete, which is refused while a game follows the preset.
  ASSERT_TRUE(settings_.bind_settings_preset(game, std::nullopt));
  EXPECT_TRUE(settings_.delete_settings_preset(copy));
  EXPECT_EQ(settings_.settings_presets()->size(), 1u);
}

TEST_F(GameSettingsTest, a_busy_game_is_shown_busy_and_refuses_edits) {
  const auto game = bound_game("fov:0.0\n");
  ASSERT_TRUE(settings_.apply_game_settings(game));
  // Taken while the game is idle, when the open snapshot still asks for recovery.
  const auto shown = view_of(game);
  auto running = std::move(*instances_.reserve(game)).playing(1);
  ASSERT_TRUE(running);

  auto views = settings_.all_game_settings().value();
  ASSERT_EQ(views.size(), 2u);
  // The survival game is listed too, and the order of the views is not relied on.
  const auto& view = views[0].instance == game ? views[0] : views[1];
  EXPECT_TRUE(view.busy);
  // The snapshot is active, but while the game runs that is the expected state, so no recovery is
  // offered. For the same reason the edits below report a busy game and not an unconfirmed
  // session.
  EXPECT_FALSE(view.recovery);
  EXPECT_TRUE(
      settings_.edit_game_option(game, "fov", V::integer(80), shown).error().is(ServiceError::Kind::InstanceBusy));
  EXPECT_TRUE(settings_.bind_settings_preset(game, std::nullopt).error().is(ServiceError::Kind::InstanceBusy));
}

TEST_F(GameSettingsTest, an_apply_that_never_reached_the_disk_is_dropped_by_the_next_capture) {
  const auto game = bound_game("fov:0.0\n");
  // A launcher that stopped between storing the snapshot and publishing the file.
  store_binding(game, Binding{.preset = preset_,
                              .snapshot = Snapshot{.game_version = "1.20.4",
                                                   .preset_revision = 1,
                                                   .shared = {{"fov", V::integer(90)}},
                                                   .effective = {{"fov", V::integer(90)}},
                                                   .original = "fov:0.0\n",
                                                   .applied = "fov:0.5\n",
                                                   .active = true,
                                                   .published = false}});
  ASSERT_TRUE(settings_.recover_game_settings(game));
  EXPECT_FALSE(binding_of(game)->snapshot);
  EXPECT_TRUE(view_of(game).pending.empty());

  // This text is neither `original` (0.0) nor `applied` (0.5), so it cannot be told whether the
  // apply was written and then changed. Recovery refuses to guess and stores the message as the
  // game's issue.
  write_options(game, "fov:0.25\n");
  store_binding(
      game, Binding{.preset = preset_,
                    .snapshot = Snapshot{
                        .game_version = "1.20.4", .original = "fov:0.0\n", .applied = "fov:0.5\n", .active = true}});
  EXPECT_EQ(settings_.recover_game_settings(game).error().message(),
            "interrupted publication needs review; original and current options differ");
  EXPECT_EQ(view_of(game).issue, "interrupted publication needs review; original and current options differ");
}

TEST(UnsharedKeys, are_the_keys_outside_the_shared_groups) {
  ValuesMap values{{"fov", V::integer(70)},
                   {"key_key.jump", V::text("key.keyboard.space")},
                   {"soundCategory_music", V::decimal("0")}};
  EXPECT_EQ(unshared_keys(values, {GameSettingGroup::Video, GameSettingGroup::Sound}), KeySet{"key_key.jump"});
  // With no group shared, all three keys are outside, so the result is the whole set.
  EXPECT_EQ(unshared_keys(values, {}).size(), 3u);
}

}  // namespace
}  // namespace game_settings_operations_test
}  // namespace tervane_core::launcher_service
