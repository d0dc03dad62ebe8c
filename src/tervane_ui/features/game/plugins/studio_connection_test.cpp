/*
 * Drives the studio's back end from the view's side of its two channels, over a launcher service
 * with files on disk and a loopback HTTP server, and checks the answers against the files, the
 * history and the requests made. The fixture puts the service address in the environment before it
 * opens the service and removes it at the end. Most tests pair `open` with `ask`, which takes the
 * next event as its answer and so needs no other command outstanding. Tests about closing,
 * overfilling or flooding use the channels by hand. The final test calls `failure` and `failed`
 * directly, without a service.
 */
#include "tervane_ui/features/game/plugins/studio_connection.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <map>
#include <random>
#include <stdexcept>
#include <thread>

#include "tervane_block_assets/block_names.hpp"
#include "tervane_block_assets/catalog.hpp"
#include "tervane_block_assets/container.hpp"
#include "tervane_core/instances/access.hpp"
#include "tervane_core/launcher_service/schematic_operations.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_core/settings/settings_store.hpp"
#include "tervane_core/worlds/schematic_assets/bundle.hpp"
#include "tervane_core/worlds/schematic_assets/preview.hpp"
#include "tervane_core/worlds/schematic_assets/testing/packs.hpp"
#include "tervane_core/worlds/testing/studio_game.hpp"
#include "tervane_image/png.hpp"
#include "tervane_schematic_render/testing/scene_fixture.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/http_server.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_transfer/default_transport.hpp"
#include "tervane_ui/service_test_support.hpp"

namespace tervane_ui::features::game::plugins::studio_connection {
namespace {

// The check cannot see that a failed ASSERT ends the test before an optional is read.
// NOLINTBEGIN(bugprone-unchecked-optional-access)

namespace fs = std::filesystem;
namespace sa = tervane_core::worlds::schematic_assets;
namespace ba = tervane_block_assets;
namespace cmd = schematic_studio::command;
namespace evt = schematic_studio::event;
using schematic_studio::Bytes;
using schematic_studio::FileInfo;
using tervane_core::worlds::testing::shelf_id;

using namespace std::chrono_literals;

std::string text_of(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }
Bytes bytes_of(std::string_view text) { return {text.begin(), text.end()}; }
// Conflict and blocked failures carry no text. The tests compare whole values, so an answer of the
// right kind with a sentence added would fail them.
WriteFailure conflict_failure() { return {WriteFailure::Kind::Conflict, {}}; }
WriteFailure blocked_failure() { return {WriteFailure::Kind::Blocked, {}}; }

// A real launcher service over a loopback block-asset service, one game with a "schematics"
// folder, and a plug-in that may read and write there.
class StudioConnection : public ::testing::Test {
 protected:
  // A constructor cannot use the fatal ASSERT macros, so it returns early when no service opens,
  // leaving `id`, `game` and `worker` unset. That is why each test of this fixture begins with
  // `ASSERT_TRUE(service)`.
  StudioConnection() {
    // NOLINTNEXTLINE(concurrency-mt-unsafe): before the service starts its threads
    setenv(std::string(sa::base_variable).c_str(), base().c_str(), 1);
    auto options = testing::offline_options(dir.path() / "data");
    // Replaces the transport of the offline options, since bundles and names have to come over
    // HTTP from the loopback server.
    options.transport =
        std::make_shared<tervane_transfer::DefaultTransport>(*tervane_transfer::DefaultTransport::create());
    options.workers = {.workers = 2, .max_blocking_threads = 8};
    options.plugins = {std::make_shared<tervane_core::worlds::testing::ShelfPlugin>(std::string(shelf_id), true)};
    service = testing::open_service(std::move(options));
    if (!service) return;
    auto created =
        service->instance_library().create_instance("Game", "1.21.4", tervane_core::instances::Loader::Vanilla, {});
    // The message after `<<` is evaluated only when the check fails, so `error()` is not called on
    // a result that holds a value. The same goes for the other checks that print an error.
    EXPECT_TRUE(created) << created.error().message();
    if (created) id = created->id;
    game = service->layout().game(id);
    fs::create_directories(game / "schematics");
    worker = testing::worker_over(service);
  }
  // The environment outlives the fixture; a later test would otherwise find the address of a
  // server that has gone.
  ~StudioConnection() override {
    unsetenv(std::string(sa::base_variable).c_str());  // NOLINT(concurrency-mt-unsafe)
  }

