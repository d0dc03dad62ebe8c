/*
 * Checks the old-id tables at three levels: the embedded block table and its parser, the
 * synthesised state record, and the context that turns ids into palette indexes. The embedded
 * table is tested by sampled rows and overall counts, the parser by small hand-built inputs.
 * Expected values depend on the embedded data, so a change to that table has to be matched here.
 */
#include "xaero_core/codec/legacy.hpp"

#include <gtest/gtest.h>

#include "xaero_core/codec/reader.hpp"

namespace xaero_core::codec {
namespace {

// Packs the pair the way files store it, with data in bits 12-15: block 35 with data 14 becomes
// 0xE023. `data` must stay below 16, or the id leaves the 16-bit range and reads as air.
std::string_view name_of(std::uint32_t block, std::uint32_t data) {
  return legacy::table().block_name(block | (data << 12));
}

TEST(LegacyBlocks, EmbeddedTableNamesTheOldIds) {
  const auto& table = legacy::table();
  ASSERT_EQ(table.ids.size(), 4096u);
  EXPECT_GT(table.names.size(), 400u);
  EXPECT_TRUE(std::is_sorted(table.names.begin(), table.names.end()));
  EXPECT_EQ(table.names.front(), "minecraft:acacia_door");
  EXPECT_EQ(table.names.back(), "minecraft:yellow_wool");
  struct Row {
    std::uint32_t block, data;
    std::string_view name;
  };
  // The rows include data values that share a name with data 0, such as 1:7 and 1:15. Row 256:0
  // maps to entry 4096, the first one past the end of the table.
  for (const Row& row : std::initializer_list<Row>{{0, 9, "minecraft:air"},
                                                   {1, 0, "minecraft:stone"},
                                                   {1, 1, "minecraft:granite"},
                                                   {1, 7, "minecraft:stone"},
                                                   {1, 15, "minecraft:stone"},
                                                   {2, 5, "minecraft:grass_block"},
                                                   {8, 0, "minecraft:water"},
                                                   {9, 0, "minecraft:water"},
                                                   {17, 0, "minecraft:oak_log"},
                                                   {17, 1, "minecraft:spruce_log"},
                                                   {18, 12, "minecraft:oak_leaves"},
                                                   {31, 0, "minecraft:dead_bush"},
                                                   {31, 1, "minecraft:grass"},
                                                   {35, 0, "minecraft:white_wool"},
                                                   {35, 14, "minecraft:red_wool"},
                                                   {43, 0, "minecraft:smooth_stone_slab"},
                                                   {44, 0, "minecraft:smooth_stone_slab"},
                                                   {253, 3, "minecraft:air"},
                                                   {254, 0, "minecraft:air"},
                                                   {255, 2, "minecraft:structure_block"},
                                                   {256, 0, "minecraft:air"}}) {
    EXPECT_EQ(name_of(row.block, row.data), row.name) << row.block << ":" << row.data;
  }
  // 32 unnamed entries is the size of two whole blocks, at 16 data values each.
  EXPECT_EQ(std::count(table.ids.begin(), table.ids.end(), legacy::kNoName), 32);
  EXPECT_EQ(table.block_name(0x10000), "minecraft:air");
}

TEST(LegacyBlocks, ParseRefusesDamagedTables) {
  using Bytes = std::vector<std::uint8_t>;
  // One name of two bytes, 'h' and 0xFF. The second is not valid UTF-8, so the parsed name must
  // end in U+FFFD instead of making the parse fail.
  Bytes good{'X', 'L', 'B', '1', 0x00, 0x01, 0x00, 0x02, 'h', 0xFF};
  // 4096 entries of two bytes each, all zero, so every id points at the single name.
  good.resize(good.size() + 8192, 0);
  auto parsed = legacy::parse(good);
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->names, std::vector<std::string>{"h\xEF\xBF\xBD"});
  EXPECT_EQ(parsed->block_name(5), "h\xEF\xBF\xBD");
  // One missing byte leaves the last entry half read, which must refuse the whole table.
  Bytes short_ids(good.begin(), good.end() - 1);
  EXPECT_FALSE(legacy::parse(short_ids).has_value());
  EXPECT_FALSE(legacy::parse(Bytes{'X', 'L', 'B', '2', 0, 0}).has_value());
  // The name claims nine bytes and only one follows.
  EXPECT_FALSE(legacy::parse(Bytes{'X', 'L', 'B', '1', 0x00, 0x01, 0x00, 0x09, 'a'}).has_value());
  // Five bytes, one short of the magic and the count.
  EXPECT_FALSE(legacy::parse(Bytes{'X', 'L', 'B', '1', 0}).has_value());
}

TEST(LegacyBlocks, SynthesisedRecordHoldsOnlyTheName) {
  auto record = legacy::synth_state_nbt("minecraft:air");
  EXPECT_EQ(record.size(), 26u);
  // The head fills bytes 0 to 9 and the length bytes 10 and 11, so this is the low length byte, 13
  // for "minecraft:air".
  EXPECT_EQ(record[11], 13);
  EXPECT_EQ(record.back(), 0);
}

TEST(LegacyBlocks, ContextSharesOneEntryPerName) {
  Ctx ctx;
  std::uint32_t stone = ctx.legacy_state(1);
  EXPECT_EQ(ctx.palettes.state_names[stone], "minecraft:stone");
  EXPECT_EQ(ctx.palettes.state_names[ctx.legacy_state(0x1001)], "minecraft:granite");
  // 0x0100 is block 256, beyond the table, so it shares the entry for air.
  EXPECT_EQ(ctx.palettes.state_names[ctx.legacy_state(0x0100)], "minecraft:air");
  EXPECT_EQ(ctx.legacy_state(8), ctx.legacy_state(9));
  EXPECT_EQ(ctx.legacy_state(1), stone);
  EXPECT_EQ(ctx.palettes.state_tags[stone], legacy::synth_state_nbt("minecraft:stone"));
  // Seven lookups leave four entries: stone, granite, air and water. Ids 8 and 9 share water
  // because entries are keyed by name, not by id.
  EXPECT_EQ(ctx.palettes.state_tags.size(), 4u);
}

// 60 is a gap inside the table and 183 the first id past it; both must give the default.
TEST(LegacyBiomes, OldIdsAndTheirDefault) {
  EXPECT_EQ(legacy::biome_name(0), "minecraft:ocean");
  EXPECT_EQ(legacy::biome_name(60), "minecraft:plains");
  EXPECT_EQ(legacy::biome_name(131), "minecraft:windswept_gravelly_hills");
  EXPECT_EQ(legacy::biome_name(182), "minecraft:stony_peaks");
  EXPECT_EQ(legacy::biome_name(183), "minecraft:plains");
  EXPECT_EQ(legacy::biome_name(0xFFFFFFFF), "minecraft:plains");
}

}  // namespace
}  // namespace xaero_core::codec
