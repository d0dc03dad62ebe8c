/*
 * Runs the map operations of `Worlds` against a real temporary data folder and one in-process
 * plugin, `Explorer`. The fixture opens an instance registry, creates one game in it and connects
 * the registry, plugin host and database through `Worlds`. A tile request goes from the test
 * through `Worlds` to the plugin and comes back as an image or a `MapFailure`, while the plugin's
 * draw counter shows whether a reply came from a cache. Tests steer the plugin through its public
 * fields, which must be set before the call they affect. The promises order the steps of calls
 * that run on other threads.
 */
#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_core/plugins/plugin_host.hpp"
#include "tervane_core/worlds/operations.hpp"
#include "tervane_nbt/writer.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::worlds {
namespace {

namespace fs = std::filesystem;
using map::CancellationToken;
using map::Dimension;
using map::MapFailure;
using map::TileReply;
using map::TileRequest;
using map::WorldId;
using map::annotations::Annotation;
using map::annotations::AnnotationKind;
using tervane_plugin_api::map::BaseMapInfo;
using tervane_plugin_api::map::BaseMapProvider;
using tervane_plugin_api::map::ImageData;
using tervane_plugin_api::map::MapObject;
using tervane_plugin_api::map::ObjectEdit;
using tervane_plugin_api::map::OverlayInfo;
using tervane_plugin_api::map::OverlayProvider;
using tervane_plugin_api::map::OverlayRequest;
using tervane_plugin_api::plugin::HostContext;
using tervane_plugin_api::plugin::Manifest;
using tervane_plugin_api::plugin::Permission;
using tervane_plugin_api::plugin::Plugin;
using tervane_plugin_api::plugin::PluginError;
using tervane_plugin_api::plugin::PluginResult;

// The expected picture for a tile: `red` goes into the first byte of each four-byte pixel and the
// other three stay 0, alpha included. For `red` 3 every pixel is (3, 0, 0, 0), so comparing a
// reply with `solid(x)` also proves which tile was drawn.
TileReply solid(std::uint8_t red) {
  ImageData image{256, 256, std::vector<std::uint8_t>(256 * 256 * 4, 0)};
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) image.rgba[i] = red;
  return {TileReply::Image{std::move(image)}};
}

// The "seed" map reads no files; the "regions" map reads "saves/World/r.<x>.<z>" per level-0
// tile. A draw may be held until the test lets it go.
class Explorer final : public Plugin, public BaseMapProvider, public OverlayProvider {
 public:
  Manifest manifest() const override {
    Manifest out;
    out.id = "test.explorer";
    // No test enables the plugin by hand, so it has to start out enabled.
    out.enabled_by_default = true;
    out.permissions.push_back(Permission{Permission::ReadFiles{""}});
    // The write grant names the folder and pattern that `xaero/note.txt` falls under, the one file
    // `apply` writes.
    out.permissions.push_back(Permission{Permission::WriteFiles{"xaero", "*.txt"}});
    return out;
  }
  // One object serves as plugin, base map and overlay, so both provider pointers stay valid as
  // long as the plugin itself.
  const BaseMapProvider* base_map_provider() const override { return this; }
  const OverlayProvider* overlay_provider() const override { return this; }
  std::vector<OverlayInfo> overlays() const override { return {}; }
  // One object named after the game file it read.
  PluginResult<std::vector<MapObject>> objects(HostContext& host, const OverlayRequest& request) const override {
    auto bytes = host.read_file("xaero/note.txt");
    if (!bytes) return std::unexpected(bytes.error());
    MapObject object;
    object.world = request.context.world;
    // The id joins the requested layer and the file's content: layer "pins" and a note holding
    // "first" give "pins:first". One comparison in the test thus checks both the request and the
    // read.
    object.id = request.layer + ":" + std::string(bytes->begin(), bytes->end());
    return std::vector<MapObject>{object};
  }
  // Rewrites the note through the checked write, which keeps its old copy.
  PluginResult<> apply(HostContext& host, const ObjectEdit&) const override {
    // A default-constructed `shared_future` is not valid and must not be waited on, so tests that
    // leave `apply_held` unset go straight to the read. The ten seconds bound the wait if a test
    // ends early.
    if (apply_held.valid()) (void)apply_held.wait_for(std::chrono::seconds(10));
    auto read = host.read_file_info("xaero/note.txt");
    if (!read) return std::unexpected(read.error());
    const std::string text = "edited";
    // The info comes from the same read that preceded the edit, which ties the write to the file
    // state this call saw.
    return host.write_file("xaero/note.txt", {text.begin(), text.end()}, read->info);
  }
  std::vector<BaseMapInfo> base_maps() const override { return {}; }
  PluginResult<TileReply> tile(HostContext&, const TileRequest& request) const override {
    // Counted before the hold and the error check, so held and failing draws count as well.
    ++draws;
    if (hold) {
      // A promise can be set once and a second `set_value` throws, so `hold` must be off again
      // before another draw starts. `released` must be set along with `hold`, because the next
      // line waits on it.
      drawing.set_value();
      (void)released.wait_for(std::chrono::seconds(10));
    }
    if (!error.empty()) return std::unexpected(PluginError::invalid(error));
    // The x coordinate becomes the red value, so tiles with different x in 0 to 255 have different
    // pixels.
    return solid(static_cast<std::uint8_t>(request.key.x));
  }
  PluginResult<std::optional<std::vector<std::string>>> sources(HostContext&,
                                                                const TileRequest& request) const override {
    // No list at all marks a tile that depends on no files, which is different from a list whose
    // files do not exist. For "regions" and x = 1, z = 0 the list is "saves/World/r.1.0".
    if (request.key.map == "seed") return std::nullopt;
    return std::vector<std::string>{"saves/World/r." + std::to_string(request.key.x) + "." +
                                    std::to_string(request.key.z)};
  }

