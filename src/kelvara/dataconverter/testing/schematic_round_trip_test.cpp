// A 1.9 schematic written as a `.litematic`, taken to 1.10 and back through the schematic's own
// conversion and the process registry, each time through the file: the contents arrive in the
// newer layout and come back with only the listed losses.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelvara/dataconverter/testing/litematic_fixture.hpp"

namespace kelvara::dataconverter::testing {
namespace {

using universal_schematic::UniversalSchematic;

TEST(SchematicRoundTrip, From99To502AndBack) {
  UniversalSchematic schematic("legacy");
  schematic.metadata.data_version = 99;
  schematic.set_block(0, 0, 0, block_state::BlockState("minecraft:chest"));
  // Ids are numeric shorts and the book page is plain text, so the upgrade has to both name the
  // items and wrap the page.
  put_block_entity(schematic, "Chest", {0, 0, 0},
                   R"({Items:[{Slot:0b,id:1s,Count:3b},{Slot:1b,id:387s,Count:1b,tag:{pages:["hello"],title:"T"}},)"
                   R"({Slot:2b,id:262s,Count:16b}]})");
  put_block_entity(schematic, "MobSpawner", {1, 0, 0}, R"({EntityId:"Zombie",Delay:20s})");
  put_entity(schematic, "TippedArrow", R"({inGround:1b})");
  put_entity(schematic, "Zombie", R"({IsVillager:1b,VillagerProfession:2})");
  put_entity(schematic, "EntityHorse", R"({Saddle:1b,Tame:1b})");
  // The rider holds its vehicle under Riding here; the newer layout nests them the other way
  // round.
  put_entity(schematic, "Skeleton", R"({Riding:{id:"Minecart",Type:0}})");
  schematic = through_file(schematic);
  // A fatal check, because the conversions that follow would mean nothing if the file did not keep
  // the starting version.
  ASSERT_EQ(schematic.metadata.data_version, 99);

  EXPECT_TRUE(schematic.convert_to_data_version(502).empty());
  schematic = through_file(schematic);
  EXPECT_EQ(schematic.metadata.data_version, 502);
  // Numeric ids 1, 387 and 262 become stone, written_book and arrow, and the page hello becomes
  // the JSON text {"text":"hello"}.
  EXPECT_EQ(
      block_entity_text(schematic, {0, 0, 0}),
      "Chest " + text_of(R"({Items:[{Slot:0b,id:"minecraft:stone",Count:3b},)"
                         R"({Slot:1b,id:"minecraft:written_book",Count:1b,tag:{pages:['{"text":"hello"}'],title:"T"}},)"
                         R"({Slot:2b,id:"minecraft:arrow",Count:16b}]})"));
  // The plain EntityId string moves to the id inside SpawnData.
  EXPECT_EQ(block_entity_text(schematic, {1, 0, 0}), "MobSpawner " + text_of(R"({SpawnData:{id:"Zombie"},Delay:20s})"));
  // IsVillager with profession 2 becomes ZombieType:2 while VillagerProfession stays, and the
  // saddle flag becomes a whole saddle item. The minecart of Type 0 becomes a MinecartRideable
  // root with the skeleton as passenger, so there are still four entities in the same order.
  EXPECT_EQ(entity_texts(schematic),
            (std::vector<std::string>{
                "Arrow " + text_of(R"({inGround:1b})"),
                "Zombie " + text_of(R"({VillagerProfession:2,ZombieType:2})"),
                "EntityHorse " + text_of(R"({SaddleItem:{id:"minecraft:saddle",Count:1b,Damage:0s},Tame:1b})"),
                "MinecartRideable " + text_of(R"({Passengers:[{id:"Skeleton"}]})"),
            }));

  // The results below are compared with literals and not with a saved copy of the input, because
  // this trip does not restore every field exactly.
  const auto losses = schematic.convert_to_data_version(99);
  schematic = through_file(schematic);
  EXPECT_EQ(schematic.metadata.data_version, 99);
  // Ids come back as ints, the spawner keeps its emptied spawn data, and the arrow stays an arrow.
  EXPECT_EQ(
      block_entity_text(schematic, {0, 0, 0}),
      "Chest " + text_of(R"({Items:[{Slot:0b,id:1,Count:3b},{Slot:1b,id:387,Count:1b,tag:{pages:["hello"],title:"T"}},)"
                         R"({Slot:2b,id:262,Count:16b}]})"));
  EXPECT_EQ(block_entity_text(schematic, {1, 0, 0}),
            "MobSpawner " + text_of(R"({EntityId:"Zombie",SpawnData:{},Delay:20s})"));
  // ZombieType folds back into IsVillager:1b, the saddle item into its flag, and the skeleton is
  // the root again with the minecart under Riding.
  EXPECT_EQ(entity_texts(schematic), (std::vector<std::string>{
                                         "Arrow " + text_of(R"({inGround:1b})"),
                                         "Zombie " + text_of(R"({IsVillager:1b,VillagerProfession:2})"),
                                         "EntityHorse " + text_of(R"({Saddle:1b,Tame:1b})"),
                                         "Skeleton " + text_of(R"({Riding:{id:"Minecart",Type:0}})"),
                                     }));
  // The losses are compared in the order the conversion reports them, without sorting.
  std::vector<std::string> got;
  for (const auto& l : losses) got.push_back(describe(as_expected(l)));
  // The only loss is the page: once it is {"text":"hello"}, it could have been raw text or JSON
  // from the start. The downgrade restores the raw form and reports the guess.
  EXPECT_EQ(got, (std::vector<std::string>{
                     "fingerprint_collapse 1 165 | block_entity Chest @ (0, 0, 0) > Items[1] | written_book page: "
                     "single text component could be raw text or an original JSON component; restoring raw text",
                 }));
}

}  // namespace
}  // namespace kelvara::dataconverter::testing
