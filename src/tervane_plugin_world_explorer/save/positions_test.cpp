/*
 * Pins down how spawn and player are read from level.dat and turned into map objects. The first
 * three tests hand tag trees built in memory straight to the parsers, covering accepted forms and
 * malformed input. The fixture tests write the same kind of tree into a temporary game folder and
 * ask for the layer through a host on that folder, so reading, dimension, rectangle and object
 * fields are checked together. The folder written and the save named in the request must agree, or
 * the layer finds no level.dat.
 */
#include "tervane_plugin_world_explorer/save/positions.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "tervane_nbt/writer.hpp"
#include "tervane_plugin_world_explorer/testing/folder_host.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_plugin_world_explorer::save::positions {
namespace positions_test {

using tervane_nbt::Tag;
using tervane_plugin_api::map::MapIcon;
using tervane_plugin_api::map::MapObjectKind;
using tervane_plugin_api::map::WorldId;
using testing::FolderHost;

const Dimension overworld{Dimension::Kind::Overworld, {}};
const Dimension nether{Dimension::Kind::Nether, {}};

Tag level(Tag::Compound data) { return Tag(Tag::Compound{{"Data", Tag(std::move(data))}}); }

// Without a dimension the key is left out altogether, and the parser is then expected to answer
// the overworld.
Tag player_at(Tag::List pos, std::optional<Tag> dimension = std::nullopt) {
  Tag::Compound player{{"Pos", Tag(std::move(pos))}};
  if (dimension) player.emplace("Dimension", *dimension);
  return Tag(std::move(player));
}

// The rectangle holds every point these tests place, so an object missing from the answer was
// dropped for its dimension unless a test narrows the bounds.
OverlayRequest everywhere(Dimension dimension = overworld) {
  OverlayRequest request;
  request.context.world = {WorldId::Save{"game", "World"}};
  request.context.dimension = std::move(dimension);
  request.layer = "save.positions";
  request.min_x = -1000;
  request.min_z = -1000;
  request.max_x = 1000;
  request.max_z = 1000;
  return request;
}

TEST(SavePositions, SpawnComesFromTheNewerFormElseTheOlderOne) {
  // Three integer widths on purpose: the tag's size must not matter, whereas a floating SpawnZ
  // further down makes the whole spawn none.
  const Tag::Compound older{{"SpawnX", Tag(std::int64_t{-7})}, {"SpawnY", Tag(std::int8_t{70})},
                            {"SpawnZ", Tag(std::int16_t{12})}};
  EXPECT_EQ(spawn(level(older)), (Place{overworld, -7, 70, 12}));

  auto both = older;
  // Four numbers where x, y, z are due. The older fields stay valid beside it, so falling back
  // would give (-7, 70, 12) instead of none.
  both.emplace("spawn", Tag(Tag::Compound{{"pos", Tag(Tag::IntArray{1, 2, 3, 4})}}));
  EXPECT_EQ(spawn(level(both)), std::nullopt);  // a malformed newer spawn is not replaced by the older

  const Tag::Compound newer{
      {"spawn", Tag(Tag::Compound{{"pos", Tag(Tag::IntArray{1, 2, 3})}, {"dimension", Tag("minecraft:the_nether")}})}};
  EXPECT_EQ(spawn(level(newer)), (Place{nether, 1, 2, 3}));
  EXPECT_EQ(spawn(level({{"SpawnX", Tag(1)}, {"SpawnY", Tag(2)}, {"SpawnZ", Tag(3.0)}})), std::nullopt);
  EXPECT_EQ(spawn(Tag(Tag::Compound{})), std::nullopt);
}

TEST(SavePositions, PlayerNeedsThreeFiniteNumbers) {
  // Qualified because the lambda's parameter hides the function of the same name.
  const auto with = [](Tag player) { return positions::player(level({{"Player", std::move(player)}})); };
  EXPECT_EQ(with(player_at({Tag(1.5), Tag(64.0), Tag(-2.5)})), (Place{overworld, 1.5, 64, -2.5}));
  // These floats are exact in binary, so they equal the doubles after widening; a value such as
  // 0.1f would not.
  EXPECT_EQ(with(player_at({Tag(1.5f), Tag(64.0f), Tag(-2.5f)}, Tag(-1))), (Place{nether, 1.5, 64, -2.5}));
  EXPECT_EQ(with(player_at({Tag(1.0), Tag(2.0), Tag(3.0)}, Tag("minecraft:the_nether"))), (Place{nether, 1, 2, 3}));
  EXPECT_EQ(with(player_at({Tag(1.0), Tag(std::numeric_limits<double>::quiet_NaN()), Tag(3.0)})), std::nullopt);
  EXPECT_EQ(with(player_at({Tag(1.0), Tag(std::numeric_limits<double>::infinity()), Tag(3.0)})), std::nullopt);
  EXPECT_EQ(with(player_at({Tag(1.0), Tag(2.0)})), std::nullopt);
  // Whole-number tags are refused for a player's position, though a spawn is made of them.
  EXPECT_EQ(with(player_at({Tag(1), Tag(2), Tag(3)})), std::nullopt);
}

TEST(SavePositions, DimensionValues) {
  // Integers of differing widths count by value, but 0.0 is none. A name outside the three known
  // ones becomes Custom and keeps its full text, even the "minecraft:" prefix.
  const std::pair<Tag, std::optional<Dimension>> cases[] = {
      {Tag(std::int8_t{0}), overworld},
      {Tag(std::int16_t{-1}), nether},
      {Tag(std::int64_t{1}), Dimension{Dimension::Kind::End, {}}},
      {Tag(2), std::nullopt},
      {Tag("overworld"), overworld},
      {Tag("minecraft:the_end"), Dimension{Dimension::Kind::End, {}}},
      {Tag("mod:sky"), Dimension{Dimension::Kind::Custom, "mod:sky"}},
      {Tag("minecraft:deep"), Dimension{Dimension::Kind::Custom, "minecraft:deep"}},
      {Tag(0.0), std::nullopt},
  };
  for (const auto& [tag, expected] : cases) EXPECT_EQ(dimension_of(tag), expected);
}

class SavePositionObjects : public ::testing::Test {
 protected:
  void write_level(const Tag& root) {
    const auto bytes = tervane_nbt::to_bytes(root);
    // Built from a pair of iterators, so zero bytes in the binary data do not cut the string
    // short.
    game.write("saves/World/level.dat", std::string(bytes.begin(), bytes.end()));
  }
  // Declared before the host, which takes its path while being constructed.
  tervane_testkit::TempDir game;
  FolderHost host{game.path()};
};

TEST_F(SavePositionObjects, SpawnThenPlayerInTheirDimensionAndRectangle) {
  write_level(level({{"SpawnX", Tag(100)},
                     {"SpawnY", Tag(63)},
                     {"SpawnZ", Tag(-20)},
                     {"Player", player_at({Tag(5.0), Tag(-0.5), Tag(6.0)}, Tag("the_nether"))}}));
  auto found = objects(host, everywhere());
  ASSERT_TRUE(found.has_value());
  ASSERT_EQ(found->size(), 1u);
  const auto& spawn = found->front();
  EXPECT_EQ(spawn.id, "save.positions:spawn");
  EXPECT_EQ(spawn.raw_id, "level.dat:spawn");
  EXPECT_EQ(spawn.source, "tervane.world-explorer");
  EXPECT_EQ(spawn.label, "map-save-spawn");
  EXPECT_EQ(spawn.detail, "Y 63");
  EXPECT_EQ(spawn.order, 30);
  EXPECT_EQ(spawn.color, std::nullopt);
  EXPECT_EQ(std::get<MapObjectKind::Point>(spawn.kind.value), (MapObjectKind::Point{{100, -20}, static_cast<MapIcon>(40)}));

  // Replaces the vector that `spawn` refers into, so checks on the spawn belong above this line.
  found = objects(host, everywhere(nether));
  ASSERT_EQ(found->size(), 1u);
  EXPECT_EQ(found->front().id, "save.positions:player");
  // -0.5 goes down to -1; cutting off the fraction would give 0.
  EXPECT_EQ(found->front().detail, "Y -1");
  EXPECT_EQ(found->front().order, 40);
  EXPECT_EQ(found->front().dimension, nether);

  auto edge = everywhere();
  edge.max_x = 100;  // the spawn's x: outside
  EXPECT_TRUE(objects(host, edge)->empty());
  edge.max_x = 101;
  edge.min_z = -20;  // the spawn's z: inside
  EXPECT_EQ(objects(host, edge)->size(), 1u);
  // The spawn still meets the other three bounds, so the NaN alone empties the answer.
  edge.min_x = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(objects(host, edge)->empty());
}

TEST_F(SavePositionObjects, FractionalHeightsRoundDown) {
  // 63.9 must read 63, where rounding to nearest would give 64. The spawn comes first, so index 1
  // is the player.
  write_level(level({{"spawn", Tag(Tag::Compound{{"pos", Tag(Tag::IntArray{0, 63, 0})}})},
                     {"Player", player_at({Tag(1.0), Tag(63.9), Tag(1.0)})}}));
  auto found = objects(host, everywhere());
  ASSERT_EQ(found->size(), 2u);
  EXPECT_EQ((*found)[1].detail, "Y 63");
  EXPECT_EQ((*found)[1].color, (tervane_plugin_api::map::Rgb{255, 255, 255}));
}

TEST_F(SavePositionObjects, MissingUnreadableOrForeignWorlds) {
  EXPECT_TRUE(objects(host, everywhere())->empty());
  game.write("saves/World/level.dat", "not a tag document");
  EXPECT_EQ(objects(host, everywhere()).error().message(), "map-save-unreadable");
  // The unreadable level.dat is still in place: a seed world must answer empty rather than with
  // its error.
  auto seed = everywhere();
  seed.context.world = {WorldId::Seed{1, "1.21.4"}};
  EXPECT_TRUE(objects(host, seed)->empty());
}

}  // namespace positions_test
}  // namespace tervane_plugin_world_explorer::save::positions
