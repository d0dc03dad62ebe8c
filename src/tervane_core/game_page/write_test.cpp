// A game page's whole-game writes through the launcher service, against the game mirror on
// loopback: what each answers and writes to the history, how leases and a running game keep
// them apart, and that a failed delete leaves the game where it was.
#include "tervane_core/game_page/write.hpp"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_core/instances/access.hpp"
#include "tervane_core/instances/history.hpp"
#include "tervane_core/instances/instance_store.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/launching/launch_test_support.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_core/storage/database.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_core/worlds/operations.hpp"
#include "tervane_nbt/writer.hpp"
#include "tervane_testkit/game_mirror.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_testkit/test_authority.hpp"
#include "tervane_transfer/default_transport.hpp"

namespace tervane_core::game_page {
namespace {

namespace fs = std::filesystem;
namespace rq = write_request;
using instances::ChangeKind;
using launcher_service::LauncherService;

// Opens a launcher service over a temporary data folder, with one game "pack" that is recorded but
// not installed and has two small worlds. Tests send requests through `run` and then compare the
// answer with the history, the snapshot list and the files on disk, so they see what a write left
// behind as well as what it said.
class GamePageWrite : public testing::Test {
 protected:
  // The order matters: the endpoints and the transport have to be in the options before `open`
  // consumes them, the game is created through the opened service, and `seed` takes the game's
  // path from that service's layout. A failed `ASSERT` here ends the setup, and the test body is
  // skipped.
  void SetUp() override {
    dir_.write("data/settings.json", R"({"schema": 1})");
    launcher_service::LauncherServiceOptions options;
    options.root = dir_.path() / "data";
    mirror_.point(options.endpoints);
    tervane_transfer::HttpTransportOptions http;
    // The mirror is built from `authority_`, so the transport is given that authority's
    // certificate file in order to accept the mirror's connection.
    http.ca_file = authority_.ca_file();
    auto transport = tervane_transfer::DefaultTransport::create(http);
    ASSERT_TRUE(transport.has_value());
    options.transport = std::make_shared<tervane_transfer::DefaultTransport>(std::move(*transport));
    options.workers = {.workers = 1, .max_blocking_threads = 2};
    auto opened = LauncherService::open(std::move(options));
    ASSERT_TRUE(opened) << opened.error().message();
    service_ = std::move(*opened);
    instances::InstanceSettings settings;
    settings.java_path = launching::testing::system_java();
    // A fixed id lets the tests build the game's paths from `id_`. The game starts on the modern
    // release, which leaves the old one as the target for version changes.
    auto made = service_->instances().lock()->create_as(
        id_, {"Pack", mirror_.content().modern_release, std::nullopt, instances::Loader::Vanilla}, settings, false, 1);
    ASSERT_TRUE(made.has_value()) << made.error().message();
    seed();
  }

  // Two worlds, so that a test can write to one while the other is left alone. The contents are
  // plain text, which is enough for snapshots; tests that need a readable "level.dat" replace it
  // through `world`.
  void seed() {
    dir_.write(relative("saves/World/level.dat"), "world");
    dir_.write(relative("saves/Other/level.dat"), "other");
    dir_.write(relative("options.txt"), "fov:0.5");
  }

  // `dir_` writes by paths relative to its own root, so the game's path from the layout is turned
  // back into one of those.
  std::string relative(const std::string& inside_game) const {
    return fs::relative(service_->layout().game(id_) / inside_game, dir_.path()).string();
  }
  fs::path game() const { return service_->layout().game(id_); }

  // Runs the write on the test's own thread with a fresh token that nobody cancels. `request` is
  // taken by value, so entries of a const table can be passed and are copied.
  std::expected<Written, WriteFailure> run(WriteRequest request) {
    return write(*service_, id_, std::move(request), tervane_transfer::CancellationToken{});
  }

