/*
 * Checks the properties that blocks and entities turn into, and the JSON text made from nested
 * data. One table drives the entity checks: each row builds an entity from typed values, runs the
 * whole conversion on it and compares the name and the complete property map. The value types in
 * the rows matter as much as the numbers, since a yaw stored as a double or a pose stored as ints
 * is expected to leave no property. No state passes between the tests.
 */
#include "kelvara/meshing/input_blocks.hpp"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelvara/meshing/entity_data.hpp"
#include "kelvara/meshing/testing/entities.hpp"

namespace kelvara::meshing {
namespace {

using meshwright::types::Properties;
using testing::compound;
using testing::floats;
using testing::list;
using testing::make_entity;

// Packs four bytes into one int with b0 lowest, the layout of a tropical fish's "Variant": size,
// pattern, base colour, pattern colour. bytes(1, 1, 7, 14) is 1 + 256 + 458752 + 234881024 =
// 235340033, and the large fish row expects large, pattern "2", gray and red from it.
std::int32_t bytes(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
  // Each byte is widened to 32 unsigned bits before its shift, so a high b3 reaches the top bit
  // without overflowing a signed int. The cast then gives the signed type under which the entity
  // data holds the number.
  return static_cast<std::int32_t>(std::uint32_t{b0} | std::uint32_t{b1} << 8 | std::uint32_t{b2} << 16 |
                                   std::uint32_t{b3} << 24);
}

TEST(BlockStateToInputBlock, FillsTheDefaultStateUnderItsOwnProperties) {
  // Sets one property that the default state also has, so the result shows both halves of the
  // merge: the given facing survives and the other three come from the table.
  auto stairs =
      block_state_to_input_block(block_state::BlockState("minecraft:oak_stairs").with_property("facing", "east"));
  EXPECT_EQ(stairs.name, "minecraft:oak_stairs");
  // The comparison covers the whole map, so a default that is missing, added or changed in the
  // table fails here as well.
  EXPECT_EQ(stairs.properties,
            (Properties{{"facing", "east"}, {"half", "bottom"}, {"shape", "straight"}, {"waterlogged", "false"}}));

  // A name the table does not hold keeps its own properties only.
  auto stone = block_state_to_input_block(block_state::BlockState("stone").with_property("x", "1"));
  EXPECT_EQ(stone.properties, (Properties{{"x", "1"}}));
}

// One row of the table below: an entity and the full result expected of it. An empty property map
// is a real expectation, namely that the data adds nothing.
struct EntityCase {
  // Names the row in a failure message, as the rows share the same check lines.
  const char* what;
  entity::Entity entity;
  std::string name;
  Properties properties;
};

// Runs rows through the full conversion, so they also cover how its steps combine. The yaw rows
// sit on the edges of the quarters: 45 is already west, 44.9 still south, and 315 is south again.
// In the hanging rows the yaw is 90: a valid "Facing" of 1 overrides it with up, while the 7
// leaves west, the facing that the yaw gives.
TEST(EntityToInputBlock, WritesWhatTheDataSaysAboutTheLook) {
  // Used by two minecart rows, once shown and once switched off by "CustomDisplayTile" 0, which
  // drops the offset too. Its properties are given with lit before facing and include an int
  // level; the expected text sorts the names and leaves out the level, because its value is not a
  // string.
  const auto furnace = compound(
      {{"Name", std::string("minecraft:furnace")},
       {"Properties",
        compound({{"lit", std::string("true")}, {"facing", std::string("north")}, {"level", std::int32_t{3}}})}});
  // Several rows feed numbers outside the normal range. Colours 16 and -1 both come out white, as
  // does the small fish's base byte 16, and its pattern byte 9 ends as "6". The horse's 0x0203 has
  // 3 in its low byte, which gives brown; the 2 above it leaves no trace. Cat types -1 and 11 keep
  // the variant already written. Four UUID ints become 32 hex digits in order, so 1, 2, 3, 4 reads
  // 00000001-0000-0002-0000-000300000004, while three ints give the zero uuid. The fifth armour
  // item has no slot and disappears.
  const std::vector<EntityCase> cases{
      {"no data", make_entity("minecraft:zombie"), "entity:zombie", {}},
      {"other namespace", make_entity("other:thing"), "entity:other:thing", {}},
      {"yaw -90",
       make_entity("minecraft:armor_stand", {{"Rotation", floats({-90, 0})}}),
       "entity:armor_stand",
       {{"facing", "east"}}},
      {"yaw 45",
       make_entity("minecraft:armor_stand", {{"Rotation", floats({45})}}),
       "entity:armor_stand",
       {{"facing", "west"}}},
      {"yaw 44.9",
       make_entity("minecraft:armor_stand", {{"Rotation", floats({44.9f})}}),
       "entity:armor_stand",
       {{"facing", "south"}}},
      {"yaw 315",
       make_entity("minecraft:armor_stand", {{"Rotation", floats({315})}}),
       "entity:armor_stand",
       {{"facing", "south"}}},
      {"yaw 540",
       make_entity("minecraft:armor_stand", {{"Rotation", floats({540})}}),
       "entity:armor_stand",
       {{"facing", "north"}}},
      {"yaw as a double",
       make_entity("minecraft:armor_stand", {{"Rotation", list({90.0, 0.0})}}),
       "entity:armor_stand",
       {}},
      {"hung up",
       make_entity("minecraft:item_frame",
                   {{"TileX", std::int32_t{1}}, {"Facing", std::int8_t{1}}, {"Rotation", floats({90})}}),
       "entity:item_frame",
       {{"facing", "up"}}},
      {"hung beyond the six",
       make_entity("minecraft:item_frame",
                   {{"TileX", std::int32_t{1}}, {"Facing", std::int8_t{7}}, {"Rotation", floats({90})}}),
       "entity:item_frame",
       {{"facing", "west"}}},
      {"old facing byte",
       make_entity("minecraft:painting", {{"block_pos", std::int32_t{0}}, {"facing", std::int8_t{2}}}),
       "entity:painting",
       {{"facing", "north"}}},
      {"empty Item, then item",
       make_entity("minecraft:item_frame", {{"Item", compound({})},
                                            {"item", compound({{"id", std::string("minecraft:stone")}})},
                                            {"ItemRotation", std::int8_t{-1}},
                                            {"Invisible", std::int8_t{1}}}),
       "entity:item_frame",
       {{"item", "minecraft:stone"}, {"item_rotation", "-1"}, {"invisible", "true"}}},
      {"colour 0", make_entity("minecraft:sheep", {{"Color", std::int8_t{0}}}), "entity:sheep", {{"color", "white"}}},
      {"colour 16", make_entity("minecraft:sheep", {{"Color", std::int8_t{16}}}), "entity:sheep", {{"color", "white"}}},
      {"colour -1", make_entity("minecraft:sheep", {{"Color", std::int8_t{-1}}}), "entity:sheep", {{"color", "white"}}},
      {"colour 14", make_entity("minecraft:sheep", {{"Color", std::int8_t{14}}}), "entity:sheep", {{"color", "red"}}},
      {"float pose",
       make_entity("minecraft:armor_stand", {{"HeadPose", floats({0.0f, 15.5f, -3.0f})}}),
       "entity:armor_stand",
       {{"HeadPose", "0,15.5,-3"}}},
      {"int pose",
       make_entity("minecraft:armor_stand", {{"HeadPose", list({std::int32_t{0}, std::int32_t{15}})}}),
       "entity:armor_stand",
       {}},
      {"baby and armour",
       make_entity("minecraft:zombie",
                   {{"Age", std::int32_t{-1}},
                    {"ArmorItems", list({compound({{"id", std::string("minecraft:iron_boots")}}), compound({}),
                                         compound({}), compound({{"id", std::string("minecraft:diamond_helmet")}}),
                                         compound({{"id", std::string("minecraft:stone")}})})}}),
       "entity:zombie",
       {{"is_baby", "true"}, {"boots", "minecraft:iron_boots"}, {"helmet", "minecraft:diamond_helmet"}}},
      {"cat 11 keeps the variant",
       make_entity("minecraft:cat", {{"variant", std::string("minecraft:red")}, {"CatType", std::int32_t{11}}}),
       "entity:cat",
       {{"variant", "red"}}},
      {"cat -1 keeps the variant",
       make_entity("minecraft:cat", {{"variant", std::string("minecraft:red")}, {"CatType", std::int32_t{-1}}}),
       "entity:cat",
       {{"variant", "red"}}},
      {"cat 3", make_entity("minecraft:cat", {{"CatType", std::int32_t{3}}}), "entity:cat", {{"variant", "siamese"}}},
      {"horse",
       make_entity("minecraft:horse", {{"Variant", std::int32_t{0x0203}}}),
       "entity:horse",
       {{"variant", "brown"}}},
      {"rabbit 99",
       make_entity("minecraft:rabbit", {{"RabbitType", std::int32_t{99}}}),
       "entity:rabbit",
       {{"variant", "caerbannog"}}},
      {"rabbit 7",
       make_entity("minecraft:rabbit", {{"RabbitType", std::int32_t{7}}}),
       "entity:rabbit",
       {{"variant", "brown"}}},
      {"Toast in JSON",
       make_entity("minecraft:rabbit", {{"CustomName", std::string("{\"text\":\"Toast\"}")}}),
       "entity:rabbit",
       {{"variant", "toast"}}},
      {"Toast with spaces",
       make_entity("minecraft:rabbit", {{"CustomName", std::string(" Toast ")}}),
       "entity:rabbit",
       {{"variant", "toast"}}},
      {"Toast compound",
       make_entity("minecraft:rabbit", {{"CustomName", compound({{"text", std::string("Toast")}})}}),
       "entity:rabbit",
       {{"variant", "toast"}}},
      {"toast in lower case",
       make_entity("minecraft:rabbit", {{"CustomName", std::string("toast")}}),
       "entity:rabbit",
       {}},
      {"large fish",
       make_entity("minecraft:tropical_fish", {{"Variant", bytes(1, 1, 7, 14)}}),
       "entity:tropical_fish",
       {{"size", "large"}, {"pattern", "2"}, {"base_color", "gray"}, {"pattern_color", "red"}}},
      {"small fish",
       make_entity("minecraft:tropical_fish", {{"Variant", bytes(0, 9, 16, 3)}}),
       "entity:tropical_fish",
       {{"size", "small"}, {"pattern", "6"}, {"base_color", "white"}, {"pattern_color", "light_blue"}}},
      {"player without data",
       make_entity("minecraft:player"),
       "entity:player",
       {{"uuid", "00000000-0000-0000-0000-000000000000"}}},
      {"UUID ints",
       make_entity("minecraft:player", {{"UUID", std::vector<std::int32_t>{1, 2, 3, 4}}}),
       "entity:player",
       {{"uuid", "00000001-0000-0002-0000-000300000004"}}},
      {"three UUID ints",
       make_entity("minecraft:mannequin", {{"UUID", std::vector<std::int32_t>{1, 2, 3}}}),
       "entity:mannequin",
       {{"uuid", "00000000-0000-0000-0000-000000000000"}}},
      {"profile first",
       make_entity("minecraft:mannequin", {{"UUID", std::vector<std::int32_t>{1, 2, 3, 4}},
                                           {"profile", compound({{"id", std::vector<std::int32_t>{-1, 0, 0, 10}}})}}),
       "entity:mannequin",
       {{"uuid", "ffffffff-0000-0000-0000-00000000000a"}}},
      {"shown block",
       make_entity("minecraft:minecart", {{"DisplayState", furnace}, {"DisplayOffset", std::int32_t{6}}}),
       "entity:minecart",
       {{"block", "minecraft:furnace[facing=north,lit=true]"}, {"block_offset", "6"}}},
      {"shown block switched off",
       make_entity(
           "minecraft:minecart",
           {{"DisplayState", furnace}, {"CustomDisplayTile", std::int8_t{0}}, {"DisplayOffset", std::int32_t{6}}}),
       "entity:minecart",
       {}},
      {"display entity",
       make_entity(
           "minecraft:text_display",
           {{"text", compound({{"text", std::string("Hi")}, {"color", std::string("red")}, {"bold", std::int8_t{1}}})},
            {"line_width", std::int32_t{200}},
            {"alignment", std::string("left")},
            {"block_state", compound({{"Name", std::string("minecraft:stone")}})}}),
       "entity:text_display",
       {{"text", R"({"bold":1,"color":"red","text":"Hi"})"},
        {"line_width", "200"},
        {"alignment", "left"},
        {"block", "minecraft:stone"}}},
      {"villager and orb",
       make_entity("minecraft:villager", {{"VillagerData", compound({{"type", std::string("minecraft:taiga")},
                                                                     {"profession", std::string("minecraft:farmer")}})},
                                          {"Value", std::int16_t{7}},
                                          {"dangerous", true},
                                          {"ShowBottom", std::int8_t{0}}}),
       "entity:villager",
       {{"biome", "taiga"}, {"profession", "farmer"}, {"value", "7"}, {"dangerous", "true"}, {"show_bottom", "false"}}},
  };
  for (const auto& c : cases) {
    // The checks below do not stop the loop, so one run reports every failing row, each under its
    // own label.
    SCOPED_TRACE(c.what);
    auto block = entity_to_input_block(c.entity);
    EXPECT_EQ(block.name, c.name);
    // Equality of the maps also catches a property that should not be there, which looking up the
    // expected keys one by one would miss.
    EXPECT_EQ(block.properties, c.properties);
  }
}

// Pins the exact text, not just the parsed value, because a text display's "text" property carries
// such a string. Entities share a model when their pseudo-blocks are equal, so the same data has
// to give the same string.
TEST(EntityData, JsonOfEveryKind) {
  using testing::compound;
  // Holds one value for each form the output can take: a signed byte stays a number while a bool
  // stays true, and typed arrays and mixed lists both become plain arrays. NaN has no JSON form
  // and is expected as null. The float is 0.5 because it is exact in binary, so no rounding digits
  // show up in the text.
  const auto value = compound({{"s", std::string("x")},
                               {"b", std::int8_t{-2}},
                               {"f", 0.5f},
                               {"nan", std::numeric_limits<double>::quiet_NaN()},
                               {"yes", true},
                               {"bytes", std::vector<std::int8_t>{1, -1}},
                               {"longs", std::vector<std::int64_t>{5}},
                               {"list", list({std::int16_t{3}, std::string("y")})}});
  // The keys come out in alphabetical order, not in the order given above, and without spaces.
  EXPECT_EQ(nbt_json(value).dump(),
            R"({"b":-2,"bytes":[1,-1],"f":0.5,"list":[3,"y"],"longs":[5],"nan":null,"s":"x","yes":true})");
}

}  // namespace
}  // namespace kelvara::meshing
