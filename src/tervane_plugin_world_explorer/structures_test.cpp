/*
 * Checks the layer lists, the order of request checks, the look of found objects and the
 * stronghold cache against a scripted generator, so no real world is generated. Each test starts
 * from a fixture in which searches succeed and find nothing, then scripts only the answers it
 * needs. Requests go through the same objects call the plug-in code offers, and the generator's
 * count of stronghold runs shows whether the cache answered.
 */
#include "tervane_plugin_world_explorer/structures.hpp"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "tervane_plugin_world_explorer/testing/scripted.hpp"

namespace tervane_plugin_world_explorer::structures {
namespace {

using seed_generator::GeneratorError;
using tervane_cubiomes::finders::Igloo;
using tervane_plugin_api::map::Dimension;
using tervane_plugin_api::map::MapObjectKind;
using tervane_plugin_api::map::WorldId;
using testing::QuietHost;
using testing::ScriptedGenerator;

// Passing nullopt leaves the context without a seed, while the world id still gets a 0 in its
// place.
WorldContext world(Dimension::Kind dimension, std::optional<std::int64_t> seed = 7) {
  WorldContext context;
  context.seed = seed;
  context.world = {WorldId::Seed{seed.value_or(0), "1.21.4"}};
  context.game_version = "1.21.4";
  context.dimension = Dimension{dimension, {}};
  return context;
}

// A valid request over a square from -100 to 100 on both axes; tests spoil one part of it at a
// time.
OverlayRequest request(const std::string& layer, Dimension::Kind dimension = Dimension::Kind::Overworld) {
  OverlayRequest out;
  out.context = world(dimension);
  out.layer = layer;
  out.min_x = -100;
  out.min_z = -100;
  out.max_x = 100;
  out.max_z = 100;
  return out;
}

// Each kind in its own dimension, as the game places them.
bool in_dimension(StructureKind kind, std::int32_t dimension) {
  switch (kind) {
    case StructureKind::EndCity:
    case StructureKind::EndGateway: return dimension == 1;
    case StructureKind::Fortress:
    case StructureKind::Bastion:
    case StructureKind::NetherFossil:
    // The ruined portal is the one structure here placed in two dimensions, the Nether and the
    // Overworld.
    case StructureKind::RuinedPortal: return dimension == -1 || (kind == StructureKind::RuinedPortal && dimension == 0);
    default: return dimension == 0;
  }
}

// The generator, the cache and the host are fresh for each test, so run counts and cached worlds
// do not leak from one test to another.
class Structures : public ::testing::Test {
 protected:
  Structures() {
    generator.structure_exists = in_dimension;
    generator.decoration_exists = [](std::int32_t, std::int32_t dimension) { return dimension == 0; };
    // Gives the numbers 0 to 23, which are all those used by the table's Structure rows, a
    // successful empty answer. Tests erase an entry to script a search the generator cannot do.
    for (std::int32_t kind = 0; kind <= 23; ++kind)
      generator.structure_answers[static_cast<StructureKind>(kind)] = std::vector<Position>{};
    generator.strongholds_answer = std::vector<Position>{};
  }
  std::vector<std::string> ids(const WorldContext& context) const {
    std::vector<std::string> out;
    for (const auto& layer : catalog_for(generator, context)) out.push_back(layer.id);
    return out;
  }
  PluginResult<std::vector<MapObject>> find_objects(const OverlayRequest& asked) {
    return objects(generator, strongholds, host, asked);
  }