  // Reads the log again on each call, so lists taken before and after a write can be compared.
  // Events of other types are left out, and a log that cannot be read counts as empty.
  std::vector<instances::ChangeEvent> changes() {
    std::vector<instances::ChangeEvent> out;
    auto read = instances::HistoryLog::for_instance(service_->layout().root(), id_).read();
    if (!read) return out;
    for (const auto& event : read->events) {
      if (const auto* change = std::get_if<instances::ChangeEvent>(&event)) out.push_back(*change);
    }
    return out;
  }

  // A failed listing also gives an empty vector, so `front` and `back` may be used only after a
  // snapshot has been created.
  std::vector<std::string> snapshot_ids() {
    std::vector<std::string> out;
    if (auto listed = service_->instance_library().snapshots(id_)) {
      for (const auto& info : *listed) out.push_back(info.id);
    }
    return out;
  }

  // Text for assertion messages: the service error's own words or, for a failure worded by the
  // write, its message id.
  static std::string describe(const WriteFailure& failure) {
    if (const auto* error = std::get_if<ServiceError>(&failure)) return error->message();
    return std::get<WordedFailure>(failure).message;
  }

  // For a result known to have failed with a `ServiceError`. On a success there is no error to
  // read, and `std::get` throws if the failure is a `WordedFailure`.
  static ServiceError::Kind kind_of(const std::expected<Written, WriteFailure>& result) {
    return std::get<ServiceError>(result.error()).kind();
  }

