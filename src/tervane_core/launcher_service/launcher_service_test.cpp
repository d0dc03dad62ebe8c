/*
 * Exercises the whole launcher service against a throw-away data folder: what an open creates,
 * refuses, repairs and reports, and what the opened service can then do. A test typically lays out
 * files as an earlier run would have left them, opens the service through the shared options
 * helper, then compares the recovery notes, the disk and the service's own answers. Only one
 * service can hold a folder, so tests that reopen one release the first handle beforehand. One
 * test starts this same program again as a second process, and the two sides talk through
 * environment variables and an answer file.
 */
#include "tervane_core/launcher_service/launcher_service.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "tervane_core/accounts_service/sign_in.hpp"
#include "tervane_core/activity/tasks.hpp"
#include "tervane_core/clock.hpp"
#include "tervane_core/context/context_hub.hpp"
#include "tervane_core/instances/access.hpp"
#include "tervane_core/instances/deletion.hpp"
#include "tervane_core/instances/instance_store.hpp"
#include "tervane_core/instances/staged.hpp"
#include "tervane_core/java/installations/java.hpp"
#include "tervane_core/launcher_service/activity_operations.hpp"
#include "tervane_core/launcher_service/game_settings_operations.hpp"
#include "tervane_core/launcher_service/retry_operations.hpp"
#include "tervane_core/launcher_service/settings_operations.hpp"
#include "tervane_core/launcher_service/startup_notes.hpp"
#include "tervane_core/launching/parts.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_core/settings/settings_store.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_core/storage/root_lock.hpp"
#include "tervane_core/storage/sqlite.hpp"
#include "tervane_core/worlds/operations.hpp"
#include "tervane_runtime/channel.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/game_mirror.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_testkit/test_authority.hpp"
#include "tervane_testkit/test_child.hpp"
#include "tervane_transfer/file_transport.hpp"
#include "tervane_transfer/http_transport.hpp"
#include "tervane_transfer/resume_note.hpp"

namespace tervane_core::launcher_service {
namespace {

namespace fs = std::filesystem;

// Fixture that gives a test its own temporary folder and a clock fixed at 1,700,000,000 seconds
// after the epoch. The service keeps only a pointer to that clock, which holds because a service
// local to a test body is destroyed before the fixture's members are.
class LauncherServiceTest : public testing::Test {
 protected:
  // Builds a fresh set of options on each call, so a test can change or move one without affecting
  // the next open. The file transport stands in for the HTTP(S) one that the service would
  // otherwise make, and the pool is kept to one worker and at most two blocking threads.
  LauncherServiceOptions options(const fs::path& root) {
    LauncherServiceOptions options;
    options.root = root;
    options.clock = &clock_;
    options.transport = std::make_shared<tervane_transfer::FileTransport>();
    options.workers = {.workers = 1, .max_blocking_threads = 2};
    return options;
  }

  tervane_testkit::TempDir dir_;
  ManualClock clock_{std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000))};
};

TEST_F(LauncherServiceTest, opens_every_service_on_an_empty_folder_and_refuses_a_second_open) {
  const auto root = dir_.path() / "data";
  auto service = LauncherService::open(options(root));
  ASSERT_TRUE(service) << service.error().message();
  EXPECT_TRUE(fs::exists(root / "locks" / "writer.lock"));
  EXPECT_TRUE(fs::exists(root / "launcher.db"));
  EXPECT_EQ((*service)->layout().root(), root);
  EXPECT_TRUE((*service)->instances().lock()->instances().empty());
  EXPECT_EQ((*service)->context().get(), context::Context{});
  EXPECT_TRUE((*service)->game_settings().settings_presets());
  EXPECT_TRUE((*service)->settings_operations().set_auto_update(false));
  // Waiting on the returned value proves that the pool really runs a job, not just that it was
  // constructed.
  EXPECT_EQ((*service)->workers().spawn_blocking([] { return 7; }).get(), 7);
  // The Java service works on this data folder's settings.
  ASSERT_TRUE((*service)->java());
  EXPECT_TRUE((*service)->java()->set_java_roots({root / "jdks"}));
  EXPECT_EQ((*service)->java()->environment().settings.extra_java_roots, std::vector<fs::path>{root / "jdks"});
  // Launches go through the service's launch parts.
  tervane_runtime::Channel<launching::launcher::LaunchUpdate> updates;
  // No game has the id "nope", so the launch must come back with NoInstance, which shows that the
  // launch parts reach this service's instance store.
  auto launch = (*service)->launch_parts().launch("nope", std::nullopt, updates, {});
  ASSERT_FALSE(launch);
  EXPECT_EQ(launch.error().kind(), ServiceError::Kind::NoInstance);

  // The first service is still alive here, so the writer lock must refuse a second open even from
  // within the same process.
  auto second = LauncherService::open(options(root));
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().kind(), ServiceError::Kind::DataInUse);

  // The handle is the only owner, so resetting it runs the destructor and frees the writer lock.
  // Without this the open on the next line would fail with DataInUse.
  service->reset();
  EXPECT_TRUE(LauncherService::open(options(root)));
}

