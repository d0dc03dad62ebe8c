// A 1.21.2 schematic written as a `.litematic`, taken to the newest data version and back, each
// time through the file. On the way up boats take an id per wood, locks become predicates, the
// saddle joins the equipment map, items unwrap into the tooltip display, the creaking heart and the
// chain take their newer names; signs keep their text as JSON. The way down gives back what the
// older format holds, with exactly the listed losses.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "kelvara/dataconverter/testing/litematic_fixture.hpp"

namespace kelvara::dataconverter::testing {
namespace {

using universal_schematic::UniversalSchematic;

// Builds a fixture at 4061, converts it to 4763 and back, and checks palette, block entities,
// entities and losses at each end. The order of these woods fixes the entity indices: nine boats
// take 0 to 8, followed by the chest boat at 9, salmon 10, pig 11, copper golem 12 and villager
// 13. The expected lists and the loss paths count on those numbers, so adding a wood or an entity
// shifts them. The fixture has already been through the file when the test copies it for later
// comparison.
constexpr std::array<std::string_view, 9> kWoods = {"oak",    "spruce",   "birch",    "jungle", "acacia",
                                                    "cherry", "dark_oak", "mangrove", "bamboo"};

// Serves as both input and expected result, since the click events inside the JSON strings have to
// survive the upgrade untouched.
constexpr std::string_view kSign =
    R"({front_text:{messages:['{"text":"Click","clickEvent":{"action":"run_command","value":"/say hi"}}',)"
    R"('{"text":"Site","clickEvent":{"action":"open_url","value":"https://example.org"}}','""','""'],)"
    R"(color:"black",has_glowing_text:0b},back_text:{messages:['""','""','""','""'],color:"black",)"
    R"(has_glowing_text:0b},is_waxed:0b})";

// Gives the position of an entry written as palette_texts prints it. An absent entry gives the
// palette's size, which no real entry has, so a loss path built from it would not match.
std::size_t palette_index(const UniversalSchematic& schematic, std::string_view text) {
  const auto palette = palette_texts(schematic);
  return static_cast<std::size_t>(std::ranges::find(palette, text) - palette.begin());
}

UniversalSchematic fixture() {
  UniversalSchematic schematic("newest");
  schematic.metadata.data_version = 4061;
  schematic.set_block(0, 0, 0, block_state::BlockState("minecraft:chest").with_property("facing", "north"));
  schematic.set_block(1, 0, 0, block_state::BlockState("minecraft:oak_sign").with_property("rotation", "0"));
  // One heart for each value of active: false becomes uprooted and true becomes awake. Going down,
  // the false one is reported as a loss, because states other than awake all fold into false,
  // while awake leads back to true alone.
  schematic.set_block(
      2, 0, 0,
      block_state::BlockState("minecraft:creaking_heart").with_properties({{"active", "false"}, {"axis", "y"}}));
  schematic.set_block(
      3, 0, 0,
      block_state::BlockState("minecraft:creaking_heart").with_properties({{"active", "true"}, {"axis", "y"}}));
  schematic.set_block(4, 0, 0, block_state::BlockState("minecraft:chain").with_property("axis", "y"));
  // The sword's show_in_tooltip:0b turns into an entry in hidden_components, and the paper's
  // hide_tooltip becomes a flag in the same tooltip_display component, so the two slots cover both
  // sources of it. The quotes in the lock name check the escaping, which is added on the way up
  // and taken off on the way down.
  put_block_entity(schematic, "minecraft:chest", {0, 0, 0},
                   R"({Lock:'Key "A"',Items:[{Slot:0b,id:"minecraft:diamond_sword",count:1,components:{)"
                   R"("minecraft:custom_model_data":5,"minecraft:fire_resistant":{},)"
                   R"("minecraft:enchantments":{levels:{"minecraft:sharpness":3},show_in_tooltip:0b}}},)"
                   R"({Slot:1b,id:"minecraft:chain",count:64},)"
                   R"({Slot:2b,id:"minecraft:paper",count:1,components:{"minecraft:hide_tooltip":{},)"
                   R"("minecraft:custom_model_data":3}}]})");
  put_block_entity(schematic, "minecraft:sign", {1, 0, 0}, kSign);
  // Doubled braces are literal braces to fmt, so the first boat gets
  // {Type:"oak",FallDistance:0.0f}.
  for (std::string_view wood : kWoods)
    put_entity(schematic, "minecraft:boat", fmt::format(R"({{Type:"{}",FallDistance:0.0f}})", wood));
  put_entity(schematic, "minecraft:chest_boat",
             R"({Type:"bamboo",FallDistance:0.0f,Items:[{Slot:0b,id:"minecraft:chain",count:1}]})");
  put_entity(schematic, "minecraft:salmon", R"({FallDistance:0.0f})");
  // The drop chances are defaults and the slots are empty, so the upgrade keeps none of these
  // lists. What remains is the saddle, as an item in equipment with a drop chance of 2.0f.
  put_entity(schematic, "minecraft:pig",
             R"({Saddle:1b,FallDistance:0.0f,ArmorDropChances:[0.085f,0.085f,0.085f,0.085f],)"
             R"(HandDropChances:[0.085f,0.085f],ArmorItems:[{},{},{},{}],HandItems:[{},{}]})");
  put_entity(schematic, "minecraft:copper_golem", R"({weather_state:1,FallDistance:0.0f})");
  // The upgrade rewrites a follow_range of 48 to 16, and the way down cannot tell that 16 from a
  // chosen one, hence the loss listed for this villager.
  put_entity(schematic, "minecraft:villager",
             R"({FallDistance:0.0f,attributes:[{id:"minecraft:follow_range",base:48.0d}]})");
  return through_file(schematic);
}

TEST(SchematicRoundTrip, From4061ToTheNewestAndBack) {
  UniversalSchematic schematic = fixture();
  const UniversalSchematic original = schematic;

  EXPECT_TRUE(schematic.convert_to_data_version(4763).empty());
  schematic = through_file(schematic);
  EXPECT_EQ(schematic.metadata.data_version, 4763);
  const auto palette = palette_texts(schematic);
  for (std::string_view state :
       {"minecraft:chest facing=north", "minecraft:oak_sign rotation=0",
        "minecraft:creaking_heart axis=y creaking_heart_state=uprooted",
        "minecraft:creaking_heart axis=y creaking_heart_state=awake", "minecraft:iron_chain axis=y"})
    EXPECT_NE(std::ranges::find(palette, state), palette.end()) << state;
  EXPECT_EQ(
      block_entity_text(schematic, {0, 0, 0}),
      "minecraft:chest " +
          text_of(R"({lock:{components:{"minecraft:custom_name":'Key \\"A\\"'}},Items:[)"
                  R"({Slot:0b,id:"minecraft:diamond_sword",count:1,components:{)"
                  R"("minecraft:custom_model_data":{floats:[5.0f]},)"
                  R"("minecraft:damage_resistant":{types:"#minecraft:is_fire"},)"
                  R"("minecraft:enchantments":{"minecraft:sharpness":3},)"
                  R"("minecraft:tooltip_display":{hide_tooltip:0b,hidden_components:["minecraft:enchantments"]}}},)"
                  R"({Slot:1b,id:"minecraft:iron_chain",count:64},)"
                  R"({Slot:2b,id:"minecraft:paper",count:1,components:{)"
                  R"("minecraft:tooltip_display":{hide_tooltip:1b,hidden_components:[]},)"
                  R"("minecraft:custom_model_data":{floats:[3.0f]}}}]})"));
  // No step turns the JSON text of sign lines into compounds.
  EXPECT_EQ(block_entity_text(schematic, {1, 0, 0}), "minecraft:sign " + text_of(kSign));
  std::vector<std::string> newest;
  // The wood moves from Type into the id, giving oak_boat but bamboo_raft. The compound is then
  // empty, since the zero FallDistance is not kept either; the way down supplies it again.
  for (std::string_view wood : kWoods)
    newest.push_back(fmt::format("minecraft:{}_{} {{}}", wood, wood == "bamboo" ? "raft" : "boat"));
  newest.push_back("minecraft:bamboo_chest_raft " +
                   text_of(R"({Items:[{Slot:0b,id:"minecraft:iron_chain",count:1}]})"));
  newest.push_back("minecraft:salmon " + text_of(R"({type:"medium"})"));
  newest.push_back("minecraft:pig " + text_of(R"({drop_chances:{saddle:2.0f},)"
                                              R"(equipment:{saddle:{id:"minecraft:saddle",count:1}}})"));
  newest.push_back("minecraft:copper_golem " + text_of(R"({weather_state:"exposed"})"));
  newest.push_back("minecraft:villager " + text_of(R"({attributes:[{id:"minecraft:follow_range",base:16.0d}],)"
                                                   R"(VillagerDataFinalized:1b})"));
  EXPECT_EQ(entity_texts(schematic), newest);

  const auto losses = schematic.convert_to_data_version(4061);
  schematic = through_file(schematic);
  EXPECT_EQ(schematic.metadata.data_version, 4061);
  // The palettes must agree in order as well as in content, which lets the loss check below take
  // its palette index from the first reading.
  EXPECT_EQ(palette_texts(schematic), palette_texts(original));
  // The one value the older format reads back differently: custom model data as a float.
  EXPECT_EQ(block_entity_text(schematic, {0, 0, 0}),
            "minecraft:chest " +
                text_of(R"({Lock:'Key "A"',Items:[{Slot:0b,id:"minecraft:diamond_sword",count:1,components:{)"
                        R"("minecraft:custom_model_data":5.0f,"minecraft:fire_resistant":{},)"
                        R"("minecraft:enchantments":{levels:{"minecraft:sharpness":3},show_in_tooltip:0b}}},)"
                        R"({Slot:1b,id:"minecraft:chain",count:64},)"
                        R"({Slot:2b,id:"minecraft:paper",count:1,components:{"minecraft:hide_tooltip":{},)"
                        R"("minecraft:custom_model_data":3.0f}}]})"));
  EXPECT_EQ(block_entity_text(schematic, {1, 0, 0}), block_entity_text(original, {1, 0, 0}));
  // The salmon keeps its size, the pig its saddle without the lists of default chances and empty
  // slots, which the newer format does not store.
  std::vector<std::string> restored = entity_texts(original);
  // Index 10 follows the nine boats and the chest boat. The salmon had no type at first; the
  // medium filled in by the upgrade stays in the data without being reported.
  restored[10] = "minecraft:salmon " + text_of(R"({type:"medium",FallDistance:0.0f})");
  restored[11] = "minecraft:pig " + text_of(R"({Saddle:1b,FallDistance:0.0f})");
  EXPECT_EQ(entity_texts(schematic), restored);
  // The palette index is looked up instead of written out, so the expectation does not depend on
  // where the reader places the inactive heart.
  EXPECT_EQ(sorted_losses(losses),
            (std::vector<std::string>{
                "fingerprint_collapse 1 4187 | entity[13] minecraft:villager | follow_range base 16 may be a modern "
                "authored value or a V4187 default rewrite; restored legacy default 48",
                fmt::format("fingerprint_collapse 1 4294 | palette[{}] minecraft:creaking_heart | creaking_heart_state "
                            "is not awake; legacy active value collapsed to false preimage",
                            palette_index(original, "minecraft:creaking_heart active=false axis=y")),
            }));
}

}  // namespace
}  // namespace kelvara::dataconverter::testing
