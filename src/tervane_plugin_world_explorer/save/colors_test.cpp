/*
 * Checks the embedded colour documents as raw JSON, then the functions that parse, sort, pick and
 * tint. The `Colors` tests read the documents through `documents`, so they see key order and rows
 * that `parse` would skip. The `ColorTables` tests call the library itself, on the embedded tables
 * and on small documents written here. Versions, counts and sample colours of the embedded data
 * are written out as expectations, so a change to that data has to be matched here.
 */
#include "tervane_plugin_world_explorer/save/colors.hpp"

#include <array>
#include <map>
#include <optional>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tervane_plugin_world_explorer::save::colors {
namespace {

using Json = nlohmann::ordered_json;
using Rgbk = std::array<int, 4>;
using Tint = std::array<std::uint32_t, 3>;

// Parses anew on each call. Unlike `build`, which drops a bad document silently, this parse
// throws, and GoogleTest reports that as a failure.
std::vector<Json> documents() {
  std::vector<Json> out;
  for (std::string_view text : embedded_documents()) out.push_back(Json::parse(text));
  return out;
}

TEST(Colors, DocumentsAreStoredOldestFirstWithTheirKeysInOrder) {
  const auto docs = documents();
  // Must stop the test on a mismatch, because the loop below uses the document's index to read
  // `expected`, which has two entries.
  ASSERT_EQ(docs.size(), 2u);
  const std::pair<std::string, std::int32_t> expected[] = {{"1.21.4", 4189}, {"26.3", 5023}};
  for (std::size_t i = 0; i < docs.size(); ++i) {
    EXPECT_EQ(docs[i]["version"], expected[i].first);
    EXPECT_EQ(docs[i]["data_version"], expected[i].second);
    std::vector<std::string> keys;
    for (const auto& [key, value] : docs[i].items()) keys.push_back(key);
    // `ordered_json` keeps members as they were written; the default JSON type would sort them by
    // name and hide a wrong order.
    EXPECT_EQ(keys, (std::vector<std::string>{"version", "data_version", "blocks", "biomes"}));
  }
}

TEST(Colors, BothDocumentsHoldTheKnownBlockColoursAndBiomeTints) {
  // Tinted blocks are stored as plain greys, such as 177 three times for water, because their hue
  // is multiplied in only when a colour is looked up.
  const std::pair<const char*, Rgbk> blocks[] = {
      {"minecraft:water", {177, 177, 177, 8}},      {"minecraft:grass_block", {147, 147, 147, 2}},
      {"minecraft:oak_leaves", {144, 144, 144, 4}}, {"minecraft:stone", {126, 126, 126, 0}},
      {"minecraft:dirt_path", {148, 122, 65, 0}},   {"minecraft:snow", {249, 254, 254, 0}},
      {"minecraft:lava", {217, 105, 26, 0}},
  };
  // `Tint` is the array alias of this unnamed namespace, which hides the library's struct, so that
  // a JSON row converts to it directly. The order is grass, foliage, water.
  const std::pair<const char*, Tint> biomes[] = {
      {"minecraft:plains", {0x91BD59, 0x77AB2F, 0x3F76E4}},
      {"minecraft:swamp", {0x6A7039, 0x6A7039, 0x617B64}},
      {"minecraft:badlands", {0x90814D, 0x9E814D, 0x3F76E4}},
      {"minecraft:mangrove_swamp", {0x6A7039, 0x8DB127, 0x3A7A6A}},
      {"minecraft:meadow", {0x83BB6D, 0x64A948, 0x0E4ECF}},
      {"minecraft:cherry_grove", {0xB6DB61, 0xB6DB61, 0x5DB7EF}},
      {"minecraft:pale_garden", {0x778272, 0x878D76, 0x76889D}},
      {"minecraft:warm_ocean", {0x8EB971, 0x71A74D, 0x43D5EE}},
      {"minecraft:frozen_ocean", {0x80B497, 0x60A17B, 0x3938C9}},
      // From the colour maps at the biome's temperature and downfall; the dark forest's grass is
      // halved towards a dark green.
      {"minecraft:forest", {0x79C05A, 0x59AE30, 0x3F76E4}},
      {"minecraft:desert", {0xBFB755, 0xAEA42A, 0x3F76E4}},
      {"minecraft:dark_forest", {0x507A32, 0x59AE30, 0x3F76E4}},
  };
  for (const Json& doc : documents()) {
    // Both documents share the expectations, so the trace is what tells which release failed.
    SCOPED_TRACE(doc["version"].get<std::string>());
    for (const auto& [name, rgbk] : blocks) EXPECT_EQ(doc["blocks"][name].get<Rgbk>(), rgbk) << name;
    for (const auto& [name, tint] : biomes) EXPECT_EQ(doc["biomes"][name].get<Tint>(), tint) << name;
    for (const auto& [name, tint] : doc["biomes"].items()) {
      ASSERT_EQ(tint.size(), 3u) << name;
      // `parse` accepts values up to 4294967295, so a tint with stray bits above 0xFFFFFF would
      // show up here and not there.
      for (const Json& channel : tint) EXPECT_LE(channel.get<std::uint32_t>(), 0xFFFFFFu) << name;
    }
    // An exact count, so that a biome gained or lost fails even when its row is well formed.
    EXPECT_EQ(doc["biomes"].size(), 65u);
  }
}

// Walks the rows and looks each name up in `tinted`, so a block that gains or loses a tint bit is
// reported by name. The see-through bit is left out of that comparison and is pinned for the
// sampled names instead.
TEST(Colors, EveryBlockOfTheReleaseIsListedWithItsKind) {
  // Tinted kinds are these names exactly; every other block is see-through or drawn as it is.
  const std::map<std::string, int> tinted = {
      {"minecraft:grass_block", 2},     {"minecraft:large_fern", 2},  {"minecraft:short_grass", 2},
      {"minecraft:sugar_cane", 2},      {"minecraft:tall_grass", 2},  {"minecraft:fern", 3},
      {"minecraft:potted_fern", 3},     {"minecraft:bush", 3},        {"minecraft:acacia_leaves", 4},
      {"minecraft:azalea_leaves", 4},   {"minecraft:dark_oak_leaves", 4}, {"minecraft:flowering_azalea_leaves", 4},
      {"minecraft:jungle_leaves", 4},   {"minecraft:mangrove_leaves", 4}, {"minecraft:oak_leaves", 4},
      {"minecraft:vine", 4},            {"minecraft:bubble_column", 8}, {"minecraft:water", 8},
      {"minecraft:water_cauldron", 8},
  };
  // These must have a kind of exactly 1: see-through and without a tint.
  const char* see_through[] = {"minecraft:poppy",  "minecraft:oak_sapling",        "minecraft:torch",
                               "minecraft:kelp",   "minecraft:white_stained_glass", "minecraft:potted_poppy",
                               "minecraft:wheat",  "minecraft:brain_coral_fan",     "minecraft:iron_bars",
                               "minecraft:lantern"};
  // Blocks of a real world's surface, among them names that look like see-through ones.
  const char* drawn[] = {"minecraft:ice",          "minecraft:packed_ice",      "minecraft:sand",
                         "minecraft:gravel",       "minecraft:oak_log",         "minecraft:spruce_leaves",
                         "minecraft:oak_planks",   "minecraft:cobblestone",     "minecraft:sea_lantern",
                         "minecraft:jack_o_lantern", "minecraft:muddy_mangrove_roots", "minecraft:brain_coral_block",
                         "minecraft:red_mushroom_block", "minecraft:snow_block", "minecraft:deepslate",
                         "minecraft:iron_ore",     "minecraft:chest",           "minecraft:oak_stairs"};
  // Lower bounds by document index, in stored order; more blocks than this still pass.
  const std::size_t at_least[] = {1092, 1165};
  const auto docs = documents();
  for (std::size_t i = 0; i < docs.size(); ++i) {
    const Json& blocks = docs[i]["blocks"];
    SCOPED_TRACE(docs[i]["version"].get<std::string>());
    EXPECT_GE(blocks.size(), at_least[i]);
    // Without a row, `Table::block` returns null for air.
    EXPECT_FALSE(blocks.contains("minecraft:air") || blocks.contains("minecraft:cave_air"));
    for (const auto& [name, row] : blocks.items()) {
      const int kind = row[3].get<int>();
      const auto found = tinted.find(name);
      // Masking with ~1 drops the see-through bit on both sides. For "minecraft:fern" the listed 3
      // becomes 2, so a row of kind 2 or 3 passes; a name not listed expects 0, so kinds 0 and 1
      // pass.
      EXPECT_EQ(kind & ~1, found == tinted.end() ? 0 : found->second & ~1) << name;
    }
    for (const char* name : see_through) EXPECT_EQ(blocks[name][3], 1) << name;
    for (const char* name : drawn) EXPECT_EQ(blocks[name][3], 0) << name;
    // Grey textures the game draws in a fixed green carry that green, not the texture's grey.
    for (const char* name : {"minecraft:spruce_leaves", "minecraft:birch_leaves", "minecraft:lily_pad"}) {
      // None of these names is in `tinted`, so no tint is applied later and the stored row itself
      // has to be green. Equal channels, as in a grey texture, fail the margin of 10.
      const Rgbk row = blocks[name].get<Rgbk>();
      EXPECT_GT(row[1], row[0] + 10) << name;
      EXPECT_GT(row[1], row[2] + 10) << name;
    }
  }
}

// Tints that differ from the plains ones, so a test sees which biome was used.
constexpr std::string_view tinted_document = R"json({
  "version": "9.1", "data_version": 9000,
  "blocks": {
    "minecraft:short_grass": [200, 200, 200, 3], "minecraft:dirt_path": [148, 122, 65, 0],
    "minecraft:grass_block": [147, 147, 147, 2], "minecraft:oak_leaves": [144, 144, 144, 4],
    "minecraft:water": [177, 177, 177, 8], "minecraft:stone": [126, 126, 126, 0]
  },
  "biomes": {
    "minecraft:plains": [9551193, 7842607, 4159204],
    "minecraft:windswept_hills": [16777215, 8421504, 255]
  }
})json";

