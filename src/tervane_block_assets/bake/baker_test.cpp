/*
 * Builds small resource archives in memory, bakes them through `bake_over` and compares the
 * resulting pack with expected values, often as compact JSON. `client()` serves as the plain game
 * archive: it is baked alone, under a second archive, after an unreadable source, and as the base
 * of an overlay. The other tests write their own archives inline. `painting_variants` and
 * `animation` are also called directly for inputs that need no archive.
 */
#include "tervane_block_assets/bake/baker.hpp"

#include <gtest/gtest.h>

#include "tervane_block_assets/testing/fixtures.hpp"
#include "tervane_json/json.hpp"

namespace tervane_block_assets::bake {
namespace {

using source::AssetSource;
using testing::png;
using testing::solid;

AssetSource zip(const std::vector<testing::ZipEntry>& entries) {
  return AssetSource::archive_bytes(testing::make_zip(entries));
}

// A tiny client archive: stone drawn through cube_all and cube, one item model.
std::vector<testing::ZipEntry> client() {
  // The faulty entries fail at different steps: broken.json is cut off and does not parse,
  // odd.json parses but has a list for "variants", and bad.png is no image. The parent block/block
  // is absent, and no model names item/unused. The two block textures stone and unused have the
  // same pixels.
  return {
      {"version.json", R"({"id":"1.21.4","world_version":4189})"},
      {"assets/minecraft/blockstates/stone.json", R"({"variants":{"":{"model":"block/stone"}}})"},
      {"assets/minecraft/blockstates/broken.json", R"({"variants":)"},
      {"assets/minecraft/blockstates/odd.json", R"({"variants":[]})"},
      {"assets/minecraft/models/block/cube.json",
       R"({"parent":"block/block","elements":[{"from":[0,0,0],"to":[16,16,16],"faces":{"up":{"texture":"#up"}}}]})"},
      {"assets/minecraft/models/block/cube_all.json", R"({"parent":"block/cube","textures":{"up":"#all"}})"},
      {"assets/minecraft/models/block/stone.json", R"({"parent":"block/cube_all","textures":{"all":"block/stone"}})"},
      {"assets/minecraft/models/item/stick.json",
       R"({"parent":"builtin/generated","textures":{"layer0":"item/stick"}})"},
      {"assets/minecraft/textures/block/stone.png", png(solid(16, 16, 1))},
      {"assets/minecraft/textures/block/unused.png", png(solid(16, 16, 1))},
      {"assets/minecraft/textures/item/stick.png", png(solid(16, 16, 2))},
      {"assets/minecraft/textures/item/unused.png", png(solid(16, 16, 3))},
      {"assets/minecraft/textures/gui/container/generic_54.png", png(solid(1, 1, 4))},
      {"assets/minecraft/textures/block/bad.png", "not a png"},
  };
}

TEST(Baking, BakesAClientArchive) {
  std::vector<AssetSource> sources{zip(client())};
  auto pack = bake_over(nullptr, sources);
  // Stops the test on failure, because the lines below dereference `pack`.
  ASSERT_TRUE(pack) << pack.error().message();
  EXPECT_EQ(pack->meta.data_version, 4189u);
  EXPECT_EQ(pack->meta.game_version, "1.21.4");
  ASSERT_EQ(pack->meta.sources.size(), 1u);
  // Blockstates are counted as read, before baking, so broken and odd count beside stone.
  EXPECT_EQ(pack->meta.sources[0].blocks, 3u);
  // The archive has 14 entries; version.json is read apart from the assets, which leaves 13.
  EXPECT_EQ(pack->meta.sources[0].assets, 13u);
  EXPECT_TRUE(pack->meta.sources[0].sha1);

  // A variant written as a single object is stored as a list of one, and its model name gains the
  // namespace.
  EXPECT_EQ(*tervane_json::write_compact(pack->assets.blockstates),
            R"({"minecraft:stone":{"variants":{"":[{"model":"minecraft:block/stone"}]}}})");
  // The chain is flattened: the face's "#up" leads to "#all" and that to block/stone, while the
  // element comes from cube. The absent block/block at the top does not stop the bake.
  EXPECT_EQ(
      *tervane_json::write_compact(pack->assets.models.at("minecraft:block/stone")),
      R"({"textures":{"all":"minecraft:block/stone","up":"minecraft:block/stone"},"elements":[{"from":[0.0,0.0,0.0],"to":[16.0,16.0,16.0],"faces":{"up":{"texture":"minecraft:block/stone"}}}]})");
  EXPECT_TRUE(pack->assets.models.contains("minecraft:item/stick"));
  std::vector<std::string> parents;
  for (const auto& [name, model] : pack->assets.parents) parents.push_back(name);
  // Only parents with a document in the archive get a template, so block/block is not listed, and
  // "builtin/generated" does not count as a parent. The map yields the names sorted.
  EXPECT_EQ(parents, (std::vector<std::string>{"minecraft:block/cube", "minecraft:block/cube_all"}));

  std::vector<std::string> textures;
  for (const auto& [name, texture] : pack->assets.textures) textures.push_back(name);
  // Each texture gets in its own way: the block ones by prefix, generic_54 by its exact name and
  // item/stick through the model's "layer0". The texture item/unused meets none of these, and bad
  // was wanted but did not decode.
  EXPECT_EQ(textures, (std::vector<std::string>{"minecraft:block/stone", "minecraft:block/unused",
                                                "minecraft:gui/container/generic_54", "minecraft:item/stick"}));
  EXPECT_EQ(pack->assets.images.size(), 3u);  // stone and unused share one image
  EXPECT_EQ(*pack->assets.texture_image("minecraft:block/stone"), solid(16, 16, 1));

  auto& skipped = pack->meta.skipped;
  // The lines follow the order of the bake: parsing, blockstates, models, textures. Where the
  // message ends in a parser's or decoder's own words, `rfind(..., 0) == 0` checks just the start.
  ASSERT_EQ(skipped.size(), 4u);
  EXPECT_EQ(skipped[0].rfind("minecraft:broken: ", 0), 0u);
  EXPECT_EQ(skipped[1], "minecraft:odd: neither `variants` nor `multipart`");
  EXPECT_EQ(skipped[2], "minecraft:block/stone: parent minecraft:block/block is missing");
  EXPECT_EQ(skipped[3].rfind("minecraft:block/bad: ", 0), 0u);
}

TEST(Baking, LaterSourcesWinNameByName) {
  std::vector<AssetSource> sources{
      zip(client()),
      zip({{"version.json", R"({"id":"other","world_version":1})"},
           {"assets/minecraft/blockstates/stone.json", R"({"variants":{"":{"model":"block/granite"}}})"},
           {"assets/minecraft/models/block/granite.json", R"({})"},
           {"assets/minecraft/textures/entity/sign.png", png(solid(1, 1, 9))},
           {"assets/minecraft/textures/entity/chicken.png", png(solid(1, 1, 5))},
           {"assets/minecraft/textures/entity/chicken/chicken_temperate.png", png(solid(1, 1, 6))}}),
  };
  auto pack = bake_over(nullptr, sources);
  ASSERT_TRUE(pack);
  // The second archive says world version 1 and id "other", but the first source that has a data
  // version settles both fields.
  EXPECT_EQ(pack->meta.data_version, 4189u);
  EXPECT_EQ(pack->meta.game_version, "1.21.4");
  EXPECT_EQ(pack->assets.blockstates.at("minecraft:stone").variants()->at("")[0].model, "minecraft:block/granite");
  // The file was saved as entity/sign; it is stored under the new name alone, so the old name
  // finds nothing.
  EXPECT_EQ(*pack->assets.texture_image("minecraft:entity/signs/oak"), solid(1, 1, 9));
  EXPECT_EQ(pack->assets.texture_image("minecraft:entity/sign"), nullptr);
  // The archive holds this texture under both its old name (value 5) and its new one (value 6),
  // and the file under the new name is the one kept.
  EXPECT_EQ(*pack->assets.texture_image("minecraft:entity/chicken/chicken_temperate"), solid(1, 1, 6));
}

// The good second archive does not rescue the bake without a base, since the failure is returned
// as soon as the first source cannot be read.
TEST(Baking, AnUnreadableFirstSourceFailsOnlyWithoutABase) {
  std::vector<AssetSource> sources{AssetSource::archive_bytes(testing::bytes_of("nonsense")), zip(client())};
  EXPECT_EQ(bake_over(nullptr, sources).error().message(), "not a readable resource archive: Not a zip archive");

  // An empty base is enough, because the bake asks whether there is a base and not what it holds.
  BakedPack base;
  auto pack = bake_over(&base, sources);
  ASSERT_TRUE(pack);
  // The failed source keeps its place in the list, with no hash, zero counts and the unreadable
  // flag set.
  EXPECT_EQ(pack->meta.sources[0], (SourceStamp{SourceKind::Archive, std::nullopt, 0, 0, true}));
  EXPECT_EQ(pack->meta.skipped.front(), "not a readable resource archive: Not a zip archive");
  EXPECT_TRUE(pack->assets.blockstates.contains("minecraft:stone"));
}

// The overlay's two models have block/cube_all as parent, which only the base has, so their chains
// must be completed from the base's templates.
TEST(Baking, PullsWhatTheSourcesLackFromTheBase) {
  std::vector<AssetSource> client_only{zip(client())};
  BakedPack base = *bake_over(nullptr, client_only);
  std::vector<AssetSource> overlay{zip({
      {"assets/minecraft/blockstates/dirt.json", R"({"variants":{"":{"model":"block/dirt"}}})"},
      {"assets/minecraft/models/block/dirt.json", R"({"parent":"block/cube_all","textures":{"all":"block/dirt"}})"},
      {"assets/minecraft/models/block/stone.json", R"({"parent":"block/cube_all","textures":{"all":"block/dirt"}})"},
      {"assets/minecraft/textures/block/dirt.png", png(solid(16, 16, 8))},
  })};
  auto pack = bake_over(&base, overlay);
  ASSERT_TRUE(pack);
  const BakedModel& dirt = pack->assets.models.at("minecraft:block/dirt");
  // The one element comes from the base's cube, reached through cube_all; the overlay has no
  // elements of its own.
  ASSERT_EQ(dirt.elements.size(), 1u);
  // Shows that the base's templates keep their variables open: "#up" leads to "#all", which dirt
  // itself fills in. From stone's flattened model the face would say block/stone.
  EXPECT_EQ(dirt.elements[0].faces.at(Direction::Up).texture, "minecraft:block/dirt");
  // A base model that a source replaces is baked again even though no source blockstate names it.
  EXPECT_EQ(pack->assets.models.at("minecraft:block/stone").textures.at("all"), "minecraft:block/dirt");
  // Templates pulled from the base serve the bake but are not stored in the overlay, as its
  // parents are gathered before the pull.
  EXPECT_FALSE(pack->assets.parents.contains("minecraft:block/cube"));
  EXPECT_FALSE(pack->assets.parents.contains("minecraft:block/cube_all"));
  EXPECT_TRUE(pack->assets.paintings.empty());
}

TEST(Baking, PaintingsTintsAndAnimations) {
  Image colormap = solid(256, 256, 0);
  // The same pixel `sample_tints` reads, worked out here a second time; the two must change
  // together. All other pixels keep the fill, so a sample taken elsewhere would not give 10, 20,
  // 30.
  std::size_t at = (173 * 256 + 50) * 4;
  colormap.pixels[at] = 10, colormap.pixels[at + 1] = 20, colormap.pixels[at + 2] = 30;
  std::vector<AssetSource> sources{zip({
      {"assets/minecraft/textures/painting/kebab.png", png(solid(16, 16, 1))},
      {"assets/minecraft/textures/painting/wide.png", png(solid(32, 16, 1))},
      {"assets/minecraft/textures/painting/back.png", png(solid(16, 16, 1))},
      {"assets/minecraft/textures/painting/odd.png", png(solid(20, 16, 1))},
      {"assets/minecraft/textures/painting/paintings_kristoffer.png", png(solid(16, 16, 1))},
      {"assets/minecraft/textures/colormap/grass.png", png(colormap)},
      {"assets/minecraft/textures/colormap/foliage.png", png(solid(255, 256, 1))},
      {"assets/minecraft/textures/block/lava.png", png(solid(16, 32, 1))},
      {"assets/minecraft/textures/block/lava.png.mcmeta",
       R"({"animation":{"frames":[0,{"index":1,"time":4},"x",{"time":2}],"interpolate":true,"width":16}})"},
  })};
  auto pack = bake_over(nullptr, sources);
  ASSERT_TRUE(pack);
  // With no base and no painting documents, sizes come from the textures: kebab at 16x16 is 1 by
  // 1, wide at 32x16 is 2 by 1. The other three are left out, odd because 20 is no multiple of 16,
  // back and paintings_kristoffer by name.
  EXPECT_EQ(*tervane_json::write_compact(pack->assets.paintings),
            R"({"minecraft:kebab":{"width":1,"height":1,"texture":"minecraft:painting/kebab"},)"
            R"("minecraft:wide":{"width":2,"height":1,"texture":"minecraft:painting/wide"}})");
  // The foliage map is 255 pixels wide, one short of the required size, so it gives no sample.
  EXPECT_EQ(pack->assets.tint_samples, (std::map<std::string, Rgb>{{"grass", {10, 20, 30}}}));
  // A bare index has no time of its own and is written with null. The frames "x" and {"time":2}
  // have no index and are dropped. The frame time falls back to 1, and the absent height is not
  // written.
  EXPECT_EQ(*tervane_json::write_compact(pack->assets.textures.at("minecraft:block/lava").animation),
            R"({"frametime":1,"interpolate":true,"width":16,"frames":[[0,null],[1,4]]})");

  // Only m:a and m:f survive. The width in m:b is 2 to the 32nd, which would be 0 if narrowed
  // before the check; m:c has no asset id; m:d is far too large. The pair m:e and m:f fixes the
  // limit: a side of 16 passes and 17 does not.
  std::map<std::string, tervane_json::Value> documents;
  documents.emplace("m:a", tervane_json::parse(R"({"asset_id":"x:pic","width":2,"height":3})").value());
  documents.emplace("m:b", tervane_json::parse(R"({"asset_id":"pic","width":4294967296,"height":3})").value());
  documents.emplace("m:c", tervane_json::parse(R"({"width":1,"height":1})").value());
  documents.emplace("m:d", tervane_json::parse(R"({"asset_id":"pic","width":100000,"height":100000})").value());
  documents.emplace("m:e", tervane_json::parse(R"({"asset_id":"pic","width":16,"height":17})").value());
  documents.emplace("m:f", tervane_json::parse(R"({"asset_id":"pic","width":16,"height":16})").value());
  EXPECT_EQ(*tervane_json::write_compact(painting_variants(documents)),
            R"({"m:a":{"width":2,"height":3,"texture":"x:painting/pic"},)"
            R"("m:f":{"width":16,"height":16,"texture":"minecraft:painting/pic"}})");
  EXPECT_EQ(animation(testing::bytes_of("{}")), std::nullopt);
  // 4294967298 is 2 to the 32nd plus 2, and the low 32 bits are kept.
  EXPECT_EQ(animation(testing::bytes_of(R"({"animation":{"frametime":4294967298}})"))->frametime, 2u);
}

TEST(Baking, AnimationsAsRealPacksWriteThem) {
  // What a real pack's ".png.mcmeta" files hold: most an animation, some saved with a
  // byte-order mark (the game's reader skips it), some no animation at all (a villager's hat, a
  // blurred texture), some beside textures no model or filter takes.
  const std::string mark = "\xEF\xBB\xBF";
  const std::string lava = R"({"animation":{"frametime":2}})";
  std::vector<AssetSource> sources{zip({
      {"assets/minecraft/blockstates/lava.json", mark + R"({"variants":{"":{"model":"block/lava"}}})"},
      {"assets/minecraft/models/block/lava.json", mark + R"({"textures":{"particle":"block/lava_still"}})"},
      {"assets/minecraft/textures/block/lava_still.png", png(solid(16, 32, 1))},
      {"assets/minecraft/textures/block/lava_still.png.mcmeta", mark + lava},
      {"assets/minecraft/textures/block/fire_0.png", png(solid(16, 32, 1))},
      {"assets/minecraft/textures/block/fire_0.png.mcmeta", lava},
      {"assets/minecraft/textures/entity/villager/profession/farmer.png", png(solid(64, 64, 1))},
      {"assets/minecraft/textures/entity/villager/profession/farmer.png.mcmeta", R"({"villager":{"hat":"partial"}})"},
      {"assets/minecraft/textures/gui/title/background/panorama_0.png", png(solid(16, 16, 1))},
      {"assets/minecraft/textures/gui/title/background/panorama_0.png.mcmeta", lava},
  })};
  auto pack = bake_over(nullptr, sources);
  ASSERT_TRUE(pack);
  // The message is built only when the check fails, so `front()` is not called on an empty list.
  EXPECT_TRUE(pack->meta.skipped.empty()) << pack->meta.skipped.front();
  EXPECT_TRUE(pack->assets.blockstates.contains("minecraft:lava"));
  EXPECT_TRUE(pack->assets.models.contains("minecraft:block/lava"));
  const auto& textures = pack->assets.textures;
  Animation every_other;
  every_other.frametime = 2;
  // Equality with an otherwise default `Animation` also checks that no frame list, width or height
  // was made up.
  EXPECT_EQ(textures.at("minecraft:block/lava_still").animation, every_other);
  EXPECT_EQ(textures.at("minecraft:block/fire_0").animation, every_other);
  // A meta file without "animation" is no problem: the texture is baked and nothing is reported.
  EXPECT_EQ(textures.at("minecraft:entity/villager/profession/farmer").animation, std::nullopt);
  // No model names this texture and its path is not among the wanted ones, so its meta file does
  // not bring it in.
  EXPECT_FALSE(textures.contains("minecraft:gui/title/background/panorama_0"));
}

// 1e39 is beyond the largest float, about 3.4e38. It stands in an element's corner, a rotation
// angle and a display scale.
TEST(Baking, APackWithNumbersNoFloatHoldsStoresAndReadsBack) {
  // The overlay cache stores what a pack bakes and reads it the next time.
  std::vector<AssetSource> sources{zip({
      {"assets/minecraft/blockstates/odd.json", R"({"variants":{"":{"model":"block/odd"}}})"},
      {"assets/minecraft/models/block/odd.json",
       R"({"elements":[{"from":[0,0,0],"to":[16,1e39,16]},{"from":[0,0,0],"to":[16,16,16],)"
       R"("rotation":{"axis":"x","angle":1e39}}],"display":{"gui":{"scale":[1e39,1,1]}}})"},
  })};
  auto pack = bake_over(nullptr, sources);
  ASSERT_TRUE(pack);
  // Only the corner costs an element and leaves a line; the angle and the scale are taken without
  // one.
  EXPECT_EQ(pack->meta.skipped,
            std::vector<std::string>{"minecraft:block/odd: an element was left out: expected 3 numbers"});
  auto bytes = pack->to_bytes();
  ASSERT_TRUE(bytes);
  auto back = BakedPack::from_bytes(*bytes);
  ASSERT_TRUE(back) << back.error().message();
  // Compares whole packs, the skipped lines included, so a value that changes on its way through
  // the bytes fails here.
  EXPECT_EQ(*back, *pack);
}

}  // namespace
}  // namespace tervane_block_assets::bake
