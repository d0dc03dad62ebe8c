/*
 * Checks the flattening lookups in both directions: packed ids to states, legacy states to
 * flattened ones and back, block names, items, potions and spawn eggs. Compounds are built by
 * `state` for input and expectation alike, then compared as values. Unflattening results go
 * through `exact` and `approximate`, whose pointer is asserted before it is read. Many cases
 * settle a choice rather than a plain lookup: which of several legacy forms wins, what an unknown
 * key falls back to, and which lost properties are reported.
 */
#include "kelvara/dataconverter/flattening.hpp"

#include <gtest/gtest.h>

namespace kelvara::dataconverter::flattening {
namespace {

// Builds the shape that FlatState::to_nbt promises: "Properties" is left out altogether when there
// are none, instead of being set to an empty compound.
NbtMap state(const std::string& name, const std::vector<std::pair<std::string, std::string>>& properties = {}) {
  NbtMap out;
  out.set_string("Name", name);
  if (!properties.empty()) {
    NbtMap props;
    for (const auto& [k, v] : properties) props.set_string(k, v);
    out.set_map("Properties", std::move(props));
  }
  return out;
}

const std::vector<std::pair<std::string, std::string>> kAllSidesFalse = {
    {"age", "0"}, {"east", "false"}, {"north", "false"}, {"south", "false"}, {"up", "false"}, {"west", "false"}};

struct IdCase {
  std::int32_t packed_id;
  NbtMap expected;
};

// Covers the three fallbacks. Id 31 has no row but its block does, so it gives the block's first
// state, stone; 4048 is within range but its block has no rows; -1 and 4096 lie just outside 0 to
// 4095. The last two kinds give air.
TEST(Flattening, NumericIdsGiveTheirStateTheFirstStateOfTheirBlockOrAir) {
  const IdCase cases[] = {
      {1 * 16 + 1, state("minecraft:granite")},
      {2 * 16, state("minecraft:grass_block", {{"snowy", "false"}})},
      {1 * 16 + 15, state("minecraft:stone")},  // no row of its own
      {253 * 16, state("minecraft:air")},
      {-1, state("minecraft:air")},
      {4096, state("minecraft:air")},
      {64 * 16 + 12,
       state("minecraft:oak_door",
             {{"facing", "east"}, {"half", "upper"}, {"hinge", "left"}, {"open", "true"}, {"powered", "false"}})},
  };
  for (const auto& [id, expected] : cases) {
    EXPECT_EQ(get_nbt_for_id(id), expected) << id;
    // The dereference relies on `state` having set "Name" in each expected compound.
    EXPECT_EQ(get_name_for_id(id), *expected.get_string("Name")) << id;
  }
}

// A match needs the whole compound to fit, not just the name and the properties it knows. Anything
// else gives nothing, so a caller is not handed a flattened state that leaves out part of its
// input.
TEST(Flattening, LegacyStatesFlattenOnlyInTheirExactShape) {
  EXPECT_EQ(flatten_nbt(state("minecraft:stone", {{"variant", "granite"}})), state("minecraft:granite"));
  NbtMap extra_key = state("minecraft:stone", {{"variant", "granite"}});
  // One additional key beside "Name" and "Properties" is enough to prevent the match, although the
  // same state matched without it.
  extra_key.set_i32("Extra", 1);
  EXPECT_EQ(flatten_nbt(extra_key), std::nullopt);
  NbtMap numeric = state("minecraft:stone");
  NbtMap props;
  // Property values have to be strings; a number under the right key is no match.
  props.set_i32("variant", 1);
  numeric.set_map("Properties", props);
  EXPECT_EQ(flatten_nbt(numeric), std::nullopt);
}

// The pointer leads into the caller's optional, so that object must be a named variable that
// outlives the pointer; with a temporary it would dangle after the statement. Null means either no
// result or the other alternative.
const Exact* exact(const std::optional<Unflattened>& unflattened) {
  return unflattened ? std::get_if<Exact>(&*unflattened) : nullptr;
}

// Counterpart of `exact`, with the same lifetime rule and the same two meanings of null.
const Approximate* approximate(const std::optional<Unflattened>& unflattened) {
  return unflattened ? std::get_if<Approximate>(&*unflattened) : nullptr;
}

TEST(Flattening, UnflatteningIsExactApproximateOrNothing) {
  // Blocks 8 and 9 both flatten to this state. The result is still exact, and the lower id
  // decides, giving flowing_water instead of water.
  const auto water = unflatten_nbt(state("minecraft:water", {{"level", "0"}}));
  const Exact* same = exact(water);
  ASSERT_NE(same, nullptr);
  EXPECT_EQ(same->state, state("minecraft:flowing_water", {{"level", "0"}}));

  // No row of oak_log has "waterlogged", so the extra property makes the result approximate even
  // though axis and variant come out right.
  const auto log = unflatten_nbt(state("minecraft:oak_log", {{"axis", "y"}, {"waterlogged", "false"}}));
  const Approximate* nearest = approximate(log);
  ASSERT_NE(nearest, nullptr);
  EXPECT_EQ(nearest->state, state("minecraft:log", {{"axis", "y"}, {"variant", "oak"}}));

  // A value the game works out from the neighbours has no row of its own: the nearest row's legacy
  // state that holds it is written.
  const auto snowy = unflatten_nbt(state("minecraft:grass_block", {{"snowy", "true"}}));
  nearest = approximate(snowy);
  ASSERT_NE(nearest, nullptr);
  EXPECT_EQ(nearest->state, state("minecraft:grass", {{"snowy", "true"}}));
  // The row says snowy=false, but its second legacy state holds the requested true. The value is
  // therefore preserved and must not be listed as lost.
  EXPECT_TRUE(nearest->differing.empty());
  const auto stairs = unflatten_nbt(state("minecraft:oak_stairs", {{"facing", "north"}, {"half", "top"},
                                                                  {"shape", "straight"}, {"waterlogged", "false"}}));
  nearest = approximate(stairs);
  ASSERT_NE(nearest, nullptr);
  EXPECT_EQ(nearest->state, state("minecraft:oak_stairs", {{"facing", "north"}, {"half", "top"}, {"shape", "straight"}}));
  // A value no legacy state holds is named as lost.
  const auto wire = unflatten_nbt(state("minecraft:redstone_wire", {{"east", "sideways"}, {"north", "none"},
                                                                    {"power", "3"}, {"south", "none"}, {"west", "none"}}));
  nearest = approximate(wire);
  ASSERT_NE(nearest, nullptr);
  // Just the east side is listed. The other four given properties either agree with the chosen row
  // or are held by the legacy state, and neither case counts as lost.
  EXPECT_EQ(nearest->differing, std::vector<std::string>{"east=sideways"});

  // All 32 legacy fire states belong to one row, so its flattened form matches exactly and a
  // choice among them remains. The state sharing all six pairs with the input has to win, not
  // merely some state of the row.
  const auto fire = unflatten_nbt(state("minecraft:fire", kAllSidesFalse));
  same = exact(fire);
  ASSERT_NE(same, nullptr);
  EXPECT_EQ(same->state, state("minecraft:fire", kAllSidesFalse));

  const auto door =
      state("minecraft:oak_door",
            {{"facing", "east"}, {"half", "upper"}, {"hinge", "left"}, {"open", "true"}, {"powered", "false"}});
  // The open upper half has no row with legacy states; the upper-half row of its hinge and power
  // holds it, since the legacy door keeps facing and open in its lower half.
  const auto upper = unflatten_nbt(door);
  nearest = approximate(upper);
  ASSERT_NE(nearest, nullptr);
  EXPECT_EQ(nearest->state,
            state("minecraft:wooden_door",
                  {{"facing", "east"}, {"half", "upper"}, {"hinge", "left"}, {"open", "true"}, {"powered", "false"}}));
  // The expected id is 1032, although id 1036 gives this very state in the id test above. Going
  // from an id to a state and back therefore need not return the same number.
  EXPECT_EQ(flat_to_numeric(door), 64 * 16 + 8);
  EXPECT_EQ(flat_to_numeric(state("minecraft:granite")), 17);
}

// The two directions are not inverses: flowing_water becomes water, and water goes back to
// flowing_water, the name from the first row. Unknown names come back unchanged both ways.
TEST(Flattening, BlockNamesMapBothWaysAndUnknownNamesStay) {
  EXPECT_EQ(get_new_block_name("minecraft:grass"), "minecraft:grass_block");
  EXPECT_EQ(get_new_block_name("minecraft:flowing_water"), "minecraft:water");
  EXPECT_EQ(get_new_block_name("minecraft:not_a_block"), "minecraft:not_a_block");
  EXPECT_EQ(get_old_block_name("minecraft:water"), "minecraft:flowing_water");
  EXPECT_EQ(get_old_block_name("minecraft:oak_door"), "minecraft:wooden_door");
  EXPECT_EQ(get_old_block_name("minecraft:not_a_block"), "minecraft:not_a_block");
}

TEST(Flattening, CanonicalKeysIgnorePropertyOrder) {
  const std::vector<Property> ab = {{"a", "1"}, {"b", "2"}};
  const std::vector<Property> ba = {{"b", "2"}, {"a", "1"}};
  EXPECT_EQ(canon_key("x", ab), canon_key("x", ba));
  // The literal is split after each hex escape on purpose. An escape takes in all hex digits that
  // follow, so "\x01a" would be the single character 0x1a instead of 0x01 and "a".
  EXPECT_EQ(canon_key("x", ab),
            "x\x01"
            "a\x02"
            "1\x01"
            "b\x02"
            "2");
  // The map version returns an optional, and comparing it with a plain string also requires that
  // it holds a value.
  EXPECT_EQ(canon_key_from_map(state("x", {{"b", "2"}, {"a", "1"}})), canon_key("x", ab));
}

TEST(Flattening, BestPreScoresSharedPairsAndKeepsTheFirstAmongEquals) {
  const std::vector<FlatState> candidates = {{"a", {}}, {"b", {{"k", "1"}}}, {"c", {{"k", "1"}}}};
  // With nothing given, all three candidates score 0, and the tie goes to the first.
  EXPECT_EQ(best_pre(candidates, {}).name, "a");
  const std::vector<Property> given = {{"k", "1"}};
  // "b" and "c" both share one pair and beat "a" with none; between those two the earlier wins.
  EXPECT_EQ(best_pre(candidates, given).name, "b");
  const std::vector<Property> other = {{"z", "9"}};
  // A pair that no candidate has scores 0 throughout, so the first is returned again; having no
  // match is not a failure here.
  EXPECT_EQ(best_pre(candidates, other).name, "a");
}

TEST(Flattening, ItemsAndIds) {
  EXPECT_EQ(flatten_item("minecraft:wool", 14), "minecraft:red_wool");
  // Damage 99 has no entry, so the name's damage 0 entry is used. The sword below has no entry
  // under its name at all and gives nothing.
  EXPECT_EQ(flatten_item("minecraft:wool", 99), "minecraft:white_wool");
  EXPECT_EQ(flatten_item("minecraft:diamond_sword", 5), std::nullopt);
  // tallgrass.0 flattens to dead_bush too; the pair listed first decides the way back.
  EXPECT_EQ(unflatten_item("minecraft:dead_bush"),
            (std::pair<std::string_view, std::int32_t>("minecraft:deadbush", 0)));
  EXPECT_EQ(unflatten_item("minecraft:granite"), (std::pair<std::string_view, std::int32_t>("minecraft:stone", 1)));
  EXPECT_TRUE(item_has_damage("minecraft:shears"));
  EXPECT_FALSE(item_has_damage("minecraft:stone"));
  EXPECT_EQ(get_name_from_id(2267), "minecraft:record_wait");
  EXPECT_EQ(id_from_item_name("minecraft:air"), 0);
  // 8193 is 8192 + 1 and resolves to table entry 1, so the caller may pass the damage value
  // without reducing it to a table id first.
  EXPECT_EQ(get_potion_name_from_id(8193), "minecraft:regeneration");
  // Likewise 258 resolves to entry 2 of the spawn egg ids.
  EXPECT_EQ(get_spawn_name_from_id(256 + 2), "XPOrb");
  EXPECT_EQ(entity_for_spawn_egg("minecraft:bat_spawn_egg"), "minecraft:bat");
  EXPECT_EQ(spawn_egg_for_entity("minecraft:bat"), "minecraft:bat_spawn_egg");
  // An entity without an egg of its own gets the pig egg. The function returns a plain name, so
  // callers cannot tell this fallback from a real match.
  EXPECT_EQ(spawn_egg_for_entity("minecraft:warden"), "minecraft:pig_spawn_egg");
  // The eggs of 1.13 go by the entity names of 1.13.
  EXPECT_EQ(spawn_egg_for_entity("minecraft:evocation_illager"), "minecraft:evocation_illager_spawn_egg");
  EXPECT_EQ(entity_for_spawn_egg("minecraft:snow_golem_spawn_egg"), "minecraft:snow_golem");
  // The evoker goes by evocation_illager in this table, so the egg built from the other name is
  // unknown. Unlike the opposite direction, this lookup has no default and gives nothing.
  EXPECT_EQ(entity_for_spawn_egg("minecraft:evoker_spawn_egg"), std::nullopt);
  EXPECT_EQ(typed_spawn_egg_entities().size(), 49U);
  EXPECT_EQ(entity_block_id("minecraft:structure_block"), 255);
  // Unknown names give 0, which is also the id listed for air, so a result of 0 does not show that
  // the name was found.
  EXPECT_EQ(entity_block_id("minecraft:unknown"), 0);
}

}  // namespace
}  // namespace kelvara::dataconverter::flattening
