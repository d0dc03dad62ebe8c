/*
 * Checks the host's map calls through a real PluginHost that runs two scripted plug-ins, one
 * offering a base map and one offering overlays. A test sets the plug-ins' public fields, makes a
 * host call and compares the reply or the MapFailure, so those fields are the script for the next
 * answer. The fixture builds a new host for each test, which keeps failure counts and disabled
 * plug-ins from leaking between tests. Within a test that state builds up, so the order of the
 * calls matters. Calls that must stay independent get their own cancellation token, because a
 * failed call cancels the token it was given.
 */
#include "tervane_core/plugins/map.hpp"

#include <gtest/gtest.h>

#include "tervane_core/plugins/plugin_host.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::plugins {
namespace {

using map::MapFailure;
using tervane_plugin_api::map::BaseMapInfo;
using tervane_plugin_api::map::BaseMapProvider;
using tervane_plugin_api::map::MapObject;
using tervane_plugin_api::map::OverlayInfo;
using tervane_plugin_api::map::OverlayProvider;
using tervane_plugin_api::map::OverlayRequest;
using tervane_plugin_api::map::TileReply;
using tervane_plugin_api::map::TileRequest;
using tervane_transfer::CancellationToken;

// A base map whose tile answers come from a script the test sets; its sources are given paths.
class Base final : public Plugin, public BaseMapProvider {
 public:
  explicit Base(std::string id) : id_(std::move(id)) {}
  Manifest manifest() const override {
    Manifest out;
    out.id = id_;
    out.enabled_by_default = true;
    out.permissions.push_back(Permission{Permission::ReadFiles{""}});
    return out;
  }
  const BaseMapProvider* base_map_provider() const override { return this; }
  std::vector<BaseMapInfo> base_maps() const override {
    // Throws, since a catalog has no way to return an error; the host has to catch this and leave
    // the plug-in's maps out of the list.
    if (broken_catalog) throw std::runtime_error("broken");
    BaseMapInfo info;
    info.id = "surface";
    return {info};
  }
  // Counts before answering, so a request the host turned away shows as an unchanged count. The
  // text in next_error must reach the caller unaltered as the failure's message.
  PluginResult<TileReply> tile(HostContext&, const TileRequest&) const override {
    ++calls;
    if (next_error.empty()) return TileReply{TileReply::Empty{}};
    return std::unexpected(PluginError::invalid(next_error));
  }
  // Does not raise calls, so that counter speaks for tile() alone. No value and an empty list are
  // different answers here.
  PluginResult<std::optional<std::vector<std::string>>> sources(HostContext&, const TileRequest&) const override {
    return paths;
  }

  std::string next_error;
  bool broken_catalog = false;
  std::optional<std::vector<std::string>> paths;
  // Mutable because the provider methods are const, atomic because the host may run them on a pool
  // thread while the test reads the count.
  mutable std::atomic<int> calls = 0;

 private:
  std::string id_;
};

// Overlay counterpart of Base. It offers no base-map provider, so asking it for tiles is refused,
// and it overrides nothing for edits, which leaves the API's default answer in force.
class OverlayOnly final : public Plugin, public OverlayProvider {
 public:
  Manifest manifest() const override {
    Manifest out;
    out.id = "test.overlay";
    out.enabled_by_default = true;
    return out;
  }
  const OverlayProvider* overlay_provider() const override { return this; }
  std::vector<OverlayInfo> overlays() const override {
    OverlayInfo info;
    info.id = "pins";
    return {info};
  }
  // Returns count copies of one object, so a test can vary the size and the content of a reply
  // separately.
  PluginResult<std::vector<MapObject>> objects(HostContext&, const OverlayRequest&) const override {
    return std::vector<MapObject>(count, object);
  }

  MapObject object;
  std::size_t count = 0;
};

// A request that fits the plug-in: its key names it, everything else at its default.
TileRequest for_plugin(std::string_view plugin) {
  TileRequest request;
  request.key.plugin = plugin;
  return request;
}

// Members are destroyed in reverse order, so the host goes before the plug-ins and the pool it was
// built from. The shared pointers let a test change a plug-in's script after the host has taken
// it.
class Maps : public ::testing::Test {
 protected:
  std::shared_ptr<tervane_runtime::WorkerPool> pool = std::make_shared<tervane_runtime::WorkerPool>(
      tervane_runtime::WorkerPoolOptions{.workers = 1, .max_blocking_threads = 8});
  std::shared_ptr<Base> base = std::make_shared<Base>("test.base");
  std::shared_ptr<OverlayOnly> overlay = std::make_shared<OverlayOnly>();
  std::shared_ptr<PluginHost> host = PluginHost::make({base, overlay}, {}, pool);
  tervane_testkit::TempDir game;