// The parsed table, or an empty one (no version, no blocks) when the document is dropped.
Table parsed_or_empty(std::string_view document) {
  auto table = parse(document);
  // Moving out of the optional avoids a copy of both maps. Callers check that `blocks` is not
  // empty before they rely on the table.
  return table ? std::move(*table) : Table{};
}

TEST(ColorTables, EmbeddedTablesArePickedByDataVersionThenReleaseName) {
  const auto& all = tables();
  ASSERT_EQ(all.size(), 2u);
  struct Case {
    std::optional<std::int32_t> data_version;
    std::optional<std::string_view> name;
    std::string_view expected;
  };
  // 4300 lies between 4189 and 5023 and takes the older table, even beside the name "27". 100 is
  // below both and still gets the oldest. By name, "1.21.10" is above 1.21.4 as numbers, "1.21" is
  // below it as a shorter prefix and falls back to the oldest, and "25w02a" is no release, so the
  // newest is used.
  const Case cases[] = {
      {4300, {}, "1.21.4"},     {5023, {}, "26.3"},     {9999, {}, "26.3"},      {100, {}, "1.21.4"},
      {4300, "27", "1.21.4"},   {{}, "1.21.10", "1.21.4"}, {{}, "1.21", "1.21.4"}, {{}, "26.3.1", "26.3"},
      {{}, "27", "26.3"},       {{}, "25w02a", "26.3"},  {{}, {}, "26.3"},
  };
  for (const auto& c : cases) {
    const Table* table = pick(all, c.data_version, c.name);
    // Stops before the null pointer would be read on the next line.
    ASSERT_NE(table, nullptr);
    // Absent values print as -1 and "-", so the message still identifies the case.
    EXPECT_EQ(table->version, c.expected) << c.data_version.value_or(-1) << " " << c.name.value_or("-");
  }
  EXPECT_EQ(pick(Tables{}, 4300, std::nullopt), nullptr);
}