// Overrides one address and leaves the others alone: the changed one must survive the move into
// the service, and an untouched one must still equal the default.
TEST_F(LauncherServiceTest, keeps_the_endpoints_it_was_opened_with) {
  auto opts = options(dir_.path() / "data");
  opts.endpoints.modrinth_api = "http://127.0.0.1:9";
  auto service = LauncherService::open(std::move(opts));
  ASSERT_TRUE(service) << service.error().message();
  EXPECT_EQ((*service)->endpoints().modrinth_api, "http://127.0.0.1:9");
  EXPECT_EQ((*service)->endpoints().curseforge_api, Endpoints{}.curseforge_api);
}

// Creating the first game makes it the current one, and deleting it, with no other game left, must
// clear the current game instead of leaving an id that no longer exists.
TEST_F(LauncherServiceTest, the_instance_library_settles_the_current_game) {
  auto service = LauncherService::open(options(dir_.path() / "data"));
  ASSERT_TRUE(service) << service.error().message();
  auto& library = (*service)->instance_library();
  auto created = library.create_instance("First", "1.21.4", instances::Loader::Vanilla, std::nullopt);
  ASSERT_TRUE(created) << created.error().message();
  EXPECT_EQ((*service)->context().get().current_instance, created->id);
  ASSERT_TRUE(library.delete_instance(created->id));
  EXPECT_EQ((*service)->context().get().current_instance, std::nullopt);
}

TEST_F(LauncherServiceTest, server_and_world_operations_reach_the_game_folder_on_the_blocking_pool) {
  auto service = LauncherService::open(options(dir_.path() / "data"));
  ASSERT_TRUE(service) << service.error().message();
  auto created =
      (*service)->instance_library().create_instance("Game", "1.21.4", instances::Loader::Vanilla, std::nullopt);
  ASSERT_TRUE(created) << created.error().message();
  const worlds::ServerEntry entry{.name = "Home", .ip = "home.example", .icon = std::nullopt};
  ASSERT_TRUE((*service)->world_operations().add_server(created->id, entry));
  EXPECT_EQ((*service)->world_operations().servers(created->id)->size(), 1u);
  // The target position 3 lies past the end of a one-entry list and is still accepted. The entry
  // stays at index 0, which is why the removal below names index 0 together with the same entry.
  ASSERT_TRUE((*service)->world_operations().move_server(created->id, 0, entry, 3));
  ASSERT_TRUE((*service)->world_operations().remove_server(created->id, 0, entry));
  EXPECT_TRUE((*service)->world_operations().worlds(created->id)->empty());
  // The opening bracket of the IPv6 address is never closed, so the address is rejected as
  // malformed.
  EXPECT_EQ((*service)->world_operations().server_status(created->id, "[::1").error().message(),
            "the address is not valid");
}

