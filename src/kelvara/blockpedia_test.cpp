/*
 * Checks the block table from both sides: chosen ids against known default states, and the whole
 * table for the order and uniqueness that find depends on.
 */
#include "kelvara/blockpedia.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace kelvara::blockpedia {
namespace {

using Pairs = std::map<std::string_view, std::string_view>;

Pairs defaults_of(std::string_view id) {
  const BlockFacts* facts = find(id);
  // An unknown id yields a marker pair, so it cannot pass for a block without properties, whose
  // map is empty, and the failure output shows the id.
  if (facts == nullptr) return {{"missing", std::string_view(id)}};
  return {facts->default_state.begin(), facts->default_state.end()};
}

TEST(Blockpedia, KnownBlocksGiveTheGamesDefaultState) {
  // The order of the pairs carries no meaning; they compare as sets.
  const std::pair<std::string_view, Pairs> cases[] = {
      {"minecraft:cobbled_deepslate_stairs",
       {{"facing", "north"}, {"half", "bottom"}, {"waterlogged", "false"}, {"shape", "straight"}}},
      {"minecraft:dead_tube_coral", {{"waterlogged", "true"}}},
      {"minecraft:orange_candle", {{"lit", "false"}, {"candles", "1"}, {"waterlogged", "false"}}},
      {"minecraft:lightning_rod", {{"waterlogged", "false"}, {"facing", "up"}, {"powered", "false"}}},
      {"minecraft:pale_moss_carpet",
       {{"bottom", "true"}, {"north", "none"}, {"east", "none"}, {"west", "none"}, {"south", "none"}}},
      {"minecraft:copper_golem_statue",
       {{"copper_golem_pose", "standing"}, {"facing", "north"}, {"waterlogged", "false"}}},
      {"minecraft:creaking_heart", {{"creaking_heart_state", "uprooted"}, {"natural", "false"}, {"axis", "y"}}},
      {"minecraft:sand", {}},
  };
  for (const auto& [id, expected] : cases) EXPECT_EQ(defaults_of(id), expected) << id;
}

TEST(Blockpedia, OnlyFullIdsOfTheTableAreFound) {
  EXPECT_NE(find("minecraft:oak_shelf"), nullptr);
  EXPECT_NE(find("minecraft:copper_chest"), nullptr);
  // These reach both refusals in find: "" lands on the first row and fails the id comparison,
  // while "stone" sorts after every "minecraft:" id and reaches the end.
  for (std::string_view id : {"stone", "other:stone", "minecraft:", "", "minecraft:stone_", "minecraft:zzz"})
    EXPECT_EQ(find(id), nullptr) << id;
}

TEST(Blockpedia, TableIsSortedAndEveryIdIsInTheGamesNamespace) {
  const auto table = blocks();
  // Searches for neighbours where the left id is greater or equal; finding none proves strictly
  // ascending order, so duplicates are ruled out too.
  EXPECT_TRUE(std::ranges::adjacent_find(table, std::greater_equal<>{}, &BlockFacts::id) == table.end());
  for (const BlockFacts& facts : table) {
    EXPECT_TRUE(facts.id.starts_with("minecraft:")) << facts.id;
    // Compares addresses, so each row must be found as itself.
    EXPECT_EQ(find(facts.id), &facts);
    std::set<std::string_view> keys;
    for (const auto& [key, value] : facts.default_state) {
      // insert reports false in second when the key was already there.
      EXPECT_TRUE(keys.insert(key).second) << facts.id << " repeats " << key;
      EXPECT_FALSE(value.empty()) << facts.id;
    }
  }
}

}  // namespace
}  // namespace kelvara::blockpedia