TEST(ColorTables, ReleaseNamesGiveNumbersOnlyWhenEveryPartIsOne) {
  EXPECT_EQ(release("1.21.4"), (std::vector<std::uint32_t>{1, 21, 4}));
  EXPECT_EQ(release("+1.2"), (std::vector<std::uint32_t>{1, 2}));
  EXPECT_EQ(release("27"), (std::vector<std::uint32_t>{27}));
  // "24w14a" and "1.21-pre1" have a part whose digits stop early, the next three contain an empty
  // part, 4294967296 is one past the 32-bit range, and a minus sign is not read for an unsigned
  // number.
  for (std::string_view name : {"24w14a", "1.21-pre1", "", "1..2", "1.", "4294967296", "-1.2"}) {
    EXPECT_EQ(release(name), std::nullopt) << name;
  }
}

TEST(ColorTables, TintsFollowTheKindBitsAndOldBiomeNames) {
  // In this document the tints of windswept hills are white for grass, 0x808080 for foliage and
  // pure blue for water, so each result shows which of the three was applied.
  const Table tinted = parsed_or_empty(tinted_document);
  ASSERT_FALSE(tinted.blocks.empty());
  const Table* table = &tinted;
  const Block* grass = table->block("minecraft:grass_block");
  ASSERT_NE(grass, nullptr);
  // Grass in an old biome takes its current name's tint; unknown or no biome the plains tint.
  EXPECT_EQ(table->color(*grass, "minecraft:mountains"), (Rgb{147, 147, 147}));
  // White keeps the stored colour: 255 * 147 / 255 is 147.
  EXPECT_EQ(table->color(*grass, "minecraft:windswept_hills"), (Rgb{147, 147, 147}));
  // Cut to whole numbers this is 83, 108, 51, clearly apart from the 147s above.
  const Rgb plains_grass{0x91 * 147 / 255, 0xBD * 147 / 255, 0x59 * 147 / 255};
  EXPECT_EQ(table->color(*grass, "minecraft:nowhere"), plains_grass);
  // Has no "minecraft:" prefix, so it reaches the plains tint without a search of the old names.
  EXPECT_EQ(table->color(*grass, "nowhere"), plains_grass);
  EXPECT_EQ(table->color(*grass, std::nullopt), plains_grass);
  EXPECT_EQ(table->color(*table->block("minecraft:water"), "minecraft:plains"), (Rgb{43, 81, 158}));
  // Pure blue, 0x0000FF, wipes out red and green and leaves blue at 177.
  EXPECT_EQ(table->color(*table->block("minecraft:water"), "minecraft:mountains"), (Rgb{0, 0, 177}));
  // 128 * 144 / 255 is 72.28, cut to 72.
  EXPECT_EQ(table->color(*table->block("minecraft:oak_leaves"), "minecraft:mountains"), (Rgb{72, 72, 72}));
  // Kind 0 has no tint bit, so the biome plays no part.
  EXPECT_EQ(table->color(*table->block("minecraft:stone"), "minecraft:mountains"), (Rgb{126, 126, 126}));
  // See-through and grass-tinted together: the tint still applies.
  EXPECT_EQ(table->color(*table->block("minecraft:short_grass"), "minecraft:mountains"), (Rgb{200, 200, 200}));
}

