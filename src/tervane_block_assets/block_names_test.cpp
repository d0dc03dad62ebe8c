/*
 * Checks name lookup, the refusal of unreadable names files and the filtering of language files.
 * Files are assembled in memory by names_file(), so each test controls the JSON and the version.
 */
#include "tervane_block_assets/block_names.hpp"

#include <gtest/gtest.h>

#include "tervane_block_assets/detail/zstd.hpp"
#include "tervane_block_assets/testing/fixtures.hpp"

namespace tervane_block_assets {
namespace {

// Lays the file out by hand instead of calling to_bytes(), so the expected byte layout is stated
// independently and a version other than 1 can be produced.
std::vector<std::uint8_t> names_file(std::string_view json, std::uint32_t version = 1) {
  std::vector<std::uint8_t> raw{'T', 'E', 'R', 'V', 'N', 'A', 'M', 'E'};
  detail::put_u32_le(raw, version);
  raw.insert(raw.end(), json.begin(), json.end());
  return detail::compress(raw, 3).value();
}

TEST(BlockNames, LookUpByBlockItemAndEntityKeysWithEnglishFallback) {
  auto names = BlockNames::read(names_file(R"({"languages":{
      "en_us":{"block.minecraft.oak_stairs":"Oak Stairs","item.minecraft.wheat_seeds":"Seeds","entity.minecraft.pig":"Pig",
               "block.mod.thing":"Thing"},
      "zh_cn":{"block.minecraft.oak_stairs":"橡木楼梯"},
      "de_de":{}}})"));
  // ASSERT ends the test here on failure, before names is dereferenced.
  ASSERT_TRUE(names) << names.error().message();
  EXPECT_EQ(names->block("minecraft:oak_stairs[facing=east,half=bottom]", "zh_cn"), "橡木楼梯");
  EXPECT_EQ(names->block(" oak_stairs ", "en_us"), "Oak Stairs");
  EXPECT_EQ(names->block("mod:thing", "en_us"), "Thing");
  // zh_cn has neither a block nor an item text for it, so the English item text is returned.
  EXPECT_EQ(names->block("wheat_seeds", "zh_cn"), "Seeds");
  // de_de exists but is empty, while fr_fr below is absent; both must reach English.
  EXPECT_EQ(names->block("minecraft:oak_stairs", "de_de"), "Oak Stairs");
  EXPECT_EQ(names->block("minecraft:oak_stairs", "fr_fr"), "Oak Stairs");
  EXPECT_EQ(names->entity("minecraft:pig", "zh_cn"), "Pig");
  // "pig" is stored only as an entity, and block() does not try that kind.
  EXPECT_EQ(names->block("minecraft:pig", "en_us"), std::nullopt);
  EXPECT_FALSE(names->is_empty());
  EXPECT_TRUE(BlockNames{}.is_empty());
  // A language without texts still counts as empty. The extra parentheses keep the commas inside
  // the braces from splitting the macro's argument.
  EXPECT_TRUE((BlockNames{{{"en_us", {}}}}).is_empty());

  BlockNames local;
  local.add("en_us", {{"block.minecraft.stone", "Stone"}});
  // The second add() must not replace "Stone" but must still bring in the new key.
  local.add("en_us", {{"block.minecraft.stone", "Rock"}, {"block.minecraft.dirt", "Dirt"}});
  EXPECT_EQ(local.block("stone", "en_us"), "Stone");
  EXPECT_EQ(local.block("dirt", "en_us"), "Dirt");
}

TEST(BlockNames, RefuseForeignDamagedAndNewerFiles) {
  // Gives "(read)" on success, so accepted and refused files can be compared in the same way.
  auto message = [](std::span<const std::uint8_t> bytes) {
    auto names = BlockNames::read(bytes);
    return names ? std::string("(read)") : names.error().message();
  };
  EXPECT_EQ(message(names_file(R"({"languages":{}})", 2)),
            "the baked block-asset file uses format 2, which this launcher cannot read");
  EXPECT_EQ(message(testing::bytes_of("plain")), "the file is not a baked block-asset file");
  // Valid zstd, but the 8 bytes of magic alone are shorter than the 12-byte header.
  EXPECT_EQ(message(detail::compress(testing::bytes_of("TERVNAME"), 3).value()),
            "the file is not a baked block-asset file");
  EXPECT_EQ(message(names_file("{}")),
            "the baked block-asset file is damaged: names: missing field `languages` at line 1 column 2");
  // The cap is checked on what comes out, not on the compressed size.
  std::string padded = R"({"languages":{}})" + std::string(max_names_bytes - 12 - 16, ' ');
  // 12 bytes of header, 16 of JSON and the padding add up to exactly max_names_bytes, which is
  // accepted; one more blank is refused.
  EXPECT_EQ(message(names_file(padded)), "(read)");
  EXPECT_EQ(message(names_file(padded + " ")), "the baked block-asset file is damaged: larger than any name file");
}

TEST(BlockNames, LanguageFilesKeepOnlyNameKeysWithTexts) {
  for (std::string_view key : {"block.minecraft.stone", "entity.minecraft.pig", "item.m.x"})
    EXPECT_TRUE(is_name_key(key)) << key;
  for (std::string_view key : {"block.minecraft", "block..stone", "block.minecraft.banner.black",
                               "container.minecraft.x", "block.minecraft.", ".minecraft.stone"})
    EXPECT_FALSE(is_name_key(key)) << key;
  // The dirt entry is dropped because its value is a number, "gui.done" because it has only two
  // parts.
  auto names = names_in_lang_file(
      testing::bytes_of(R"({"block.minecraft.stone":"Stone","block.minecraft.dirt":3,"gui.done":"Done"})"));
  EXPECT_EQ(*names, (std::map<std::string, std::string>{{"block.minecraft.stone", "Stone"}}));
  // rfind with position 0 tests for a prefix, so the parser's own wording after it is left open.
  EXPECT_EQ(names_in_lang_file(testing::bytes_of("[]")).error().text.rfind("language file: ", 0), 0u);
}

}  // namespace
}  // namespace tervane_block_assets