  ScriptedGenerator generator;
  StrongholdCache strongholds;
  QuietHost host;
};

TEST_F(Structures, EachDimensionListsTheRowsItHas) {
  EXPECT_EQ(ids(world(Dimension::Kind::End)),
            (std::vector<std::string>{"structure.end-city", "structure.end-gateway"}));
  EXPECT_EQ(ids(world(Dimension::Kind::Nether)),
            (std::vector<std::string>{"structure.ruined-portal", "structure.fortress", "structure.bastion",
                                      "structure.nether-fossil"}));
  const auto overworld = ids(world(Dimension::Kind::Overworld));
  // The five rows missing from the Overworld are the fortress, bastion, nether fossil, end city
  // and end gateway. The ruined portal still counts.
  EXPECT_EQ(overworld.size(), 29u - 5u);
  EXPECT_NE(std::ranges::find(overworld, "structure.stronghold"), overworld.end());
  EXPECT_EQ(overworld.back(), "feature.enchanted-golden-apple");
  // The same world without its seed lists nothing.
  EXPECT_TRUE(ids(world(Dimension::Kind::Overworld, std::nullopt)).empty());

  const auto nether = catalog_for(generator, world(Dimension::Kind::Nether));
  // The first Nether row is the ruined portal. Its icon is 30 here, while the general catalogue
  // below, where it is row 10, shows the plain icon 10. Comparing numbers also pins the icon
  // values themselves.
  EXPECT_EQ(static_cast<int>(nether[0].icon.value()), 30);
  EXPECT_EQ(nether[0].dimensions, (std::vector<Dimension>{Dimension{Dimension::Kind::Nether, {}}}));
  EXPECT_EQ(static_cast<int>(catalog()[10].icon.value()), 10);
  EXPECT_EQ(catalog().size(), 29u);
}

TEST_F(Structures, SearchesTheGeneratorCannotAnswerGiveNoObjects) {
  generator.structure_answers.erase(StructureKind::Village);
  // Apples are found through the pyramid search, so taking away the pyramids' answer must empty
  // the apple layer too.
  generator.structure_answers.erase(StructureKind::DesertPyramid);
  generator.strongholds_answer = std::unexpected(GeneratorError::Unsupported);
  for (const auto* layer : {"structure.village", "structure.stronghold", "feature.enchanted-golden-apple"}) {
    auto found = find_objects(request(layer));
    ASSERT_TRUE(found) << layer;
    EXPECT_TRUE(found->empty()) << layer;
  }
}

TEST_F(Structures, RequestsAreCheckedInOrder) {
  // Both the layer and the seed are bad. The layer is checked first, so its error wins over the
  // empty list a missing seed would give.
  auto no_seed = request("structure.nowhere");
  no_seed.context.seed.reset();
  EXPECT_EQ(find_objects(no_seed).error().message(), "unknown structure layer");
  auto unknown_version = request("structure.village");
  unknown_version.context.game_version = "0.0-unknown";
  EXPECT_EQ(find_objects(unknown_version).error().message(), "map-version-unsupported");
  // Absent in that dimension: empty, however bad the rectangle.
  auto end_village = request("structure.village", Dimension::Kind::End);
  // A rectangle of zero width, which would be an error if the village existed in the End.
  end_village.max_x = end_village.min_x;
  EXPECT_TRUE(find_objects(end_village)->empty());

  // Spoils a single field of an otherwise good request, chosen by member pointer, and returns the
  // error text. It is only for requests that must fail, since it reads the error without checking.
  const auto bad = [&](double OverlayRequest::*field, double value) {
    auto asked = request("structure.village");
    asked.*field = value;
    return find_objects(asked).error().message();
  };
  // The minimum is also -100, so the rectangle is empty.
  EXPECT_EQ(bad(&OverlayRequest::max_x, -100), "invalid structure bounds");
  EXPECT_EQ(bad(&OverlayRequest::max_z, 30'000'001), "invalid structure bounds");
  EXPECT_EQ(bad(&OverlayRequest::min_x, -30'000'001), "invalid structure bounds");
  // NaN compares false with everything, so a check written as a plain "too small or too large"
  // would let it through.
  EXPECT_EQ(bad(&OverlayRequest::min_z, std::nan("")), "invalid structure bounds");

  // Unsupported is not in this list because it gives an empty result and no message.
  const std::pair<GeneratorError, std::string_view> errors[] = {
      {GeneratorError::Invalid, "structure area too large"},
      {GeneratorError::Cancelled, "map-cancelled"},
      {GeneratorError::Failed, "structure search failed"},
  };
  for (const auto& [error, text] : errors) {
    generator.structure_answers[StructureKind::Village] = std::unexpected(error);
    EXPECT_EQ(find_objects(request("structure.village")).error().message(), text);
  }
}

TEST_F(Structures, FoundStructuresCarryTheirVariantsIconAndLabel) {
  generator.structure_answers[StructureKind::Igloo] = std::vector<Position>{{16, -32}};
  // The variant is scripted for the kind of structure, and objects looks it up for the position
  // found above.
  generator.variants[StructureKind::Igloo] = Igloo{true};
  auto found = find_objects(request("structure.igloo"));
  ASSERT_TRUE(found);
  ASSERT_EQ(found->size(), 1u);
  const auto& igloo = (*found)[0];
  EXPECT_EQ(igloo.id, "structure.igloo:16:-32");
  EXPECT_EQ(igloo.raw_id, "16,-32");
  EXPECT_EQ(igloo.source, "tervane.world-explorer");
  EXPECT_EQ(igloo.label, "map-structure-igloo-basement");
  const auto& point = std::get<MapObjectKind::Point>(igloo.kind.value);
  EXPECT_EQ(point.position, (tervane_plugin_api::map::MapPoint{16, -32}));
  EXPECT_EQ(static_cast<int>(point.icon), 28);

  // Without a basement the label loses its suffix, but the icon is 29, a separate one from the
  // basement's 28.
  generator.variants[StructureKind::Igloo] = Igloo{false};
  const auto plain = find_objects(request("structure.igloo"));
  EXPECT_EQ((*plain)[0].label, "map-structure-igloo");
  EXPECT_EQ(static_cast<int>(std::get<MapObjectKind::Point>((*plain)[0].kind.value).icon), 29);

  // No variant is scripted for the portal, so icon 30 comes from the dimension alone.
  generator.structure_answers[StructureKind::RuinedPortal] = std::vector<Position>{{0, 0}};
  const auto portal = find_objects(request("structure.ruined-portal", Dimension::Kind::Nether));
  EXPECT_EQ(static_cast<int>(std::get<MapObjectKind::Point>((*portal)[0].kind.value).icon), 30);
  EXPECT_EQ((*portal)[0].dimension, (Dimension{Dimension::Kind::Nether, {}}));
}

TEST_F(Structures, StrongholdsAreCachedAndHeldToTheRectangle) {
  // Points on and beside the edges: -100 lies on the included minimum, 99 just inside, and the two
  // with 100 on the excluded maximum, so two of the four remain.
  generator.strongholds_answer = std::vector<Position>{{-100, 0}, {100, 0}, {0, 99}, {0, 100}};
  auto found = find_objects(request("structure.stronghold"));
  ASSERT_TRUE(found);
  std::vector<std::string> kept;
  for (const auto& object : *found) {
    kept.push_back(object.id);
    EXPECT_EQ(object.order, 10);
  }
  EXPECT_EQ(kept, (std::vector<std::string>{"structure.stronghold:-100:0", "structure.stronghold:0:99"}));
  (void)find_objects(request("structure.stronghold"));
  // The second request for the same world was answered from the cache.
  EXPECT_EQ(generator.stronghold_runs, 1);

  // Four worlds stay; a fifth pushes the oldest out.
  for (std::int64_t seed = 1; seed <= 4; ++seed) {
    // Seeds 101 to 104 follow the fixture's seed 7, which makes five worlds for a cache of four.
    auto other = request("structure.stronghold");
    other.context.seed = 100 + seed;
    (void)find_objects(other);
  }
  // One run for seed 7 and one for each of the four new seeds.
  EXPECT_EQ(generator.stronghold_runs, 5);
  (void)find_objects(request("structure.stronghold"));
  // Seed 7 was stored first and so was pushed out; asking for it again costs a sixth run.
  EXPECT_EQ(generator.stronghold_runs, 6);
}

TEST_F(Structures, ApplesMarkPyramidsWhoseChestsHoldOneAndFeaturesDropUncertainHits) {
  generator.structure_answers[StructureKind::DesertPyramid] = std::vector<Position>{{32, 48}, {-64, 0}};
  // Only the first pyramid's chests hold an apple. Its marker is moved by 10 on both axes, from
  // 32, 48 to 42, 58, and the second pyramid gives no object.
  generator.apples[{32, 48}] = 1;
  auto apples = find_objects(request("feature.enchanted-golden-apple"));
  ASSERT_TRUE(apples);
  ASSERT_EQ(apples->size(), 1u);
  EXPECT_EQ(std::get<MapObjectKind::Point>((*apples)[0].kind.value).position,
            (tervane_plugin_api::map::MapPoint{42, 58}));
  EXPECT_EQ((*apples)[0].label, "map-feature-enchanted-golden-apple");

  // Both hits are unchecked, but only the second is uncertain, which shows that it is the
  // uncertain flag that drops a hit.
  generator.decorations_answer = std::vector<seed_generator::DecorationHit>{
      {.x = 1, .y = 0, .z = 2, .surface = false, .unchecked = true, .uncertain = false},
      {.x = 3, .y = 0, .z = 4, .surface = false, .unchecked = true, .uncertain = true}};
  auto lakes = find_objects(request("feature.lava-lake"));
  ASSERT_TRUE(lakes);
  ASSERT_EQ(lakes->size(), 1u);
  EXPECT_EQ((*lakes)[0].id, "feature.lava-lake:1:2");
  EXPECT_TRUE((*lakes)[0].estimated);  // a feature's room is always a guess
}

}  // namespace
}  // namespace tervane_plugin_world_explorer::structures