TEST_F(LauncherServiceTest, context_listeners_run_after_the_store_and_settings_locks_are_released) {
  auto opened = LauncherService::open(options(dir_.path() / "data"));
  ASSERT_TRUE(opened) << opened.error().message();
  auto& service = **opened;
  std::vector<std::uint64_t> libraries;
  std::vector<std::uint64_t> accounts;
  // Each listener takes the lock of the store that just saved; under that lock it would hang.
  auto subscription = service.context().on_change([&](const context::Context&) {
    libraries.push_back(service.instances().lock()->instances().size());
    accounts.push_back(service.settings()->snapshot().accounts.size());
  });
  {
    // The guard lives until the end of this block, so the listener can run only after the closing
    // brace. The check inside the block would find an entry if the store announced its change too
    // early.
    auto store = service.instances().lock();
    ASSERT_TRUE(store->create({.name = "Pack", .game_version = "1.21.1"}, 1));
    EXPECT_TRUE(libraries.empty());  // not while the lock is held
  }
  // The settings guard is a temporary that ends with this statement, so the listener has run by
  // the next line.
  ASSERT_TRUE(service.settings()->lock()->add_offline_account("Steve", std::nullopt));
  // Two changes give two calls. After the game is created the listener sees 1 game and 0 accounts;
  // after the account is added it sees 1 game and 1 account. Read downwards, that is {1, 1} for
  // games and {0, 1} for accounts.
  EXPECT_EQ(libraries, (std::vector<std::uint64_t>{1, 1}));
  EXPECT_EQ(accounts, (std::vector<std::uint64_t>{0, 1}));
}

TEST_F(LauncherServiceTest, refuses_an_empty_root_and_opens_a_relative_one_as_absolute) {
  auto empty = LauncherService::open(options({}));
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().message(), "cannot make an empty path absolute");

  const auto before = fs::current_path();
  fs::current_path(dir_.path());
  // The current folder belongs to the whole process, so it is changed just for this call and put
  // back before any assertion can leave the test early. The root is compared after the change
  // back, which shows that the path was made absolute during the open and not when it is read.
  auto relative = LauncherService::open(options("data"));
  fs::current_path(before);
  ASSERT_TRUE(relative) << relative.error().message();
  EXPECT_EQ((*relative)->layout().root(), dir_.path() / "data");
}

TEST_F(LauncherServiceTest, a_store_that_cannot_open_ends_the_open_and_frees_the_writer_lock) {
  const auto root = dir_.path() / "data";
  fs::create_directories(root);
  // Schema 999 is one the settings store refuses. By then the writer lock has been taken and the
  // database opened, so this covers an open that fails part of the way through.
  std::ofstream(root / "settings.json") << R"({"schema": 999})";
  auto refused = LauncherService::open(options(root));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), ServiceError::Kind::Settings);
  // Taking the lock directly succeeds only if the failed open released it. A leaked lock would
  // block every later start for as long as this process lived.
  auto lock = storage::RootLock::acquire(root);
  EXPECT_TRUE(lock);
}

TEST_F(LauncherServiceTest, sweeps_stale_partial_downloads_and_keeps_recent_ones) {
  const auto root = dir_.path() / "data";
  const tervane_transfer::Partials partials{root / "partial-downloads"};
  // Leaves a part file and the note that ties it to its destination, as an interrupted download
  // would. The age is set after the write because writing would reset the modification time to
  // now.
  auto leave_part = [&](const char* name, std::chrono::hours age) {
    const auto destination = dir_.path() / "games" / name;
    auto part = tervane_transfer::part_path(destination);
    // The temporary folder's write takes a path relative to itself, so the absolute part path is
    // converted first.
    dir_.write(fs::relative(part, dir_.path()), "x");
    fs::last_write_time(part, fs::file_time_type::clock::now() - age);
    partials.write(destination, {.part = part,
                                 .source = "http://127.0.0.1/a",
                                 .validator = "\"v\"",
                                 .digest = std::nullopt,
                                 .written = std::nullopt});
    return part;
  };
  // 24 * 8 hours is eight days, old enough for the sweep to remove; the second part is one day old
  // and must stay so that its download can resume.
  const auto old_part = leave_part("old.jar", std::chrono::hours(24 * 8));
  const auto new_part = leave_part("new.jar", std::chrono::hours(24));
  ASSERT_TRUE(LauncherService::open(options(root)));
  EXPECT_FALSE(fs::exists(old_part));
  EXPECT_TRUE(fs::exists(new_part));
}

