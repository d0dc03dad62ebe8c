// A 1.16 schematic written as a `.litematic`, taken to 1.19 and back through the schematic's own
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

// Builds a small schematic at data version 2511 and takes it up to 3204 and down again, checking
// it after each conversion. The start data holds old forms that the converters between the two
// versions rewrite: names, UUID layouts, nested items, spawner entries and entity attributes. Each
// stage passes through through_file before it is compared, so the checks see what survives writing
// and reading. The second conversion starts from the result of the first, so a wrong upgrade also
// shows up in the later checks. The losses returned by the way down are compared last, as an exact
// list.
UniversalSchematic made_at_2511() {
  UniversalSchematic schematic("workshop");
  schematic.metadata.data_version = 2511;
  schematic.set_block(0, 0, 0, BlockState("minecraft:chest").with_property("facing", "north"));
  // Three items cover different depths: modifiers directly in an item's tag, items inside a
  // shulker box inside this chest, and a book whose filtered_title is gone after the way up. The
  // inner BlockEntityTag has no id here, while the expected texts of both directions have one.
  put_block_entity(schematic, "minecraft:chest", {0, 0, 0},
                   R"({Items:[{Slot:0b,id:"minecraft:diamond_sword",Count:1b,tag:{AttributeModifiers:[)"
                   R"({AttributeName:"generic.attackDamage",Name:"Sharp",Amount:3.0d,Operation:0,)"
                   R"(UUIDMost:1L,UUIDLeast:2L},{AttributeName:"generic.movementSpeed",Name:"Quick",Amount:0.1d,)"
                   R"(Operation:1,UUIDMost:3L,UUIDLeast:4L}]}},)"
                   R"({Slot:1b,id:"minecraft:shulker_box",Count:1b,tag:{BlockEntityTag:{Items:[)"
                   R"({Slot:0b,id:"minecraft:grass_path",Count:5b},)"
                   R"({Slot:1b,id:"minecraft:weathered_copper_block",Count:2b}]}}},)"
                   R"({Slot:2b,id:"minecraft:written_book",Count:1b,tag:{title:"Notes",author:"Alex",)"
                   R"(pages:['{"text":"one"}'],filtered_title:"N*"}}]})");
  schematic.set_block(1, 0, 0, BlockState("minecraft:jigsaw").with_property("facing", "up"));
  // The older layout holds a single attachement_type, which the newer one splits into name and
  // target. Its spelling is part of the data: the expected text of the way down uses the same key,
  // so correcting it here would break the round trip.
  put_block_entity(schematic, "minecraft:jigsaw", {1, 0, 0},
                   R"({attachement_type:"minecraft:bottom",target_pool:"minecraft:village/plains/houses",)"
                   R"(final_state:"minecraft:structure_void",joint:"rollable"})");
  // With "side" on all four sides the upgraded state can come from more than one older state. The
  // state itself returns unchanged, but the way down reports a fingerprint_collapse for it.
  schematic.set_block(2, 0, 0,
                      BlockState("minecraft:redstone_wire")
                          .with_property("east", "side")
                          .with_property("west", "side")
                          .with_property("north", "side")
                          .with_property("south", "side")
                          .with_property("power", "0"));
  schematic.set_block(3, 0, 0, BlockState("minecraft:spawner"));
  // The same cat stands in SpawnData and in SpawnPotentials, because the two places are rewrapped
  // differently and the entity inside each must be converted as well. The block is
  // minecraft:spawner, but its block entity is minecraft:mob_spawner.
  put_block_entity(schematic, "minecraft:mob_spawner", {3, 0, 0},
                   R"({SpawnData:{id:"minecraft:cat",CatType:4},)"
                   R"(SpawnPotentials:[{Entity:{id:"minecraft:cat",CatType:4},Weight:2}],Delay:20s})");
  // A cauldron at level 2 changes its block name on the way up, to water_cauldron, and keeps the
  // level property. Its old name must return on the way down.
  schematic.set_block(4, 0, 0, BlockState("minecraft:cauldron").with_property("level", "2"));
  schematic.set_block(5, 0, 0,
                      BlockState("minecraft:sculk_sensor")
                          .with_property("power", "0")
                          .with_property("sculk_sensor_phase", "inactive")
                          .with_property("waterlogged", "false"));
  // block_press becomes block_activate in 3084, where several event ids merge. The way down can
  // therefore only choose one canonical older id, which is the one used here, and reports the
  // choice.
  put_block_entity(schematic, "minecraft:sculk_sensor", {5, 0, 0},
                   R"({listener:{distance:8,event:{game_event:"minecraft:block_press",distance:3.0f},)"
                   R"(event_distance:3.0f,event_delay:2}})");
  schematic.set_block(6, 0, 0, BlockState("minecraft:chiseled_bookshelf"));
  put_block_entity(schematic, "minecraft:chiseled_bookshelf", {6, 0, 0},
                   R"({Items:[{Slot:0b,id:"minecraft:writable_book",Count:1b,tag:{pages:["draft"],)"
                   R"(filtered_pages:{"0":"d*"}}}]})");
  // This entity carries two older UUID forms at once: its own as a pair of longs, its owner's as
  // hyphenated text. Both must end as four-int arrays and return to their own separate forms.
  put_entity(schematic, "minecraft:wolf",
             R"({UUIDMost:100L,UUIDLeast:200L,OwnerUUID:"00000001-0002-0003-0004-000000000005",Sitting:1b,)"
             R"(Attributes:[{Name:"generic.maxHealth",Base:20.0d}]})");
  put_entity(schematic, "minecraft:horse",
             R"({UUIDMost:7L,UUIDLeast:8L,Leash:{UUIDMost:1L,UUIDLeast:2L},Tame:1b,)"
             R"(OwnerUUID:"00000000-0000-0001-0000-000000000002"})");
  // A followRange base of 16.0 is the value the converter raises to 48.0, so this attribute
  // changes both its name and its number. The gossip target is a further long pair, nested in a
  // list.
  put_entity(schematic, "minecraft:villager",
             R"({VillagerData:{type:"minecraft:plains",profession:"minecraft:farmer",level:1},Xp:0,)"
             R"(Gossips:[{Type:"minor_positive",Value:10,TargetMost:1L,TargetLeast:2L}],)"
             R"(Attributes:[{Name:"generic.followRange",Base:16.0d}]})");
  put_entity(schematic, "minecraft:cat", R"({CatType:4,OwnerUUID:"00000000-0000-0001-0000-000000000002"})");
  // The start data also goes through the file, so the test begins with what a reader gets and not
  // with the object built above.
  return through_file(schematic);
}

