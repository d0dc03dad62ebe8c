// A 1.20.4 schematic written as a `.litematic`, taken to 3839 across the data-components change and
// back, each time through the file. On the way up the items in the chest, in the shulker box in
// the chest and in the arrow take the component form, and the banner, head, beehive and cloud
// their newer layouts; the way down gives back what the older format holds, with exactly the
// listed losses under the paths of what held them.
#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "kelvara/dataconverter/testing/litematic_fixture.hpp"

namespace kelvara::dataconverter::testing {
namespace {

using universal_schematic::UniversalSchematic;

// Both item builders share this count, so the legacy input and the expected component form cover
// the same slots. The edit further down relies on slot 4 holding a sword, which the modulo pattern
// gives since 4 % 3 is 1.
constexpr int kShulkerSlots = 27;

// A full shulker box: stacks, enchanted swords and potions in turn.
std::string legacy_shulker_items() {
  std::vector<std::string> items;
  // Slot 0 is stone, slot 1 a sword, slot 2 a potion, then the pattern repeats, giving nine of
  // each over 27 slots.
  for (int slot = 0; slot < kShulkerSlots; ++slot) {
    // The doubled braces are fmt escapes for single ones, so slot 0 comes out as
    // {Slot:0b,id:"minecraft:stone",Count:64b}.
    if (slot % 3 == 0)
      items.push_back(fmt::format(R"({{Slot:{}b,id:"minecraft:stone",Count:64b}})", slot));
    else if (slot % 3 == 1)
      items.push_back(fmt::format(R"({{Slot:{}b,id:"minecraft:iron_sword",Count:1b,tag:{{Enchantments:[)"
                                  R"({{id:"minecraft:unbreaking",lvl:2s}}]}}}})",
                                  slot));
    else
      items.push_back(
          fmt::format(R"({{Slot:{}b,id:"minecraft:potion",Count:1b,tag:{{Potion:"minecraft:healing"}}}})", slot));
  }
  return fmt::format("[{}]", fmt::join(items, ","));
}

// Expected result of upgrading legacy_shulker_items(). The branches must stay in step with that
// function, because the texts are compared as a whole. Here the slot is an int beside a nested
// item, not a byte among the item's own fields.
std::string component_shulker_items() {
  std::vector<std::string> items;
  for (int slot = 0; slot < kShulkerSlots; ++slot) {
    // For slot 1 the legacy list entry with lvl:2s becomes a levels map from enchantment id to 2;
    // for slot 2 the Potion tag becomes a potion_contents component.
    if (slot % 3 == 0)
      items.push_back(fmt::format(R"({{slot:{},item:{{id:"minecraft:stone",count:64}}}})", slot));
    else if (slot % 3 == 1)
      items.push_back(fmt::format(R"({{slot:{},item:{{id:"minecraft:iron_sword",count:1,components:{{)"
                                  R"("minecraft:enchantments":{{levels:{{"minecraft:unbreaking":2}}}}}}}}}})",
                                  slot));
    else
      items.push_back(fmt::format(R"({{slot:{},item:{{id:"minecraft:potion",count:1,components:{{)"
                                  R"("minecraft:potion_contents":{{potion:"minecraft:healing"}}}}}}}})",
                                  slot));
  }
  return fmt::format("[{}]", fmt::join(items, ","));
}

TEST(SchematicRoundTrip, From3700To3839AndBack) {
  UniversalSchematic schematic("components");
  // The conversion calls name only their target, so the starting version has to be on the
  // schematic before the first one.
  schematic.metadata.data_version = 3700;
  // The four blocks stand at the positions that the block entities below use, one step apart along
  // x.
  schematic.set_block(0, 0, 0, block_state::BlockState("minecraft:chest"));
  schematic.set_block(1, 0, 0, block_state::BlockState("minecraft:white_banner"));
  schematic.set_block(2, 0, 0, block_state::BlockState("minecraft:player_head"));
  schematic.set_block(3, 0, 0, block_state::BlockState("minecraft:beehive"));
  // Each item exercises a different tag: book text, enchantments with HideFlags, a nested
  // inventory and a lodestone position. The shulker box is at index 2 of Items, which both the
  // later edit and the loss path depend on.
  put_block_entity(
      schematic, "minecraft:chest", {0, 0, 0},
      R"({Items:[{Slot:0b,id:"minecraft:written_book",Count:1b,tag:{title:"Tale",author:"Ann",)"
      R"(pages:['{"text":"one"}','{"text":"two"}'],generation:0,resolved:1b}},)"
      R"({Slot:1b,id:"minecraft:diamond_sword",Count:1b,tag:{Enchantments:[{id:"minecraft:sharpness",lvl:3s}],)"
      R"(HideFlags:1}},)"
      R"({Slot:2b,id:"minecraft:shulker_box",Count:1b,tag:{BlockEntityTag:{id:"minecraft:shulker_box",Items:)" +
          legacy_shulker_items() +
          R"(}}},{Slot:3b,id:"minecraft:compass",Count:1b,tag:{LodestonePos:{X:1,Y:64,Z:2},)"
          R"(LodestoneDimension:"minecraft:overworld",LodestoneTracked:0b}}]})");
  put_block_entity(schematic, "minecraft:banner", {1, 0, 0},
                   R"({CustomName:'{"text":"Flag"}',Patterns:[{Pattern:"bl",Color:14},{Pattern:"cre",Color:15}]})");
  put_block_entity(schematic, "minecraft:skull", {2, 0, 0},
                   R"({SkullOwner:{Name:"Steve",Id:[I;1,2,3,4],Properties:{textures:[{Value:"abc",Signature:"s"}]}}})");
  put_block_entity(schematic, "minecraft:beehive", {3, 0, 0},
                   R"({Bees:[{EntityData:{id:"minecraft:bee",HivePos:{X:3,Y:0,Z:0},CannotEnterHiveTicks:0},)"
                   R"(TicksInHive:10,MinOccupationTicks:600}],FlowerPos:{X:5,Y:0,Z:5}})");
  // The potion sits on the arrow itself and its item has no tag, so the upgrade has to move the
  // value into the item.
  put_entity(schematic, "minecraft:arrow",
             R"({Potion:"minecraft:poison",item:{id:"minecraft:tipped_arrow",Count:1b},)"
             R"(inBlockState:{Name:"minecraft:stone"},pickup:1b})");
  put_entity(schematic, "minecraft:area_effect_cloud",
             R"({Potion:"minecraft:poison",Color:123,Radius:3.0f,Duration:600})");
  // The first pass through the file comes before the reference copy is taken, so any normalising
  // done by the file format is on both sides of the final comparison.
  schematic = through_file(schematic);
  // The conversions change the schematic in place, so the copy must be taken before the upgrade.
  const UniversalSchematic original = schematic;

  // An empty result means that the upgrade reports no loss at all.
  EXPECT_TRUE(schematic.convert_to_data_version(3839).empty());
  schematic = through_file(schematic);
  EXPECT_EQ(schematic.metadata.data_version, 3839);
  // HideFlags:1 ends up as show_in_tooltip:0b inside the enchantments, and the lodestone's X, Y
  // and Z become the int array [I;1,64,2]. The chest's own entries keep their byte Slot; only the
  // shulker box's contents move to the slot and item pairs.
  EXPECT_EQ(block_entity_text(schematic, {0, 0, 0}),
            "minecraft:chest " +
                text_of(R"({Items:[{Slot:0b,id:"minecraft:written_book",count:1,components:{)"
                        R"("minecraft:written_book_content":{pages:[{raw:'{"text":"one"}'},{raw:'{"text":"two"}'}],)"
                        R"(title:{raw:"Tale"},author:"Ann",generation:0,resolved:1b}}},)"
                        R"({Slot:1b,id:"minecraft:diamond_sword",count:1,components:{"minecraft:enchantments":)"
                        R"({levels:{"minecraft:sharpness":3},show_in_tooltip:0b}}},)"
                        R"({Slot:2b,id:"minecraft:shulker_box",count:1,components:{"minecraft:container":)" +
                        component_shulker_items() +
                        R"(}},{Slot:3b,id:"minecraft:compass",count:1,components:{"minecraft:lodestone_tracker":)"
                        R"({target:{pos:[I;1,64,2],dimension:"minecraft:overworld"},tracked:0b}}}]})"));
  // Short pattern codes and numeric colours become names: "bl" with 14 is a red
  // square_bottom_left, "cre" with 15 a black creeper.
  EXPECT_EQ(block_entity_text(schematic, {1, 0, 0}),
            "minecraft:banner " + text_of(R"({CustomName:'{"text":"Flag"}',patterns:[{pattern:)"
                                          R"("minecraft:square_bottom_left",color:"red"},)"
                                          R"({pattern:"minecraft:creeper",color:"black"}]})"));
  // The map key textures becomes a name field in each entry of a flat properties list.
  EXPECT_EQ(block_entity_text(schematic, {2, 0, 0}),
            "minecraft:skull " + text_of(R"({profile:{name:"Steve",id:[I;1,2,3,4],properties:[)"
                                         R"({name:"textures",value:"abc",signature:"s"}]}})"));
  // Positions become int arrays, so FlowerPos {X:5,Y:0,Z:5} is [I;5,0,5], while
  // CannotEnterHiveTicks keeps its old spelling.
  EXPECT_EQ(block_entity_text(schematic, {3, 0, 0}),
            "minecraft:beehive " +
                text_of(R"({bees:[{entity_data:{id:"minecraft:bee",hive_pos:[I;3,0,0],CannotEnterHiveTicks:0},)"
                        R"(ticks_in_hive:10,min_ticks_in_hive:600}],flower_pos:[I;5,0,5]})"));
  // The comparison depends on order: arrow first, cloud second. The cloud's separate Potion and
  // Color fields are now together in potion_contents.
  EXPECT_EQ(entity_texts(schematic),
            (std::vector<std::string>{
                "minecraft:arrow " +
                    text_of(R"({item:{id:"minecraft:tipped_arrow",count:1,components:{"minecraft:potion_contents":)"
                            R"({potion:"minecraft:poison"}}},inBlockState:{Name:"minecraft:stone"},pickup:1b})"),
                "minecraft:area_effect_cloud " + text_of(R"({potion_contents:{potion:"minecraft:poison",)"
                                                         R"(custom_color:123},Radius:3.0f,Duration:600})"),
            }));

  // What a newer game may add: a glint on an item in the shulker box and a name in the cloud's
  // potion contents, neither of which the older format holds.
  edit_block_entity(schematic, {0, 0, 0}, [](nbt::NbtMap& chest) {
    // Items[2] is the shulker box and container entry 4 is an iron sword. A sword has a components
    // map for the pointer chain to reach; a stone entry such as index 3 has none.
    auto& shulker = *chest.get_list_mut("Items")->at(2).as_map();
    auto& slot = *shulker.get_map_mut("components")->get_list_mut("minecraft:container")->at(4).as_map();
    slot.get_map_mut("item")->get_map_mut("components")->set_bool("minecraft:enchantment_glint_override", true);
  });
  // Index 1 is the cloud. Its data is converted to an NbtMap copy, edited there and assigned back
  // through the reference; without the assignment the schematic would not change.
  auto& cloud = schematic.default_region.entities[1];
  auto cloud_data = apply::entity_map_to_nbt(cloud.nbt);
  cloud_data.get_map_mut("potion_contents")->set_string("custom_name", "mist");
  cloud.nbt = apply::nbt_map_to_entity(cloud_data);
  // The additions go through the file before the downgrade, so they must survive being written and
  // read to appear among the losses.
  schematic = through_file(schematic);

  // The losses are kept from the conversion itself, before the result goes through the file again.
  const auto losses = schematic.convert_to_data_version(3700);
  schematic = through_file(schematic);
  EXPECT_EQ(schematic.metadata.data_version, 3700);
  // Both additions must be gone by now, since the original never had them. The first element
  // spells out its type so that the braced ones after it can take the same type.
  for (bounding_box::IVec3 at : {bounding_box::IVec3{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}})
    EXPECT_EQ(block_entity_text(schematic, at), block_entity_text(original, at));
  EXPECT_EQ(entity_texts(schematic), entity_texts(original));
  // Two entries match the two additions, the sword at container[4] and the cloud at entity[1]. The
  // skull entry appears without any edit: a profile does not show whether it came from SkullOwner
  // or ExtraType, so the downgrade picks SkullOwner and reports the choice.
  EXPECT_EQ(sorted_losses(losses),
            (std::vector<std::string>{
                "component_dropped 0 3818 | block_entity minecraft:chest @ (0, 0, 0) > Items[2] > components > "
                "minecraft:container[4].item | minecraft:enchantment_glint_override: no legacy tag representation",
                "component_dropped 0 3818 | entity[1] minecraft:area_effect_cloud | area_effect_cloud potion_contents "
                "has extra fields with no legacy representation; dropped",
                "fingerprint_collapse 1 3820 | block_entity minecraft:skull @ (2, 0, 0) | skull profile may have come "
                "from legacy SkullOwner or ExtraType; restored canonical SkullOwner",
            }));
}

}  // namespace
}  // namespace kelvara::dataconverter::testing
