// A 1.19.3 schematic written as a `.litematic`, taken to 1.20.5 (data version 3814) and back through
// the schematic's own conversion and the process registry, each time through the file. On the way
// up every block entity and entity takes its newer form; at 3814 the sign gets back-side text and
// the wolf body armour, as a newer game would write them; the way down gives exactly the losses
// the older format cannot hold, under the paths of what held them.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "kelvara/dataconverter/testing/litematic_fixture.hpp"

namespace kelvara::dataconverter::testing {
namespace {

using universal_schematic::UniversalSchematic;

// Runs one schematic up and down again, with an edit in between that the older format cannot fully
// express. The schematic as first read from the file is kept as a copy, and much of the way down
// is checked against that copy instead of against literals. The edit is made after the upgrade
// because it needs the back_text compound which the upgrade creates. Entities are addressed by
// position, so their insertion order is part of the test. This constant, quotes included, is the
// SNBT string for an empty sign line.
constexpr std::string_view kEmpty = R"('{"text":""}')";

// Expands a capital E into the empty-line string, so Text2:E becomes Text2:'{"text":""}'. The
// search resumes behind the inserted text. It knows nothing of SNBT structure: a capital E inside
// a key or value, as in EntityTag, would be replaced too, so only templates without one may be
// passed.
std::string with_empty(std::string_view text) {
  std::string out(text);
  for (auto at = out.find('E'); at != std::string::npos; at = out.find('E', at + kEmpty.size()))
    out.replace(at, 1, kEmpty);
  return out;
}

// Lays seven blocks along x. Positions 0 to 5 are the ones the test gives block entities, so the
// coordinates here and there must stay in step. The grass at 6 has no block entity and covers the
// plain block rename to short_grass.
void put_common(UniversalSchematic& schematic) {
  schematic.set_block(0, 0, 0, block_state::BlockState("minecraft:oak_sign"));
  schematic.set_block(1, 0, 0, block_state::BlockState("minecraft:suspicious_sand"));
  schematic.set_block(2, 0, 0, block_state::BlockState("minecraft:decorated_pot"));
  schematic.set_block(3, 0, 0, block_state::BlockState("minecraft:crafter"));
  schematic.set_block(4, 0, 0, block_state::BlockState("minecraft:chest"));
  schematic.set_block(5, 0, 0, block_state::BlockState("minecraft:trial_spawner"));
  schematic.set_block(6, 0, 0, block_state::BlockState("minecraft:grass"));
}

TEST(SchematicRoundTrip, From3204To3814AndBack) {
  // Block entities are visited in no fixed order, so the losses are compared sorted.
  UniversalSchematic schematic("trails");
  schematic.metadata.data_version = 3204;
  put_common(schematic);
  // Text lines count from 1 but filtered lines from 0, so FilteredText0 belongs to Text1. A single
  // filtered line is given on purpose: the upgrade has to fill the list up to four, and the way
  // down then writes all four keys.
  put_block_entity(schematic, "minecraft:sign", {0, 0, 0},
                   with_empty(R"({Text1:'{"text":"front"}',Text2:E,Text3:E,Text4:E,)"
                              R"(FilteredText0:'{"text":"f****"}',Color:"blue",GlowingText:1b})"));
  // Three changes meet here: the block entity id, the item inside it, and the loot keys, whose
  // seed must stay the long 7L.
  put_block_entity(schematic, "minecraft:suspicious_sand", {1, 0, 0},
                   R"({item:{id:"minecraft:scute",Count:1b},loot_table:"minecraft:archaeology/desert_pyramid",)"
                   R"(loot_table_seed:7L})");
  put_block_entity(schematic, "minecraft:decorated_pot", {2, 0, 0},
                   R"({shards:["minecraft:pottery_shard_archer","minecraft:brick","minecraft:pottery_shard_skull",)"
                   R"("minecraft:brick"]})");
  put_block_entity(schematic, "minecraft:crafter", {3, 0, 0},
                   R"({Items:[{Slot:0b,id:"minecraft:grass",Count:2b}],crafting_ticks_remaining:0})");
  // Slot 0 has an egg whose name disagrees with its EntityTag: the tag wins on the way up and
  // gives cow_spawn_egg, yet pig_spawn_egg is expected back. In slot 1 the effect id 19 becomes
  // minecraft:poison, also in the nested HiddenEffect, and the timestamp 500 less the Duration 100
  // gives ticks_active 400. In slot 2 the X, Y, Z compound becomes an int array.
  put_block_entity(schematic, "minecraft:chest", {4, 0, 0},
                   R"({Items:[{Slot:0b,id:"minecraft:pig_spawn_egg",Count:1b,tag:{EntityTag:{id:"minecraft:cow"}}},)"
                   R"({Slot:1b,id:"minecraft:potion",Count:1b,tag:{Potion:"minecraft:water",CustomPotionEffects:[)"
                   R"({Id:19b,Duration:100,Amplifier:0b,FactorCalculationData:{effect_changed_timestamp:500,)"
                   R"(padding_duration:20},HiddenEffect:{Id:19b,Duration:40,Amplifier:1b}}]}},)"
                   R"({Slot:2b,id:"minecraft:compass",Count:1b,tag:{LodestonePos:{X:1,Y:2,Z:3},)"
                   R"(LodestoneDimension:"minecraft:overworld",LodestoneTracked:1b}}]})");
  // The wolf and the tnt are entities stored inside a block entity, one under spawn_data and one
  // under spawn_potentials, so both places must be walked for their data to change.
  put_block_entity(schematic, "minecraft:trial_spawner", {5, 0, 0},
                   R"({spawn_data:{entity:{id:"minecraft:wolf",Attributes:[{Name:"minecraft:generic.max_health",)"
                   R"(Base:20.0d}],Health:20.0f}},spawn_potentials:[{data:{entity:{id:"minecraft:tnt",Fuse:40s}},)"
                   R"(weight:1}]})");
  put_entity(schematic, "minecraft:text_display", R"({text:'{"text":"Hello"}',billboard:"center"})");
  put_entity(schematic, "minecraft:block_display", R"({block_state:{Name:"minecraft:grass"}})");
  // The armour moves to body_armor_item and gains a drop chance of 2.0f, while SaddleItem and the
  // ArmorItems list stay where they are at this version.
  put_entity(schematic, "minecraft:horse",
             R"({Attributes:[{Name:"minecraft:horse.jump_strength",Base:0.7d},{Name:"minecraft:generic.max_health",)"
             R"(Base:22.0d}],ArmorItem:{id:"minecraft:iron_horse_armor",Count:1b},)"
             R"(SaddleItem:{id:"minecraft:saddle",Count:1b},ArmorItems:[{},{},{},{}],)"
             R"(ArmorDropChances:[0.085f,0.085f,0.085f,0.085f],Tame:1b})");
  // The wolf's maximum health and its current health both double from 20 to 40 on the way up, and
  // the leash position becomes an int array.
  put_entity(schematic, "minecraft:wolf",
             R"({Attributes:[{Name:"minecraft:generic.max_health",Base:20.0d}],Health:20.0f,)"
             R"(Leash:{X:1,Y:2,Z:3}})");
  // The upgrade shifts the llama's slots down by two, so 2 and 4 become 0 and 2, and the way down
  // must add the two back.
  put_entity(schematic, "minecraft:llama",
             R"({ChestedHorse:1b,Strength:3,DecorItem:{id:"minecraft:red_carpet",Count:1b},)"
             R"(Items:[{Slot:2b,id:"minecraft:grass",Count:1b},{Slot:4b,id:"minecraft:scute",Count:3b}]})");
  schematic = through_file(schematic);
  // The copy is taken after the file pass and before the conversion, which changes the schematic
  // in place. It therefore holds what the reader produces at 3204, a fair match for what comes
  // back later.
  const UniversalSchematic original = schematic;

  EXPECT_TRUE(schematic.convert_to_data_version(3814).empty());
  schematic = through_file(schematic);
  EXPECT_EQ(schematic.metadata.data_version, 3814);
  EXPECT_EQ(schematic.get_block(6, 0, 0)->name, "minecraft:short_grass");
  // The old sign had no back side, so the upgrade supplies one with four empty lines, black and
  // not glowing, and marks the sign as not waxed.
  EXPECT_EQ(
      block_entity_text(schematic, {0, 0, 0}),
      "minecraft:sign " +
          text_of(with_empty(R"({front_text:{messages:['{"text":"front"}',E,E,E],)"
                             R"(filtered_messages:['{"text":"f****"}',E,E,E],color:"blue",has_glowing_text:1b},)"
                             R"(back_text:{messages:[E,E,E,E],color:"black",has_glowing_text:0b},is_waxed:0b})")));
  EXPECT_EQ(
      block_entity_text(schematic, {1, 0, 0}),
      "minecraft:brushable_block " + text_of(R"({item:{id:"minecraft:turtle_scute",Count:1b},)"
                                             R"(LootTable:"minecraft:archaeology/desert_pyramid",LootTableSeed:7L})"));
  EXPECT_EQ(block_entity_text(schematic, {2, 0, 0}),
            "minecraft:decorated_pot " + text_of(R"({sherds:["minecraft:archer_pottery_sherd","minecraft:brick",)"
                                                 R"("minecraft:skull_pottery_sherd","minecraft:brick"]})"));
  EXPECT_EQ(block_entity_text(schematic, {3, 0, 0}),
            "minecraft:crafter " +
                text_of(R"({Items:[{Slot:0b,id:"minecraft:short_grass",Count:2b}],crafting_ticks_remaining:0})"));
  EXPECT_EQ(
      block_entity_text(schematic, {4, 0, 0}),
      "minecraft:chest " +
          text_of(R"({Items:[{Slot:0b,id:"minecraft:cow_spawn_egg",Count:1b,tag:{EntityTag:{id:"minecraft:cow"}}},)"
                  R"({Slot:1b,id:"minecraft:potion",Count:1b,tag:{Potion:"minecraft:water",custom_potion_effects:[)"
                  R"({id:"minecraft:poison",duration:100,amplifier:0b,factor_calculation_data:{ticks_active:400,)"
                  R"(padding_duration:20},hidden_effect:{id:"minecraft:poison",duration:40,amplifier:1b}}]}},)"
                  R"({Slot:2b,id:"minecraft:compass",Count:1b,tag:{LodestonePos:[I;1,2,3],)"
                  R"(LodestoneDimension:"minecraft:overworld",LodestoneTracked:1b}}]})"));
  // Fuse becomes lower-case fuse and the tnt gains an explicit block_state. The wolf shows the
  // same doubling as the free-standing one below.
  EXPECT_EQ(block_entity_text(schematic, {5, 0, 0}),
            "minecraft:trial_spawner " +
                text_of(R"({spawn_data:{entity:{id:"minecraft:wolf",Attributes:[{Name:"minecraft:generic.max_health",)"
                        R"(Base:40.0d}],Health:40.0f}},spawn_potentials:[{data:{entity:{id:"minecraft:tnt",fuse:40s,)"
                        R"(block_state:{Name:"minecraft:tnt"}}},weight:1}]})"));
  EXPECT_EQ(entity_texts(schematic),
            (std::vector<std::string>{
                "minecraft:text_display " + text_of(R"({text:'{"text":"Hello"}',billboard:"center"})"),
                "minecraft:block_display " + text_of(R"({block_state:{Name:"minecraft:short_grass"}})"),
                "minecraft:horse " +
                    text_of(R"({Attributes:[{Name:"minecraft:generic.jump_strength",Base:0.7d},)"
                            R"({Name:"minecraft:generic.max_health",Base:22.0d}],)"
                            R"(body_armor_item:{id:"minecraft:iron_horse_armor",Count:1b},body_armor_drop_chance:2.0f,)"
                            R"(SaddleItem:{id:"minecraft:saddle",Count:1b},ArmorItems:[{},{},{},{}],)"
                            R"(ArmorDropChances:[0.085f,0.085f,0.085f,0.085f],Tame:1b})"),
                "minecraft:wolf " + text_of(R"({Attributes:[{Name:"minecraft:generic.max_health",Base:40.0d}],)"
                                            R"(Health:40.0f,leash:[I;1,2,3]})"),
                "minecraft:llama " +
                    text_of(R"({ChestedHorse:1b,Strength:3,body_armor_item:{id:"minecraft:red_carpet",Count:1b},)"
                            R"(body_armor_drop_chance:2.0f,Items:[{Slot:0b,id:"minecraft:short_grass",Count:1b},)"
                            R"({Slot:2b,id:"minecraft:turtle_scute",Count:3b}]})"),
            }));

  // What a newer game adds: text on the sign's back and armour on the wolf.
  edit_block_entity(schematic, {0, 0, 0}, [](nbt::NbtMap& sign) {
    // Replaces the first of the four empty back lines. The chained lookups are dereferenced
    // unchecked and rest on the upgrade having written back_text with its messages list.
    sign.get_map_mut("back_text")->get_list_mut("messages")->front() = nbt::NbtValue(R"({"text":"back"})");
  });
  // Index 3 is the wolf, after the text display, the block display and the horse. The reference
  // points into the current schematic, so it must not be used once the schematic is reassigned
  // from the file below.
  auto& wolf = schematic.default_region.entities[3];
  // An entity keeps its data in a representation of its own, so the edit is made on an NbtMap copy
  // and has to be converted back and stored to take effect.
  auto wolf_data = apply::entity_map_to_nbt(wolf.nbt);
  wolf_data.set_map("body_armor_item", *parse_data(R"({id:"minecraft:wolf_armor",Count:1b})"));
  wolf_data.set_generic("body_armor_drop_chance", 2.0F);
  wolf.nbt = apply::nbt_map_to_entity(wolf_data);
  schematic = through_file(schematic);

  const auto losses = schematic.convert_to_data_version(3204);
  schematic = through_file(schematic);
  EXPECT_EQ(schematic.metadata.data_version, 3204);
  EXPECT_EQ(schematic.get_block(6, 0, 0)->name, "minecraft:grass");
  // The sign's front keeps every line, filtered or not; the back side's text is the listed loss.
  EXPECT_EQ(block_entity_text(schematic, {0, 0, 0}),
            "minecraft:sign " + text_of(with_empty(R"({Text1:'{"text":"front"}',Text2:E,Text3:E,Text4:E,)"
                                                   R"(FilteredText0:'{"text":"f****"}',FilteredText1:E,)"
                                                   R"(FilteredText2:E,FilteredText3:E,Color:"blue",GlowingText:1b})")));
  // Nothing may differ from the first reading here: suspicious_sand, the shard names and the grass
  // item all return. The first element spells out its type so that the type of the braced list can
  // be deduced.
  for (bounding_box::IVec3 at : {bounding_box::IVec3{1, 0, 0}, {2, 0, 0}, {3, 0, 0}})
    EXPECT_EQ(block_entity_text(schematic, at), block_entity_text(original, at));
  // Effect ids come back as ints.
  EXPECT_EQ(
      block_entity_text(schematic, {4, 0, 0}),
      "minecraft:chest " +
          text_of(R"({Items:[{Slot:0b,id:"minecraft:pig_spawn_egg",Count:1b,tag:{EntityTag:{id:"minecraft:cow"}}},)"
                  R"({Slot:1b,id:"minecraft:potion",Count:1b,tag:{Potion:"minecraft:water",CustomPotionEffects:[)"
                  R"({Id:19,Duration:100,Amplifier:0b,FactorCalculationData:{effect_changed_timestamp:500,)"
                  R"(padding_duration:20},HiddenEffect:{Id:19,Duration:40,Amplifier:1b}}]}},)"
                  R"({Slot:2b,id:"minecraft:compass",Count:1b,tag:{LodestonePos:{X:1,Y:2,Z:3},)"
                  R"(LodestoneDimension:"minecraft:overworld",LodestoneTracked:1b}}]})"));
  EXPECT_EQ(block_entity_text(schematic, {5, 0, 0}), block_entity_text(original, {5, 0, 0}));
  // Starts from the entities as first read and replaces one entry, so the horse, the llama and the
  // two displays must come back exactly, slot numbers included.
  auto expected_entities = entity_texts(original);
  // No older layout knows a wolf's body armour, and none of these versions moves it.
  expected_entities[3] =
      "minecraft:wolf " + text_of(R"({Attributes:[{Name:"minecraft:generic.max_health",Base:20.0d}],Health:20.0f,)"
                                  R"(Leash:{X:1,Y:2,Z:3},body_armor_item:{id:"minecraft:wolf_armor",Count:1b},)"
                                  R"(body_armor_drop_chance:2.0f})");
  EXPECT_EQ(entity_texts(schematic), expected_entities);
  // Shared by two losses. A 40 made by the upgrade looks the same as a 40 somebody chose, so the
  // converter restores 20 and reports it even though the test never touched that value.
  const std::string wolf_loss =
      "wolf max_health Base=40.0 may be a modern authored value; downgrading to the pre-3812 default Base=20.0";
  // Both wolves are reported, the one in the spawner under the path of its block entity. The wolf
  // armour is not listed because its keys stay in the data. Sorting puts block_entity before
  // entity and the unsupported_in_target line last.
  EXPECT_EQ(
      sorted_losses(losses),
      (std::vector<std::string>{
          "fingerprint_collapse 1 3812 | block_entity minecraft:trial_spawner @ (5, 0, 0) > entity | " + wolf_loss,
          "fingerprint_collapse 1 3812 | entity[3] minecraft:wolf | " + wolf_loss,
          "unsupported_in_target 0 3439 | block_entity minecraft:sign @ (0, 0, 0) | sign back_text has no "
          "representation before 1.20; back-side text dropped",
      }));
}

}  // namespace
}  // namespace kelvara::dataconverter::testing