  std::string error;
  bool hold = false;
  mutable std::promise<void> drawing;
  std::shared_future<void> released;
  std::shared_future<void> apply_held;
  // Atomic because draws can run on another thread than the test that reads the count, and mutable
  // because `tile` is const.
  mutable std::atomic<int> draws = 0;
};

// Gives each test its own data folder, registry, game and plugin, so caches, leases and failure
// counts do not carry over from one test to the next.
class WorldMap : public ::testing::Test {
 protected:
  WorldMap() {
    auto store = instances::InstanceStore::open(layout);
    // The ASSERT macros return from the function and cannot be used in a constructor, hence EXPECT
    // here.
    EXPECT_TRUE(store.has_value());
    registry = std::make_unique<instances::Instances>(std::move(*store));
    id = registry->lock()->create({.name = "Game", .game_version = "1.21"}, 100)->id;
    game = layout.game(id);
    std::filesystem::create_directories(game);
    // Built last, since it needs the registry that was opened above. The host is the same object
    // the tests hold, so a later `host->set_map_timeout` applies to calls made through `worlds`.
    worlds = std::make_unique<Worlds>(WorldsParts{.layout = layout,
                                                  .instances = *registry,
                                                  .blocking = {},
                                                  .probe = {},
                                                  .plugins = host,
                                                  .database = layout.database()});
  }

  // A well-formed level-0 request for the save "World". The key repeats the context's world; tests
  // that need a request that does not fit change one field of this one.
  TileRequest request(std::string_view map, int x) const {
    TileRequest r;
    r.context.world = {WorldId::Save{id, "World"}};
    r.context.seed = 7;
    r.key = {.plugin = "test.explorer",
             .map = std::string(map),
             .world = r.context.world,
             .dimension = {},
             .level = 0,
             .x = x,
             .z = 0};
    return r;
  }

