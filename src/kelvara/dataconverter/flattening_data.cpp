// The flattening rows this program carries, in the row structure and order the lookups are built
// from. The game's complete tables (1,695 block rows, 320 item pairs and the id lists) go here, in
// the same order; until then the rows below are the ones at hand.
#include <array>

#include "kelvara/dataconverter/flattening.hpp"

namespace kelvara::dataconverter::flattening {

namespace {

// Each block owns sixteen consecutive ids, so dividing by 16 gives the block back and the
// remainder its data value: packed(64, 12) is 1036. A data value above 15 would run into the ids
// of the next block.
constexpr std::uint16_t packed(std::uint16_t block, std::uint16_t data) {
  return static_cast<std::uint16_t>(block * 16 + data);
}

// Counts a five-bit mask upwards with the first side in the highest bit, giving 32 states: mask 0
// has every side false, mask 1 sets just west, mask 16 just east, mask 31 all five.
std::vector<FlatState> fire_states() {
  // Every combination of the five burning sides, age 0.
  static constexpr std::array<std::string_view, 5> sides = {"east", "north", "south", "up", "west"};
  std::vector<FlatState> states;
  for (unsigned mask = 0; mask < 32; ++mask) {
    // "age" goes in first and `sides` is alphabetical, so the properties come out ascending by
    // key, as FlatState requires, without a sort.
    FlatState state{"minecraft:fire", {{"age", "0"}}};
    for (unsigned side = 0; side < sides.size(); ++side)
      state.properties.emplace_back(sides[side], (mask >> (4 - side)) & 1 ? "true" : "false");
    states.push_back(std::move(state));
  }
  return states;
}

// Rows are appended in ascending packed id, which the data test checks. A row joins one id and one
// flattened state to any number of legacy states.
std::vector<BlockRow> make_block_rows() {
  std::vector<BlockRow> rows;
  rows.push_back({{"minecraft:air", {}}, {{"minecraft:air", {}}}, packed(0, 0)});
  rows.push_back({{"minecraft:stone", {}}, {{"minecraft:stone", {{"variant", "stone"}}}}, packed(1, 0)});
  rows.push_back({{"minecraft:granite", {}}, {{"minecraft:stone", {{"variant", "granite"}}}}, packed(1, 1)});
  // Both legacy states flatten to snowy=false, so the flattened form alone does not tell which of
  // them it came from.
  rows.push_back({{"minecraft:grass_block", {{"snowy", "false"}}},
                  {{"minecraft:grass", {{"snowy", "false"}}}, {"minecraft:grass", {{"snowy", "true"}}}},
                  packed(2, 0)});
  rows.push_back({{"minecraft:oak_sapling", {{"stage", "1"}}},
                  {{"minecraft:sapling", {{"stage", "1"}, {"type", "oak"}}}},
                  packed(6, 8)});
  // Ids 128 and 144 share one flattened state. This row stands first, and unflattening level 0
  // water is expected to give its flowing_water.
  rows.push_back(
      {{"minecraft:water", {{"level", "0"}}}, {{"minecraft:flowing_water", {{"level", "0"}}}}, packed(8, 0)});
  rows.push_back({{"minecraft:water", {{"level", "0"}}}, {{"minecraft:water", {{"level", "0"}}}}, packed(9, 0)});
  rows.push_back({{"minecraft:oak_log", {{"axis", "y"}}},
                  {{"minecraft:log", {{"axis", "y"}, {"variant", "oak"}}}},
                  packed(17, 0)});
  rows.push_back(
      {{"minecraft:fire",
        {{"age", "0"}, {"east", "false"}, {"north", "false"}, {"south", "false"}, {"up", "false"}, {"west", "false"}}},
       fire_states(),
       packed(51, 0)});
  // With no legacy state, nothing flattens to this row by state, yet id 64 * 16 + 12 still leads
  // to its flattened door.
  rows.push_back({{"minecraft:oak_door",
                   {{"facing", "east"}, {"half", "upper"}, {"hinge", "left"}, {"open", "true"}, {"powered", "false"}}},
                  {},
                  packed(64, 12)});
  return rows;
}

using TextPair = std::pair<std::string_view, std::string_view>;
using NumberedName = std::pair<std::int32_t, std::string_view>;

// A key is the legacy name, a dot and the damage value. Damage 0 serves as the fallback: wool with
// damage 99 becomes white_wool. Two keys give dead_bush, and the earlier one, deadbush, is the
// expected way back.
constexpr auto kItemPairs = std::to_array<TextPair>({
    {"minecraft:stone.0", "minecraft:stone"},
    {"minecraft:stone.1", "minecraft:granite"},
    {"minecraft:wool.0", "minecraft:white_wool"},
    {"minecraft:wool.14", "minecraft:red_wool"},
    {"minecraft:deadbush.0", "minecraft:dead_bush"},
    {"minecraft:tallgrass.0", "minecraft:dead_bush"},
});

constexpr auto kItemIds = std::to_array<NumberedName>({{0, "minecraft:air"}, {2267, "minecraft:record_wait"}});
constexpr auto kPotionIds = std::to_array<NumberedName>(
    {{0, "minecraft:water"}, {1, "minecraft:regeneration"}, {126, "minecraft:long_invisibility"}});
constexpr auto kSpawnEggIds = std::to_array<NumberedName>({{1, "Item"}, {2, "XPOrb"}, {200, "EnderCrystal"}});
constexpr auto kSpawnEggPairs = std::to_array<TextPair>({
    {"minecraft:bat", "minecraft:bat_spawn_egg"},
    {"minecraft:zombie_villager", "minecraft:zombie_villager_spawn_egg"},
});
constexpr auto kItemsWithDamage =
    std::to_array<std::string_view>({"minecraft:bow", "minecraft:carrot_on_a_stick", "minecraft:shield",
                                     "minecraft:elytra", "minecraft:shears", "minecraft:wooden_sword"});
constexpr auto kEntityBlockIds = std::to_array<std::pair<std::string_view, std::int32_t>>(
    {{"minecraft:air", 0}, {"minecraft:structure_block", 255}});

}  // namespace

// The vector is built once, on the first call, and is never changed afterwards, so the returned
// span stays valid until static objects are destroyed at exit.
std::span<const BlockRow> block_rows() {
  static const std::vector<BlockRow> rows = make_block_rows();
  return rows;
}
// This accessor and the ones after it hand out views of constexpr arrays at namespace scope, so
// their spans need no building and stay valid for the whole run.
std::span<const std::pair<std::string_view, std::string_view>> item_flattening_pairs() { return kItemPairs; }
std::span<const std::pair<std::int32_t, std::string_view>> item_ids() { return kItemIds; }
std::span<const std::pair<std::int32_t, std::string_view>> potion_ids() { return kPotionIds; }
std::span<const std::pair<std::int32_t, std::string_view>> spawn_egg_ids() { return kSpawnEggIds; }
std::span<const std::pair<std::string_view, std::string_view>> spawn_egg_pairs() { return kSpawnEggPairs; }
std::span<const std::string_view> items_with_damage() { return kItemsWithDamage; }
std::span<const std::pair<std::string_view, std::int32_t>> entity_block_ids() { return kEntityBlockIds; }

}  // namespace kelvara::dataconverter::flattening
