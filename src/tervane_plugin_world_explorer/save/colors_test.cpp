#include "tervane_plugin_world_explorer/save/colors.hpp"

#include <array>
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

std::vector<Json> documents() {
  std::vector<Json> out;
  for (std::string_view text : embedded_documents()) out.push_back(Json::parse(text));
  return out;
}

TEST(Colors, DocumentsAreStoredOldestFirstWithTheirKeysInOrder) {
  const auto docs = documents();
  ASSERT_EQ(docs.size(), 2u);
  const std::pair<std::string, std::int32_t> expected[] = {{"1.21.4", 4189}, {"26.3", 5023}};
  for (std::size_t i = 0; i < docs.size(); ++i) {
    EXPECT_EQ(docs[i]["version"], expected[i].first);
    EXPECT_EQ(docs[i]["data_version"], expected[i].second);
    std::vector<std::string> keys;
    for (const auto& [key, value] : docs[i].items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"version", "data_version", "blocks", "biomes"}));
  }
}

TEST(Colors, BothDocumentsHoldTheKnownBlockColoursAndBiomeTints) {
  const std::pair<const char*, Rgbk> blocks[] = {
      {"minecraft:water", {177, 177, 177, 8}},      {"minecraft:grass_block", {147, 147, 147, 2}},
      {"minecraft:oak_leaves", {144, 144, 144, 4}}, {"minecraft:stone", {126, 126, 126, 0}},
      {"minecraft:dirt_path", {148, 122, 65, 0}},   {"minecraft:snow", {249, 254, 254, 0}},
      {"minecraft:lava", {217, 105, 26, 0}},
  };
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
      // The game takes these from its colour map; they draw in the plains tint.
      {"minecraft:forest", {0x91BD59, 0x77AB2F, 0x3F76E4}},
  };
  for (const Json& doc : documents()) {
    SCOPED_TRACE(doc["version"].get<std::string>());
    for (const auto& [name, rgbk] : blocks) EXPECT_EQ(doc["blocks"][name].get<Rgbk>(), rgbk) << name;
    for (const auto& [name, tint] : biomes) EXPECT_EQ(doc["biomes"][name].get<Tint>(), tint) << name;
    for (const auto& [name, tint] : doc["biomes"].items()) {
      ASSERT_EQ(tint.size(), 3u) << name;
      for (const Json& channel : tint) EXPECT_LE(channel.get<std::uint32_t>(), 0xFFFFFFu) << name;
    }
    EXPECT_EQ(doc["biomes"].size(), 65u);
  }
}

}  // namespace
}  // namespace tervane_plugin_world_explorer::save::colors