  // Writes a minimal level file: a root compound with a `Data` compound holding the seed as a
  // 64-bit tag and the level name "Home". That name differs from the folder name "World" on
  // purpose in the listing test, where both are checked.
  static void write_level(const fs::path& file, std::int64_t seed) {
    using tervane_nbt::Tag;
    fs::create_directories(file.parent_path());
    const auto bytes = tervane_nbt::to_bytes(
        Tag(Tag::Compound{{"Data", Tag(Tag::Compound{{"RandomSeed", Tag(seed)}, {"LevelName", Tag("Home")}})}}));
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a test can read it.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  // Members are built in this order and destroyed in reverse. The folder must come before
  // `layout`, which takes its path, and `explorer` and `pool` before `host`. `worlds` stands last
  // and so goes before the registry it was given.
  tervane_testkit::TempDir data;
  storage::Layout layout{data.path()};
  std::shared_ptr<tervane_runtime::WorkerPool> pool = std::make_shared<tervane_runtime::WorkerPool>(
      tervane_runtime::WorkerPoolOptions{.workers = 1, .max_blocking_threads = 8});
  std::shared_ptr<Explorer> explorer = std::make_shared<Explorer>();
  std::shared_ptr<plugins::PluginHost> host = plugins::PluginHost::make({explorer}, {}, pool);
  std::unique_ptr<instances::Instances> registry;
  std::string id;
  fs::path game;
  std::unique_ptr<Worlds> worlds;
};

TEST_F(WorldMap, TilesTakeTheSeedRoadOrTheFileRoad) {
  // Seed road: drawn once, then a hit in the shared seed tiles.
  const auto first = worlds->map_tile(id, request("seed", 3), {});
  ASSERT_TRUE(first);
  EXPECT_EQ(worlds->map_tile(id, request("seed", 3), {}), first);
  // Still one draw after two equal requests, so the second answer did not come from the plugin.
  EXPECT_EQ(explorer->draws, 1);
  EXPECT_FALSE(fs::is_empty(layout.map_cache()));

  // File road: no file gives an empty tile without a draw; an existing one is drawn and kept
  // in the game's own cache.
  const auto none = worlds->map_tile(id, request("regions", 1), {});
  ASSERT_TRUE(none) << none.error().message;
  EXPECT_EQ(*none, TileReply{TileReply::Empty{}});
  EXPECT_EQ(explorer->draws, 1);
  fs::create_directories(game / "saves/World");
  std::ofstream(game / "saves/World/r.1.0") << "region";
  EXPECT_EQ(worlds->map_tile(id, request("regions", 1), {}), solid(1));
  EXPECT_EQ(worlds->map_tile(id, request("regions", 1), {}), solid(1));
  // One draw for the seed tile and one for the region tile; the repeated region request added
  // none.
  EXPECT_EQ(explorer->draws, 2);
  EXPECT_FALSE(fs::is_empty(layout.map_tiles(id)));

  // An unknown game and an unknown plugin give the same failure kind, `Off`, rather than `Failed`.
  EXPECT_EQ(worlds->map_tile("nope", request("seed", 3), {}).error().kind, MapFailure::Kind::Off);
  auto unknown = request("seed", 3);
  unknown.key.plugin = "test.missing";
  EXPECT_EQ(worlds->map_tile(id, unknown, {}).error().kind, MapFailure::Kind::Off);
}

TEST_F(WorldMap, RequestsThatDoNotFitAreRefusedWithoutCountingAFailure) {
  explorer->error = "boom";
  // Each failure asks for a different tile, x 0 to 3, and the plugin's own message must come
  // through unchanged.
  for (int x = 0; x < 4; ++x) EXPECT_EQ(worlds->map_tile(id, request("seed", x), {}).error().message, "boom");
  explorer->error.clear();
  // The count is taken after the failures, so the later comparison shows that no refused request
  // reached the plugin.
  const int draws = explorer->draws;

  // Three copies of a good request, each then spoiled in one respect: the size, the level, or a
  // key world that differs from the context's world.
  std::vector<TileRequest> misfits(3, request("seed", 9));
  misfits[0].size = 512;
  misfits[1].key.level = 5;
  misfits[2].key.world = {WorldId::Save{id, "Elsewhere"}};
  // Two rounds of three misfits make the six refusals that follow the four failures.
  for (int round = 0; round < 2; ++round) {
    for (const auto& misfit : misfits) {
      EXPECT_EQ(worlds->map_tile(id, misfit, {}).error(),
                (MapFailure{MapFailure::Kind::Failed, "invalid tile request"}));
    }
  }
  EXPECT_EQ(explorer->draws, draws);
  // Four failures and six refusals: the base map still answers, so none of the refusals counted.
  EXPECT_TRUE(worlds->map_tile(id, request("seed", 9), {}));
}

TEST_F(WorldMap, ACancelDuringTheDrawEndsTheTileAsCancelled) {
  std::promise<void> release;
  explorer->released = release.get_future().share();
  explorer->hold = true;
  // The future is taken before the other thread starts, so the signal from the draw cannot be
  // missed.
  auto drawn = explorer->drawing.get_future();
  CancellationToken token;
  // `map_tile` blocks until it has an answer, so it needs a thread of its own while the test
  // cancels; `launch::async` rules out a deferred run.
  auto tile = std::async(std::launch::async, [&] { return worlds->map_tile(id, request("seed", 5), token); });
  // Waiting for the signal makes the cancel land in the middle of the draw. Without it the token
  // could be cancelled before the plugin was called, which is a different case.
  ASSERT_EQ(drawn.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  token.cancel();
  // The answer is collected before the draw is released, so the caller gets its cancellation while
  // the plugin is still held.
  const auto answer = tile.get();
  release.set_value();
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().kind, MapFailure::Kind::Cancelled);
  // Nothing was stored: the next request draws again.
  explorer->hold = false;
  EXPECT_TRUE(worlds->map_tile(id, request("seed", 5), {}));
  // The cancelled draw counts as one and the repeat as the second.
  EXPECT_EQ(explorer->draws, 2);
}

TEST_F(WorldMap, ObjectsAndEditsReachThePluginUnderTheGameFolder) {
  fs::create_directories(game / "xaero");
  std::ofstream(game / "xaero/note.txt") << "first";
  OverlayRequest asked;
  asked.layer = "pins";
  auto objects = worlds->map_objects(id, "test.explorer", asked, {});
  ASSERT_TRUE(objects) << objects.error().message;
  ASSERT_EQ(objects->size(), 1u);
  EXPECT_EQ((*objects)[0].id, "pins:first");
  EXPECT_EQ(worlds->map_objects("nope", "test.explorer", asked, {}).error().kind, MapFailure::Kind::Off);

  ObjectEdit edit;
  edit.layer = "pins";
  {
    // A lease held elsewhere makes the edit fail at once. The block ends before the next
    // `map_apply` so that the lease is given back first.
    auto lease = registry->reserve(id);
    ASSERT_TRUE(lease);
    EXPECT_EQ(worlds->map_apply(id, "test.explorer", edit).error(),
              (MapFailure{MapFailure::Kind::Failed, "map-edit-running"}));
  }
  auto applied = worlds->map_apply(id, "test.explorer", edit);
  ASSERT_TRUE(applied) << applied.error().message;
  std::string text;
  // Reads one word, which is enough because the new content has no spaces; leftovers of "first"
  // would show up here.
  std::ifstream(game / "xaero/note.txt") >> text;
  EXPECT_EQ(text, "edited");
  EXPECT_FALSE(fs::is_empty(layout.profile(id) / "xaero-backups"));
  // The lease went with the call.
  EXPECT_TRUE(registry->reserve(id));
}

TEST_F(WorldMap, AnEditPastItsDeadlineHoldsTheLeaseUntilThePluginReturns) {
  fs::create_directories(game / "xaero");
  std::ofstream(game / "xaero/note.txt") << "first";
  // The timeout must be far below the plugin's own ten-second wait, so that the call is abandoned
  // while `apply` is still held.
  host->set_map_timeout(std::chrono::milliseconds(100));
  std::promise<void> release;
  explorer->apply_held = release.get_future().share();
  ObjectEdit edit;
  edit.layer = "pins";
  EXPECT_EQ(worlds->map_apply(id, "test.explorer", edit).error().message, "plugin call timed out");
  // The abandoned call may still write: the game cannot take its lease yet.
  EXPECT_FALSE(registry->reserve(id));
  release.set_value();
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The plugin returns on another thread, so the lease comes free some time after the release and
  // has to be polled for. Each successful `reserve` here is a temporary that gives the lease back
  // at once, which lets the final check take it again.
  while (!registry->reserve(id) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(registry->reserve(id));
}

TEST_F(WorldMap, SeedVersionsAreOneToSixtyFourBytes) {
  // Covers both ends of the range: 0 bytes is refused, 64 accepted and 65 refused.
  for (const auto& [version, accepted] : std::vector<std::pair<std::string, bool>>{
           {"", false}, {std::string(64, 'v'), true}, {std::string(65, 'v'), false}}) {
    const auto saved = worlds->save_map_seed(id, 1, version);
    EXPECT_EQ(saved.has_value(), accepted) << version.size();
    if (!accepted) {
      EXPECT_EQ(saved.error().message(), "plugin: invalid map version");
    }
  }
}

TEST_F(WorldMap, ContextsListSavesThenServerWorldsThenStoredSeeds) {
  write_level(game / "saves/World/level.dat", 42);
  // The server's name is the folder name without its "Multiplayer_" prefix, giving
  // "play.example.org". The plain "World" folder beside it adds no entry to the list and serves as
  // the suggestion for the save.
  fs::create_directories(game / "xaero/minimap/Multiplayer_play.example.org");
  fs::create_directories(game / "xaero/minimap/World");
  ASSERT_TRUE(worlds->save_map_seed(id, 12345, "1.20.1"));
  ASSERT_TRUE(worlds->save_map_seed(id, -1, "1.21"));
  ASSERT_TRUE(worlds->save_map_seed(id, 12345, "1.20.1"));  // keeps its first place

  const auto contexts = worlds->map_contexts(id);
  ASSERT_TRUE(contexts) << contexts.error().message();
  std::vector<std::string> names;
  for (const auto& context : *contexts) names.push_back(context.name);
  // The save shows its level name, not its folder name. Three stored seeds give two entries,
  // because the repeated pair of seed and version is listed once.
  EXPECT_EQ(names, (std::vector<std::string>{"Home", "play.example.org", "12345 (1.20.1)", "-1 (1.21)"}));
  EXPECT_EQ(contexts->front().context.seed, 42);
  EXPECT_EQ(contexts->front().xaero_suggestion, "World");

  // A link to an existing folder takes the suggestion's place; an unknown folder is refused.
  EXPECT_EQ(worlds->link_map_xaero(id, "World", "world").error().message(), "unknown Minimap directory");
  ASSERT_TRUE(worlds->link_map_xaero(id, "World", "World"));
  EXPECT_EQ(worlds->map_contexts(id)->front().xaero_suggestion, std::nullopt);

  EXPECT_TRUE(worlds->map_contexts("nope").error().is(ServiceError::Kind::NoInstance));
  EXPECT_TRUE(worlds->save_map_seed("nope", 1, "1.21").error().is(ServiceError::Kind::NoInstance));
}

TEST_F(WorldMap, AnnotationsAreInsertedUpdatedListedAndRemoved) {
  // Id 0 asks for an insert, and the call returns the id that the store assigned.
  const Annotation marker{.id = 0,
                          .world = {WorldId::Save{id, "World"}},
                          .dimension = {},
                          .kind = AnnotationKind::Marker,
                          .name = "Base",
                          .color = {1, 2, 3},
                          .points = {{12.0, -3.5}},
                          .linked_source = std::nullopt,
                          .linked_raw_id = std::nullopt};
  const auto first = worlds->put_map_annotation(id, marker);
  auto second = marker;
  second.name = "Farm";
  const auto farm = worlds->put_map_annotation(id, second);
  ASSERT_TRUE(first && farm);
  // With an assigned id the same call updates that entry and returns the same id, so the list
  // below still has two entries.
  second.id = *farm;
  second.name = "Barn";
  EXPECT_EQ(worlds->put_map_annotation(id, second), *farm);

  const auto listed = worlds->map_annotations(id, marker.world, marker.dimension);
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 2u);
  EXPECT_EQ((*listed)[0].id, *first);
  EXPECT_EQ((*listed)[1], second);
  // The same world in another dimension lists nothing, and that is an empty list rather than an
  // error.
  EXPECT_TRUE(worlds->map_annotations(id, marker.world, Dimension{Dimension::Kind::Nether, {}})->empty());

  EXPECT_EQ(worlds->remove_map_annotation(id, *first), true);
  // Removing an entry that is already gone succeeds with the value false. Comparing with false,
  // rather than testing the result itself, tells this apart from an error.
  EXPECT_EQ(worlds->remove_map_annotation(id, *first), false);

  // The store's refusal reads in its own words.
  auto nameless = marker;
  // A name of one space is refused like a missing one.
  nameless.name = " ";
  const auto refused = worlds->put_map_annotation(id, nameless);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().is(ServiceError::Kind::Io));
  EXPECT_EQ(refused.error().message(), "invalid map annotation: name");
  EXPECT_TRUE(worlds->remove_map_annotation("nope", 1).error().is(ServiceError::Kind::NoInstance));
}