  // Members are built in this order and destroyed in reverse: `mirror_` needs `authority_` to be
  // constructed, and the fixture lets go of the service before the folder and the mirror it works
  // with.
  tervane_testkit::TestAuthority authority_;
  tervane_testkit::GameMirrorServer mirror_{authority_};
  tervane_testkit::TempDir dir_;
  std::shared_ptr<LauncherService> service_;
  std::string id_ = "pack";
};

// One game goes through the table from top to bottom, so a case may rely on what earlier ones
// left: the folder is made, the files are installed, then snapshots are created, restored and
// deleted. Moving a case can break those after it.
TEST_F(GamePageWrite, EachKindAnswersItsMessageSectionsAndHistory) {
  struct Case {
    const char* name;
    // A function rather than a ready request, because some cases prepare the disk first or need a
    // snapshot id that exists only once earlier cases have run.
    std::function<WriteRequest()> request;
    const char* message;
    WriteArguments arguments;
    std::vector<Reload> sections;
    // None means that the write must add no change event at all.
    std::optional<ChangeKind> history;
  };
  const fs::path backup = dir_.path() / "out" / "pack.zip";
  fs::create_directories(backup.parent_path());
  const std::vector<Case> cases = {
      {"folder",
       [this] {
         // `SetUp` wrote the game's files, so the folder is removed to give the request a missing
         // one to make.
         fs::remove_all(game());
         return rq::MakeGameFolder{};
       }, "instance-game-folder-made", {}, {Reload::Problems}, {}},
      {"install", [] { return rq::InstallFiles{}; }, "instance-files-installed", {}, {}, {}},
      {"repair", [] { return rq::RepairFiles{}; }, "instance-files-repaired", {}, {}, ChangeKind::Repaired},
      {"snapshot",
       [this] {
         // The first case removed the seeded worlds, so they are written again; the world backup
         // that follows needs "World" on disk.
         seed();
         return rq::CreateSnapshot{.label = "Manual snapshot", .world = {}};
       },
       "instance-snapshot-created", {}, {Reload::Snapshots}, ChangeKind::SnapshotCreated},
      {"world backup", [] { return rq::BackupWorld{.world = "World", .label = "Manual backup"}; },
       "instance-world-backed-up", {{"name", "World"}}, {Reload::Snapshots}, ChangeKind::SnapshotCreated},
      {"restore", [this] { return rq::RestoreSnapshot{.snapshot = snapshot_ids().back()}; },
       "instance-snapshot-restored", {}, {Reload::Worlds, Reload::Snapshots}, ChangeKind::SnapshotRestored},
      {"delete snapshot", [this] { return rq::DeleteSnapshot{.snapshot = snapshot_ids().front()}; },
       "instance-snapshot-deleted", {}, {Reload::Snapshots}, ChangeKind::SnapshotDeleted},
      {"backup", [&] { return rq::BackupGameTo{.target = backup}; }, "instance-backed-up-to",
       {{"path", backup.string()}}, {}, {}},
      {"java", [] { return rq::InstallJava{.major = 21}; }, "instance-java-installed", {},
       {Reload::Problems, Reload::Java}, {}},
      {"runtime",
       [this] {
         // Moves off the modern release the game was created with. The loader is the same before
         // and after, so the expected event is a change of game version.
         return rq::ChangeRuntime{.game_version = mirror_.content().old_release,
                                  .loader_version = {},
                                  .loader = instances::Loader::Vanilla};
       },
       "instance-runtime-changed", {}, {}, ChangeKind::GameVersionChanged},
      {"copy", [] { return rq::CopyGame{.name = "Pack again", .include_worlds = true}; }, "instance-game-copied",
       {{"name", "Pack again"}}, {}, {}},
  };
  for (const Case& c : cases) {
    const std::size_t before = changes().size();
    auto done = run(c.request());
    ASSERT_TRUE(done) << c.name << ": " << describe(done.error());
    EXPECT_EQ(done->message, c.message) << c.name;
    EXPECT_EQ(done->arguments, c.arguments) << c.name;
    EXPECT_EQ(done->sections, c.sections) << c.name;
    const auto after = changes();
    if (c.history) {
      // Exactly one more event: with 2 before the write there must be 3 after, so a missing entry
      // and a double one both fail.
      ASSERT_EQ(after.size(), before + 1) << c.name;
      EXPECT_EQ(after.back().kind, *c.history) << c.name;
    } else {
      EXPECT_EQ(after.size(), before) << c.name;
    }
  }
  EXPECT_TRUE(fs::is_regular_file(backup));
  // The loop compares answers and history; this looks at the stored result. The game is still
  // marked installed after the version change, now on the old release, and the library holds 2
  // games, the original and its copy.
  const auto record = service_->instances().record(id_);
  ASSERT_TRUE(record);
  EXPECT_TRUE(record->installed);
  EXPECT_EQ(record->game_version, mirror_.content().old_release);
  EXPECT_EQ(service_->instance_library().library().instances.size(), 2u);

  // Kept out of the table and run last, because it removes the game that the cases work on.
  auto deleted = run(rq::DeleteGame{});
  ASSERT_TRUE(deleted);
  EXPECT_EQ(deleted->message, "instance-game-deleted");
  EXPECT_TRUE(deleted->sections.empty());
  EXPECT_EQ(service_->instances().record(id_).error().kind(), ServiceError::Kind::NoInstance);
  EXPECT_FALSE(fs::exists(service_->layout().profile(id_)));
}

// The table in the test above does not compare `record`, so the record that comes with a runtime
// change is checked here.
TEST_F(GamePageWrite, RuntimeChangeCarriesTheStoredRecord) {
  auto changed = run(rq::ChangeRuntime{.game_version = mirror_.content().old_release,
                                       .loader_version = {},
                                       .loader = instances::Loader::Vanilla});
  ASSERT_TRUE(changed);
  ASSERT_TRUE(changed->record);
  EXPECT_EQ(changed->record->game_version, mirror_.content().old_release);
}

TEST_F(GamePageWrite, HeldLeaseRefusesEveryLeasedKindAndTouchesNothing) {
  // Made before the lease is taken, so the restore and delete cases name a snapshot that exists
  // and the refusal comes from the lease rather than from a wrong id.
  ASSERT_TRUE(run(rq::CreateSnapshot{.label = "first", .world = {}}));
  const auto snapshot = snapshot_ids().front();
  const auto before = changes();
  // `lease` stays alive to the end of the test and plays the part of another operation at work on
  // the game.
  auto lease = service_->instances().reserve(id_);
  ASSERT_TRUE(lease);
  const std::vector<std::pair<const char*, WriteRequest>> cases = {
      {"backup", rq::BackupGameTo{.target = dir_.path() / "never.zip"}},
      {"world backup", rq::BackupWorld{.world = "World", .label = "x"}},
      {"snapshot", rq::CreateSnapshot{.label = "x", .world = {}}},
      {"restore", rq::RestoreSnapshot{.snapshot = snapshot}},
      {"delete snapshot", rq::DeleteSnapshot{.snapshot = snapshot}},
      {"install", rq::InstallFiles{}},
      {"repair", rq::RepairFiles{}},
      {"runtime", rq::ChangeRuntime{.game_version = mirror_.content().old_release, .loader_version = {},
                                    .loader = instances::Loader::Vanilla}},
      {"copy", rq::CopyGame{.name = "Copy", .include_worlds = false}},
      {"delete", rq::DeleteGame{}},
  };
  for (const auto& [name, request] : cases) {
    auto refused = run(request);
    ASSERT_FALSE(refused) << name;
    EXPECT_EQ(kind_of(refused), ServiceError::Kind::InstanceBusy) << name;
  }
  // Looks for the effects the refused writes would have had: a history entry, a new or lost
  // snapshot, an archive, a second game, a missing world or a game marked installed.
  EXPECT_EQ(changes(), before);
  EXPECT_EQ(snapshot_ids(), std::vector<std::string>{snapshot});
  EXPECT_FALSE(fs::exists(dir_.path() / "never.zip"));
  EXPECT_EQ(service_->instance_library().library().instances.size(), 1u);
  EXPECT_TRUE(fs::exists(game() / "saves/World/level.dat"));
  EXPECT_FALSE(service_->instances().record(id_)->installed);
}

TEST_F(GamePageWrite, RunningGameRefusesRestoreAndWholeSnapshotButAllowsDeleteAndOtherWorld) {
  ASSERT_TRUE(run(rq::CreateSnapshot{.label = "first", .world = {}}));
  const auto snapshot = snapshot_ids().front();
  auto lease = service_->instances().reserve(id_);
  ASSERT_TRUE(lease);
  // `playing` consumes the lease and gives a hold for a running game, which shuts out fewer writes
  // than a plain lease: deleting a snapshot goes through here but is refused in the test above.
  auto hold = std::move(*lease).playing(1'000);
  ASSERT_TRUE(hold);

  EXPECT_EQ(kind_of(run(rq::RestoreSnapshot{.snapshot = snapshot})), ServiceError::Kind::InstanceBusy);
  EXPECT_EQ(kind_of(run(rq::CreateSnapshot{.label = "x", .world = {}})), ServiceError::Kind::InstanceBusy);
  // Naming one world narrows the snapshot, and that is allowed beside the running game, while the
  // whole-game request just above is not.
  auto world = run(rq::CreateSnapshot{.label = "x", .world = "Other"});
  EXPECT_TRUE(world);
  auto deleted = run(rq::DeleteSnapshot{.snapshot = snapshot});
  EXPECT_TRUE(deleted);
  // One from the start, one more of "Other", one deleted: 1 + 1 - 1 = 1. The two refused requests
  // added none.
  EXPECT_EQ(snapshot_ids().size(), 1u);
}

TEST_F(GamePageWrite, NamesFromThePageMustBeOneNameInsideTheirFolder) {
  const auto before = changes();
  // Covers the empty name, the two dot names, a way out of the folder, a nested path and an
  // absolute path. The empty one matters for `CreateSnapshot`, where it must be refused and not be
  // taken for the whole game.
  for (const std::string name : {"", ".", "..", "../World", "a/b", "/etc"}) {
    const std::vector<WriteRequest> requests = {
        rq::RestoreSnapshot{.snapshot = name},
        rq::DeleteSnapshot{.snapshot = name},
        rq::BackupWorld{.world = name, .label = "x"},
        rq::CreateSnapshot{.label = "x", .world = name},
    };
    for (const auto& request : requests) {
      auto refused = run(request);
      ASSERT_FALSE(refused) << name;
      // The snapshot kind is expected for the world names too, because `BackupWorld` and
      // `CreateSnapshot` judge them with the same check as snapshot names.
      EXPECT_EQ(kind_of(refused), ServiceError::Kind::Snapshot) << name;
    }
  }
  EXPECT_EQ(changes(), before);
  EXPECT_TRUE(snapshot_ids().empty());
  EXPECT_FALSE(service_->instances().is_busy(id_));
}

TEST_F(GamePageWrite, DeleteWhoseStoreRemovalFailsPutsTheFolderBack) {
  {
    // The surrounding braces close this second connection before the delete runs; the trigger
    // stays, since it is stored in the database.
    auto db = storage::Database::open(service_->layout().database());
    ASSERT_TRUE(db.has_value());
    // Makes SQLite abort the removal of this game's row, so the failure comes from the store and
    // not from the files.
    ASSERT_TRUE(db->execute("CREATE TRIGGER refuse BEFORE DELETE ON instances WHEN OLD.id = 'pack' "
                            "BEGIN SELECT RAISE(ABORT, 'refused by test'); END;"));
  }
  auto deleted = run(rq::DeleteGame{});
  ASSERT_FALSE(deleted);
  EXPECT_EQ(kind_of(deleted), ServiceError::Kind::Store);
  // After the failure the game has to be whole again: files in place, record kept and lease
  // released, so that a later write is not refused as busy.
  EXPECT_TRUE(fs::exists(game() / "saves/World/level.dat"));
  EXPECT_TRUE(service_->instances().record(id_));
  EXPECT_FALSE(service_->instances().is_busy(id_));
}

TEST_F(GamePageWrite, WritesForAGameThatIsGoneAnswerNoInstance) {
  ASSERT_TRUE(run(rq::DeleteGame{}));
  // Includes a second delete as well as requests that would otherwise create files. The check
  // after the loop makes sure that none of them brought the profile folder back.
  for (const WriteRequest& request : std::vector<WriteRequest>{rq::MakeGameFolder{}, rq::InstallJava{.major = 21},
                                                               rq::CreateSnapshot{.label = "x", .world = {}},
                                                               rq::DeleteGame{}}) {
    auto gone = run(request);
    ASSERT_FALSE(gone);
    EXPECT_EQ(kind_of(gone), ServiceError::Kind::NoInstance) << request.index();
  }
  EXPECT_FALSE(fs::exists(service_->layout().profile(id_)));
}

// Worlds with a real "level.dat", a game that runs from `started` and has `open` open.
class GamePageWorldWrite : public GamePageWrite {
 protected:
  // Writes an NBT file whose root is an empty compound, over the plain text that `seed` left for
  // the same world. The stream is a temporary, so the file is flushed and closed by the end of the
  // statement.
  void world(const std::string& folder) {
    const auto bytes = tervane_nbt::to_bytes(tervane_nbt::Tag(tervane_nbt::Tag::Compound{}));
    fs::create_directories(game() / "saves" / folder);
    std::ofstream(game() / "saves" / folder / "level.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  // Gives `open` a session lock and then turns a lease into a running game's hold. The caller must
  // keep the returned hold for as long as the game is meant to be running.
  instances::GameHold play(const std::string& open) {
    const std::int64_t started = 1'700'000'000'000;
    const auto lock = game() / "saves" / open / "session.lock";
    std::ofstream(lock).put('x');
    const auto at = std::chrono::sys_time<std::chrono::milliseconds>(std::chrono::milliseconds(started + 10));
    // Set after the byte is written, because writing stamps the file with the current time. The
    // lock is dated 1'700'000'000'010 ms, 10 ms after `started`, so it falls within this run of
    // the game.
    fs::last_write_time(lock, std::chrono::file_clock::from_sys(at));
    auto lease = service_->instances().reserve(id_);
    EXPECT_TRUE(lease.has_value());
    return *std::move(*lease).playing(started);
  }

  std::vector<std::string> saves() const {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(game() / "saves")) out.push_back(entry.path().filename().string());
    // Directory order is unspecified, so the names are sorted to make two listings comparable.
    std::ranges::sort(out);
    return out;
  }

  std::vector<worlds::ServerEntry> server_list() {
    auto listed = service_->world_operations().servers(id_);
    // The message is built only if the check fails, so `error()` is not read on a good listing. A
    // failure is recorded without stopping the test, and an empty list is returned.
    EXPECT_TRUE(listed) << listed.error().message();
    return listed ? *listed : std::vector<worlds::ServerEntry>{};
  }

  // Entries from here differ in the name alone, so two calls with the same name describe the same
  // server, which the steps with `before` and `entry` rely on.
  static worlds::ServerEntry server(std::string name) {
    return {.name = std::move(name), .ip = "127.0.0.1:25565", .icon = {}, .accept_textures = {}};
  }
};

TEST_F(GamePageWorldWrite, WorldsBesideARunningGameAndItsServerListOnlyOnceItQuits) {
  world("World");
  world("Other");
  {
    // The hold ends with this block, and the server list steps further down depend on that.
    auto hold = play("World");
    auto copied = run(rq::CopyWorld{.world = "Other"});
    ASSERT_TRUE(copied) << describe(copied.error());
    EXPECT_EQ(copied->message, "instance-world-copied");
    EXPECT_EQ(copied->sections, std::vector<Reload>{Reload::Worlds});
    // The copy's folder name is chosen by the write, so it is taken from the answer and then
    // matched against the history and the disk.
    const auto copy = std::get<std::string>(copied->arguments.at(0).second);
    ASSERT_FALSE(changes().empty());
    EXPECT_EQ(changes().back().kind, ChangeKind::WorldCopied);
    EXPECT_EQ(changes().back().subject, copy);
    EXPECT_TRUE(fs::is_regular_file(game() / "saves" / copy / "level.dat"));

    // Taken after the successful copy, so the comparison below covers the two refused writes
    // alone.
    const auto before = saves();
    const auto history = changes();
    for (const WriteRequest& request : std::vector<WriteRequest>{rq::CopyWorld{.world = "World"},
                                                                 rq::DeleteWorld{.world = "World"}}) {
      auto open = run(request);
      ASSERT_FALSE(open);
      EXPECT_EQ(kind_of(open), ServiceError::Kind::WorldOpen) << request.index();
    }
    EXPECT_EQ(saves(), before);
    EXPECT_EQ(changes(), history);

    // The server list belongs to the whole game and not to one world, so the refusal is
    // `InstanceBusy` rather than `WorldOpen`, and no list file may appear.
    auto busy = run(rq::SaveServer{.at = {}, .entry = server("Home"), .before = {}});
    ASSERT_FALSE(busy);
    EXPECT_EQ(kind_of(busy), ServiceError::Kind::InstanceBusy);
    EXPECT_FALSE(fs::exists(game() / "servers.dat"));
  }

  struct Step {
    WriteRequest request;
    const char* message;
    // Server names in order, as the list must stand after the step.
    std::vector<std::string> names;
  };
  // The steps build on one list. Replacing position 1 turns Home, Away into Home, Far; moving 1 to
  // 0 gives Far, Home; deleting 0 leaves Home. `before`, or `entry` in a move or delete, repeats
  // what the list holds at that position.
  const std::vector<Step> steps = {
      {rq::SaveServer{.at = {}, .entry = server("Home"), .before = {}}, "instance-server-added", {"Home"}},
      {rq::SaveServer{.at = {}, .entry = server("Away"), .before = {}}, "instance-server-added", {"Home", "Away"}},
      {rq::SaveServer{.at = 1, .entry = server("Far"), .before = server("Away")}, "instance-server-saved",
       {"Home", "Far"}},
      {rq::MoveServer{.entry = server("Far"), .from = 1, .to = 0}, "instance-servers-reordered", {"Far", "Home"}},
      {rq::DeleteServer{.entry = server("Far"), .at = 0}, "instance-server-deleted", {"Home"}},
  };
  for (const Step& step : steps) {
    auto done = run(step.request);
    ASSERT_TRUE(done) << step.message << ": " << describe(done.error());
    EXPECT_EQ(done->message, step.message);
    EXPECT_EQ(done->sections, std::vector<Reload>{Reload::Servers});
    std::vector<std::string> names;
    for (const auto& entry : server_list()) names.push_back(entry.name);
    EXPECT_EQ(names, step.names) << step.message;
  }
  // An entry that is no longer what the page showed is refused, the list as it was.
  auto stale = run(rq::DeleteServer{.entry = server("Far"), .at = 0});
  ASSERT_FALSE(stale);
  // Position 0 holds "Home" by now, so the request's "Far" does not match it.
  EXPECT_EQ(kind_of(stale), ServiceError::Kind::Server);
  EXPECT_EQ(server_list().size(), 1u);
}

TEST_F(GamePageWorldWrite, NamesLeavingTheirFolderAreRefusedBeforeAnyLeaseOrFile) {
  world("World");
  // A world outside the saves that "../x" would reach.
  dir_.write(relative("x/level.dat"), "outside");
  // From the screenshots folder "../x/level.dat" leads to the file written just above, so a delete
  // that followed the path would remove it and fail the check at the end.
  dir_.write(relative("screenshots/a.png"), "png");
  auto lease = service_->instances().reserve(id_);
  ASSERT_TRUE(lease);
  const auto before = saves();
  const std::vector<std::pair<WriteRequest, ServiceError::Kind>> cases = {
      {rq::CopyWorld{.world = "../x"}, ServiceError::Kind::World},
      {rq::DeleteWorld{.world = "../x"}, ServiceError::Kind::World},
      {rq::ExportWorldTo{.world = "../x", .target = dir_.path() / "x.zip"}, ServiceError::Kind::World},
      {rq::DeleteScreenshot{.file = "../x/level.dat"}, ServiceError::Kind::Screenshot},
  };
  for (const auto& [request, kind] : cases) {
    auto refused = run(request);
    ASSERT_FALSE(refused);
    // Not `InstanceBusy`: the name is judged before the lease is asked for.
    EXPECT_EQ(kind_of(refused), kind) << request.index();
  }
  EXPECT_EQ(saves(), before);
  EXPECT_TRUE(fs::exists(game() / "x/level.dat"));
  EXPECT_FALSE(fs::exists(dir_.path() / "x.zip"));
  // Setting up the game adds no change event either, so the history can be expected empty and not
  // merely unchanged.
  EXPECT_TRUE(changes().empty());
}

TEST_F(GamePageWorldWrite, ExportImportAndScreenshotDeleteAnswerTheirToasts) {
  world("World");
  dir_.write(relative("screenshots/a.png"), "png");
  const fs::path archive = dir_.path() / "World.zip";
  auto exported = run(rq::ExportWorldTo{.world = "World", .target = archive});
  ASSERT_TRUE(exported) << describe(exported.error());
  EXPECT_EQ(exported->message, "instance-exported-to");
  EXPECT_EQ(exported->arguments, (WriteArguments{{"path", archive.string()}}));
  EXPECT_TRUE(exported->sections.empty());

  // "World" is still in the saves at this point, so the test assumes nothing about the imported
  // world's name: it takes the name from the answer and matches it with the subject in the
  // history.
  auto imported = run(rq::ImportWorldFrom{.archive = archive});
  ASSERT_TRUE(imported) << describe(imported.error());
  EXPECT_EQ(imported->message, "instance-world-imported");
  EXPECT_EQ(changes().back().kind, ChangeKind::WorldImported);
  EXPECT_EQ(std::get<std::string>(imported->arguments.at(0).second), changes().back().subject);

  auto deleted = run(rq::DeleteWorld{.world = "World"});
  ASSERT_TRUE(deleted);
  EXPECT_EQ(deleted->message, "instance-world-deleted");
  EXPECT_EQ(changes().back().kind, ChangeKind::WorldDeleted);
  EXPECT_FALSE(fs::exists(game() / "saves/World"));

  // A bare file name is enough, as the operation looks for it in the game's "screenshots" folder.
  auto shot = run(rq::DeleteScreenshot{.file = "a.png"});
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->message, "instance-screenshot-deleted");
  EXPECT_EQ(shot->sections, std::vector<Reload>{Reload::Screenshots});
  EXPECT_FALSE(fs::exists(game() / "screenshots/a.png"));
}

}  // namespace
}  // namespace tervane_core::game_page
