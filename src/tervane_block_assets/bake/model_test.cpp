#include "tervane_block_assets/bake/model.hpp"

#include <gtest/gtest.h>

#include "tervane_json/json.hpp"

namespace tervane_block_assets::bake {
namespace {

TextureMapping identity = [](const std::string& name) -> std::optional<std::string> { return name; };

ModelDocuments documents(std::initializer_list<std::pair<std::string, std::string_view>> files) {
  ModelDocuments out;
  for (const auto& [name, text] : files) out.emplace(name, tervane_json::parse(text).value());
  return out;
}

std::string baked_model(const std::string& name, const ModelDocuments& models,
                        std::vector<std::string>* notes = nullptr) {
  std::vector<std::string> own;
  auto model = bake_model(name, models, identity, notes ? *notes : own);
  if (!model) return model.error();
  return *tervane_json::write_compact(*model);
}

TEST(ModelBaking, MergesTheChainNearestFirst) {
  auto models = documents({
      {"minecraft:block/cube",
       R"({"parent":"block/block","textures":{"particle":"#side","self":"#self"},"elements":[{"from":[0,0,0],"to":[16,16,16],"faces":{"up":{"texture":"#side"},"top":{"texture":"#top"},"north":{"texture":"#nowhere"}}}]})"},
      {"minecraft:block/block",
       R"({"ambientocclusion":false,"display":{"gui":{"rotation":[30,225,0],"scale":[0.6,0.6,0.6]}}})"},
      {"m:stone",
       R"({"parent":"block/cube","textures":{"side":"block/stone","top":{"sprite":"m:block/top"}},"elements":[],"display":{"gui":{"scale":[2,2,2]}}})"},
  });
  EXPECT_EQ(
      baked_model("m:stone", models),
      R"({"ambient_occlusion":false,"textures":{"particle":"minecraft:block/stone","side":"minecraft:block/stone","top":"m:block/top"},)"
      R"("elements":[{"from":[0.0,0.0,0.0],"to":[16.0,16.0,16.0],"faces":{"up":{"texture":"m:block/top"},"north":{}}}],)"
      R"("display":{"gui":{"rotation":[0.0,0.0,0.0],"translation":[0.0,0.0,0.0],"scale":[2.0,2.0,2.0]}}})");
}

TEST(ModelBaking, ParentChainsEndAtBuiltinsMissingParentsAndTheLimit) {
  ModelDocuments chain;
  auto link = [&](int i, std::string_view parent) {
    chain.insert_or_assign("minecraft:m" + std::to_string(i), tervane_json::parse(parent).value());
  };
  for (int i = 0; i < 31; ++i) link(i, R"({"parent":"m)" + std::to_string(i + 1) + R"("})");
  link(31, R"({"parent":"builtin/generated"})");
  EXPECT_EQ(baked_model("minecraft:m0", chain), "{}");
  link(31, R"({"parent":"nowhere"})");
  EXPECT_EQ(baked_model("minecraft:m0", chain), "its parents loop or nest too deep");
  EXPECT_EQ(baked_model("minecraft:m1", chain, nullptr), "{}");

  auto models = documents({{"a:self", R"({"parent":"a:self"})"},
                           {"a:child", R"({"parent":"a:array","ambientocclusion":false})"},
                           {"a:array", "[]"}});
  EXPECT_EQ(baked_model("a:self", models), "its parents loop or nest too deep");
  EXPECT_EQ(baked_model("a:none", models), "the model is missing");
  std::vector<std::string> notes;
  EXPECT_EQ(baked_model("a:child", models, &notes), R"({"ambient_occlusion":false})");
  EXPECT_EQ(notes, std::vector<std::string>{"a:child: parent a:array is missing"});
}

TEST(ModelBaking, TextureReferencesStopAfterThirtyOneLookups) {
  auto chain_of = [](int lookups) {
    std::string textures =
        R"({"elements":[{"from":[0,0,0],"to":[1,1,1],"faces":{"up":{"texture":"#v0"}}}],"textures":{)";
    for (int i = 0; i + 1 < lookups; ++i)
      textures += "\"v" + std::to_string(i) + "\":\"#v" + std::to_string(i + 1) + "\",";
    textures += "\"v" + std::to_string(lookups - 1) + R"(":"block/end","loop":"#loop"}})";
    return documents({{"m", textures}});
  };
  EXPECT_NE(baked_model("m", chain_of(31)).find(R"("up":{"texture":"minecraft:block/end"})"), std::string::npos);
  EXPECT_NE(baked_model("m", chain_of(32)).find(R"("up":{})"), std::string::npos);
  EXPECT_EQ(baked_model("m", chain_of(1)).find("loop"), std::string::npos);
}