// What a killed modpack install and earlier updates leave goes at the next start; what the
// launcher did not name, and what a link points at, stays.
TEST_F(LauncherServiceTest, clears_the_downloads_an_earlier_run_left_behind) {
  const auto root = dir_.path() / "data";
  const auto outside = dir_.write("elsewhere/keep.mrpack", "mine");
  // The near misses matter most here. Under downloads only folders whose whole name is a number
  // are cleared, so 7 and 12 go while "7a" and "mine" stay. Under updates only files with the
  // launcher's own naming go, so notes.txt stays, as does a folder that merely shares the prefix.
  const struct {
    const char* path;
    bool cleared;
  } cases[] = {
      {"data/downloads/7/pack.mrpack", true},
      {"data/downloads/12/.pack.mrpack.tervane.part", true},
      {"data/downloads/readme.txt", false},
      {"data/downloads/mine/pack.mrpack", false},
      {"data/downloads/7a/pack.mrpack", false},
      {"data/updates/Tervanex-0.2.4-macos-arm64.dmg", true},
      {"data/updates/Tervanex-0.3.0-beta.1-macos-arm64.dmg", true},
      {"data/updates/notes.txt", false},
      {"data/updates/Tervanex-folder/inside.dmg", false},
  };
  // These writes also create the downloads and updates folders that the two links below are placed
  // in.
  for (const auto& c : cases) dir_.write(c.path, "x");
  // "9" matches the numbered-folder rule but is a link to a folder outside the data root. The link
  // itself must go without the clean-up following it and deleting keep.mrpack.
  fs::create_directory_symlink(outside.parent_path(), root / "downloads" / "9");
  fs::create_symlink(outside, root / "updates" / "Tervanex-link.dmg");

  ASSERT_TRUE(LauncherService::open(options(root)));
  for (const auto& c : cases) EXPECT_EQ(fs::exists(dir_.path() / c.path), !c.cleared) << c.path;
  // symlink_status looks at the link and not at its target, so a link left behind would be noticed
  // even if its target had been deleted.
  EXPECT_FALSE(fs::exists(fs::symlink_status(root / "downloads" / "9")));
  // The numbered folder itself must go, not just the pack inside it.
  EXPECT_FALSE(fs::exists(root / "downloads" / "7"));
  EXPECT_TRUE(fs::is_symlink(root / "updates" / "Tervanex-link.dmg"));
  EXPECT_TRUE(fs::exists(outside));
}

// A Java install killed in the middle of its swap can leave the runtime under its set-aside
// name only; the start puts it back before any game looks for it.
TEST_F(LauncherServiceTest, puts_back_a_java_runtime_a_killed_install_set_aside) {
  const auto root = dir_.path() / "data";
  dir_.write("data/runtimes/.java-runtime-gamma.replaced/bin/java", "old");
  ASSERT_TRUE(LauncherService::open(options(root)));
  // Comparing the full tree also proves that the set-aside name is gone, so the runtime was
  // renamed and not copied.
  EXPECT_EQ(tervane_testkit::file_tree(root / "runtimes"),
            (tervane_testkit::FileTree{{"java-runtime-gamma/bin/java", "old"}}));
}

using Kind = RecoveryNote::Kind;

// Reduces the notes to their kinds and keeps their order, so a test can check the sequence of the
// recovery passes in one comparison.
std::vector<Kind> kinds_of(const std::vector<RecoveryNote>& notes) {
  std::vector<Kind> kinds;
  kinds.reserve(notes.size());
  for (const auto& note : notes) kinds.push_back(note.kind);
  return kinds;
}

