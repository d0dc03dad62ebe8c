// A 1.12 schematic written as a `.litematic`, taken across the flattening to 1.13 and back through
// the schematic's own conversion, each time through the file.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelvara/dataconverter/flattening.hpp"
#include "kelvara/dataconverter/testing/litematic_fixture.hpp"

namespace kelvara::dataconverter::testing {
namespace {

using block_state::BlockState;
using universal_schematic::UniversalSchematic;

// Builds a schematic of old blocks, block entities and entities, converts it up and then down, and
// compares each stage as text. The schematic passes through the file before the first conversion
// and again after each one, so every expectation is about data the reader gave back, not about
// objects still in memory. Expected data is parsed and printed by the same helpers as the actual
// data, which leaves the SNBT layout of the literals irrelevant. The second test drives the
// numeric block table by the same route, one block entity per row, upwards only.
TEST(FlatteningRoundTrip, From1343To1631AndBack) {
  UniversalSchematic schematic("legacy");
  schematic.metadata.data_version = 1343;
  schematic.set_block(0, 0, 0, BlockState("minecraft:stone").with_property("variant", "granite"));
  schematic.set_block(1, 0, 0, BlockState("minecraft:log").with_property("axis", "y").with_property("variant", "oak"));
  schematic.set_block(2, 0, 0, BlockState("minecraft:piston_extension").with_property("facing", "down").with_property("type", "normal"));
  // The pair 1 and 1 is the numeric form of granite, the same state as the stone block with
  // variant=granite placed above, so the palette and the block entity reach minecraft:granite by
  // two different lookups.
  put_block_entity(schematic, "minecraft:piston", {2, 0, 0}, R"({blockId:1,blockData:1,progress:0.5f})");
  put_entity(schematic, "minecraft:falling_block", R"({Block:"minecraft:stone",Data:1b,Time:3})");
  schematic.set_block(3, 0, 0, BlockState("minecraft:chest").with_property("facing", "north"));
  // Wool takes its new name from its damage, 14 giving red_wool, while the spawn egg takes its
  // name from the EntityTag id. The egg's Damage:0s therefore carries nothing into the new form,
  // which matters for the losses at the end.
  put_block_entity(schematic, "minecraft:chest", {3, 0, 0},
                   R"({Items:[{Slot:0b,id:"minecraft:wool",Count:1b,Damage:14s},)"
                   R"({Slot:1b,id:"minecraft:spawn_egg",Count:1b,Damage:0s,tag:{EntityTag:{id:"minecraft:cow"}}}]})");
  schematic.set_block(4, 0, 0, BlockState("minecraft:jukebox").with_property("has_record", "true"));
  put_block_entity(schematic, "minecraft:jukebox", {4, 0, 0}, R"({Record:2260})");
  schematic.set_block(5, 0, 0, BlockState("minecraft:standing_banner").with_property("rotation", "0"));
  // Banner colours are numbered in reverse after the flattening, new = 15 - old: Base 1 becomes
  // 14, Color 14 becomes 1 and Color 0 becomes 15. The same subtraction undoes it on the way down.
  put_block_entity(schematic, "minecraft:banner", {5, 0, 0},
                   R"({Base:1,Patterns:[{Pattern:"bs",Color:14},{Pattern:"cr",Color:0}]})");
  // These stacks sit inside Offers.Recipes, so they change only if the converter walks into trades
  // as well as into plain item lists.
  put_entity(schematic, "minecraft:villager",
             R"({Profession:0,Offers:{Recipes:[{buy:{id:"minecraft:wool",Count:8b,Damage:14s},)"
             R"(sell:{id:"minecraft:emerald",Count:1b,Damage:0s},uses:0,maxUses:7}]}})");
  schematic = through_file(schematic);

  EXPECT_TRUE(schematic.convert_to_data_version(1631).empty());
  schematic = through_file(schematic);
  EXPECT_EQ(schematic.metadata.data_version, 1631);
  // Kept in a named variable because find and end() must refer to the same vector. Two entries are
  // looked up instead of the whole palette being compared, so the new forms of the other blocks
  // are not pinned here.
  const auto upgraded = palette_texts(schematic);
  EXPECT_NE(std::ranges::find(upgraded, "minecraft:granite"), upgraded.end());
  EXPECT_NE(std::ranges::find(upgraded, "minecraft:oak_log axis=y"), upgraded.end());
  EXPECT_EQ(block_entity_text(schematic, {2, 0, 0}),
            "minecraft:piston " + text_of(R"({blockState:{Name:"minecraft:granite"},progress:0.5f})"));
  EXPECT_EQ(block_entity_text(schematic, {3, 0, 0}),
            "minecraft:chest " + text_of(R"({Items:[{Slot:0b,id:"minecraft:red_wool",Count:1b},)"
                                         R"({Slot:1b,id:"minecraft:cow_spawn_egg",Count:1b,)"
                                         R"(tag:{EntityTag:{id:"minecraft:cow"}}}]})"));
  EXPECT_EQ(block_entity_text(schematic, {4, 0, 0}),
            "minecraft:jukebox " + text_of(R"({RecordItem:{id:"minecraft:music_disc_far",Count:1b}})"));
  EXPECT_EQ(block_entity_text(schematic, {5, 0, 0}),
            "minecraft:banner " + text_of(R"({Base:14,Patterns:[{Pattern:"bs",Color:1},{Pattern:"cr",Color:15}]})"));
  // The whole vector is compared, so the entities must also keep their number and their insertion
  // order; the loss paths below rely on that order for entity[1].
  EXPECT_EQ(entity_texts(schematic),
            (std::vector<std::string>{
                "minecraft:falling_block " + text_of(R"({BlockState:{Name:"minecraft:granite"},Time:3})"),
                "minecraft:villager " +
                    text_of(R"({Profession:0,Offers:{Recipes:[{buy:{id:"minecraft:red_wool",Count:8b},)"
                            R"(sell:{id:"minecraft:emerald",Count:1b},uses:0,maxUses:7}]}})"),
            }));

  const auto losses = schematic.convert_to_data_version(1343);
  schematic = through_file(schematic);
  EXPECT_EQ(schematic.metadata.data_version, 1343);
  const auto downgraded = palette_texts(schematic);
  EXPECT_NE(std::ranges::find(downgraded, "minecraft:stone variant=granite"), downgraded.end());
  EXPECT_NE(std::ranges::find(downgraded, "minecraft:log axis=y variant=oak"), downgraded.end());
  EXPECT_EQ(block_entity_text(schematic, {2, 0, 0}),
            "minecraft:piston " + text_of(R"({blockId:1,blockData:1,progress:0.5f})"));
  EXPECT_EQ(block_entity_text(schematic, {3, 0, 0}),
            "minecraft:chest " + text_of(R"({Items:[{Slot:0b,id:"minecraft:wool",Count:1b,Damage:14s},)"
                                         R"({Slot:1b,id:"minecraft:spawn_egg",Count:1b,Damage:0s,)"
                                         R"(tag:{EntityTag:{id:"minecraft:cow"}}}]})"));
  EXPECT_EQ(block_entity_text(schematic, {4, 0, 0}), "minecraft:jukebox " + text_of(R"({Record:2260})"));
  EXPECT_EQ(block_entity_text(schematic, {5, 0, 0}),
            "minecraft:banner " + text_of(R"({Base:1,Patterns:[{Pattern:"bs",Color:14},{Pattern:"cr",Color:0}]})"));
  // Data went in as the byte 1b and comes back as the int 1; the value is the same and no loss is
  // listed for the change of type.
  EXPECT_EQ(entity_texts(schematic),
            (std::vector<std::string>{
                "minecraft:falling_block " + text_of(R"({Block:"minecraft:stone",Data:1,Time:3})"),
                "minecraft:villager " +
                    text_of(R"({Profession:0,Offers:{Recipes:[{buy:{id:"minecraft:wool",Count:8b,Damage:14s},)"
                            R"(sell:{id:"minecraft:emerald",Count:1b,Damage:0s},uses:0,maxUses:7}]}})"),
            }));
  std::vector<std::string> got;
  got.reserve(losses.size());
  for (const auto& l : losses) got.push_back(describe(as_expected(l)));
  // Items the item tables do not name go back with the damage 0 they had, reported as restored.
  const std::string damage = ": restored legacy Damage=0; any nonzero pre-1.13 Damage value is unrecoverable";
  // Compared unsorted, so block entity losses must come before entity losses. One block entity
  // contributes, so the visiting order among block entities has no effect. The wool stacks are
  // absent because red_wool leads back to damage 14 exactly.
  EXPECT_EQ(got, (std::vector<std::string>{
                     "item_flattening_damage 1 1451 | block_entity minecraft:chest @ (3, 0, 0) > Items[1] | "
                     "minecraft:spawn_egg" + damage,
                     "item_flattening_damage 1 1451 | entity[1] minecraft:villager > Recipes[0] > sell | "
                     "minecraft:emerald" + damage,
                 }));
}

// Every numeric id of the generated tables, held by a moving piston in the file, comes up as the
// state its row names.
TEST(FlatteningRoundTrip, EveryNumericIdOfTheTablesComesUpThroughTheFile) {
  // A row's id packs the block number above the lowest four bits, which hold the data value: id 35
  // splits into blockId 2 and blockData 3.
  const auto rows = flattening::block_rows();
  UniversalSchematic schematic("legacy");
  schematic.metadata.data_version = 1343;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Lays the rows out 64 to a line along x, so row 130 lands at (2, 0, 2). No two rows share a
    // position, and the checking loop must use the same formula to find its row again.
    const bounding_box::IVec3 at{static_cast<std::int32_t>(i % 64), 0, static_cast<std::int32_t>(i / 64)};
    schematic.set_block(at.x, at.y, at.z, BlockState("minecraft:piston_extension").with_property("facing", "down").with_property("type", "normal"));
    put_block_entity(schematic, "minecraft:piston", at,
                     "{blockId:" + std::to_string(rows[i].id >> 4) + ",blockData:" + std::to_string(rows[i].id & 15) +
                         "}");
  }
  schematic = through_file(schematic);
  // Stopping at 1451 keeps the changes of later versions out of the comparison, so the result can
  // be held directly against the table's own states.
  EXPECT_TRUE(schematic.convert_to_data_version(1451).empty());
  schematic = through_file(schematic);
  std::size_t converted = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const bounding_box::IVec3 at{static_cast<std::int32_t>(i % 64), 0, static_cast<std::int32_t>(i / 64)};
    nbt::NbtMap want;
    want.set_map("blockState", rows[i].flat.to_nbt());
    const auto got = block_entity_text(schematic, at);
    EXPECT_EQ(got, "minecraft:piston " + describe(want)) << "row " << rows[i].id;
    // EXPECT_EQ does not stop the loop, so each bad row is reported with its id and the count then
    // shows how many rows came through.
    converted += got == "minecraft:piston " + describe(want) ? 1 : 0;
  }
  EXPECT_EQ(converted, rows.size());
}

}  // namespace
}  // namespace kelvara::dataconverter::testing
