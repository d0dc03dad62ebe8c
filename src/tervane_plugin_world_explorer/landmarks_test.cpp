/*
 * Tests the landmark layers and the underground layers through their `objects` and `catalog_for`
 * functions. Most tests use a `ScriptedGenerator`: they set the answer it should give, send a
 * request, and look at the map objects or at the arguments the generator was asked with. Two
 * suites use the real generator instead, for known slime chunks, area limits and version support.
 */
#include "tervane_plugin_world_explorer/landmarks.hpp"

#include <array>

#include <gtest/gtest.h>

#include "tervane_plugin_world_explorer/testing/scripted.hpp"
#include "tervane_plugin_world_explorer/underground.hpp"

namespace tervane_plugin_world_explorer {
namespace {

using seed_generator::GeneratorError;
using tervane_plugin_api::map::Dimension;
using tervane_plugin_api::map::MapObject;
using tervane_plugin_api::map::MapObjectKind;
using tervane_plugin_api::map::MapPoint;
using tervane_plugin_api::map::OverlayRequest;
using tervane_plugin_api::map::WorldContext;
using tervane_plugin_api::map::WorldId;
using testing::QuietHost;
using testing::ScriptedGenerator;

// A seed 0 world that is not a save, so the spawn layer is not removed on that ground. The
// dimension keeps its default, which the tests rely on being the Overworld.
WorldContext seed_world(const std::string& version = "1.21.4") {
  WorldContext context;
  context.seed = 0;
  context.world = {WorldId::Seed{0, version}};
  context.game_version = version;
  return context;
}

// Nothing is checked here, so tests can also build empty rectangles and unknown layers.
OverlayRequest request(const std::string& layer, double min_x, double min_z, double max_x, double max_z,
                       const WorldContext& context = seed_world()) {
  OverlayRequest out;
  out.context = context;
  out.layer = layer;
  out.min_x = min_x;
  out.min_z = min_z;
  out.max_x = max_x;
  out.max_z = max_z;
  return out;
}

std::vector<MapPoint> corners(const MapObject& object) {
  std::vector<MapPoint> out;
  for (const auto& cell : std::get<MapObjectKind::Cells>(object.kind.value).cells) out.push_back(cell.corner);
  return out;
}

// GoogleTest builds the fixture anew for each test, so cached spawns and scripted answers do not
// carry over.
class Landmarks : public ::testing::Test {
 protected:
  ScriptedGenerator generator;
  landmarks::SpawnCache spawns;
  QuietHost host;
};

TEST_F(Landmarks, TheSpawnIsFoundOnceAndOnlyInsideTheRectangle) {
  generator.spawn_answer = seed_generator::Spawn{100, -20, false};
  // A rectangle of one block with the spawn exactly on its lower corner, which is inclusive.
  auto inside = landmarks::objects(generator, spawns, request("world.spawn", 100, -20, 101, -19));
  ASSERT_TRUE(inside);
  ASSERT_EQ(inside->size(), 1u);
  EXPECT_EQ((*inside)[0].id, "world.spawn:100:-20");
  EXPECT_EQ((*inside)[0].order, 20);
  // The scripted spawn has `found` set to false, which makes the object an estimate.
  EXPECT_TRUE((*inside)[0].estimated);
  // Here max_x equals the spawn's x of 100. The upper edge is exclusive, so nothing comes back,
  // and the count below shows that the spawn came from the cache.
  EXPECT_TRUE(landmarks::objects(generator, spawns, request("world.spawn", 0, -100, 100, 100))->empty());
  EXPECT_EQ(generator.spawn_runs, 1);

  // This build's generator finds no spawn: no layer and no objects, never an error.
  landmarks::SpawnCache fresh;
  // Needs the fresh cache: `spawns` already holds this seed and version and would hide the new
  // answer.
  generator.spawn_answer = std::unexpected(GeneratorError::Unsupported);
  EXPECT_TRUE(landmarks::objects(generator, fresh, request("world.spawn", 0, 0, 16, 16))->empty());
  const auto layers = landmarks::catalog_for(generator, seed_world());
  ASSERT_EQ(layers.size(), 1u);
  EXPECT_EQ(layers[0].id, "world.slime");
  EXPECT_EQ(layers[0].largest_scale, 1u);
}

TEST_F(Landmarks, RequestsAreCheckedInOrder) {
  EXPECT_EQ(
      landmarks::objects(generator, spawns, request("world.spawn", 0, 0, 1, 1, seed_world("0.0"))).error().message(),
      "map-version-unsupported");
  auto nether = seed_world();
  nether.dimension = Dimension{Dimension::Kind::Nether, {}};
  // The rectangle is empty as well, yet the answer is no error, because the dimension is checked
  // before the bounds.
  EXPECT_TRUE(landmarks::objects(generator, spawns, request("world.slime", 0, 0, 0, 0, nether))->empty());
  EXPECT_EQ(landmarks::objects(generator, spawns, request("world.slime", 0, 0, 0, 16)).error().message(),
            "invalid landmark bounds");
  // The bounds are valid here, since the layer name is only looked at after them.
  EXPECT_EQ(landmarks::objects(generator, spawns, request("world.moon", 0, 0, 16, 16)).error().message(),
            "unknown landmark layer");
}

TEST_F(Landmarks, SlimeChunkColumnsFollowTheRectanglesChunks) {
  struct Case {
    double min_x;
    double max_x;
    std::array<std::int32_t, 4> asked;  // chunk x, chunk z, width, height
  };
  // The third case runs from 0.5 to 31.5: floor(0.03) is 0 and ceil(1.97) is 2, so two chunks are
  // asked for, although neither is fully covered.
  const Case cases[] = {
      {-16, 16, {-1, 0, 2, 1}},
      {-15.5, 0, {-1, 0, 1, 1}},
      {0.5, 31.5, {0, 0, 2, 1}},
  };
  for (const auto& c : cases) {
    auto found = landmarks::objects(generator, spawns, request("world.slime", c.min_x, 0, c.max_x, 16));
    ASSERT_TRUE(found);
    EXPECT_EQ(generator.slime_asked, c.asked) << c.min_x;
  }
  auto found = landmarks::objects(generator, spawns, request("world.slime", -16, 0, 16, 16));
  ASSERT_EQ(found->size(), 1u);
  EXPECT_EQ((*found)[0].id, "world.slime:-1:0");
  // Both chunks asked for come back as cells, given by their lowest block corner.
  EXPECT_EQ(corners((*found)[0]), (std::vector<MapPoint>{{-16, 0}, {0, 0}}));
  EXPECT_EQ((*found)[0].order, -10);
}

// This build's generator, against the slime chunks its entry is known to give for seed 0.
TEST(LandmarksWithTheRealGenerator, SlimeChunksMatchTheEntrysTable) {
  landmarks::SpawnCache spawns;
  const auto generator = seed_generator::cubiomes();
  auto found = landmarks::objects(*generator, spawns, request("world.slime", -64, -64, 64, 64));
  ASSERT_TRUE(found);
  ASSERT_EQ(found->size(), 1u);
  // The area is 8 by 8 chunks. Cells come row by row, by z first and then by x, which is why -48
  // comes before 0 whatever the x.
  EXPECT_EQ(corners((*found)[0]), (std::vector<MapPoint>{{16, -48}, {32, -48}, {-32, 0}, {32, 32}}));
  // 20,000 blocks are 1,250 chunks in one row, more than the generator answers at once.
  EXPECT_EQ(landmarks::objects(*generator, spawns, request("world.slime", 0, 0, 20'000, 16)).error().message(),
            "slime area too large");
}

TEST_F(Landmarks, VeinCellsAreWeightedByTheirDensity) {
  // One answer for each cell of a 2 by 2 grid, row by row. The empty second value gives no cell,
  // while a density of 0.0 does give one.
  generator.veins_answer = std::vector<std::optional<float>>{0.075F, std::nullopt, 0.3F, 0.0F};
  auto found = underground::objects(generator, host, request("underground.iron-vein", -32, 0, 0, 32));
  ASSERT_TRUE(found);
  ASSERT_EQ(found->size(), 1u);
  EXPECT_EQ(generator.veins_asked, (std::array<std::int32_t, 4>{-32, 0, 2, 2}));
  const auto& vein = (*found)[0];
  // The id counts in 16-block cells: block -32 is cell -2.
  EXPECT_EQ(vein.id, "underground.iron-vein:-2:0");
  EXPECT_EQ(vein.color, (tervane_plugin_api::map::Rgb{226, 196, 164}));
  const auto& cells = std::get<MapObjectKind::Cells>(vein.kind.value).cells;
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_FLOAT_EQ(cells[0].weight, 0.675F);
  // This is the third answer, the first cell of the second row, moved up by one because the second
  // answer was empty.
  EXPECT_EQ(cells[1].corner, (MapPoint{-32, 16}));
  EXPECT_FLOAT_EQ(cells[1].weight, 1.0F);
  // Even a density of zero keeps a weight of 0.35.
  EXPECT_FLOAT_EQ(cells[2].weight, 0.35F);

  // Four empty values give no object at all, not an object without cells.
  generator.veins_answer = std::vector<std::optional<float>>(4);
  EXPECT_TRUE(underground::objects(generator, host, request("underground.copper-vein", -32, 0, 0, 32))->empty());
}

TEST_F(Landmarks, ARavineGivesItsPathAndAMarkerAtItsStart) {
  seed_generator::Ravine ravine;
  ravine.x = 100;
  ravine.y = 64;
  ravine.z = -20;
  ravine.path = {{100, -20}, {101, -22}};
  generator.ravines_answer = std::vector<seed_generator::Ravine>{ravine};
  auto found = underground::objects(generator, host, request("underground.ravine", 0, -100, 200, 100));
  ASSERT_TRUE(found);
  ASSERT_EQ(found->size(), 2u);
  const auto& path = (*found)[0];
  EXPECT_EQ(path.id, "underground.ravine:100:-20:path");
  EXPECT_EQ(path.order, -5);
  // Points lie at block centres, half a block up on both axes: -20 becomes -19.5.
  EXPECT_EQ(std::get<MapObjectKind::Route>(path.kind.value).points,
            (std::vector<MapPoint>{{100.5, -19.5}, {101.5, -21.5}}));
  const auto& marker = (*found)[1];
  // The marker's id has no suffix, which tells it apart from its path, and both use the whole
  // block coordinates.
  EXPECT_EQ(marker.id, "underground.ravine:100:-20");
  EXPECT_EQ(marker.raw_id, "100,-20");
  const auto& point = std::get<MapObjectKind::Point>(marker.kind.value);
  EXPECT_EQ(point.position, (MapPoint{100.5, -19.5}));
  EXPECT_EQ(static_cast<int>(point.icon), 37);
}

TEST_F(Landmarks, UndergroundSearchesTellTheirFailuresApart) {
  const std::pair<GeneratorError, std::string_view> errors[] = {
      {GeneratorError::Invalid, "underground area too large"},
      {GeneratorError::Failed, "underground search failed"},
      {GeneratorError::Cancelled, "map-cancelled"},
  };
  for (const auto& [error, text] : errors) {
    generator.ravines_answer = std::unexpected(error);
    EXPECT_EQ(underground::objects(generator, host, request("underground.ravine", 0, 0, 16, 16)).error().message(),
              text);
  }
  // The generator is still scripted to answer `Cancelled` here, so this message and the next one
  // show that layer and bounds are checked before any search.
  EXPECT_EQ(underground::objects(generator, host, request("underground.lava", 0, 0, 16, 16)).error().message(),
            "unknown underground layer");
  EXPECT_EQ(underground::objects(generator, host, request("underground.ravine", 0, 0, 16, 0)).error().message(),
            "invalid underground bounds");
}

TEST(UndergroundWithTheRealGenerator, LargeAreasAndVersionsBeforeVeins) {
  QuietHost host;
  const auto generator = seed_generator::cubiomes();
  EXPECT_EQ(underground::objects(*generator, host, request("underground.ravine", 0, 0, 20'000, 16)).error().message(),
            "underground area too large");
  // For 1.16.5 a ravine request succeeds with nothing in it and the catalog is empty, while the
  // default 1.21.4 offers three layers.
  const auto early = request("underground.ravine", 0, 0, 16, 16, seed_world("1.16.5"));
  ASSERT_TRUE(underground::objects(*generator, host, early));
  EXPECT_TRUE(underground::objects(*generator, host, early)->empty());
  EXPECT_TRUE(underground::catalog_for(*generator, early.context).empty());
  EXPECT_EQ(underground::catalog_for(*generator, seed_world()).size(), 3u);
}

}  // namespace
}  // namespace tervane_plugin_world_explorer
