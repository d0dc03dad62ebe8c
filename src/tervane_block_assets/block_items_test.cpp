/*
 * Checks the icon and tint lookups against the embedded table, including row counts that would
 * expose a document that failed to parse.
 */
#include "tervane_block_assets/block_items.hpp"

#include <gtest/gtest.h>

namespace tervane_block_assets::block_items {
namespace {

// "_wall_sign" and "potted_" would leave the wildcard with an empty capture, so they must keep
// their own names. "othermod:wall_torch" shows that a row changes the path and keeps the
// namespace.
TEST(BlockItems, IconItemsFollowExactRowsThenWildcards) {
  struct Case {
    std::string_view block, item;
  };
  for (auto [block, item] : std::vector<Case>{
           {"minecraft:oak_wall_sign[facing=north]", "minecraft:item/oak_sign"},
           {"minecraft:oak_wall_hanging_sign", "minecraft:item/oak_hanging_sign"},
           {"wall_torch", "minecraft:item/torch"},
           {"minecraft:stone", "minecraft:item/stone"},
           {"minecraft:potted_cactus", "minecraft:item/flower_pot"},
           {"minecraft:dead_brain_coral_wall_fan", "minecraft:item/dead_brain_coral_fan"},
           {"minecraft:red_wall_banner", "minecraft:item/red_banner"},
           {"minecraft:_wall_sign", "minecraft:item/_wall_sign"},
           {"minecraft:potted_", "minecraft:item/potted_"},
           {"othermod:wall_torch", "othermod:item/torch"},
       })
    EXPECT_EQ(icon_item(block), item) << block;
  // table() falls back to an empty Table when parsing fails, which would show here as zero rows.
  EXPECT_EQ(table().items.size(), 34u);
  EXPECT_EQ(table().tints.size(), 7u);
}

// The state is ignored, and so is the namespace: othermod:fern is tinted like fern. A block
// without a row gives nullopt, not a default tint.
TEST(BlockItems, TintsAreExactRows) {
  EXPECT_EQ(icon_tint("minecraft:short_grass"), "grass");
  EXPECT_EQ(icon_tint("minecraft:vine"), "foliage");
  EXPECT_EQ(icon_tint("minecraft:tall_grass[half=upper]"), "grass");
  EXPECT_EQ(icon_tint("othermod:fern"), "grass");
  EXPECT_EQ(icon_tint("minecraft:oak_leaves"), std::nullopt);
}

}  // namespace
}  // namespace tervane_block_assets::block_items