  // The script stays set after the call, so it also decides later direct calls to the host. With
  // another plug-in id the error text still goes to base and plays no part in the answer.
  std::expected<TileReply, MapFailure> tile(std::string error, std::string_view plugin = "test.base") {
    base->next_error = std::move(error);
    return host->map_tile(plugin, "surface", for_plugin(plugin), CancellationToken());
  }
  static MapFailure failed(std::string message) { return MapFailure{MapFailure::Kind::Failed, std::move(message)}; }
};

// Without the reset, the first counted "map-save" below would be the fifth failure and the second
// would already answer Stopped.
TEST_F(Maps, AProviderStopsAfterFiveCountedFailuresInARow) {
  for (int i = 0; i < 4; ++i) EXPECT_EQ(tile("boom").error(), failed("boom"));
  EXPECT_TRUE(tile(""));  // a success resets the count
  // World problems the map view translates are never counted.
  EXPECT_EQ(tile("map-save-needed").error(), failed("map-save-needed"));
  // "map-save" lacks the final hyphen of the prefix "map-save-", so it is an ordinary message and
  // counts; the same goes for "map-edit" below.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(tile("map-save").error(), failed("map-save"));
  EXPECT_EQ(tile("map-edit").error(), failed("map-edit"));  // the fifth counted one still answers
  const int before = base->calls;
  // The script would now succeed, so Stopped can only come from the host's own count.
  EXPECT_EQ(tile("").error().kind, MapFailure::Kind::Stopped);
  EXPECT_EQ(base->calls, before);  // not called
  // Only that key stops; the plug-in itself keeps running.
  EXPECT_TRUE(host->map_tile("test.base", "caves", for_plugin("test.base"), CancellationToken()));
  EXPECT_EQ(host->plugin_by_id("test.base")->status.kind, PluginStatus::Kind::Enabled);
}

TEST_F(Maps, RefusalsOffAndCancellation) {
  EXPECT_EQ(tile("", "test.overlay").error(), failed("no base provider"));
  EXPECT_EQ(tile("", "test.missing").error().kind, MapFailure::Kind::Off);

  // Cancelled before the call starts, so the answer is Cancelled although the script would give a
  // tile.
  CancellationToken token;
  token.cancel();
  EXPECT_EQ(host->map_tile("test.base", "surface", for_plugin("test.base"), token).error().kind,
            MapFailure::Kind::Cancelled);

  // A failure cancels the caller's token, so the tasks sharing it stop too.
  CancellationToken shared;
  base->next_error = "boom";
  (void)host->map_tile("test.base", "surface", for_plugin("test.base"), shared);
  EXPECT_TRUE(shared.is_cancelled());

  // Only one failure has been counted so far, well short of five, so the Off below comes from the
  // state change.
  host->set_state("test.base", PluginState{false, {}});
  EXPECT_EQ(tile("").error().kind, MapFailure::Kind::Off);
}

TEST_F(Maps, ARequestThatDoesNotFitIsRefusedWithoutCountingOrCancelling) {
  for (int i = 0; i < 4; ++i) EXPECT_EQ(tile("boom").error(), failed("boom"));
  // A leftover "boom" would make the last call fail whatever the refusals did to the count.
  base->next_error.clear();
  const int before = base->calls;
  // Each entry breaks one field and leaves the rest fitting, so each check is exercised alone.
  // Level 5 is one past deepest_level, which is 4.
  std::vector<TileRequest> misfits(5, for_plugin("test.base"));
  misfits[0].size = 512;
  misfits[1].key.level = 5;
  misfits[2].key.world = {tervane_plugin_api::map::WorldId::Seed{1, "1.21"}};
  misfits[3].key.dimension.kind = tervane_plugin_api::map::Dimension::Kind::Nether;
  misfits[4].key.plugin = "test.other";
  for (const auto& misfit : misfits) {
    CancellationToken token;
    EXPECT_EQ(host->map_tile("test.base", "surface", misfit, token).error(), failed("invalid tile request"));
    EXPECT_EQ(host->map_sources("test.base", "surface", misfit, token, game.path()).error(),
              failed("invalid tile request"));
    EXPECT_FALSE(token.is_cancelled());
  }
  EXPECT_EQ(base->calls, before);
  // Ten refusals on top of four failures: had they counted, the base map would be stopped.
  EXPECT_TRUE(host->map_tile("test.base", "surface", for_plugin("test.base"), CancellationToken()));
}

TEST_F(Maps, SourcesAreLimitedSortedAndLookedUp) {
  game.write("b", "bb");
  game.write("a", "a");
  // Four paths become three: the second "a" is dropped, and byte order puts "B" before "a" and
  // "b". No file "B" was written, so it stays in the list without a stat instead of failing the
  // call.
  base->paths = std::vector<std::string>{"b", "a", "B", "a"};
  auto sources = host->map_sources("test.base", "surface", for_plugin("test.base"), CancellationToken(), game.path());
  ASSERT_TRUE(sources && *sources);
  ASSERT_EQ((*sources)->size(), 3u);
  EXPECT_EQ((**sources)[0], (map::MapSource{"B", std::nullopt}));
  EXPECT_EQ((**sources)[1].first, "a");
  EXPECT_EQ((**sources)[2].second->len, 2u);

  // 20,000 copies of one path pass and one more fails, so the limit applies to the list as given,
  // before repeats are dropped.
  base->paths = std::vector<std::string>(map::source_limit, "a");
  EXPECT_TRUE(host->map_sources("test.base", "surface", for_plugin("test.base"), CancellationToken(), game.path()));
  base->paths->push_back("a");
  EXPECT_EQ(
      host->map_sources("test.base", "surface", for_plugin("test.base"), CancellationToken(), game.path()).error(),
      failed("too many tile sources"));
  base->paths.reset();
  EXPECT_EQ(*host->map_sources("test.base", "surface", for_plugin("test.base"), CancellationToken(), game.path()),
            std::nullopt);
}

TEST_F(Maps, ProvidersListEveryWorkingPlugin) {
  auto listed = host->map_providers();
  ASSERT_EQ(listed.base_maps.size(), 1u);
  EXPECT_EQ(listed.base_maps[0].first, "test.base");
  ASSERT_EQ(listed.overlays.size(), 1u);
  EXPECT_EQ(listed.overlays[0].first, "test.overlay");
  const auto fitting = host->map_overlays(tervane_plugin_api::map::WorldContext{});
  ASSERT_EQ(fitting.size(), 1u);
  EXPECT_EQ(fitting[0].second.id, "pins");
  // A throwing catalog costs only that plug-in's entries; the other plug-in must still be listed.
  base->broken_catalog = true;
  listed = host->map_providers();
  EXPECT_TRUE(listed.base_maps.empty());
  EXPECT_EQ(listed.overlays.size(), 1u);
}

TEST_F(Maps, ObjectsAreLimitedAndHeldToTheRequestedWorld) {
  OverlayRequest request;
  request.context.world = {tervane_plugin_api::map::WorldId::Seed{7, "1.21.4"}};
  request.context.dimension.kind = tervane_plugin_api::map::Dimension::Kind::Nether;
  overlay->object.world = request.context.world;
  overlay->object.dimension = request.context.dimension;
  // Captures by reference, so each call uses the overlay's fields as they stand at that moment.
  const auto objects = [&] { return host->map_objects("test.overlay", "pins", request, CancellationToken()); };

  overlay->count = map::object_limit;
  ASSERT_TRUE(objects());
  EXPECT_EQ(objects()->size(), map::object_limit);
  // One object over the limit fails the whole reply; it is not cut down to the first 100,000.
  overlay->count = map::object_limit + 1;
  EXPECT_EQ(objects().error(), failed("invalid map objects"));

  overlay->count = 1;
  // Same seed but another version: the version is part of what makes two worlds equal.
  overlay->object.world = {tervane_plugin_api::map::WorldId::Seed{7, "1.21.5"}};
  EXPECT_EQ(objects().error(), failed("invalid map objects"));
  // The world is put back first, so the dimension is the only thing left that differs.
  overlay->object.world = request.context.world;
  overlay->object.dimension.kind = tervane_plugin_api::map::Dimension::Kind::Overworld;
  EXPECT_EQ(objects().error(), failed("invalid map objects"));

  EXPECT_EQ(host->map_objects("test.base", "pins", request, CancellationToken()).error(),
            failed("no overlay provider"));
}

// The message starts with "map-edit-", which makes it a text for the user and not a counted
// failure.
TEST_F(Maps, AnEditGoesToTheOverlayWhoseDefaultRefusesIt) {
  const tervane_plugin_api::map::ObjectEdit edit;
  EXPECT_EQ(host->map_apply("test.overlay", "pins", edit, CancellationToken()).error(), failed("map-edit-unsupported"));
  EXPECT_EQ(host->map_apply("test.base", "pins", edit, CancellationToken()).error(), failed("no overlay provider"));
}

}  // namespace
}  // namespace tervane_core::plugins