TEST(ColorTables, OldBlockNamesAreRetriedUnderTheirNewOnes) {
  const Table tinted = parsed_or_empty(tinted_document);
  ASSERT_FALSE(tinted.blocks.empty());
  const Table* table = &tinted;
  // Compares pointers, not colours: both names must lead to the same row.
  EXPECT_EQ(table->block("minecraft:grass"), table->block("minecraft:short_grass"));
  EXPECT_EQ(table->block("minecraft:grass_path"), table->block("minecraft:dirt_path"));
  // Two null results would also compare equal, so this proves that the row was found.
  EXPECT_NE(table->block("minecraft:grass"), nullptr);
  EXPECT_EQ(table->block("minecraft:pumpkin"), nullptr);
  for (const Table& embedded : tables()) {
    EXPECT_EQ(embedded.block("minecraft:grass"), embedded.block("minecraft:short_grass"));
    EXPECT_EQ(embedded.block("minecraft:grass_path"), embedded.block("minecraft:dirt_path"));
    EXPECT_NE(embedded.block("minecraft:grass"), nullptr);
  }
}

TEST(ColorTables, MalformedMembersAreSkippedAndIncompleteDocumentsDropped) {
  // Only "c" and "y" survive. "a" and "x" are too short, "b" is past 255, "d" has a fraction, "e"
  // is no array, "f" is negative, and "z" is one above the 4294967295 that "y" may hold.
  const Table table = parsed_or_empty(R"json({"version": "1", "data_version": 1, "blocks": {
      "a": [1, 2, 3], "b": [1, 2, 3, 256], "c": [1, 2, 3, 4], "d": [1.5, 2, 3, 4], "e": "red", "f": [-1, 2, 3, 4]},
      "biomes": {"x": [1, 2], "y": [1, 2, 4294967295], "z": [1, 2, 4294967296]}})json");
  EXPECT_EQ(table.version, "1");
  EXPECT_EQ(table.blocks.size(), 1u);
  EXPECT_EQ(table.blocks.at("c"), (Block{1, 2, 3, 4}));
  EXPECT_EQ(table.biomes.size(), 1u);
  EXPECT_TRUE(table.biomes.contains("y"));
  // Biomes of the wrong shape are ignored and do not drop the document.
  EXPECT_TRUE(parse(R"({"version": "1", "data_version": 1, "blocks": {}, "biomes": 7})").has_value());
  // Covers each required member missing or of the wrong type, a data version one above the 32-bit
  // signed limit, text cut short, and a root that is not an object.
  for (std::string_view dropped : {
           R"({"version": "1", "blocks": {}})",
           R"({"data_version": 1, "blocks": {}})",
           R"({"version": 1, "data_version": 1, "blocks": {}})",
           R"({"version": "1", "data_version": 2147483648, "blocks": {}})",
           R"({"version": "1", "data_version": 1.5, "blocks": {}})",
           R"({"version": "1", "data_version": 1, "blocks": []})",
           R"({"version": "1", "data_version": 1})",
           "{\"version\": ",
           "[]",
       }) {
    EXPECT_FALSE(parse(dropped).has_value()) << dropped;
  }
}

TEST(ColorTables, BuildDropsInvalidDocumentsAndSortsByDataVersionKeepingTies) {
  // The versions run 20, 10, 20 with invalid text in between. "a" has to move to the front, while
  // "b" stays ahead of "c" because equal versions keep their stored order.
  const std::string_view documents[] = {
      R"({"version": "b", "data_version": 20, "blocks": {}})",
      R"({"version": "a", "data_version": 10, "blocks": {}})",
      "not json",
      R"({"version": "c", "data_version": 20, "blocks": {}})",
  };
  std::vector<std::string> order;
  for (const auto& table : build(documents)) order.push_back(table.version);
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
}

}  // namespace
}  // namespace tervane_plugin_world_explorer::save::colors
