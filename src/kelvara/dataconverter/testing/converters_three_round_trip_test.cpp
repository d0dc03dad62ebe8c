// A 1.13 schematic written as a `.litematic`, taken to 1.16 and back through the schematic's own
// conversion and the process registry, each time through the file: the contents arrive in the
// newer layout and come back with only the listed losses.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelvara/dataconverter/testing/litematic_fixture.hpp"

namespace kelvara::dataconverter::testing {
namespace {

using block_state::BlockState;
using universal_schematic::UniversalSchematic;

// Builds the schematic the test below starts from: five blocks in a row along x, four of them with
// block entities, and six entities, all in the layout of data version 1451. The test converts it
// in place up to 2511 and back, and each expected text there is this data seen through one or both
// conversions. Block positions and the order of the put_entity calls therefore matter: lookups go
// by position, entity lists are compared in order, and the loss paths name entities by index. A
// change to a value here needs the matching change in both sets of expectations.
UniversalSchematic made_at_1451() {
  UniversalSchematic schematic("treasure");
  schematic.metadata.data_version = 1451;
  schematic.set_block(0, 0, 0, BlockState("minecraft:chest").with_property("facing", "north"));
  // The item tags cover separate rewrites: numeric enchantment ids, a plain name, a lore line with
  // characters that need escaping, and an item id that is renamed. The helmet's colour has no
  // counterpart to change into, so it must pass through untouched.
  put_block_entity(schematic, "minecraft:chest", {0, 0, 0},
                   R"({CustomName:"Loot & more",Items:[)"
                   R"({Slot:0b,id:"minecraft:diamond_sword",Count:1b,tag:{ench:[{id:16s,lvl:5s},{id:34s,lvl:3s}],)"
                   R"(display:{Name:"Edge",Lore:["Sharp <edge> & 'true'"]}}},)"
                   R"({Slot:1b,id:"minecraft:leather_helmet",Count:1b,tag:{display:{color:16711680}}},)"
                   R"({Slot:2b,id:"minecraft:cactus_green",Count:12b}]})");
  schematic.set_block(1, 0, 0, BlockState("minecraft:command_block").with_property("facing", "up"));
  // The quotes inside the name must be escaped once the name becomes JSON text, and unescaped on
  // the way back. Command is plain text at both versions and must not be wrapped.
  put_block_entity(schematic, "minecraft:command_block", {1, 0, 0},
                   R"({CustomName:"say \"hi\"",Command:"say hi",auto:0b})");
  schematic.set_block(2, 0, 0, BlockState("minecraft:furnace").with_property("facing", "east"));
  // The recipes are numbered pairs of location and amount with a separate size, which the newer
  // layout replaces by a single map from recipe to amount.
  put_block_entity(schematic, "minecraft:furnace", {2, 0, 0},
                   R"({Items:[{Slot:0b,id:"minecraft:iron_ore",Count:3b}],RecipesUsedSize:2,)"
                   R"(RecipeLocation0:"minecraft:glass",RecipeAmount0:4,RecipeLocation1:"minecraft:iron_ingot",)"
                   R"(RecipeAmount1:9})");
  // The block is named bee_hive while its block entity is already called beehive, so only the
  // palette entry is renamed by the conversions.
  schematic.set_block(3, 0, 0, BlockState("minecraft:bee_hive").with_property("honey_level", "5"));
  put_block_entity(schematic, "minecraft:beehive", {3, 0, 0},
                   R"({Bees:[{EntityData:{id:"minecraft:bee",CustomName:"Buzz"},TicksInHive:20}]})");
  // Sides are booleans here and become low or none: north=true turns into north=low, south=false
  // into south=none. The up and waterlogged properties stay boolean.
  schematic.set_block(4, 0, 0,
                      BlockState("minecraft:cobblestone_wall")
                          .with_property("north", "true")
                          .with_property("south", "false")
                          .with_property("east", "true")
                          .with_property("west", "false")
                          .with_property("up", "true")
                          .with_property("waterlogged", "false"));
  put_entity(schematic, "minecraft:item_frame",
             R"({Facing:0b,Item:{id:"minecraft:compass",Count:1b},TileX:0,TileY:1,TileZ:0})");
  put_entity(schematic, "minecraft:painting", R"({Facing:1b,Motive:"Kebab",TileX:0,TileY:2,TileZ:0})");
  // The owner is stored as two 64-bit halves, which become four 32-bit ints, high word first: 1L
  // and 2L give 0,1,0,2.
  put_entity(schematic, "minecraft:trident",
             R"({Trident:{id:"minecraft:trident",Count:1b,tag:{ench:[{id:65s,lvl:3s}]}},)"
             R"(OwnerUUIDMost:1L,OwnerUUIDLeast:2L,pickup:1b})");
  put_entity(
      schematic, "minecraft:villager",
      R"({Profession:2,Career:1,CareerLevel:2,Offers:{Recipes:[)"
      R"({buy:{id:"minecraft:rotten_flesh",Count:32b},sell:{id:"minecraft:emerald",Count:1b},uses:0,maxUses:7},)"
      R"({buy:{id:"minecraft:gold_ingot",Count:8b},sell:{id:"minecraft:emerald",Count:1b},uses:1,maxUses:7}]}})");
  // CatType 2 makes this ocelot a cat after the upgrade. Its owner is a UUID in string form, which
  // stays a string at both versions, unlike the trident's and the arrow's.
  put_entity(schematic, "minecraft:ocelot",
             R"({CatType:2,OwnerUUID:"0000000a-0000-0001-0000-000000000002",Sitting:1b})");
  // Negative halves check the sign handling of the split: -1L has all bits set and gives -1,-1,
  // while -2L differs only in its low word and gives -1,-2.
  put_entity(schematic, "minecraft:arrow", R"({OwnerUUIDMost:-1L,OwnerUUIDLeast:-2L,pickup:1b,damage:2.0d})");
  return through_file(schematic);
}

TEST(ConvertersThreeRoundTrip, From1451To2511AndBack) {
  UniversalSchematic schematic = made_at_1451();
  // An assertion rather than an expectation, because the conversion starts from this version and
  // nothing after it would mean much if the file had not kept it.
  ASSERT_EQ(schematic.metadata.data_version, 1451);

  // The conversion changes the schematic in place and returns the losses it reports; going up,
  // there must be none.
  EXPECT_TRUE(schematic.convert_to_data_version(2511).empty());
  // Reloading before the checks means they describe what the file holds, and the downgrade later
  // starts from the reloaded data.
  schematic = through_file(schematic);
  EXPECT_EQ(schematic.metadata.data_version, 2511);
  // The palette is searched for single entries, so its order and its other entries do not matter.
  // Each text lists the properties alphabetically, not in the order they were set.
  const auto upgraded = palette_texts(schematic);
  EXPECT_NE(std::ranges::find(upgraded, "minecraft:beehive honey_level=5"), upgraded.end());
  EXPECT_NE(std::ranges::find(upgraded,
                              "minecraft:cobblestone_wall east=low north=low south=none up=true "
                              "waterlogged=false west=none"),
            upgraded.end());
  EXPECT_EQ(
      block_entity_text(schematic, {0, 0, 0}),
      "minecraft:chest " + text_of(R"({CustomName:'{"text":"Loot & more"}',Items:[)"
                                   R"({Slot:0b,id:"minecraft:diamond_sword",Count:1b,tag:{Enchantments:[)"
                                   R"({id:"minecraft:sharpness",lvl:5s},{id:"minecraft:unbreaking",lvl:3s}],)"
                                   R"(display:{Name:'{"text":"Edge"}',)"
                                   R"(Lore:['{"text":"Sharp \\u003cedge\\u003e \\u0026 \\u0027true\\u0027"}']}}},)"
                                   R"({Slot:1b,id:"minecraft:leather_helmet",Count:1b,tag:{display:{color:16711680}}},)"
                                   R"({Slot:2b,id:"minecraft:green_dye",Count:12b}]})"));
  EXPECT_EQ(block_entity_text(schematic, {1, 0, 0}),
            "minecraft:command_block " + text_of(R"({CustomName:'{"text":"say \\"hi\\""}',Command:"say hi",auto:0b})"));
  EXPECT_EQ(block_entity_text(schematic, {2, 0, 0}),
            "minecraft:furnace " + text_of(R"({Items:[{Slot:0b,id:"minecraft:iron_ore",Count:3b}],)"
                                           R"(RecipesUsed:{"minecraft:iron_ingot":9}})"));
  // The bee's name is converted although the bee sits inside a block entity's list, so the
  // conversion has to reach nested entities too.
  EXPECT_EQ(block_entity_text(schematic, {3, 0, 0}),
            "minecraft:beehive " +
                text_of(R"({Bees:[{EntityData:{id:"minecraft:bee",CustomName:'{"text":"Buzz"}'},TicksInHive:20}]})"));
  // The whole list is compared, so a missing, extra or reordered entity fails. The item frame's
  // Facing goes from 0 to 3 while the painting's stays 1, and the villager gains an Xp of 10 that
  // the input did not have.
  EXPECT_EQ(
      entity_texts(schematic),
      (std::vector<std::string>{
          "minecraft:item_frame " +
              text_of(R"({Facing:3b,Item:{id:"minecraft:compass",Count:1b},TileX:0,TileY:1,TileZ:0})"),
          "minecraft:painting " + text_of(R"({Facing:1b,Motive:"minecraft:kebab",TileX:0,TileY:2,TileZ:0})"),
          "minecraft:trident " +
              text_of(
                  R"({Trident:{id:"minecraft:trident",Count:1b,tag:{Enchantments:[{id:"minecraft:loyalty",lvl:3s}]}},)"
                  R"(OwnerUUID:[I;0,1,0,2],pickup:1b})"),
          "minecraft:villager " +
              text_of(
                  R"({VillagerData:{type:"minecraft:plains",profession:"minecraft:cleric",level:2},Xp:10,)"
                  R"(Offers:{Recipes:[)"
                  R"({buy:{id:"minecraft:rotten_flesh",Count:32b},sell:{id:"minecraft:emerald",Count:1b},uses:0,maxUses:7},)"
                  R"({buy:{id:"minecraft:gold_ingot",Count:8b},sell:{id:"minecraft:emerald",Count:1b},uses:1,maxUses:7}]}})"),
          "minecraft:cat " + text_of(R"({CatType:2,OwnerUUID:"0000000a-0000-0001-0000-000000000002",Sitting:1b})"),
          "minecraft:arrow " + text_of(R"({OwnerUUID:[I;-1,-1,-1,-2],pickup:1b,damage:2.0d})"),
      }));

  // The losses are kept until the end of the test, where the full list is compared in order.
  // Indexes in their paths count from zero in the entity list, so entity[1] is the painting and
  // entity[3] the villager.
  const auto losses = schematic.convert_to_data_version(1451);
  schematic = through_file(schematic);
  EXPECT_EQ(schematic.metadata.data_version, 1451);
  const auto downgraded = palette_texts(schematic);
  EXPECT_NE(std::ranges::find(downgraded, "minecraft:bee_hive honey_level=5"), downgraded.end());
  // The sides return to booleans, low as true and none as false, which restores the wall exactly.
  EXPECT_NE(std::ranges::find(downgraded,
                              "minecraft:cobblestone_wall east=true north=true south=false up=true "
                              "waterlogged=false west=false"),
            downgraded.end());
  // Enchantment numbers come back as ints; the pair at index 0 of the furnace was never kept.
  EXPECT_EQ(block_entity_text(schematic, {0, 0, 0}),
            "minecraft:chest " +
                text_of(R"({CustomName:"Loot & more",Items:[)"
                        R"({Slot:0b,id:"minecraft:diamond_sword",Count:1b,tag:{ench:[{id:16,lvl:5s},{id:34,lvl:3s}],)"
                        R"(display:{Name:"Edge",Lore:["Sharp <edge> & 'true'"]}}},)"
                        R"({Slot:1b,id:"minecraft:leather_helmet",Count:1b,tag:{display:{color:16711680}}},)"
                        R"({Slot:2b,id:"minecraft:cactus_green",Count:12b}]})"));
  EXPECT_EQ(block_entity_text(schematic, {1, 0, 0}),
            "minecraft:command_block " + text_of(R"({CustomName:"say \"hi\"",Command:"say hi",auto:0b})"));
  // The one remaining recipe is written at index 1, so the size is 2 although there is only one
  // pair.
  EXPECT_EQ(block_entity_text(schematic, {2, 0, 0}),
            "minecraft:furnace " + text_of(R"({Items:[{Slot:0b,id:"minecraft:iron_ore",Count:3b}],RecipesUsedSize:2,)"
                                           R"(RecipeLocation1:"minecraft:iron_ingot",RecipeAmount1:9})"));
  EXPECT_EQ(
      block_entity_text(schematic, {3, 0, 0}),
      "minecraft:beehive " + text_of(R"({Bees:[{EntityData:{id:"minecraft:bee",CustomName:"Buzz"},TicksInHive:20}]})"));
  // The painting's motive comes back in lower case; the villager keeps the experience its trades
  // gave it and takes its profession's first career.
  EXPECT_EQ(
      entity_texts(schematic),
      (std::vector<std::string>{
          "minecraft:item_frame " +
              text_of(R"({Facing:0b,Item:{id:"minecraft:compass",Count:1b},TileX:0,TileY:1,TileZ:0})"),
          "minecraft:painting " + text_of(R"({Facing:1b,Motive:"kebab",TileX:0,TileY:2,TileZ:0})"),
          "minecraft:trident " + text_of(R"({Trident:{id:"minecraft:trident",Count:1b,tag:{ench:[{id:65,lvl:3s}]}},)"
                                         R"(OwnerUUIDMost:1L,OwnerUUIDLeast:2L,pickup:1b})"),
          "minecraft:villager " +
              text_of(
                  R"({Profession:2,Career:0,CareerLevel:2,Xp:10,Offers:{Recipes:[)"
                  R"({buy:{id:"minecraft:rotten_flesh",Count:32b},sell:{id:"minecraft:emerald",Count:1b},uses:0,maxUses:7},)"
                  R"({buy:{id:"minecraft:gold_ingot",Count:8b},sell:{id:"minecraft:emerald",Count:1b},uses:1,maxUses:7}]}})"),
          "minecraft:ocelot " + text_of(R"({CatType:2,OwnerUUID:"0000000a-0000-0001-0000-000000000002",Sitting:1b})"),
          "minecraft:arrow " + text_of(R"({OwnerUUIDMost:-1L,OwnerUUIDLeast:-2L,pickup:1b,damage:2.0d})"),
      }));
  std::vector<std::string> got;
  for (const auto& l : losses) got.push_back(describe(as_expected(l)));
  EXPECT_EQ(got, (std::vector<std::string>{
                     "rename_ambiguous 1 1460 | entity[1] minecraft:painting | painting Motive was lowercased by "
                     "V1460; original CamelCase casing cannot be recovered",
                     "rename_ambiguous 1 1918 | entity[3] minecraft:villager | VillagerData.profession collapses "
                     "multiple Career values; restoring canonical Career",
                 }));
}

}  // namespace
}  // namespace kelvara::dataconverter::testing
