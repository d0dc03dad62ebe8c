// A 1.12 schematic written as a `.litematic`, taken across the flattening to 1.13 and back through
// the schematic's own conversion, each time through the file.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelvara/dataconverter/testing/litematic_fixture.hpp"

namespace kelvara::dataconverter::testing {
namespace {

using block_state::BlockState;
using universal_schematic::UniversalSchematic;

std::vector<std::string> palette_names(const UniversalSchematic& schematic) {
  std::vector<std::string> out;
  for (const auto& state : schematic.default_region.palette) {
    std::string text = state.name;
    for (const auto& [key, value] : state.properties) text += " " + key + "=" + value;
    out.push_back(text);
  }
  return out;
}

TEST(FlatteningRoundTrip, From1343To1631AndBack) {
  UniversalSchematic schematic("legacy");
  schematic.metadata.data_version = 1343;
  schematic.set_block(0, 0, 0, BlockState("minecraft:stone").with_property("variant", "granite"));
  schematic.set_block(1, 0, 0, BlockState("minecraft:log").with_property("axis", "y").with_property("variant", "oak"));
  schematic.set_block(2, 0, 0, BlockState("minecraft:piston_extension"));
  put_block_entity(schematic, "minecraft:piston", {2, 0, 0}, R"({blockId:1,blockData:1,progress:0.5f})");
  put_entity(schematic, "minecraft:falling_block", R"({Block:"minecraft:stone",Data:1b,Time:3})");
  schematic = through_file(schematic);

  EXPECT_TRUE(schematic.convert_to_data_version(1631).empty());
  schematic = through_file(schematic);
  EXPECT_EQ(schematic.metadata.data_version, 1631);
  const auto upgraded = palette_names(schematic);
  EXPECT_NE(std::ranges::find(upgraded, "minecraft:granite"), upgraded.end());
  EXPECT_NE(std::ranges::find(upgraded, "minecraft:oak_log axis=y"), upgraded.end());
  EXPECT_EQ(block_entity_text(schematic, {2, 0, 0}),
            "minecraft:piston " + text_of(R"({blockState:{Name:"minecraft:granite"},progress:0.5f})"));
  EXPECT_EQ(entity_texts(schematic),
            (std::vector<std::string>{"minecraft:falling_block " +
                                      text_of(R"({BlockState:{Name:"minecraft:granite"},Time:3})")}));

  const auto losses = schematic.convert_to_data_version(1343);
  schematic = through_file(schematic);
  EXPECT_EQ(schematic.metadata.data_version, 1343);
  const auto downgraded = palette_names(schematic);
  EXPECT_NE(std::ranges::find(downgraded, "minecraft:stone variant=granite"), downgraded.end());
  EXPECT_NE(std::ranges::find(downgraded, "minecraft:log axis=y variant=oak"), downgraded.end());
  EXPECT_EQ(block_entity_text(schematic, {2, 0, 0}),
            "minecraft:piston " + text_of(R"({blockId:1,blockData:1,progress:0.5f})"));
  EXPECT_EQ(entity_texts(schematic), (std::vector<std::string>{"minecraft:falling_block " +
                                                               text_of(R"({Block:"minecraft:stone",Data:1,Time:3})")}));
  std::vector<std::string> got;
  for (const auto& l : losses) got.push_back(describe(as_expected(l)));
  // The generated tables lack the moving piston's legacy state: it keeps its name both ways.
  EXPECT_EQ(got, (std::vector<std::string>{
                     "flattening_unknown_block 0 1450 | palette[3] minecraft:piston_extension | "
                     "minecraft:piston_extension has no pre-1.13 (Flattening) block form; kept the modern name",
                 }));
}

}  // namespace
}  // namespace kelvara::dataconverter::testing