// A data folder as a launcher killed in the middle of everything leaves it.
void prepare_interrupted_folder(const fs::path& root) {
  const storage::Layout layout(root);
  {
    // The store is confined to this block so that it is closed before the same database is opened
    // directly further down.
    auto store = instances::InstanceStore::open(layout);
    ASSERT_TRUE(store) << store.error().message();
    ASSERT_TRUE(store->create({.name = "Kept", .game_version = "1.21"}, 1));
    ASSERT_TRUE(store->create({.name = "Gone", .game_version = "1.21"}, 1));
    // Games whose folders went missing: one never played, one played.
    ASSERT_TRUE(store->create({.name = "Fresh", .game_version = "1.21"}, 1));
    ASSERT_TRUE(store->create({.name = "Played", .game_version = "1.21"}, 1));
    // The recorded session is what separates the two missing folders: at the next start "fresh"
    // gets an empty game folder back, while "played" is left without one, so that lost data is not
    // passed off as a new game.
    ASSERT_TRUE(store->record_session("played", 10, 60));
    fs::remove_all(layout.profile("fresh"));
    fs::remove_all(layout.profile("played"));
    fs::create_directories(layout.game("kept"));
    fs::create_directories(layout.game("gone"));
    // A restore into "kept" stopped after it swapped options.txt.
    std::ofstream(layout.game("kept") / "options.txt") << "half restored";
    const fs::path restore = layout.operations() / "restore-kept-snapshot-1";
    fs::create_directories(restore / "old");
    // The old folder holds what the restore displaced. Recovery copies "before" back over "half
    // restored" for each unit listed in restore.json.
    std::ofstream(restore / "old" / "options.txt") << "before";
    std::ofstream(restore / "restore.json")
        << R"({"schema":1,"instance_id":"kept","snapshot":"snapshot-1","units":["options.txt"]})";

    // Deletions stopped after the folder moved aside: one before its record went, one after.
    auto keep = instances::Deletion::begin(layout, *store->get("kept"), 5);
    ASSERT_TRUE(keep && keep->quarantine());
    auto gone = instances::Deletion::begin(layout, *store->get("gone"), 5);
    ASSERT_TRUE(gone && gone->quarantine());
    ASSERT_TRUE(store->remove("gone"));

    // A copy stopped after its record was written, before its folder was put in place.
    auto staged = instances::Staged::claim(*store, "copy", "Copy");
    ASSERT_TRUE(staged) << staged.error().message();
    fs::create_directories(staged->game_dir());
    std::ofstream(staged->game_dir() / "options.txt") << "copied";
    // The staged copy is marked ready before its record is written. With both in place recovery
    // can finish the job and move the folder to where the record expects it, which gives
    // PublishCompleted.
    ASSERT_TRUE(staged->mark_ready());
    ASSERT_TRUE(store->create_as(staged->id(), {.name = "Copy", .game_version = "1.21"}, {}, true, 2));
  }
  {
    // A record no folder can be named after, and a version-5 database with a preset that is not JSON.
    auto db = storage::Database::open(layout.database());
    // Written with plain SQL because the row has to get past the instance store. An id of "../bad"
    // would lead out of the profiles folder if it were used as a folder name, so the record is
    // held back at the start.
    ASSERT_TRUE(
        db->run("INSERT INTO instances (position, id, name, game_version, loader, favorite, created_at, play_seconds, "
                "installed, jvm_arguments) VALUES (9, '../bad', 'Bad', '1.21', 'vanilla', 0, 1, 0, 0, '[]')"));
    ASSERT_TRUE(db->run("INSERT INTO game_settings_presets (name, settings) VALUES ('Good', '{}')"));
    // The JSON stops right after the "fov" key. This preset must be set aside on its own without
    // costing the user "Good".
    ASSERT_TRUE(db->run("INSERT INTO game_settings_presets (name, settings) VALUES ('Torn', '{\"fov\": ')"));
    ASSERT_TRUE(db->set_user_version(5));
  }
  // A launch of "kept" the launcher died in.
  fs::create_directories(layout.sessions());
  std::ofstream(layout.sessions() / "kept.json") << R"({"schema":1,"instance_id":"kept","started":42})";
  std::ofstream(layout.settings()) << "{broken";
  // One valid record, then two unreadable lines: plain text, and two bytes that can never occur in
  // UTF-8. The start must keep the first and count the other two.
  std::ofstream(layout.activity_log())
      << R"({"category":"install","label":"Kept","started":1,"finished":2,"outcome":{"result":"succeeded"}})"
      << "\nnot a record\n\xff\xfe\n";
}

