/*
 * Checks name splitting, conversion from baked records, multipart conditions and the text keys
 * built for blockstates. Most tests build small inputs in place, while the lookup and conversion
 * tests start from the shared tiny pack. The conversion test adds unusual records to the baked
 * pack before calling from_baked, because the result is a separate store that later edits to the
 * baked pack would not reach. The condition test is a table, with one row for each rule.
 */
#include "meshwright/resource_pack/resource_pack.hpp"

#include <gtest/gtest.h>

#include "meshwright/testing/tiny_pack.hpp"

namespace meshwright::resource_pack {
namespace {

namespace assets = tervane_block_assets;

TEST(ResourcePack, NamesSplitAtTheFirstColonAndDefaultToMinecraft) {
  using P = std::pair<std::string_view, std::string_view>;
  EXPECT_EQ(split_name("block/stone"), (P{"minecraft", "block/stone"}));
  EXPECT_EQ(split_name("a:b:c"), (P{"a", "b:c"}));
  // A leading or trailing colon yields an empty half; the default namespace applies just when
  // there is no colon.
  EXPECT_EQ(split_name(":x"), (P{"", "x"}));
  EXPECT_EQ(split_name("x:"), (P{"x", ""}));

  auto pack = testing::tiny_pack();
  // This compares addresses, so both spellings must reach the very same record. The next line
  // rules out two nulls passing as equal.
  EXPECT_EQ(pack.get_texture("block/stone"), pack.get_texture("minecraft:block/stone"));
  EXPECT_NE(pack.get_texture("block/stone"), nullptr);
  EXPECT_EQ(pack.get_texture("mod:block/stone"), nullptr);
  EXPECT_NE(pack.get_model("block/stairs"), nullptr);
  EXPECT_NE(pack.get_blockstate("stone"), nullptr);
}

TEST(ResourcePack, OldEntityTextureNamesFindTheirCanonicalTexture) {
  ResourcePack pack;
  // Stored under the new name alone, so finding "entity/chicken" below depends on the retry under
  // the canonical name.
  pack.add_texture("minecraft", "entity/chicken/chicken_temperate", TextureData::make(1, 1, {1, 2, 3, 255}));
  EXPECT_NE(pack.get_texture("entity/chicken"), nullptr);
  EXPECT_EQ(pack.get_texture("entity/never_heard_of"), nullptr);
}

TEST(ResourcePack, ConversionFromBakedRecords) {
  assets::BakedPack baked = testing::tiny_baked_pack();
  // A texture whose image is missing is left out.
  baked.assets.textures["minecraft:block/ghost"] =
      assets::BakedTexture{.image = testing::solid_image(9).hash(), .animation = std::nullopt};
  testing::add_texture(baked, "minecraft:block/water_still", testing::solid_image(5, 255, 64));
  // The animation gives no frame size, so a frame is as tall as the texture is wide. The 4 frames
  // expected below come from dividing the strip's height by its width.
  baked.assets.textures["minecraft:block/water_still"].animation = assets::Animation{};
  auto& model = baked.assets.models["minecraft:block/odd"];
  assets::BakedElement element;
  element.to = {16, 16, 16};
  // Two non-zero angles cannot be expressed as a turn about one axis, so the converted rotation is
  // expected to leave axis unset.
  element.rotation = assets::Rotation{.origin = {8, 8, 8}, .angles = {10, 20, 0}, .rescale = false};
  // A default face has neither texture nor tint index, which exercises the fallbacks to "#missing"
  // and -1.
  element.faces[assets::Direction::Up] = assets::BakedFace{};
  model.elements.push_back(element);
  // "gui" is added before "fixed", yet the dumped text below has "fixed" first. The default
  // transform must also come out with a scale of 1, not 0.
  model.display["gui"] = assets::DisplayTransform{};
  model.display["fixed"] = assets::DisplayTransform{.scale = {0.5f, 0.5f, 0.5f}};
  // One unconditional case with one variant, used below to show that conversion still stores a
  // list.
  baked.assets.blockstates["minecraft:fence"] = assets::BakedBlockstate{std::vector<assets::BakedCase>{
      assets::BakedCase{.when = std::nullopt, .apply = {assets::BakedVariant{.model = "block/post"}}}}};

  auto pack = ResourcePack::from_baked(baked);
  EXPECT_EQ(pack.get_texture("block/ghost"), nullptr);
  const auto* water = pack.get_texture("block/water_still");
  // ASSERT stops the test here on null; EXPECT would carry on and dereference the pointer in the
  // next lines.
  ASSERT_NE(water, nullptr);
  EXPECT_EQ(water->frame_count, 4u);
  EXPECT_TRUE(water->is_animated);

  const auto* odd = pack.get_model("block/odd");
  ASSERT_NE(odd, nullptr);
  const auto& face = odd->elements[0].faces.at(types::Direction::Up);
  EXPECT_EQ(face.texture, "#missing");
  EXPECT_EQ(face.tintindex, -1);
  EXPECT_FALSE(odd->elements[0].rotation->axis);
  EXPECT_EQ(odd->ambient_occlusion, true);
  ASSERT_TRUE(odd->display);
  EXPECT_EQ(odd->display->dump(),
            R"({"fixed":{"rotation":[0.0,0.0,0.0],"translation":[0.0,0.0,0.0],"scale":[0.5,0.5,0.5]},)"
            R"("gui":{"rotation":[0.0,0.0,0.0],"translation":[0.0,0.0,0.0],"scale":[1.0,1.0,1.0]}})");
  EXPECT_FALSE(pack.get_model("block/stone")->display);

  const auto* fence = pack.get_blockstate("fence")->multipart();
  ASSERT_NE(fence, nullptr);
  // variants() would return one pointer for either form, so the stored alternative is checked
  // directly.
  ASSERT_TRUE(std::holds_alternative<std::vector<ModelVariant>>((*fence)[0].apply.value));
  ASSERT_EQ((*fence)[0].apply.variants().size(), 1u);
  EXPECT_EQ((*fence)[0].apply.variants()[0]->model_location(), "minecraft:block/post");
}

TEST(ResourcePack, EntityLayersAreReplacedNotMerged) {
  assets::entity::EntityLayers first, second;
  first.looks["pig"] = {};
  second.looks["cow"] = {};
  // Each call returns a temporary, which is what lets the rvalue-only method chain. Just "cow" may
  // remain, as "pig" came from the replaced set.
  auto pack = ResourcePack{}.with_entity_layers(first).with_entity_layers(second);
  EXPECT_EQ(pack.entity_looks.size(), 1u);
  EXPECT_TRUE(pack.entity_looks.contains("cow"));
}

TEST(MultipartCondition, PropertyEntriesWithAlternativesNegationAndMissingProperties) {
  auto entry = [](std::string name, std::string text) {
    return MultipartCondition{.kind = MultipartCondition::Kind::Properties, .properties = {{name, text}}};
  };
  // The block "none" has no properties at all, so rows that use it test how a missing property is
  // treated.
  types::Properties south{{"facing", "south"}}, east{{"facing", "east"}}, none{};
  // Rows point at the blocks above, which must stay in scope until the loop ends. In
  // "north||south" the middle alternative is empty and must not match "east". The bare kinds pin
  // the empty cases: Any is false, while All and Properties are true.
  struct Case {
    MultipartCondition condition;
    const types::Properties* block;
    bool expected;
  } cases[] = {
      {entry("facing", "north|south"), &south, true},
      {entry("facing", "north|south"), &east, false},
      {entry("facing", "!north|south"), &east, true},
      {entry("powered", "false"), &none, true},
      {entry("powered", "true"), &none, false},
      {entry("powered", "!false"), &none, false},
      {entry("type", "bottom"), &none, true},
      {entry("level", "0"), &none, true},
      {entry("facing", "north||south"), &east, false},
      {{.kind = MultipartCondition::Kind::Any}, &none, false},
      {{.kind = MultipartCondition::Kind::All}, &none, true},
      {{.kind = MultipartCondition::Kind::Properties}, &none, true},
      {{.kind = MultipartCondition::Kind::Any, .members = {entry("facing", "east"), entry("facing", "west")}},
       &east,
       true},
      {{.kind = MultipartCondition::Kind::All, .members = {entry("facing", "east"), entry("lit", "true")}},
       &east,
       false},
  };
  // The index is printed on failure because the rows have no names; it counts from 0.
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(cases[i].condition.matches(*cases[i].block), cases[i].expected) << "case " << i;
}

TEST(ResourcePack, PropertyStringsAndModelLocations) {
  // The input lists "half" first, so the expected text proves the sort by name.
  EXPECT_EQ(build_property_string({{"half", "top"}, {"facing", "north"}}), "facing=north,half=top");
  EXPECT_EQ(build_property_string({}), "");
  EXPECT_EQ(ModelVariant{.model = "block/stone"}.model_location(), "minecraft:block/stone");
  EXPECT_EQ(ModelVariant{.model = "mod:block/x"}.model_location(), "mod:block/x");
  // The leading colon counts as a namespace separator, so no prefix is added.
  EXPECT_EQ(ModelVariant{.model = ":x"}.model_location(), ":x");
}

}  // namespace
}  // namespace meshwright::resource_pack
