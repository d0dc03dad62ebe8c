/*
 * Builds catalogues from small JSON blockstates and checks what lookups return. One test covers
 * variant keys, including pieces that are not plain name=value pairs; the other covers multipart
 * conditions and what happens when both kinds name the same property.
 */
#include "tervane_block_assets/catalog.hpp"

#include <gtest/gtest.h>

#include "tervane_json/json.hpp"

namespace tervane_block_assets {
namespace {

BlockCatalog catalog_of(std::initializer_list<std::pair<std::string, std::string_view>> blockstates) {
  std::map<std::string, BakedBlockstate> map;
  for (const auto& [block, text] : blockstates) map.emplace(block, tervane_json::read<BakedBlockstate>(text).value());
  return BlockCatalog::from_blockstates(map);
}

TEST(BlockCatalog, VariantKeysKnowTheirValues) {
  auto catalog = catalog_of({
      {"minecraft:stone", R"({"variants":{"":[]}})"},
      {"minecraft:stairs", R"({"variants":{"facing=north,half=top":[],"facing=south,half=top":[]}})"},
      {"minecraft:odd", R"({"variants":{"snowy,a=,b=c=d":[]}})"},
  });
  EXPECT_TRUE(catalog.has_block("minecraft:stone"));
  EXPECT_FALSE(catalog.has_block("stone"));
  // A known block without the property and an unknown block both give a null pointer.
  EXPECT_EQ(catalog.property("minecraft:stone", "facing"), nullptr);
  EXPECT_EQ(catalog.property("minecraft:dirt", "facing"), nullptr);
  ASSERT_NE(catalog.property("minecraft:stairs", "facing"), nullptr);
  EXPECT_EQ(catalog.property("minecraft:stairs", "facing")->known,
            (std::set<std::string, std::less<>>{"north", "south"}));
  // Both keys carry half=top, and the set keeps it once.
  EXPECT_EQ(catalog.property("minecraft:stairs", "half")->known, (std::set<std::string, std::less<>>{"top"}));
  const Values* facing = catalog.property("minecraft:stairs", "facing");
  EXPECT_TRUE(facing->allows("north"));
  // Matching is byte for byte, so case and a trailing space matter.
  for (std::string_view refused : {"North", "north ", ""}) EXPECT_FALSE(facing->allows(refused)) << refused;
  // A piece without "=" adds nothing, while "a=" adds the empty value.
  EXPECT_EQ(catalog.property("minecraft:odd", "snowy"), nullptr);
  EXPECT_TRUE(catalog.property("minecraft:odd", "a")->allows(""));
  EXPECT_TRUE(catalog.property("minecraft:odd", "b")->allows("c=d"));
  EXPECT_FALSE(Values{}.allows(""));
}

TEST(BlockCatalog, MultipartConditionsOpenTheirProperties) {
  auto catalog = catalog_of({
      {"minecraft:fence",
       R"({"multipart":[{"apply":[]},{"when":{"all":[{"any":[{"properties":{"north":"true|low"}}]}]},"apply":[]}]})"},
      {"minecraft:empty", R"({"multipart":[]})"},
      {"minecraft:plain", R"({"multipart":[{"apply":[]}]})"},
  });
  // The property sits under all, then any, so it is found only by walking down the members; its
  // "true|low" text is not kept as a value.
  const Values* north = catalog.property("minecraft:fence", "north");
  ASSERT_NE(north, nullptr);
  EXPECT_TRUE(north->open);
  EXPECT_TRUE(north->allows(""));
  EXPECT_TRUE(north->allows("anything"));
  EXPECT_TRUE(catalog.has_block("minecraft:empty"));
  EXPECT_TRUE(catalog.blocks().at("minecraft:plain").empty());

  // Opening the property discards "low", and the later "tall" does not close it again.
  BlockCatalog mixed;
  mixed.add_variant("b", "north=low");
  mixed.add_open_property("b", "north");
  mixed.add_variant("b", "north=tall");
  EXPECT_TRUE(mixed.property("b", "north")->open);
}

}  // namespace
}  // namespace tervane_block_assets