TEST_F(LauncherServiceTest, settles_an_interrupted_folder_with_notes_in_pass_order_and_then_works) {
  const auto root = dir_.path() / "data";
  prepare_interrupted_folder(root);
  // A failed ASSERT inside the helper returns only from the helper, so without this check the test
  // would go on with a half-prepared folder.
  if (HasFatalFailure()) return;
  const storage::Layout layout(root);

  auto service = LauncherService::open(options(root));
  ASSERT_TRUE(service) << service.error().message();
  const auto& notes = (*service)->recovery_notes();
  // The order follows the passes: both deletions, the restore, the copy, the preset and the bad
  // record, then settings, activity log and session. The restore has to come after the deletions
  // because "kept" must have its folder back before options.txt can be put into it.
  EXPECT_EQ(kinds_of(notes),
            (std::vector<Kind>{Kind::DeleteCompleted, Kind::DeleteRolledBack, Kind::RestoreRolledBack,
                               Kind::PublishCompleted, Kind::PresetSetAside, Kind::RecordHeldBack,
                               Kind::SettingsRecovered, Kind::ActivityLogSkipped, Kind::SessionInterrupted}));
  // Stops the test here if the count is wrong, since the checks below index up to notes[8].
  ASSERT_EQ(notes.size(), 9u);
  EXPECT_EQ(notes[8].debug(), R"(SessionInterrupted { instance_id: "kept", started: 42 })");
  EXPECT_FALSE(fs::exists(layout.sessions() / "kept.json"));
  EXPECT_EQ(notes[0].debug(), R"(DeleteCompleted { instance_id: "gone" })");
  EXPECT_EQ(notes[2].debug(),
            R"(RestoreRolledBack { instance_id: "kept", snapshot: "snapshot-1", units: ["options.txt"] })");
  EXPECT_EQ(notes[4].preset, "Torn");
  EXPECT_EQ(notes[5].instance_id, "../bad");
  EXPECT_EQ(notes[6].debug(), "SettingsRecovered { preserved: \"" + (root / "settings.json.broken").string() + "\" }");
  EXPECT_EQ(notes[7].message(), "2 lines of the activity log could not be read and were skipped");

  // Every piece of work is settled on disk.
  EXPECT_EQ(tervane_testkit::file_contents(layout.game("kept") / "options.txt"), "before");
  EXPECT_EQ(tervane_testkit::file_contents(layout.game("copy") / "options.txt"), "copied");
  EXPECT_FALSE(fs::exists(layout.profile("gone")));
  EXPECT_TRUE(fs::is_directory(layout.game("fresh")));
  EXPECT_FALSE(fs::exists(layout.profile("played")));
  // An empty operations folder shows that the restore, both deletions and the copy left no working
  // files that a later start would pick up again.
  EXPECT_TRUE(fs::is_empty(layout.operations()));

  // And the service works on it.
  auto& launcher = **service;
  std::vector<std::string> ids;
  for (const auto& record : launcher.instances().lock()->instances()) ids.push_back(record.id);
  // "gone" was deleted and "../bad" is held back, so neither is listed. "played" keeps its record
  // even though its folder is missing.
  EXPECT_EQ(ids, (std::vector<std::string>{"kept", "fresh", "played", "copy"}));
  ASSERT_TRUE(launcher.settings_operations().set_auto_update(false));
  // The single finished entry is the one readable line of the activity log prepared earlier.
  EXPECT_EQ(activity_view(launcher, 30).finished.size(), 1u);
  ASSERT_TRUE(launcher.tasks().clear_finished());
  auto presets = launcher.game_settings().settings_presets();
  ASSERT_TRUE(presets) << presets.error().message();
  ASSERT_EQ(presets->size(), 1u);
  EXPECT_EQ((*presets)[0].name, "Good");

  // What is settled stays settled; what is held back is told again.
  service->reset();
  auto again = LauncherService::open(options(root));
  ASSERT_TRUE(again) << again.error().message();
  // The row with the id "../bad" is still in the database, so it is reported at every start. The
  // other eight notes were for work that is now finished and must not appear twice.
  EXPECT_EQ(kinds_of((*again)->recovery_notes()), std::vector<Kind>{Kind::RecordHeldBack});
}

TEST_F(LauncherServiceTest, an_imported_library_with_an_id_twice_opens_and_tells_the_duplicate) {
  const auto root = dir_.path() / "data";
  fs::create_directories(root);
  // Both entries use the id "a" with different names, so the name read back at the end tells which
  // of the two was imported.
  std::ofstream(root / "library.json") << R"({"instances":[{"id":"a","name":"A","game_version":"1.21"},
                                                          {"id":"a","name":"B","game_version":"1.20"}]})";
  auto service = LauncherService::open(options(root));
  ASSERT_TRUE(service) << service.error().message();
  ASSERT_EQ((*service)->recovery_notes().size(), 1u);
  const RecoveryNote& note = (*service)->recovery_notes()[0];
  EXPECT_EQ(note.kind, Kind::DuplicateRecord);
  EXPECT_EQ(note.message(), "instance \"a\" is listed more than once in " + (root / "library.json.imported").string() +
                                "; only the first was imported");
  EXPECT_TRUE(fs::exists(root / "library.json.imported"));
  EXPECT_EQ((*service)->instances().lock()->get("a")->name, "A");
}

