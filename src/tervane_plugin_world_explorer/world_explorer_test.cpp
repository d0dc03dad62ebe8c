/*
 * Checks the map plug-in's answers at four depths: its routing functions alone, the plug-in over a
 * scripted generator, over a temporary game folder, and with the real generator, both called
 * directly and through the plug-in host. The fixture and its plug-in share one generator object,
 * so a test sets the generator's answers, calls the plug-in, then reads back what it asked the
 * generator for. Requests are built to match their world, and a test of a refusal then changes one
 * side. Tile replies are reduced to short strings, so that a picture, an empty tile, a notice and
 * a failure can be compared in one table.
 */
#include "tervane_plugin_world_explorer/world_explorer.hpp"

#include <algorithm>

#include <gtest/gtest.h>

#include "tervane_core/plugins/plugin_host.hpp"
#include "tervane_plugin_world_explorer/testing/folder_host.hpp"
#include "tervane_plugin_world_explorer/testing/scripted.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_plugin_world_explorer::world_explorer {
namespace {

using tervane_plugin_api::plugin::PluginError;
using testing::QuietHost;
using testing::ScriptedGenerator;

constexpr std::int64_t seed = 42;

// Without a seed the world id gets 0 while context.seed stays empty, so the id alone cannot tell a
// missing seed from seed 0. The version goes into both the id and game_version, and a test that
// changes one by hand leaves the other as it was.
WorldContext seed_world(std::optional<std::int64_t> world_seed = seed, const std::string& version = "1.21.4") {
  WorldContext context;
  context.seed = world_seed;
  context.world = {WorldId::Seed{world_seed.value_or(0), version}};
  context.game_version = version;
  return context;
}

// The key takes its world and dimension from the context, so the request agrees with itself
// whatever context is passed in. Tests that need a mismatch must change the key or the context
// after this call.
TileRequest seed_request(std::uint8_t level, std::int32_t x, std::int32_t z,
                         const WorldContext& context = seed_world()) {
  TileRequest request;
  request.context = context;
  request.key.plugin = "tervane.world-explorer";
  request.key.map = "seed";
  request.key.world = request.context.world;
  request.key.dimension = request.context.dimension;
  request.key.level = level;
  request.key.x = x;
  request.key.z = z;
  return request;
}

// "Empty", "Image", or the error's kind and text.
std::string outcome(const PluginResult<TileReply>& reply) {
  if (!reply) {
    // Only the Unavailable kind becomes a notice; every other kind of error counts as a failure.
    return (reply.error().kind() == PluginError::Kind::Unavailable ? "notice " : "failure ") + reply.error().message();
  }
  // Anything that is not Empty is called an Image here, without a look at its pixels.
  return std::holds_alternative<TileReply::Empty>(reply->value) ? "Empty" : "Image";
}

class Explorer : public ::testing::Test {
 protected:
  // The members are already built when this body runs, so the plug-in holds the generator before
  // its answers are filled in. That works because both point to the same object.
  Explorer() {
    // One biome id for each pixel of a tile, in row order. The braces make the product a
    // std::size_t, the type the vector's size needs.
    std::vector<std::int32_t> ids(std::size_t{tile_size} * tile_size, 1);
    // The first pixel alone gets an id that the colour test expects to be grey; its neighbours
    // keep biome 1.
    ids[0] = 300;
    generator->biomes_answer = ids;
    // The colour table is flat, three bytes to an id, so biome 1 has its red, green and blue at 3
    // × 1 = 3, 4 and 5.
    generator->colors[3] = 10;
    generator->colors[4] = 20;
    generator->colors[5] = 30;
  }
  // Must stay declared above the plug-in: members are initialised in order of declaration, and the
  // plug-in's initialiser reads this pointer.
  std::shared_ptr<ScriptedGenerator> generator = std::make_shared<ScriptedGenerator>();
  WorldExplorer plugin{generator};
  QuietHost host;
};

TEST_F(Explorer, SeedTilesFollowTheLevelsTheBorderAndTheWorldLimit) {
  struct Case {
    std::uint8_t level;
    std::int32_t x;
    std::int32_t z;
    std::string_view outcome;
  };
  // A tile covers 256 × 4^level blocks a side, which is 65,536 at level 4: column 456 starts at
  // 456 × 65,536 = 29,884,416. A tile that reaches past the world limit is Empty as a whole, even
  // if most of it lies inside. The last two rows are one step outside -border..border-1 and fail
  // instead, so the border is a check on the request and the limit is a matter of drawing.
  const Case cases[] = {
      {5, 0, 0, "failure invalid LOD"},
      {4, 456, 0, "Image"},  // blocks 29,884,416 to 29,949,951
      {4, 457, 0, "Empty"},  // ends at 30,015,488
      {4, -457, 0, "Image"},
      {4, -458, 0, "Empty"},  // starts at -30,015,488
      {4, 0, -458, "Empty"},
      {0, 117'186, 0, "Image"},
      {0, 117'187, 0, "Empty"},  // ends at 30,000,128
      {0, 0, 8'388'608, "failure tile outside border"},
      {0, -8'388'609, 0, "failure tile outside border"},
  };
  for (const auto& c : cases) {
    // The level is printed as an int because a std::uint8_t would be streamed as a character.
    EXPECT_EQ(outcome(plugin.tile(host, seed_request(c.level, c.x, c.z))), c.outcome)
        << int{c.level} << " " << c.x << " " << c.z;
  }
  // Coarser levels ask for coarser samples, never more of them.
  ASSERT_TRUE(plugin.tile(host, seed_request(3, -2, 5)));
  // Level 3 takes one sample every 4^3 = 64 blocks. The origin is counted in samples, not blocks:
  // column -2 starts at -2 × 256 = -512 and row 5 at 5 × 256 = 1280.
  EXPECT_EQ(generator->biomes_asked.scale, 64);
  EXPECT_EQ(generator->biomes_asked.x, -512);
  EXPECT_EQ(generator->biomes_asked.z, 1280);
  EXPECT_EQ(generator->biomes_asked.width, 256);
}

TEST_F(Explorer, SeedTilesOfWorldsThatCannotBeDrawnAreEmptyOrANotice) {
  // No seed: empty before the version is looked at, so an unknown version changes nothing.
  EXPECT_EQ(outcome(plugin.tile(host, seed_request(0, 0, 0, seed_world(std::nullopt, "0.0-unknown")))), "Empty");
  auto custom = seed_world();
  // The dimension is changed before the request is built, so key and context agree and the tile is
  // Empty rather than an invalid request.
  custom.dimension = Dimension{Dimension::Kind::Custom, "mod:deep"};
  EXPECT_EQ(outcome(plugin.tile(host, seed_request(0, 0, 0, custom))), "Empty");
  EXPECT_EQ(outcome(plugin.tile(host, seed_request(0, 0, 0, seed_world(seed, "0.0-unknown")))),
            "notice map-version-unsupported");

  // A data version stands in for a missing name, never for an unknown one.
  auto by_data = seed_world();
  // Only game_version is cleared; the world id still carries its version text.
  by_data.game_version.reset();
  by_data.data_version = 4189;
  EXPECT_EQ(outcome(plugin.tile(host, seed_request(0, 0, 0, by_data))), "Image");
  // The data version that was enough a moment ago is still set, yet the unknown name decides.
  by_data.game_version = "0.0-unknown";
  EXPECT_EQ(outcome(plugin.tile(host, seed_request(0, 0, 0, by_data))), "notice map-version-unsupported");

  // A generator that cannot draw biomes gives the uncounted notice, not a failure.
  using tervane_cubiomes::generator::GeneratorError;
  // Unsupported and Cancelled are passed on as notices with separate texts, while Failed and
  // Invalid share one failure text.
  const std::pair<GeneratorError, std::string_view> errors[] = {
      {GeneratorError::Unsupported, "notice map-version-unsupported"},
      {GeneratorError::Cancelled, "notice map-cancelled"},
      {GeneratorError::Failed, "failure biome generation failed"},
      {GeneratorError::Invalid, "failure biome generation failed"},
  };
  for (const auto& [error, expected] : errors) {
    // The same tile is asked for each time and must give a new outcome, so a plug-in that kept
    // earlier replies would fail here.
    generator->biomes_answer = std::unexpected(error);
    EXPECT_EQ(outcome(plugin.tile(host, seed_request(0, 0, 0))), expected);
  }
}

TEST_F(Explorer, RequestsThatDoNotMatchTheirWorldAreInvalidSeedTiles) {
  auto mismatched = seed_request(0, 0, 0);
  // Both sides name a save of the same game and differ only in the save's name, which is enough
  // for a refusal.
  mismatched.context.world = {WorldId::Save{"game", "Other"}};
  mismatched.key.world = {WorldId::Save{"game", "World"}};
  EXPECT_EQ(outcome(plugin.tile(host, mismatched)), "failure invalid seed tile");
  // The save map refuses the mismatch with the seed tile's text, before any of its own errors such
  // as "map-save-level" can appear.
  mismatched.key.map = "save";
  EXPECT_EQ(outcome(plugin.tile(host, mismatched)), "failure invalid seed tile");

  auto bigger = seed_request(0, 0, 0);
  // Seed tiles have one fixed size, 256 pixels a side, so another size is refused and not scaled.
  bigger.size = 512;
  EXPECT_EQ(outcome(plugin.tile(host, bigger)), "failure invalid seed tile");
  auto nether = seed_request(0, 0, 0);
  // Only the key moves to the Nether; the context keeps its dimension, and the two must agree.
  nether.key.dimension = Dimension{Dimension::Kind::Nether, {}};
  EXPECT_EQ(outcome(plugin.tile(host, nether)), "failure invalid seed tile");
  auto other_map = seed_request(0, 0, 0);
  other_map.key.map = "terrain";
  EXPECT_EQ(outcome(plugin.tile(host, other_map)), "failure invalid seed tile");
  // The call succeeds and holds no list at all. That differs from an empty list, which the save
  // map gives when it finds no files.
  EXPECT_EQ(*plugin.sources(host, seed_request(0, 0, 0)), std::nullopt);
}

TEST_F(Explorer, ASeedTileColoursEveryBiomeAndGreysUnknownIds) {
  auto reply = plugin.tile(host, seed_request(0, 3, -4));
  ASSERT_TRUE(reply);
  ASSERT_TRUE(reply->is_valid());
  const auto& rgba = std::get<TileReply::Image>(reply->value).image.rgba;
  // Two pixels of four bytes each: the unknown id in grey, then biome 1 with the fixture's 10, 20,
  // 30, both fully opaque.
  EXPECT_EQ(std::vector<std::uint8_t>(rgba.begin(), rgba.begin() + 8),
            (std::vector<std::uint8_t>{128, 128, 128, 255, 10, 20, 30, 255}));
  // At level 0 a sample is one block, so tile 3, -4 starts at 3 × 256 = 768 and -4 × 256 = -1024.
  EXPECT_EQ(generator->biomes_asked.x, 768);
  EXPECT_EQ(generator->biomes_asked.z, -1024);
}

TEST(Routing, BaseMapsAndLayersGoToTheModuleThatAnswersThem) {
  auto request = seed_request(0, 0, 0);
  // The request matches its world here, so the map's name alone decides. A bare "xaero" is
  // accepted, but "xaero@" with nothing after the sign is Invalid.
  const std::pair<std::string_view, BaseRoute> bases[] = {
      {"seed", BaseRoute::Seed},      {"save", BaseRoute::Save},
      {"xaero", BaseRoute::Xaero},    {"xaero@world/DIM-1/mw$default", BaseRoute::Xaero},
      {"xaero@", BaseRoute::Invalid}, {"caves", BaseRoute::Invalid},
  };
  for (const auto& [map, route] : bases) {
    request.key.map = std::string(map);
    EXPECT_EQ(base_route(request), route) << map;
  }
  // A Xaero map checks its request itself; the others must match their world.
  request.key.world = {WorldId::Save{"game", "World"}};
  // The key now names a save while the context still names a seed world, a mismatch that only the
  // Xaero route lets through.
  request.key.map = "xaero@world/null/mw$default";
  EXPECT_EQ(base_route(request), BaseRoute::Xaero);
  request.key.map = "save";
  EXPECT_EQ(base_route(request), BaseRoute::Invalid);

  // The last row shows that the "world." prefix does not make a layer a landmark: an id nobody
  // claims falls to the structures, which then refuse it as unknown.
  const std::pair<std::string_view, LayerRoute> layers[] = {
      {"world.spawn", LayerRoute::Landmarks},
      {"world.slime", LayerRoute::Landmarks},
      {"save.positions", LayerRoute::SavePositions},
      {"xaero.waypoints", LayerRoute::XaeroWaypoints},
      {"underground.copper-vein", LayerRoute::Underground},
      {"underground.iron-vein", LayerRoute::Underground},
      {"underground.ravine", LayerRoute::Underground},
      {"structure.village", LayerRoute::Structures},
      {"world.nothing", LayerRoute::Structures},
  };
  for (const auto& [layer, route] : layers) EXPECT_EQ(layer_route(layer), route) << layer;
}

TEST(ExplorerOnAGameFolder, SaveAndXaeroRequestsReachTheirBaseMaps) {
  tervane_testkit::TempDir game;
  // An empty archive is enough: the source list names it by its path, and the tile request below
  // is expected to fail.
  game.write("xaero/world-map/World/null/mw$default/0_0.zip", "");
  testing::FolderHost host(game.path());
  const WorldExplorer plugin(std::make_shared<ScriptedGenerator>());
  std::vector<std::string> ids;
  for (const auto& info : plugin.base_maps()) ids.push_back(info.id);
  // The order is part of the check, with the seed map first.
  EXPECT_EQ(ids, (std::vector<std::string>{"seed", "save", "xaero"}));

  auto request = seed_request(1, 0, 0);
  // Key and context are changed together, or the save request would be refused as a mismatch
  // before reaching its module.
  request.context.world = request.key.world = {WorldId::Save{"game", "World"}};
  // The link's id is the same text that follows "xaero@" in the map name below.
  request.context.links = {SourceLink{SourceLink::Kind::XaeroWorldMap, "World/null/mw$default", 0}};
  request.key.map = "save";
  // The error texts of this test belong to one module each, so they show where a request went
  // without a readable map on disk.
  EXPECT_EQ(outcome(plugin.tile(host, request)), "failure map-save-level");
  // A list that is present but empty: the save map does report sources, and this folder has none
  // for it.
  EXPECT_EQ(plugin.sources(host, request).value(), std::optional<std::vector<std::string>>(std::vector<std::string>{}));
  request.key.map = "xaero@World/null/mw$default";
  EXPECT_EQ(outcome(plugin.tile(host, request)), "failure invalid Xaero tile");
  EXPECT_EQ(plugin.sources(host, request).value(),
            std::optional(std::vector<std::string>{"xaero/world-map/World/null/mw$default/0_0.zip"}));

  OverlayRequest positions;
  positions.context = request.context;
  positions.layer = "save.positions";
  EXPECT_EQ(plugin.objects(host, positions).value(), std::vector<MapObject>{});  // no level.dat
}

TEST_F(Explorer, ObjectsAreAnsweredByTheirLayersModule) {
  OverlayRequest request;
  request.context = seed_world();
  request.min_x = 0;
  request.min_z = 0;
  request.max_x = 16;
  request.max_z = 16;
  request.layer = "world.slime";
  auto slime = plugin.objects(host, request);
  ASSERT_TRUE(slime);
  ASSERT_EQ(slime->size(), 1u);
  EXPECT_EQ((*slime)[0].id, "world.slime:0:0");

  // The position lies inside the requested 0..16 square, and its coordinates come back as the end
  // of the object's id.
  generator->structure_answers[tervane_cubiomes::finders::StructureKind::Village] =
      std::vector<tervane_cubiomes::generator::Position>{{5, 6}};
  request.layer = "structure.village";
  auto village = plugin.objects(host, request);
  ASSERT_TRUE(village);
  ASSERT_EQ(village->size(), 1u);
  EXPECT_EQ((*village)[0].id, "structure.village:5:6");

  request.layer = "world.nothing";
  // An unknown layer is an error, not an empty list, so a mistyped id does not look like an area
  // with nothing in it.
  EXPECT_EQ(plugin.objects(host, request).error().message(), "unknown structure layer");
}

// The tab is offered to any game, even one with no files at all, and leaves its content to the
// page's own map.
TEST_F(Explorer, ItsTabIsTheMapOfEveryGame) {
  const tervane_plugin_api::view::InstanceTab* tab = plugin.instance_tab();
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->title(), (tervane_plugin_api::plugin::Words{"地图", "Map"}));
  // Default facts describe no particular game, and the tab still appears.
  EXPECT_TRUE(tab->appears(tervane_plugin_api::analysis::GameFacts{}, host));
  auto view = tab->view(host, tervane_json::Value());
  ASSERT_TRUE(view);
  EXPECT_TRUE(std::holds_alternative<tervane_plugin_api::view::View::WorldMap>(view->value));
  // A state that is not null, so an update that dropped or replaced it would be noticed.
  const tervane_json::Value state("kept");
  auto updated = tab->update(host, state, "anything");
  ASSERT_TRUE(updated);
  EXPECT_EQ(updated->state, state);
  EXPECT_TRUE(updated->effects.empty());
}

TEST_F(Explorer, OverlaysForAWorldListOnlyWhatAppliesToIt) {
  generator->spawn_answer = tervane_cubiomes::finders::Spawn{0, 0, true};
  // Keeps the order of overlays_for, which the check of the last layer below relies on.
  const auto ids = [&](const WorldContext& context) {
    std::vector<std::string> out;
    for (const auto& layer : plugin.overlays_for(context)) out.push_back(layer.id);
    return out;
  };
  const auto has = [](const std::vector<std::string>& list, std::string_view id) {
    return std::ranges::find(list, id) != list.end();
  };

  auto save_nether = seed_world();
  save_nether.world = {WorldId::Save{"game", "World"}};
  save_nether.dimension = Dimension{Dimension::Kind::Nether, {}};
  for (const auto& id : ids(save_nether)) EXPECT_FALSE(id.starts_with("underground.")) << id;

  const auto seed_only = ids(seed_world());
  EXPECT_TRUE(has(seed_only, "underground.ravine"));
  EXPECT_TRUE(has(seed_only, "world.spawn"));
  EXPECT_TRUE(has(seed_only, "world.slime"));
  EXPECT_FALSE(has(seed_only, "save.positions"));
  EXPECT_FALSE(has(seed_only, "xaero.waypoints"));

  auto save = seed_world();
  save.world = {WorldId::Save{"game", "World"}};
  const auto saved = ids(save);
  EXPECT_FALSE(has(saved, "world.spawn"));  // the save shows its own spawn
  EXPECT_TRUE(has(saved, "world.slime"));
  EXPECT_EQ(saved.back(), "save.positions");

  // Without a seed, or with a version the generator does not know, a seed world is offered no
  // layers at all, not even those that would answer empty.
  EXPECT_TRUE(ids(seed_world(std::nullopt)).empty());
  EXPECT_TRUE(ids(seed_world(seed, "0.0-unknown")).empty());
  save.links = {SourceLink{SourceLink::Kind::XaeroMinimap, "World", 0}};
  EXPECT_TRUE(has(ids(save), "xaero.waypoints"));
  // This list takes no world, so it counts the layers of all dimensions and sources together, 36
  // in all. A layer added to or removed from any module changes the sum.
  EXPECT_EQ(plugin.overlays().size(), 29u + 3u + 2u + 1u + 1u);
  EXPECT_EQ(plugin.overlays().back().id, "save.positions");
}

// With the kit every dimension gets the layers the kit has for it, and they find things.
TEST(ExplorerWithTheRealGenerator, OffersTheLayersOfEachDimensionAndTheyAnswer) {
  // The default constructor brings in the real generator, so these lists depend on what the kit
  // can find.
  const WorldExplorer plugin;
  const auto ids_in = [&](Dimension::Kind kind) {
    auto world = seed_world();
    world.dimension = Dimension{kind, {}};
    std::vector<std::string> ids;
    for (const auto& layer : plugin.overlays_for(world)) ids.push_back(layer.id);
    return ids;
  };
  // The whole list is compared in order, so adding, removing or moving a layer means changing it
  // here too. The save and waypoint layers are absent because this world is a bare seed without
  // links.
  EXPECT_EQ(ids_in(Dimension::Kind::Overworld), (std::vector<std::string>{"structure.village",
                                                                          "structure.desert-pyramid",
                                                                          "structure.jungle-temple",
                                                                          "structure.swamp-hut",
                                                                          "structure.igloo",
                                                                          "structure.outpost",
                                                                          "structure.monument",
                                                                          "structure.mansion",
                                                                          "structure.ocean-ruin",
                                                                          "structure.shipwreck",
                                                                          "structure.ruined-portal",
                                                                          "structure.ancient-city",
                                                                          "structure.trail-ruins",
                                                                          "structure.trial-chambers",
                                                                          "structure.stronghold",
                                                                          "structure.buried-treasure",
                                                                          "structure.mineshaft",
                                                                          "structure.desert-well",
                                                                          "structure.geode",
                                                                          "feature.fossil",
                                                                          "feature.fossil-diamond",
                                                                          "feature.lava-lake",
                                                                          "feature.enchanted-golden-apple",
                                                                          "underground.copper-vein",
                                                                          "underground.iron-vein",
                                                                          "underground.ravine",
                                                                          "world.spawn",
                                                                          "world.slime"}));
  // The ruined portal is offered here and in the Overworld under one id; the underground and
  // landmark layers are not offered outside the Overworld.
  EXPECT_EQ(ids_in(Dimension::Kind::Nether),
            (std::vector<std::string>{"structure.ruined-portal", "structure.fortress", "structure.bastion",
                                      "structure.nether-fossil"}));
  EXPECT_EQ(ids_in(Dimension::Kind::End), (std::vector<std::string>{"structure.end-city", "structure.end-gateway"}));

  QuietHost host;
  OverlayRequest request;
  request.context = seed_world();
  // The square reaches 3,000 blocks each way because strongholds lie well over a thousand blocks
  // from the origin; a much smaller one could leave that layer empty and fail the test.
  request.min_x = -3000;
  request.min_z = -3000;
  request.max_x = 3000;
  request.max_z = 3000;
  for (const auto* layer : {"structure.village", "structure.stronghold", "world.spawn"}) {
    request.layer = layer;
    auto found = plugin.objects(host, request);
    ASSERT_TRUE(found) << layer;
    EXPECT_FALSE(found->empty()) << layer;
  }
}

// Through the real host and the kit: seed tiles are the kit's biomes in its colours, in every
// dimension; a version after the kit's newest is drawn as it, and says so.
TEST(ExplorerInTheHost, SeedTilesAreTheKitsBiomesInEveryDimension) {
  auto pool = std::make_shared<tervane_runtime::WorkerPool>(
      tervane_runtime::WorkerPoolOptions{.workers = 1, .max_blocking_threads = 4});
  auto host = tervane_core::plugins::PluginHost::make({std::make_shared<WorldExplorer>()}, {}, pool);
  const auto colors = tervane_cubiomes::generator::biome_colors();
  for (const auto kind : {Dimension::Kind::Overworld, Dimension::Kind::Nether, Dimension::Kind::End}) {
    auto world = seed_world(12345);
    world.dimension = Dimension{kind, {}};
    // Level 2 and column -1 mean one sample every 16 blocks, starting at sample -256. The direct
    // call to the kit below must use the same numbers.
    const auto tile = host->map_tile("tervane.world-explorer", "seed", seed_request(2, -1, 0, world),
                                     tervane_transfer::CancellationToken());
    ASSERT_TRUE(tile);
    const auto* image = std::get_if<TileReply::Image>(&tile->value);
    // Stops the test on any other reply, since the pointer is followed below.
    ASSERT_NE(image, nullptr);
    const auto version = *tervane_cubiomes::generator::Version::from_name("1.21.4");
    const auto dimension = *answers::dimension_number(world.dimension);
    // Scale, then x and z of the first sample, then width and height, so the ids line up one to
    // one with the tile's pixels.
    const auto ids = tervane_cubiomes::generator::biomes_until(version, 12345, dimension, {16, -256, 0, 256, 256}, {});
    ASSERT_TRUE(ids);
    // The first pixel, one inside (4097 = 16 × 256 + 1, so row 16, column 1) and the last. The
    // middle one would show a picture with rows and columns swapped.
    for (const std::size_t at : {std::size_t{0}, std::size_t{4097}, std::size_t{65535}}) {
      const auto id = static_cast<std::size_t>((*ids)[at]);
      // The picture has four bytes to a pixel and the table three to a biome, hence the two
      // factors. Comparing red and blue also catches a swapped channel order.
      EXPECT_EQ(image->image.rgba[4 * at], colors[3 * id]) << at;
      EXPECT_EQ(image->image.rgba[4 * at + 2], colors[3 * id + 2]) << at;
    }
    EXPECT_EQ(answers::seed_notice(world), std::nullopt);
    auto later = world;
    later.game_version = "26.3";
    // The version is changed in the world id as well as in game_version, so the two keep telling
    // the same story.
    later.world = {WorldId::Seed{12345, "26.3"}};
    const auto drawn_as = host->map_tile("tervane.world-explorer", "seed", seed_request(2, -1, 0, later),
                                         tervane_transfer::CancellationToken());
    ASSERT_TRUE(drawn_as);
    // Compares the whole reply with the 1.21.4 tile. This holds as long as the kit's newest
    // version has the same biomes as 1.21.4 at this spot, so an update of the kit can affect it.
    EXPECT_EQ(*drawn_as, *tile);
    EXPECT_EQ(answers::seed_notice(later), "map-seed-generated-as-newest");
  }
  auto unknown = seed_world(12345, "0.0-unknown");
  EXPECT_EQ(answers::seed_notice(unknown), std::nullopt);  // that one is "map-version-unsupported"
  auto empty = host->map_tile("tervane.world-explorer", "seed", seed_request(0, 0, 0, seed_world(std::nullopt)),
                              tervane_transfer::CancellationToken());
  ASSERT_TRUE(empty);
  // A missing seed passes through the host as an ordinary empty tile, not as an error.
  EXPECT_EQ(*empty, TileReply{TileReply::Empty{}});
}

}  // namespace
}  // namespace tervane_plugin_world_explorer::world_explorer