// Wraps modifier text in the sword item, whose other fields are the same in both versions. Only
// the modifiers passed in differ between the two directions.
std::string sword(std::string_view modifiers) {
  return R"({Slot:0b,id:"minecraft:diamond_sword",Count:1b,tag:{AttributeModifiers:[)" + std::string(modifiers) + "]}}";
}

// The path and copper names are parameters because they change with the version. The inner id is
// fixed: the way up adds it to the BlockEntityTag and the way down leaves it there, so one helper
// fits both expectations.
std::string shulker_box(std::string_view path, std::string_view copper) {
  return R"({Slot:1b,id:"minecraft:shulker_box",Count:1b,tag:{BlockEntityTag:{id:"minecraft:shulker_box",Items:[)"
         R"({Slot:0b,id:")" +
         std::string(path) + R"(",Count:5b},{Slot:1b,id:")" + std::string(copper) + R"(",Count:2b}]}}})";
}

// The book as expected after either conversion, without filtered_title: the way up drops it and
// the way down has nothing to restore it from.
const std::string kBook =
    R"({Slot:2b,id:"minecraft:written_book",Count:1b,tag:{title:"Notes",author:"Alex",pages:['{"text":"one"}']}})";

TEST(ConvertersFourRoundTrip, From2511To3204AndBack) {
  UniversalSchematic schematic = made_at_2511();
  ASSERT_EQ(schematic.metadata.data_version, 2511);

  // The way up must report no loss, even though the filtered book texts disappear during it.
  EXPECT_TRUE(schematic.convert_to_data_version(3204).empty());
  schematic = through_file(schematic);
  EXPECT_EQ(schematic.metadata.data_version, 3204);
  const auto upgraded = palette_texts(schematic);
  // The states are searched for, so their place in the palette does not matter. The texts list
  // properties by name: the wire was built as east, west, north, south, power, but reads east,
  // north, power, south, west.
  for (const char* state : {"minecraft:jigsaw orientation=up_north", "minecraft:water_cauldron level=2",
                            "minecraft:redstone_wire east=side north=side power=0 south=side west=side"})
    EXPECT_NE(std::ranges::find(upgraded, state), upgraded.end()) << state;
  // The path and the copper inside the shulker box inside the chest take their new names.
  EXPECT_EQ(block_entity_text(schematic, {0, 0, 0}),
            "minecraft:chest " +
                text_of("{Items:[" +
                        sword(R"({AttributeName:"minecraft:generic.attack_damage",Name:"Sharp",Amount:3.0d,)"
                              R"(Operation:0,UUID:[I;0,1,0,2]},{AttributeName:"minecraft:generic.movement_speed",)"
                              R"(Name:"Quick",Amount:0.1d,Operation:1,UUID:[I;0,3,0,4]})") +
                        "," + shulker_box("minecraft:dirt_path", "minecraft:oxidized_copper") + "," + kBook + "]}"));
  // The one older value "minecraft:bottom" now stands in both name and target, and target_pool has
  // become pool.
  EXPECT_EQ(block_entity_text(schematic, {1, 0, 0}),
            "minecraft:jigsaw " + text_of(R"({name:"minecraft:bottom",target:"minecraft:bottom",)"
                                          R"(pool:"minecraft:village/plains/houses",)"
                                          R"(final_state:"minecraft:structure_void",joint:"rollable"})"));
  // SpawnData gains an entity wrapper. In SpawnPotentials, Entity moves to data.entity and Weight
  // becomes weight. The cat in both places also gains its variant, which shows that the converters
  // reach entities inside spawners.
  EXPECT_EQ(block_entity_text(schematic, {3, 0, 0}),
            "minecraft:mob_spawner " +
                text_of(R"({SpawnData:{entity:{id:"minecraft:cat",CatType:4,variant:"minecraft:british_shorthair"}},)"
                        R"(SpawnPotentials:[{data:{entity:{id:"minecraft:cat",CatType:4,)"
                        R"(variant:"minecraft:british_shorthair"}},weight:2}],Delay:20s})"));
  EXPECT_EQ(block_entity_text(schematic, {5, 0, 0}),
            "minecraft:sculk_sensor " +
                text_of(R"({listener:{distance:8,event:{game_event:"minecraft:block_activate",distance:3.0f},)"
                        R"(event_distance:3.0f,event_delay:2}})"));
  EXPECT_EQ(block_entity_text(schematic, {6, 0, 0}),
            "minecraft:chiseled_bookshelf " +
                text_of(R"({Items:[{Slot:0b,id:"minecraft:writable_book",Count:1b,tag:{pages:["draft"]}}]})"));
  // The entities are expected in the order they were put in. Long pairs split into high and low
  // halves, so 100L and 200L give [I;0,100,0,200]. Owner text is cut into groups of eight hex
  // digits: 00000001, 00020003, 00040000 and 00000005 give 1, 131075, 262144 and 5.
  EXPECT_EQ(entity_texts(schematic),
            (std::vector<std::string>{
                "minecraft:wolf " + text_of(R"({UUID:[I;0,100,0,200],Owner:[I;1,131075,262144,5],Sitting:1b,)"
                                            R"(Attributes:[{Name:"minecraft:generic.max_health",Base:20.0d}]})"),
                "minecraft:horse " + text_of(R"({UUID:[I;0,7,0,8],Leash:{UUID:[I;0,1,0,2]},Tame:1b,)"
                                             R"(Owner:[I;0,1,0,2]})"),
                "minecraft:villager " +
                    text_of(R"({VillagerData:{type:"minecraft:plains",profession:"minecraft:farmer",level:1},Xp:0,)"
                            R"(Gossips:[{Type:"minor_positive",Value:10,Target:[I;0,1,0,2]}],)"
                            R"(Attributes:[{Name:"minecraft:generic.follow_range",Base:48.0d}]})"),
                "minecraft:cat " + text_of(R"({CatType:4,variant:"minecraft:british_shorthair",Owner:[I;0,1,0,2]})"),
            }));

  // The losses are taken from the conversion itself, before the schematic is replaced by the one
  // read back from the file.
  const auto losses = schematic.convert_to_data_version(2511);
  schematic = through_file(schematic);
  EXPECT_EQ(schematic.metadata.data_version, 2511);
  const auto downgraded = palette_texts(schematic);
  for (const char* state : {"minecraft:jigsaw facing=up", "minecraft:cauldron level=2",
                            "minecraft:redstone_wire east=side north=side power=0 south=side west=side"})
    EXPECT_NE(std::ranges::find(downgraded, state), downgraded.end()) << state;
  // Filtered book texts never come back: the older game kept them, the newer one drops them.
  EXPECT_EQ(
      block_entity_text(schematic, {0, 0, 0}),
      "minecraft:chest " +
          text_of("{Items:[" +
                  sword(R"({AttributeName:"generic.attackDamage",Name:"Sharp",Amount:3.0d,Operation:0,)"
                        R"(UUIDMost:1L,UUIDLeast:2L},{AttributeName:"generic.movementSpeed",Name:"Quick",)"
                        R"(Amount:0.1d,Operation:1,UUIDMost:3L,UUIDLeast:4L})") +
                  "," + shulker_box("minecraft:grass_path", "minecraft:weathered_copper_block") + "," + kBook + "]}"));
  // name and target hold the same value here, so they fold back into one attachement_type and no
  // loss is expected for the jigsaw.
  EXPECT_EQ(block_entity_text(schematic, {1, 0, 0}),
            "minecraft:jigsaw " + text_of(R"({attachement_type:"minecraft:bottom",)"
                                          R"(target_pool:"minecraft:village/plains/houses",)"
                                          R"(final_state:"minecraft:structure_void",joint:"rollable"})"));
  // The wrappers and the added variant are gone again. CatType 4 was kept beside the variant on
  // the way up, so it is still there to return.
  EXPECT_EQ(block_entity_text(schematic, {3, 0, 0}),
            "minecraft:mob_spawner " + text_of(R"({SpawnData:{id:"minecraft:cat",CatType:4},)"
                                               R"(SpawnPotentials:[{Entity:{id:"minecraft:cat",CatType:4},Weight:2}],)"
                                               R"(Delay:20s})"));
  EXPECT_EQ(block_entity_text(schematic, {5, 0, 0}),
            "minecraft:sculk_sensor " +
                text_of(R"({listener:{distance:8,event:{game_event:"minecraft:block_press",distance:3.0f},)"
                        R"(event_distance:3.0f,event_delay:2}})"));
  // Same text as after the way up: filtered_pages stays lost, and the list of losses below has no
  // entry for it.
  EXPECT_EQ(block_entity_text(schematic, {6, 0, 0}),
            "minecraft:chiseled_bookshelf " +
                text_of(R"({Items:[{Slot:0b,id:"minecraft:writable_book",Count:1b,tag:{pages:["draft"]}}]})"));
  // The int arrays return to the form each field had before: long pairs for ids, leash and gossip
  // target, hyphenated text for owners. The villager's base falls from 48.0 to 16.0.
  EXPECT_EQ(entity_texts(schematic),
            (std::vector<std::string>{
                "minecraft:wolf " +
                    text_of(R"({UUIDMost:100L,UUIDLeast:200L,OwnerUUID:"00000001-0002-0003-0004-000000000005",)"
                            R"(Sitting:1b,Attributes:[{Name:"generic.maxHealth",Base:20.0d}]})"),
                "minecraft:horse " + text_of(R"({UUIDMost:7L,UUIDLeast:8L,Leash:{UUIDMost:1L,UUIDLeast:2L},Tame:1b,)"
                                             R"(OwnerUUID:"00000000-0000-0001-0000-000000000002"})"),
                "minecraft:villager " +
                    text_of(R"({VillagerData:{type:"minecraft:plains",profession:"minecraft:farmer",level:1},Xp:0,)"
                            R"(Gossips:[{Type:"minor_positive",Value:10,TargetMost:1L,TargetLeast:2L}],)"
                            R"(Attributes:[{Name:"generic.followRange",Base:16.0d}]})"),
                "minecraft:cat " + text_of(R"({CatType:4,OwnerUUID:"00000000-0000-0001-0000-000000000002"})"),
            }));
  // Each loss becomes one line of text, so a failed comparison prints readable rows with kind,
  // flag, version, path and message.
  std::vector<std::string> got;
  for (const auto& l : losses) got.push_back(describe(as_expected(l)));
  const std::string two_names = " had two legacy names; restored canonical ";
  const std::string alternate = " (Display-Name alternate unrecoverable)";
  // The vectors must match in order as well as content. On the villager, 2533 comes before 2523
  // because the way down undoes newer steps first; that is why its first message still has the
  // newer name generic.follow_range. attack_damage has no row, while the three attributes with two
  // legacy names each have one.
  EXPECT_EQ(got, (std::vector<std::string>{
                     "fingerprint_collapse 1 2531 | palette[3] minecraft:redstone_wire | minecraft:redstone_wire state "
                     "east=side, west=side, north=side, south=side has multiple pre-V2531 preimages",
                     "rename_ambiguous 1 3084 | block_entity minecraft:sculk_sensor @ (5, 0, 0) | game-event id merged "
                     "in V3084; restored canonical preimage",
                     "rename_ambiguous 1 2523 | block_entity minecraft:chest @ (0, 0, 0) > Items[0] | attribute "
                     "'minecraft:generic.movement_speed'" +
                         two_names + "'generic.movementSpeed'" + alternate,
                     "rename_ambiguous 1 2523 | entity[0] minecraft:wolf | attribute 'minecraft:generic.max_health'" +
                         two_names + "'generic.maxHealth'" + alternate,
                     "rename_ambiguous 1 2533 | entity[2] minecraft:villager | villager generic.follow_range Base=48.0 "
                     "reverted to 16.0; a genuinely-48.0 pre-2533 value cannot be distinguished",
                     "rename_ambiguous 1 2523 | entity[2] minecraft:villager | attribute "
                     "'minecraft:generic.follow_range'" +
                         two_names + "'generic.followRange'" + alternate,
                 }));
}

}  // namespace
}  // namespace kelvara::dataconverter::testing