TEST_F(LauncherServiceTest, a_damaged_database_is_kept_aside_and_the_unknown_game_folders_are_named) {
  const auto root = dir_.path() / "data";
  // 4096 bytes of one letter lack the SQLite file header, so the database cannot be read and is
  // renamed to launcher.db.broken before a new one is made.
  dir_.write("data/launcher.db", std::string(4096, 'j'));
  // "zeta" is created before "alpha", yet the note lists them in alphabetical order. A game
  // subfolder is not required, while the hidden folder and the plain file must not be offered as
  // candidates.
  for (const char* folder : {"profiles/zeta/game", "profiles/alpha", "profiles/.hidden"}) {
    fs::create_directories(root / folder);
  }
  dir_.write("data/profiles/a-file", "not a folder");
  auto service = LauncherService::open(options(root));
  ASSERT_TRUE(service) << service.error().message();
  ASSERT_EQ((*service)->recovery_notes().size(), 1u);
  EXPECT_EQ((*service)->recovery_notes()[0].debug(), "LibraryRecovered { preserved: \"" +
                                                         (root / "launcher.db.broken").string() +
                                                         "\", candidates: [\"alpha\", \"zeta\"] }");
}

TEST_F(LauncherServiceTest, retries_a_java_install_as_a_new_task_against_the_loopback_mirror) {
  tervane_testkit::TestAuthority authority;
  tervane_testkit::GameMirrorServer mirror(authority);
  auto opening = options(dir_.path() / "data");
  // Redirects the service addresses to the local mirror. The transport must then trust the test
  // authority's certificate, or the HTTPS connections to the mirror would fail.
  mirror.point(opening.endpoints);
  tervane_transfer::HttpTransportOptions transport;
  transport.ca_file = authority.ca_file();
  auto https = tervane_transfer::HttpTransport::create(transport);
  ASSERT_TRUE(https);
  opening.transport = std::make_shared<tervane_transfer::HttpTransport>(std::move(*https));
  auto service = LauncherService::open(std::move(opening));
  ASSERT_TRUE(service) << service.error().message();

  const activity::RetryAction java{activity::RetryAction::InstallJava{17, settings::JavaSource::Mojang, {}}};
  ASSERT_TRUE(retry_task(**service, java));
  auto finished = activity_view(**service, 30).finished;
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0].outcome, activity::TaskOutcome::succeeded());
  // The finished task carries its retry action along, so the same install could be retried once
  // more from the list.
  EXPECT_EQ(finished[0].retry, java);
  EXPECT_TRUE(fs::is_directory(dir_.path() / "data" / "runtimes" / "java-runtime-gamma"));

  // A catalogue modpack's retry runs as a task of its own, which fails without a source.
  auto modpack = retry_task(**service, {activity::RetryAction::InstallModpack{"modrinth", "p", {}}});
  ASSERT_FALSE(modpack);
  EXPECT_EQ(modpack.error().message(), "no content source is available");
  // The failed modpack retry is recorded as well: one Java install plus this one makes 2.
  EXPECT_EQ(activity_view(**service, 30).finished.size(), 2u);

  // Content installs and version saves run again as tasks of their own.
  auto game = (*service)->instance_library().create_instance("Pack", "1.20.1", instances::Loader::Fabric, "0.16.9");
  ASSERT_TRUE(game) << game.error().message();
  const activity::RetryAction content{activity::RetryAction::InstallContent{
      game->id, tervane_plugin_api::content::ProjectKind::Mod, "nobody", "p", {}}};
  EXPECT_EQ(retry_task(**service, content).error().message(), "no content source is available");
  const activity::RetryAction save{activity::RetryAction::SaveVersion{"nobody", "p", "v", "/tmp/x.jar"}};
  EXPECT_EQ(retry_task(**service, save).error().message(), "no content source is available");
  const activity::RetryAction change{activity::RetryAction::SwitchContent{
      game->id, tervane_plugin_api::content::ProjectKind::Mod, "a.jar", "nobody", "p", "v"}};
  EXPECT_EQ(retry_task(**service, change).error().message(), "no content source is available");
  finished = activity_view(**service, 30).finished;
  // Two earlier tasks plus the three failed retries above make 5. The list starts with the newest,
  // so index 0 is the switch, 1 the saved version and 2 the content install.
  ASSERT_EQ(finished.size(), 5u);
  EXPECT_EQ(finished[0].retry, change);
  EXPECT_EQ(finished[0].category, activity::TaskCategory::Update);
  EXPECT_EQ(finished[1].retry, save);
  EXPECT_EQ(finished[2].retry, content);
}