  std::string base() const { return server.url("/block-assets/1/"); }
  // An empty `game_id` stands for the fixture's own game. Another id is passed on unchecked, which
  // is how a connection for a game that does not exist is made.
  Connection open(Options options = {}, const std::string& game_id = {}) {
    return connect(worker, game_id.empty() ? id : game_id, std::string(shelf_id), "schematics", std::move(options));
  }
  // Writes straight to the disk, past the service: no lease, backup or history entry. Tests use it
  // both to lay out files and to play a change made from outside.
  void put(const std::string& file, std::string_view text) const { sa::testing::write_file(game / file, text); }
  // Returns the file's state as the back end read it, to be handed back later as what a write or
  // removal expects. A failed read is reported and gives an empty `FileInfo`.
  FileInfo info_of(Connection& connection, const std::string& file) {
    auto read = ask<evt::Read>(connection, cmd::Read{file});
    EXPECT_TRUE(read.result) << read.result.error();
    return read.result ? read.result->info : FileInfo{};
  }
  // The settings guard is a temporary and is let go at the end of the statement, before any
  // command is sent.
  void downloads(bool on) {
    ASSERT_TRUE(service->settings()->lock()->set_auto_download_block_assets(on).has_value());
  }

  // Sends one command and waits for its one answer, which must be of kind E.
  template <class E>
  static E ask(Connection& connection, Command command) {
    EXPECT_TRUE(connection.commands.try_send(std::move(command)));
    auto event = connection.events->recv_for(20s);
    // After 20 seconds without an event the test is marked failed but goes on with an empty
    // answer, so each event type used here must be default-constructible.
    if (!event) {
      ADD_FAILURE() << "no answer";
      return E{};
    }
    if (auto* e = std::get_if<E>(&*event)) return std::move(*e);
    ADD_FAILURE() << "an answer of another kind: " << event->index();
    return E{};
  }

  // An index of the versions, every one the stone base, in one served bundle.
  void serve_index(std::initializer_list<std::pair<std::string_view, std::uint32_t>> versions,
                   const std::string& extra = "") {
    // All versions point to this one pack, so their catalogues differ by name and data version
    // only. It is static, so it is made once however many tests serve an index.
    static const ba::BakedPack stone = sa::testing::stone_base();
    std::vector<std::pair<std::string, const ba::BakedPack*>> packs;
    for (const auto& version : versions) packs.emplace_back(std::string(version.first), &stone);
    const Bytes bundle = ba::write_bundle(packs).value();
    // Size and digest come from the bundle just written, so the index describes exactly the bytes
    // served. `a` at 3700 then adds `{"id":"a","data_version":3700}` to the list.
    std::string text = R"({"format":1,"file":"all.tbk","size":)" + std::to_string(bundle.size()) + R"(,"sha256":")" +
                       sa::sha256_hex(bundle) + R"(","versions":[)";
    bool first = true;
    for (const auto& [version, data_version] : versions) {
      text += (first ? "" : ",") + (R"({"id":")" + std::string(version) + R"(","data_version":)" +
                                    std::to_string(data_version) + "}");
      first = false;
    }
    // The bracket closes the version list and `extra` follows it inside the outer object, so a
    // non-empty `extra` must begin with a comma, as the names test's does.
    server.serve("/block-assets/1/blocks.json", text + "]" + extra + "}");
    server.serve("/block-assets/1/all.tbk", text_of(bundle));
  }

