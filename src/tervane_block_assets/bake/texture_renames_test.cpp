/*
 * Checks the rename table through canonical_texture(), with samples from the loops and the single
 * rows, and pins its size.
 */
#include "tervane_block_assets/bake/texture_renames.hpp"

#include <gtest/gtest.h>

namespace tervane_block_assets::bake {
namespace {

// Besides plain renames, the cases cover a name that is already canonical (bat/bat), two old names
// with one target (chicken and chicken/chicken), and a name without its namespace, which must pass
// through untouched.
TEST(TextureRenames, OldEntityNamesMapToTheirCanonicalNames) {
  struct Case {
    std::string_view name, canonical;
  };
  for (auto [name, canonical] : std::vector<Case>{
           {"minecraft:entity/bat", "minecraft:entity/bat/bat"},
           {"minecraft:entity/bat/bat", "minecraft:entity/bat/bat"},
           {"minecraft:entity/chicken", "minecraft:entity/chicken/chicken_temperate"},
           {"minecraft:entity/chicken/chicken", "minecraft:entity/chicken/chicken_temperate"},
           {"minecraft:entity/chicken/warm_chicken", "minecraft:entity/chicken/chicken_warm"},
           {"minecraft:entity/sign", "minecraft:entity/signs/oak"},
           {"entity/sign", "entity/sign"},
           {"minecraft:entity/cat/jellie", "minecraft:entity/cat/cat_jellie"},
           {"minecraft:entity/fox/snow_fox_sleep", "minecraft:entity/fox/fox_snow_sleep"},
           {"minecraft:entity/decorated_pot/pottery_pattern_skull",
            "minecraft:entity/decorated_pot/skull_pottery_pattern"},
           {"minecraft:entity/llama/decor/trader_llama", "minecraft:entity/equipment/llama_body/trader_llama"},
           {"minecraft:entity/copper_golem/oxidized_copper_golem_eyes",
            "minecraft:entity/copper_golem/copper_golem_eyes_oxidized"},
           {"minecraft:entity/enchanting_table_book", "minecraft:entity/enchantment/enchanting_table_book"},
       })
    EXPECT_EQ(canonical_texture(std::string(name)), canonical) << name;
  // build() silently drops a row whose key is already present, so a duplicate added by mistake
  // leaves this count unchanged while a new key raises it. Update the number together with the
  // table.
  EXPECT_EQ(renames().size(), 120u);
}

}  // namespace
}  // namespace tervane_block_assets::bake