// The second launcher is this test program started again with only the child test selected.
TEST_F(LauncherServiceTest, a_second_launcher_process_is_refused_and_the_first_keeps_working) {
  const auto root = dir_.path() / "data";
  auto service = LauncherService::open(options(root));
  ASSERT_TRUE(service) << service.error().message();
  ASSERT_TRUE((*service)->settings_operations().set_auto_update(false));
  // The settings text and the database's write time are recorded while only the first launcher has
  // touched them, so that any write by the refused one shows up afterwards.
  const std::string settings_before = tervane_testkit::file_contents(root / "settings.json");
  const auto database_written = fs::last_write_time(root / "launcher.db");
  const fs::path answer = dir_.path() / "answer";

  // /proc/self/exe is the Linux link to the running program, so the child is exactly this test
  // binary wherever it was built.
  const std::string program = fs::read_symlink("/proc/self/exe").string();
  std::vector<std::string> environment = tervane_testkit::child_test_environment(
      {"TERVANE_SECOND_LAUNCHER_ROOT=" + root.string(), "TERVANE_SECOND_LAUNCHER_ANSWER=" + answer.string()});
  // The environment and argument lists are built before the fork. The service has threads running,
  // and in the child of a multi-threaded process only async-signal-safe calls are allowed until
  // execve, which rules out allocating strings there.
  std::vector<char*> envp = tervane_testkit::exec_list(environment);
  std::string copy = program;
  std::string filter = "--gtest_filter=SecondLauncher.*";
  char* argv[] = {copy.data(), filter.data(), nullptr};
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child's own test output would mix with the parent's, so it is discarded; the result
    // comes back through the answer file. If execve fails it returns, and exit code 127 then fails
    // the parent's check for 0.
    const int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(quiet, STDOUT_FILENO);
    ::execve(program.c_str(), argv, envp.data());
    ::_exit(127);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A child killed by a signal has no exit code, so this is checked before the code is read.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Exit code 0 alone is not enough, because a skipped child test also ends with 0. The text in
  // the answer file proves that the child tried to open the folder and was refused.
  EXPECT_EQ(tervane_testkit::file_contents(answer),
            "launcher data at " + root.string() + " is already in use; close the other launcher and retry");
  EXPECT_EQ(tervane_testkit::file_contents(root / "settings.json"), settings_before);
  EXPECT_EQ(fs::last_write_time(root / "launcher.db"), database_written);

  // The refused attempt must not have disturbed the lock, the settings or the database of the
  // first launcher, so both stores are written to once more.
  ASSERT_TRUE((*service)->settings_operations().set_auto_update(true));
  auto created = (*service)->instances().lock()->create({.name = "After", .game_version = "1.21"}, 3);
  EXPECT_TRUE(created) << created.error().message();
  EXPECT_TRUE(activity_view(**service, 30).active.empty());
}

// The child's half of the two-process test. In an ordinary run the two variables are not set and
// it skips itself.
TEST(SecondLauncher, OpensAFolderInUse) {
  const char* root = std::getenv("TERVANE_SECOND_LAUNCHER_ROOT");
  const char* answer = std::getenv("TERVANE_SECOND_LAUNCHER_ANSWER");
  if (!root || !answer) GTEST_SKIP() << "started by a_second_launcher_process_is_refused_and_the_first_keeps_working";
  LauncherServiceOptions options;
  options.root = root;
  options.transport = std::make_shared<tervane_transfer::FileTransport>();
  auto service = LauncherService::open(std::move(options));
  // The answer is written before the assertions, so the parent can read what happened even when
  // they fail. The temporary stream closes at the end of the statement, which puts the text on
  // disk before the process exits.
  std::ofstream(answer) << (service ? std::string("opened") : service.error().message());
  ASSERT_FALSE(service);
  EXPECT_EQ(service.error().kind(), ServiceError::Kind::DataInUse);
}

}  // namespace
}  // namespace tervane_core::launcher_service