TEST_F(WorldMap, ClearingEmptiesBothCachesAndRefusesALinkedOne) {
  fs::create_directories(game / "saves/World");
  std::ofstream(game / "saves/World/r.1.0") << "region";
  // Fills the shared seed tiles and the game's own cache first, so that the checks after clearing
  // have something to prove.
  ASSERT_TRUE(worlds->map_tile(id, request("seed", 3), {}));
  ASSERT_TRUE(worlds->map_tile(id, request("regions", 1), {}));
  ASSERT_TRUE(worlds->clear_map_cache());
  EXPECT_FALSE(fs::exists(layout.map_cache()));
  EXPECT_FALSE(fs::exists(layout.map_tiles(id)));

  fs::create_directories(data.path() / "elsewhere");
  // The link takes the place of the game's cache folder, which the clear above removed; creating
  // it would fail if the path still existed.
  fs::create_directory_symlink(data.path() / "elsewhere", layout.map_tiles(id));
  const auto linked = worlds->clear_map_cache();
  ASSERT_FALSE(linked);
  EXPECT_TRUE(linked.error().is(ServiceError::Kind::Io));
  EXPECT_EQ(linked.error().message(), "linked map cache");
  // The link's target must survive the refused clear.
  EXPECT_TRUE(fs::exists(data.path() / "elsewhere"));
}

}  // namespace
}  // namespace tervane_core::worlds