TEST(ModelBaking, ElementsThatFailAreLeftOutWithANote) {
  auto models = documents({{"m", R"({"elements":[
      {"from":[0,0,0],"to":[1,1,1],"faces":{"up":{"uv":[0,0,1]}}},
      {"to":[1,1,1]},
      {"from":[0,0,0],"to":[1,1,1],"faces":{"sideways":{}}},
      {"from":[0,0,0],"to":[1,1,1],"rotation":{"axis":"w"}},
      {"from":[0,0,0],"to":[1,1,1],"light_emission":20,"faces":{"up":{"rotation":90.9,"tintindex":-1,"cullface":"nowhere"}}},
      {"from":[0,0,0],"to":[1,1,1],"light_emission":7.0,"rotation":{"axis":"y","angle":45,"angles":[10,20,30]}},
      {"from":[0,0,0],"to":[1,1,1],"light_emission":-3,"rotation":null}]})"}});
  std::vector<std::string> notes;
  EXPECT_EQ(
      baked_model("m", models, &notes),
      R"({"elements":[{"from":[0.0,0.0,0.0],"to":[1.0,1.0,1.0],"light_emission":15,"faces":{"up":{"rotation":90,"tintindex":-1}}},)"
      R"({"from":[0.0,0.0,0.0],"to":[1.0,1.0,1.0],"rotation":{"origin":[8.0,8.0,8.0],"angles":[0.0,45.0,0.0]},"faces":{}},)"
      R"({"from":[0.0,0.0,0.0],"to":[1.0,1.0,1.0],"rotation":{"origin":[8.0,8.0,8.0],"angles":[0.0,0.0,0.0]},"faces":{}}]})");
  EXPECT_EQ(notes, (std::vector<std::string>{"m: an element was left out: expected 4 numbers",
                                             "m: an element was left out: no `from`",
                                             "m: an element was left out: unknown face `sideways`",
                                             "m: an element was left out: unknown rotation axis `w`"}));
}

// A float cannot hold 1e39: taken as a number it would be infinite, which a stored pack writes
// as null and then cannot read back.
TEST(ModelBaking, NumbersBeyondTheFloatRangeAreNoNumbers) {
  auto models = documents({{"m", R"({"elements":[
      {"from":[1e39,0,0],"to":[16,16,16]},
      {"from":[0,0,0],"to":[16,16,16],"faces":{"up":{"uv":[0,0,-1e300,16]}}},
      {"from":[0,0,0],"to":[16,16,16],"rotation":{"origin":[8,8,8],"angles":[0,1e39,0]}},
      {"from":[0,0,0],"to":[16,16,16],"rotation":{"axis":"y","angle":-1e39}},
      {"from":[-1.7014118346046923e38,0,0],"to":[16,16,16]}],
      "display":{"gui":{"scale":[1e39,1,1],"rotation":[0,90,0]}}})"}});
  std::vector<std::string> notes;
  auto model = bake_model("m", models, identity, notes);
  ASSERT_TRUE(model);
  EXPECT_EQ(
      *tervane_json::write_compact(*model),
      R"({"elements":[{"from":[0.0,0.0,0.0],"to":[16.0,16.0,16.0],"rotation":{"origin":[8.0,8.0,8.0],"angles":[0.0,0.0,0.0]},"faces":{}},)"
      R"({"from":[-1.7014118e+38,0.0,0.0],"to":[16.0,16.0,16.0],"faces":{}}],)"
      R"("display":{"gui":{"rotation":[0.0,90.0,0.0],"translation":[0.0,0.0,0.0],"scale":[1.0,1.0,1.0]}}})");
  EXPECT_EQ(notes, (std::vector<std::string>{"m: an element was left out: expected 3 numbers",
                                             "m: an element was left out: expected 4 numbers",
                                             "m: an element was left out: expected 3 numbers"}));

  // Offered as a parent to a pack baked later, the model bakes back to itself.
  ModelDocuments again;
  again.emplace("m", tervane_json::to_value(from_flattened(*model)).value());
  std::vector<std::string> again_notes;
  EXPECT_EQ(bake_model("m", again, identity, again_notes), *model);
  EXPECT_TRUE(again_notes.empty());
}

TEST(ModelTemplates, KeepParentAndReferencesOpen) {
  auto document =
      tervane_json::parse(
          R"({"parent":"block/cube","textures":{"all":"#side","side":"block/dirt","gone":"block/x"},"ambientocclusion":true})")
          .value();
  TextureMapping refuse_x = [](const std::string& name) -> std::optional<std::string> {
    if (name == "minecraft:block/x") return std::nullopt;
    return "mapped:" + name;
  };
  std::vector<std::string> notes;
  ParentModel model = template_of(document.ref(), refuse_x, notes, "m");
  EXPECT_EQ(model.parent, "minecraft:block/cube");
  EXPECT_EQ(model.ambientocclusion, true);
  EXPECT_EQ(model.textures,
            (std::map<std::string, std::string>{{"all", "#side"}, {"side", "mapped:minecraft:block/dirt"}}));
  auto builtin = tervane_json::parse(R"({"parent":"builtin/entity"})").value();
  EXPECT_EQ(template_of(builtin.ref(), identity, notes, "b").parent, "builtin/entity");

  BakedModel dark;
  dark.ambient_occlusion = false;
  EXPECT_EQ(from_flattened(dark).ambientocclusion, false);
  EXPECT_EQ(from_flattened(BakedModel{}).ambientocclusion, true);
  EXPECT_EQ(from_flattened(BakedModel{}).parent, std::nullopt);
}

}  // namespace
}  // namespace tervane_block_assets::bake
