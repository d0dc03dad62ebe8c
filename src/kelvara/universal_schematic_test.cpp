/*
 * Exercises the document through small hand-built regions: the first write, filing by name, lookup
 * precedence, merging and UUID parsing. Several cases depend on the default region that every new
 * document already has, a single air cell at the origin, which takes part in lookups, bounds and
 * merges even when the test only adds named regions.
 */
#include "kelvara/universal_schematic.hpp"

#include <gtest/gtest.h>

namespace kelvara::universal_schematic {
namespace {

const BlockState kStone("minecraft:stone");
const BlockState kDirt("minecraft:dirt");

// The result is dereferenced unchecked, so callers must pass a size that `try_new` accepts.
Region region(std::string name, IVec3 position, IVec3 size) {
  return *Region::try_new(std::move(name), position, size);
}

TEST(UniversalSchematic, FreshDocumentAndFirstWrite) {
  UniversalSchematic s("n");
  EXPECT_EQ(s.get_block(0, 0, 0)->name, "minecraft:air");
  // Outside every region the answer is null, which differs from the air found inside one.
  EXPECT_EQ(s.get_block(1, 0, 0), nullptr);
  s.set_block(100, 64, -20, kStone);
  // The start cell moved rather than grew, so the origin is no longer inside the bounds.
  EXPECT_EQ(s.get_bounding_box(), (BoundingBox{{100, 64, -20}, {100, 64, -20}}));
  s.set_block(101, 64, -20, kStone);
  // Writing one cell past the edge grows the region beyond the need: 165 is 101 + 64.
  EXPECT_EQ(s.default_region.bounding_box.max.x, 165);
}

TEST(UniversalSchematic, FirstWriteKeepsWhatTheStartRegionHeld) {
  UniversalSchematic s("n");
  s.default_region.block_entities.insert({0, 0, 0}, {"minecraft:chest", {0, 0, 0}, std::make_shared<nbt::NbtMap>()});
  entity::Entity pig;
  pig.id = "minecraft:pig";
  s.default_region.entities.push_back(pig);
  s.set_block(50, 0, 0, kStone);
  EXPECT_EQ(s.default_region.block_entities.len(), 1u);
  EXPECT_EQ(s.default_region.entities.size(), 1u);
}

TEST(UniversalSchematic, AddRegion) {
  UniversalSchematic s("n");
  EXPECT_TRUE(s.add_region(region("beta", {0, 0, 0}, {1, 1, 1})));
  EXPECT_FALSE(s.add_region(region("beta", {5, 0, 0}, {1, 1, 1})));
  // The refused second "beta" was at x = 5, so 0 shows that the first one stayed.
  EXPECT_EQ(s.other_regions.at("beta").position.x, 0);
  EXPECT_TRUE(s.add_region(region("Main", {7, 0, 0}, {1, 1, 1})));
  EXPECT_EQ(s.default_region.position.x, 7);
  s.add_region(region("Z", {0, 0, 0}, {1, 1, 1}));
  s.add_region(region("ab", {0, 0, 0}, {1, 1, 1}));
  s.add_region(region("a", {0, 0, 0}, {1, 1, 1}));
  std::vector<std::string> names;
  for (const Region* r : s.sorted_named_regions()) names.push_back(r->name);
  // Byte order puts the capital Z before lowercase letters, and "a" before the longer "ab".
  EXPECT_EQ(names, (std::vector<std::string>{"Z", "a", "ab", "beta"}));
}

TEST(UniversalSchematic, LookupsFollowRegionOrderAndTightBounds) {
  UniversalSchematic s("n");
  Region beta = region("beta", {0, 0, 0}, {1, 1, 1});
  beta.set_block(0, 0, 0, kStone);
  Region alpha = region("alpha", {-1, 0, 0}, {3, 1, 1});
  alpha.set_block(-1, 0, 0, kStone);
  alpha.set_block(1, 0, 0, kStone);
  s.add_region(std::move(beta));
  s.add_region(std::move(alpha));
  // Alpha's blocks at -1 and 1 put cell 0 within its tight bounds, so its air there wins over
  // beta's stone, alpha coming first by name.
  EXPECT_EQ(s.get_block(0, 0, 0)->name, "minecraft:air");

  UniversalSchematic t("n");
  Region a = region("alpha", {0, 0, 0}, {10, 1, 1});
  a.set_block(0, 0, 0, kStone);
  Region b = region("beta", {5, 0, 0}, {1, 1, 1});
  b.set_block(5, 0, 0, kDirt);
  t.add_region(std::move(a));
  t.add_region(std::move(b));
  // Alpha's box covers x = 5 too, but its only block is at 0, so beta answers in the first pass.
  EXPECT_EQ(t.get_block(5, 0, 0)->name, "minecraft:dirt");
  EXPECT_EQ(t.get_bounding_box().min, (IVec3{0, 0, 0}));
}

TEST(UniversalSchematic, MergedViewPrecedence) {
  UniversalSchematic s("n");
  Region a = region("alpha", {0, 0, 0}, {1, 1, 1});
  a.set_block(0, 0, 0, kStone);
  Region b = region("beta", {0, 0, 0}, {2, 1, 1});
  b.set_block(0, 0, 0, kDirt);
  b.set_block(1, 0, 0, kDirt);
  entity::Entity e;
  e.id = "minecraft:pig";
  b.entities.push_back(e);
  s.add_region(std::move(a));
  s.add_region(std::move(b));
  Region merged = s.get_merged_region();
  EXPECT_EQ(merged.name, "Main");
  // The default region's air also lies on this cell and is merged last, yet the stone survives:
  // air does not overwrite a block in a merge.
  EXPECT_EQ(merged.block_at_cell(merged.cell_index(0, 0, 0))->name, "minecraft:stone");
  EXPECT_EQ(merged.block_at_cell(merged.cell_index(1, 0, 0))->name, "minecraft:dirt");
  EXPECT_EQ(merged.entities.size(), 1u);
  // The start region already sits at this position; once it holds a real block it outranks both
  // named regions.
  s.set_block(0, 0, 0, BlockState("minecraft:glass"));
  merged = s.get_merged_region();
  EXPECT_EQ(merged.block_at_cell(merged.cell_index(0, 0, 0))->name, "minecraft:glass");
}

TEST(Uuid128, ParsesBothFormsAndRefusesOthers) {
  const auto value = Uuid128::parse("123e4567-e89b-12d3-a456-426614174000");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->most, 0x123e4567e89b12d3ull);
  EXPECT_EQ(value->least, 0xa456426614174000ull);
  EXPECT_EQ(Uuid128::parse("123E4567E89B12D3A456426614174000"), value);
  // The three refusals are 31 digits, 33 digits, and 32 characters ending in one that is not
  // hexadecimal.
  EXPECT_FALSE(Uuid128::parse("123e4567e89b12d3a45642661417400"));
  EXPECT_FALSE(Uuid128::parse("123e4567e89b12d3a4564266141740000"));
  EXPECT_FALSE(Uuid128::parse("123e4567e89b12d3a45642661417400g"));
}

}  // namespace
}  // namespace kelvara::universal_schematic