  // The server and the folder are declared first and so destroyed last, after the worker and the
  // service that use them.
  tervane_testkit::HttpServer server;
  tervane_testkit::TempDir dir{"studio-connection"};
  std::shared_ptr<tervane_core::launcher_service::LauncherService> service;
  std::string id;
  fs::path game;
  runtime::Worker worker;
};

TEST_F(StudioConnection, AWriteOfTheFileAsReadIsLoggedWithABackupAndAStaleOrBlockedOneTouchesNothing) {
  ASSERT_TRUE(service);
  auto connection = open();
  put("schematics/a.litematic", "one");
  // Taken while the file holds "one"; the first write below matches it, and after that write it is
  // stale.
  const FileInfo read = info_of(connection, "schematics/a.litematic");

  // `expected` decides how the write is checked: a `FileInfo` must match the file as it is now,
  // and nullopt means that no file may exist yet.
  auto write = [&](std::optional<FileInfo> expected, std::string_view text) {
    return ask<evt::Applied>(connection, cmd::Write{"schematics/a.litematic",
                                                    std::make_shared<const Bytes>(bytes_of(text)), "metadata",
                                                    "name a", std::move(expected)});
  };
  auto current = write(read, "two");
  ASSERT_TRUE(current.result) << current.result.error().text;
  EXPECT_EQ(current.file, "schematics/a.litematic");
  EXPECT_EQ(current.result->operation, "metadata");
  EXPECT_EQ(tervane_testkit::file_contents(game / "schematics/a.litematic"), "two");
  auto backups = ask<evt::Backups>(connection, cmd::Backups{});
  ASSERT_TRUE(backups.result);
  ASSERT_EQ(backups.result->size(), 1u);
  EXPECT_EQ(current.result->backup, backups.result->front().backup);
  // The answer to the write is the same record that the history holds, so the view can add it to
  // its list without asking again.
  auto history = ask<evt::History>(connection, cmd::History{});
  ASSERT_TRUE(history.result);
  EXPECT_EQ(*history.result, std::vector{*current.result});

  // The file changed since `read`, and a new file must not exist yet: both conflict.
  for (const auto& expected : {std::optional(read), std::optional<FileInfo>()}) {
    auto stale = write(expected, "three");
    ASSERT_FALSE(stale.result);
    EXPECT_EQ(stale.result.error(), conflict_failure());
  }
  {
    // Holding the lease plays another operation on the game. It is given up at the closing brace,
    // which the `CanEdit` check after the block depends on.
    auto lease = service->instances().reserve(id);
    ASSERT_TRUE(lease);
    // Reading works while the lease is held. The info is fresh, so nothing but the lease can
    // refuse this write, and a conflict here would be wrong.
    auto blocked = write(info_of(connection, "schematics/a.litematic"), "four");
    ASSERT_FALSE(blocked.result);
    EXPECT_EQ(blocked.result.error(), blocked_failure());
    EXPECT_FALSE(ask<evt::CanEdit>(connection, cmd::CanEdit{}).allowed);
    // An undo is refused in words, not as a write failure.
    auto undo = ask<evt::Restored>(connection, cmd::Restore{current.result->line});
    ASSERT_FALSE(undo.result);
    EXPECT_EQ(undo.result.error(), "instance \"" + id + "\" has an operation in progress");
  }
  EXPECT_TRUE(ask<evt::CanEdit>(connection, cmd::CanEdit{}).allowed);
  // Two conflicts, one blocked write and one refused undo later, the file still holds "two" and
  // the history its single entry.
  EXPECT_EQ(tervane_testkit::file_contents(game / "schematics/a.litematic"), "two");
  EXPECT_EQ(ask<evt::History>(connection, cmd::History{}).result->size(), 1u);
}

TEST_F(StudioConnection, ARemovalStopsAtTheFirstChangedFileAndKeepsWhatItDidBefore) {
  ASSERT_TRUE(service);
  auto connection = open();
  std::vector<std::pair<std::string, FileInfo>> files;
  for (const std::string name : {"a", "b", "c"}) {
    put("schematics/" + name + ".litematic", name);
    // Each file's state is recorded before `b` is changed below, so only the entry for `b` is
    // stale when the removal runs.
    files.emplace_back("schematics/" + name + ".litematic", info_of(connection, "schematics/" + name + ".litematic"));
  }
  put("schematics/b.litematic", "b changed");
  // The files are taken in the order given: `a` matches and goes, `b` conflicts and ends the
  // command, and `c` is not touched although it would have matched.
  auto removed = ask<evt::Removed>(connection, cmd::Remove{files, "delete", "three files"});
  ASSERT_FALSE(removed.result);
  EXPECT_EQ(removed.result.error(), conflict_failure());
  EXPECT_FALSE(fs::exists(game / "schematics/a.litematic"));
  EXPECT_EQ(tervane_testkit::file_contents(game / "schematics/b.litematic"), "b changed");
  EXPECT_EQ(tervane_testkit::file_contents(game / "schematics/c.litematic"), "c");
  auto history = ask<evt::History>(connection, cmd::History{});
  ASSERT_TRUE(history.result);
  // The removal of `a` is logged and backed up although the command as a whole answers with a
  // conflict. A view must not take that answer to mean that nothing was removed.
  ASSERT_EQ(history.result->size(), 1u);
  EXPECT_EQ(history.result->front().file, "schematics/a.litematic");
  EXPECT_EQ(ask<evt::Backups>(connection, cmd::Backups{}).result->size(), 1u);
}

TEST_F(StudioConnection, AMissingGameIsNamedByEveryCommandThatLooksItUp) {
  ASSERT_TRUE(service);
  auto connection = open({}, "nope");
  const std::string missing = "no instance \"nope\"";
  EXPECT_EQ(ask<evt::Files>(connection, cmd::Files{}).result.error(), missing);
  EXPECT_EQ(ask<evt::Read>(connection, cmd::Read{"schematics/a.litematic"}).result.error(), missing);
  EXPECT_EQ(ask<evt::History>(connection, cmd::History{}).result.error(), missing);
  EXPECT_EQ(ask<evt::Backups>(connection, cmd::Backups{}).result.error(), missing);
  EXPECT_EQ(ask<evt::GameVersion>(connection, cmd::GameVersion{}).result.error(), missing);
  EXPECT_EQ(ask<evt::Names>(connection, cmd::Names{}).result.error(), missing);
  // The key is a valid one, so the error has to come from the game lookup and not from the key
  // check.
  EXPECT_EQ(ask<evt::Thumbnail>(connection, cmd::Thumbnail{"schematics/a.litematic", "ab"}).result.error(), missing);
  EXPECT_EQ(ask<evt::PackAdded>(connection, cmd::AddPack{"/nowhere"}).error, missing);
  // The content is null: the command has to fail at the game lookup, before it needs any bytes. A
  // missing game is of kind `Failed` and keeps its sentence.
  EXPECT_EQ(ask<evt::Applied>(connection, cmd::Write{"schematics/a.litematic", nullptr, "new", "", std::nullopt})
                .result.error(),
            (WriteFailure{WriteFailure::Kind::Failed, missing}));
  // This one does not look the game up.
  EXPECT_TRUE(ask<evt::Schemes>(connection, cmd::Schemes{}).result);
}

// The view closes while a write is under way: the write and its log line finish whole under the
// game's lease, and nothing is answered.
TEST_F(StudioConnection, ClosingTheViewMidWriteFinishesTheWriteAndSendsNothing) {
  ASSERT_TRUE(service);
  // `working` tells the test that the job has done its work, and `release` lets the job go on to
  // its answer; between the two the test closes the view.
  std::promise<void> working;
  std::promise<void> release;
  auto released = release.get_future().share();
  Options options;
  options.after_work = [&](const Command& command) {
    // Other commands pass through. Only one write may be sent in this test, as a second
    // `set_value` on the same promise would throw.
    if (!std::holds_alternative<cmd::Write>(command)) return;
    working.set_value();
    released.wait();
  };
  // An optional, so that the connection can be destroyed in the middle of the test.
  auto connection = std::make_optional(open(std::move(options)));
  const Bytes content(1 << 20, 'x');
  ASSERT_TRUE(connection->commands.try_send(
      cmd::Write{"schematics/new.litematic", std::make_shared<const Bytes>(content), "new", "", std::nullopt}));
  // Without this wait the job could be cancelled before it had started, and there would be no
  // write to finish.
  working.get_future().wait();
  // Keeps the event channel past the reset, so that an answer sent too late would still be seen.
  const auto events = connection->events;
  connection.reset();  // the view goes: its sender and its listener's channel
  // Released only after the view has gone; the other way round the job could answer while the view
  // was still there.
  release.set_value();
  // With the pool shut down, an empty channel means that no answer was sent, and not merely that
  // none has arrived yet.
  worker.pool->shutdown();  // every job has ended

  EXPECT_FALSE(events->try_recv());
  EXPECT_EQ(tervane_testkit::file_contents(game / "schematics/new.litematic"), text_of(content));
  // The connection is gone, so the log is read from the service directly.
  auto logged = tervane_core::launcher_service::schematic_history(*service, id);
  ASSERT_TRUE(logged);
  ASSERT_EQ(logged->size(), 1u);
  EXPECT_EQ(logged->front().file, "schematics/new.litematic");
  // A lease that can be taken again shows that the write gave its own back.
  EXPECT_TRUE(service->instances().reserve(id));
}

// While the loop cannot take commands, 256 wait in the channel and the 257th is refused; the
// 256 are answered once the loop runs.
TEST_F(StudioConnection, The257thUnreadCommandIsRefusedAndTheOthersAnswered) {
  ASSERT_TRUE(service);
  // The only blocking thread of this pool is taken by `hold` before the connection opens, and that
  // is what keeps the loop from running.
  worker.pool = std::make_shared<tervane_runtime::WorkerPool>(
      tervane_runtime::WorkerPoolOptions{.workers = 2, .max_blocking_threads = 1});
  std::promise<void> release;
  auto hold = worker.pool->spawn_blocking([released = release.get_future()]() mutable { released.wait(); });
  auto connection = open();
  for (int i = 0; i < 256; ++i) ASSERT_TRUE(connection.commands.try_send(cmd::GameVersion{})) << i;
  auto refused = connection.commands.try_send(cmd::GameVersion{});
  ASSERT_FALSE(refused);
  // The reason tells a full channel, where sending again later can work, from other refusals.
  EXPECT_EQ(refused.error().reason, tervane_runtime::SendRefusal::Full);
  release.set_value();
  hold.get();
  for (int i = 0; i < 256; ++i) {
    auto event = connection.events->recv_for(20s);
    ASSERT_TRUE(event) << i;
    // All commands are the same, so the answers may come in any order and still be checked one by
    // one.
    EXPECT_EQ(std::get<evt::GameVersion>(*event).result, "1.21.4");
  }
  // The refused command must not have been taken after all: 256 answers and no more.
  EXPECT_FALSE(connection.events->recv_for(100ms));
}

TEST_F(StudioConnection, VersionsAndCatalogsComeFromTheBlockAssetService) {
  ASSERT_TRUE(service);
  serve_index({{"a", 3700}, {"b", 3955}, {"c", 3700}});
  auto connection = open();
  auto versions = ask<evt::Versions>(connection, cmd::Versions{});
  ASSERT_TRUE(versions.result) << versions.result.error();
  // The highest data version comes first, although the index lists it second; `a` and `c` share
  // 3700 and stay in the order of the index.
  EXPECT_EQ(*versions.result, (std::vector<std::pair<std::string, std::uint32_t>>{{"b", 3955}, {"a", 3700}, {"c", 3700}}));

  struct Case {
    std::string version;
    std::int32_t data_version;
    // Whether a second catalogue is expected beside that of `version`.
    bool second;
  };
  // Version `a` with 3955 gets a second catalogue because that number is `b`'s, while `b` with its
  // own 3955 gets none. 3701 beside `a` gives none either, and -4 beside `c`, a number no entry
  // has, still gives one.
  for (const Case& c : {Case{"a", 3955, true}, Case{"b", 3955, false}, Case{"a", 3701, false}, Case{"c", -4, true}}) {
    auto catalogs = ask<evt::Catalogs>(connection, cmd::Catalogs{c.version, c.data_version});
    EXPECT_EQ(catalogs.version, c.version);
    ASSERT_TRUE(catalogs.result) << catalogs.result.error();
    EXPECT_TRUE(catalogs.result->first);
    EXPECT_EQ(catalogs.result->second != nullptr, c.second) << c.version << " " << c.data_version;
  }
  // A version that is not in the index is an error that names it, not an answer with empty
  // catalogues.
  auto unknown = ask<evt::Catalogs>(connection, cmd::Catalogs{"zz", 3700});
  EXPECT_EQ(unknown.result.error(), "install failed: no block assets for zz");
}

TEST_F(StudioConnection, WithoutAServiceAddressNothingIsAskedAndNamesComeFromTheGame) {
  ASSERT_TRUE(service);
  unsetenv(std::string(sa::base_variable).c_str());  // NOLINT(concurrency-mt-unsafe): the jobs read it after this
  // The index is served all the same, so the count of zero at the end shows that it was not asked
  // for, not that it was missing.
  serve_index({{"a", 3700}});
  // A readable schematic, so the thumbnail below fails for want of block assets and not because of
  // the file.
  put("schematics/a.litematic", text_of(tervane_schematic_render::testing::litematic(
                                    tervane_schematic_render::testing::schematic_of({{{0, 0, 0}, "minecraft:stone"}}))));
  auto connection = open();
  const std::string unreachable = "install failed: block asset index unreachable";
  EXPECT_EQ(ask<evt::Versions>(connection, cmd::Versions{}).result.error(), unreachable);
  EXPECT_EQ(ask<evt::Catalogs>(connection, cmd::Catalogs{"a", 3700}).result.error(), unreachable);
  EXPECT_EQ(ask<evt::Thumbnail>(connection, cmd::Thumbnail{"schematics/a.litematic", "ab12"}).result.error(),
            unreachable);
  // The game's own jar and version file are the only source of names left, and "Game Stone" is
  // found nowhere else.
  sa::testing::write_zip(service->layout().versions() / "1.21.4" / "1.21.4.jar",
                         {{"assets/minecraft/lang/en_us.json", R"({"block.minecraft.stone":"Game Stone"})"}});
  sa::testing::write_file(service->layout().versions() / "1.21.4" / "1.21.4.json", R"({"id":"1.21.4"})");
  auto names = ask<evt::Names>(connection, cmd::Names{});
  ASSERT_TRUE(names.result) << names.result.error();
  EXPECT_EQ(names.result->at("en_us").at("block.minecraft.stone"), "Game Stone");
  EXPECT_EQ(server.requests("/block-assets/1/blocks.json"), 0u);
}

TEST_F(StudioConnection, NamesAreFetchedPastAMirrorWithAWrongDigestAndNeverWithDownloadsOff) {
  ASSERT_TRUE(service);
  // "Service Stone" is in this table only, so finding it in an answer proves where the names came
  // from.
  const ba::BlockNames table{{{"en_us", {{"block.minecraft.stone", "Service Stone"}}}}};
  const Bytes names = table.to_bytes().value();
  serve_index({{"a", 3700}}, R"(,"names":{"file":"names.tbn","size":)" + std::to_string(names.size()) +
                                 R"(,"sha256":")" + sa::sha256_hex(names) + R"("})");
  server.serve("/block-assets/1/names.tbn", text_of(names));
  // These bytes match neither the size nor the digest in the index, so they must be dropped and
  // the next address tried.
  server.serve("/mirror/names.tbn", "not the names");
  {
    auto settings = service->settings()->lock();
    // The rule swaps the service's base for the mirror's, so `/block-assets/1/names.tbn` becomes
    // `/mirror/names.tbn`. With the mirror first, the wrong bytes are sure to be met. The guard
    // ends with the block, as `downloads` locks the settings again.
    ASSERT_TRUE(settings->set_mirror_rules({{base(), server.url("/mirror/")}}).has_value());
    ASSERT_TRUE(settings->set_download_source(tervane_core::settings::DownloadSourcePreference::MirrorFirst).has_value());
  }
  auto connection = open();

  // The round without downloads comes first, while no names have been fetched; afterwards its
  // empty answer would prove little.
  downloads(false);
  auto offline = ask<evt::Names>(connection, cmd::Names{});
  ASSERT_TRUE(offline.result) << offline.result.error();
  EXPECT_TRUE(offline.result->empty());  // no game installed, nothing fetched
  EXPECT_EQ(server.requests("/mirror/names.tbn") + server.requests("/block-assets/1/names.tbn"), 0u);

  downloads(true);
  auto fetched = ask<evt::Names>(connection, cmd::Names{});
  ASSERT_TRUE(fetched.result) << fetched.result.error();
  EXPECT_EQ(fetched.result->at("en_us").at("block.minecraft.stone"), "Service Stone");
  // The mirror may be tried more than once, so this is a lower bound; the service itself must be
  // asked exactly once.
  EXPECT_GE(server.requests("/mirror/names.tbn"), 1u);
  EXPECT_EQ(server.requests("/block-assets/1/names.tbn"), 1u);
}

TEST_F(StudioConnection, ThumbnailKeysAreCheckedAndASecondAskReadsTheStoredPicture) {
  ASSERT_TRUE(service);
  serve_index({{"1.21.4", 4189}});
  put("schematics/a.litematic", text_of(tervane_schematic_render::testing::litematic(
                                    tervane_schematic_render::testing::schematic_of({{{0, 0, 0}, "minecraft:stone"}}))));
  // Atomic because the renderer runs on the back end's jobs while the test reads the count.
  std::atomic<int> draws = 0;
  Options options;
  // Stands in for the GPU renderer. Its answer is no PNG at all, which shows that the bytes are
  // stored and returned as they are.
  options.render = [&](const sa::ModelPreview& preview) -> std::expected<Bytes, std::string> {
    ++draws;
    if (!preview.baked) return std::unexpected(std::string("no block assets to draw with"));
    return bytes_of("picture");
  };
  auto connection = open(std::move(options));
  // An empty key, one of 129 characters, one more than the limit, and one with a letter that is
  // not a hex digit. The key becomes part of a file name, so all are refused before anything is
  // drawn.
  for (const std::string& bad : {std::string(), std::string(129, 'a'), std::string("12g4")}) {
    auto refused = ask<evt::Thumbnail>(connection, cmd::Thumbnail{"schematics/a.litematic", bad});
    EXPECT_EQ(refused.file, "schematics/a.litematic");
    EXPECT_EQ(refused.result.error(), "install failed: not a thumbnail key: " + bad);
  }
  EXPECT_EQ(draws, 0);
  // The longest key accepted, in capitals: 128 characters pass where 129 were refused.
  const std::string key(128, 'F');
  for (int round = 0; round < 2; ++round) {
    auto drawn = ask<evt::Thumbnail>(connection, cmd::Thumbnail{"schematics/a.litematic", key});
    ASSERT_TRUE(drawn.result) << drawn.result.error();
    EXPECT_EQ(text_of(*drawn.result), "picture");
  }
  // Two asks and one drawing: the second was answered from the stored file.
  EXPECT_EQ(draws, 1);
  EXPECT_EQ(tervane_testkit::file_contents(service->layout().model_cache() / "thumbnails" / (key + "-1.png")),
            "picture");
}

// The studio's own renderer over the service's bundle: a clear 320 x 240 picture with the build
// in the middle.
TEST_F(StudioConnection, ThumbnailsAreDrawnOnTheGpuWithTheGamesBlockAssets) {
  ASSERT_TRUE(service);
  serve_index({{"1.21.4", 4189}});
  put("schematics/a.litematic",
      text_of(tervane_schematic_render::testing::litematic(tervane_schematic_render::testing::schematic_of(
          tervane_schematic_render::testing::box_of({0, 0, 0}, {1, 1, 1}, "minecraft:stone")))));
  // No `render` option is given, so the studio's own renderer does the drawing.
  auto connection = open();
  auto drawn = ask<evt::Thumbnail>(connection, cmd::Thumbnail{"schematics/a.litematic", "abcd"});
  ASSERT_TRUE(drawn.result) << drawn.result.error();
  auto picture = tervane_image::decode_png_rgba(*drawn.result);
  ASSERT_TRUE(picture) << picture.error().message();
  ASSERT_EQ(picture->width, 320u);
  ASSERT_EQ(picture->height, 240u);
  // Four bytes a pixel with alpha last: the centre (160, 120) is at (120 * 320 + 160) * 4 + 3 =
  // 154,243.
  auto alpha = [&](std::uint32_t x, std::uint32_t y) { return picture->pixels[(y * picture->width + x) * 4 + 3]; };
  EXPECT_EQ(alpha(0, 0), 0);
  EXPECT_EQ(alpha(319, 239), 0);
  EXPECT_EQ(alpha(160, 120), 255);
}

// Many commands of every kind at once, some failing, one of them throwing in its work: each is
// answered exactly once, by an answer of its own kind.
TEST_F(StudioConnection, AThousandRandomCommandsAreEachAnsweredOnce) {
  ASSERT_TRUE(service);
  unsetenv(std::string(sa::base_variable).c_str());  // NOLINT(concurrency-mt-unsafe): no job reads it yet
  put("schematics/a.litematic", "a");
  Options options;
  // Throws instead of returning an error, so the answer has to be made for a job that failed as a
  // job.
  options.render = [](const sa::ModelPreview&) -> std::expected<Bytes, std::string> {
    throw std::runtime_error("the renderer broke");
  };
  auto connection = open(std::move(options));
  // A fixed seed, so each run sends the same commands in the same order and a failure can be
  // repeated.
  std::mt19937 random(109);
  std::map<std::size_t, int> sent;
  std::map<std::size_t, int> answered;
  // Answers are taken on a thread of their own while commands are still being sent. Only that
  // thread touches `answered` until the join. A gap of 60 seconds ends it early, and the counts
  // then differ.
  std::thread reader([&] {
    for (int i = 0; i < 1000; ++i) {
      auto event = connection.events->recv_for(60s);
      if (!event) return;
      ++answered[event->index()];
    }
  });
  // Each entry makes a command and gives the position of its answer's type in the `Event` variant.
  // A type inserted or moved there shifts these numbers, and they must be changed with it.
  const std::vector<std::function<std::pair<Command, std::size_t>(int)>> kinds{
      [](int) { return std::pair{Command{cmd::Files{}}, std::size_t{0}}; },
      [](int) { return std::pair{Command{cmd::Read{"schematics/a.litematic"}}, std::size_t{1}}; },
      [](int) { return std::pair{Command{cmd::History{}}, std::size_t{2}}; },
      [](int) { return std::pair{Command{cmd::Backups{}}, std::size_t{3}}; },
      [](int) { return std::pair{Command{cmd::CanEdit{}}, std::size_t{4}}; },
      [](int) { return std::pair{Command{cmd::Restore{99}}, std::size_t{5}}; },
      [](int i) {
        // A file name for each round, so no write finds a file left by an earlier one; it may
        // still be blocked by another operation, which is an answer too.
        return std::pair{Command{cmd::Write{"schematics/w" + std::to_string(i) + ".litematic",
                                            std::make_shared<const Bytes>(bytes_of("w")), "new", "", std::nullopt}},
                         std::size_t{6}};
      },
      [](int) { return std::pair{Command{cmd::Remove{{}, "delete", ""}}, std::size_t{7}}; },
      [](int) { return std::pair{Command{cmd::GameVersion{}}, std::size_t{9}}; },
      [](int) { return std::pair{Command{cmd::Schemes{}}, std::size_t{10}}; },
      [](int) { return std::pair{Command{cmd::Thumbnail{"schematics/a.litematic", "ab"}}, std::size_t{16}}; },
  };
  for (int i = 0; i < 1000; ++i) {
    auto [command, answer] = kinds[random() % kinds.size()](i);
    // `send` and not `try_send`, which would be refused whenever 256 commands were already
    // waiting.
    ASSERT_TRUE(connection.commands.send(std::move(command)));
    ++sent[answer];
  }
  reader.join();
  // Compared kind by kind, so an answer of the wrong kind fails even when the total is right. The
  // wait after it catches a command answered twice.
  EXPECT_EQ(answered, sent);
  EXPECT_FALSE(connection.events->recv_for(200ms));
}

TEST(StudioWriteFailure, TheBusyGameAndAConflictAreTheirOwnKindsAndTheRestIsItsSentence) {
  using tervane_core::ServiceError;
  EXPECT_EQ(failure(ServiceError::instance_busy("g")), blocked_failure());
  // Both are host errors and only the text tells them apart: this exact text means a conflict, and
  // others keep their sentence with `plugin: ` before it.
  EXPECT_EQ(failure(ServiceError(tervane_core::plugins::HostError{"map-edit-conflict"})),
            conflict_failure());
  EXPECT_EQ(failure(ServiceError(tervane_core::plugins::HostError{"permission denied"})),
            (WriteFailure{WriteFailure::Kind::Failed, "plugin: permission denied"}));
  EXPECT_EQ(failure(ServiceError::no_instance("g")), (WriteFailure{WriteFailure::Kind::Failed, "no instance \"g\""}));

  // A job that failed as a job still answers, in the command's own kind.
  auto applied = std::get<evt::Applied>(failed(cmd::Write{"f", nullptr, "", "", std::nullopt}, "broke"));
  // The file is carried over from the command, so the view can tell which write has failed.
  EXPECT_EQ(applied.file, "f");
  EXPECT_EQ(applied.result.error(), (WriteFailure{WriteFailure::Kind::Failed, "broke"}));
  EXPECT_EQ(std::get<evt::SourceSet>(failed(cmd::SetSource{"p", true}, "broke")).result.error(), "broke");
  // This answer has no place for a sentence, so a failed job counts as not being allowed to edit.
  EXPECT_FALSE(std::get<evt::CanEdit>(failed(cmd::CanEdit{}, "broke")).allowed);
}

// NOLINTEND(bugprone-unchecked-optional-access)

}  // namespace
}  // namespace tervane_ui::features::game::plugins::studio_connection
