/*
 * Exercises both resolving stages on small packs built in memory. The state tests check the order
 * in which variant keys are tried, the scores behind it and the multipart rules. The model tests
 * check what a child inherits or overrides, where a parent chain ends and how texture references
 * stop. The last test runs the two stages together on the shared tiny pack and looks at the
 * transform that comes with the model.
 */
#include "meshwright/resolver/resolver.hpp"

#include <gtest/gtest.h>

#include "meshwright/testing/tiny_pack.hpp"

namespace meshwright::resolver {
namespace {

using resource_pack::BlockModel;
using resource_pack::BlockstateDefinition;
using resource_pack::ModelVariant;
using types::InputBlock;

ModelVariant v(std::string model) { return ModelVariant{.model = std::move(model)}; }

// Registers the variants as minecraft:thing, the block that the table rows ask for.
resource_pack::ResourcePack pack_with_variants(BlockstateDefinition::Variants variants) {
  resource_pack::ResourcePack pack;
  pack.add_blockstate("minecraft", "thing", {std::move(variants)});
  return pack;
}

TEST(StateResolver, VariantKeysAreChosenExactlyThenByCompatibilityThenByDefaultScore) {
  // In "exact key" the properties are added in the opposite order to the key, yet it must still be
  // found ahead of the empty key. In "nothing compatible" both keys contradict east, so full
  // scores decide, 50 for north against 40 for south. In "compatible, defaults win" only the unset
  // half counts: bottom scores 50 and top -50.
  struct Case {
    const char* label;
    BlockstateDefinition::Variants variants;
    InputBlock block;
    std::string expected;
  } cases[] = {
      {"empty key", {{"", {v("A")}}}, InputBlock::make("thing"), "A"},
      {"exact key",
       {{"facing=east,half=top", {v("A")}}, {"", {v("B")}}},
       InputBlock::make("thing").with_property("half", "top").with_property("facing", "east"),
       "A"},
      {"nothing compatible",
       {{"facing=north", {v("A")}}, {"facing=south", {v("B")}}},
       InputBlock::make("thing").with_property("facing", "east").with_property("waterlogged", "false"),
       "A"},
      {"compatible, defaults win",
       {{"facing=north,half=top", {v("A")}}, {"facing=north,half=bottom", {v("B")}}},
       InputBlock::make("thing").with_property("facing", "north"),
       "B"},
      {"first of a weighted list", {{"", {v("A"), v("B"), v("C")}}}, InputBlock::make("thing"), "A"},
  };
  for (auto& c : cases) {
    auto pack = pack_with_variants(c.variants);
    auto got = StateResolver(pack).resolve(c.block);
    ASSERT_TRUE(got) << c.label;
    // Even the list of three variants must yield one.
    ASSERT_EQ(got->size(), 1u) << c.label;
    EXPECT_EQ(got->front().model, c.expected) << c.label;
  }
}

TEST(StateResolver, DefaultScores) {
  struct Case {
    const char* name;
    const char* value;
    std::int32_t score;
  } cases[] = {
      {"age", "3", -30},    {"level", "15", -150},        {"x", "-5", 50},        {"facing", "north", 50},
      {"facing", "up", 10}, {"shape", "inner_left", -20}, {"north", "tall", -20}, {"lit", "true", -100},
      {"lit", "on", 0},     {"mode", "on", -100},         {"half", "upper", -50}, {"axis", "x", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(StateResolver::value_default_score(c.name, c.value), c.score) << c.name;
}

TEST(StateResolver, MultipartAppliesEveryVariantOfEveryMatchingCase) {
  resource_pack::MultipartCondition north{.kind = resource_pack::MultipartCondition::Kind::Properties,
                                          .properties = {{"north", "true"}}};
  resource_pack::ResourcePack pack;
  // The unconditional case gives all three of its variants; the side needs north=true and stays
  // out, which leaves three.
  pack.add_blockstate("minecraft", "fence",
                      {BlockstateDefinition::Multipart{
                          {std::nullopt, {std::vector{v("post"), v("post2"), v("post3")}}},
                          {north, {v("side")}},
                      }});
  auto got = StateResolver(pack).resolve(InputBlock::make("minecraft:fence").with_property("north", "false"));
  ASSERT_TRUE(got);
  EXPECT_EQ(got->size(), 3u);

  // The conditional case does not match, and the one that does has no variants, so nothing is
  // drawn and the result is an error.
  pack.add_blockstate(
      "minecraft", "wall",
      {BlockstateDefinition::Multipart{{north, {v("side")}}, {std::nullopt, {std::vector<ModelVariant>{}}}}});
  auto none = StateResolver(pack).resolve(InputBlock::make("minecraft:wall").with_property("north", "false"));
  ASSERT_FALSE(none);
  EXPECT_EQ(
      none.error().to_string(),
      R"(Blockstate resolution error: No multipart cases matched for minecraft:wall with properties {"north": "false"})");
  auto missing = StateResolver(pack).resolve(InputBlock::make("minecraft:nope"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "No blockstate found for minecraft:nope");
}

TEST(ModelResolver, ParentChainsMergeAndEndAtTenModels) {
  resource_pack::ResourcePack pack;
  BlockModel root;
  // "side" points at a variable that the child redefines, so following it before the merge would
  // give block/base.
  root.textures = {{"all", "block/base"}, {"side", "#all"}};
  root.elements.push_back({});
  root.display = tervane_json::Value::object();
  root.display->set("gui", tervane_json::Value(1));
  root.display->set("fixed", tervane_json::Value(2));
  pack.add_model("minecraft", "block/root", root);
  BlockModel child;
  // The parent is named without a namespace and must be found under "minecraft".
  child.parent = "block/root";
  child.textures = {{"all", "block/child"}};
  child.ambient_occlusion = false;
  child.display = tervane_json::Value::object();
  child.display->set("head", tervane_json::Value(3));
  child.display->set("gui", tervane_json::Value(4));
  pack.add_model("minecraft", "block/child", child);
  BlockModel self;
  // The shortest possible loop: a model that is its own parent.
  self.parent = "block/self";
  pack.add_model("minecraft", "block/self", self);

  ModelResolver resolver(pack);
  auto merged = resolver.resolve("block/child");
  ASSERT_TRUE(merged);
  EXPECT_FALSE(merged->parent);
  EXPECT_EQ(merged->elements.size(), 1u);  // inherited: the child has none
  EXPECT_EQ(merged->ambient_occlusion, false);
  // A replaced key keeps the parent's position and a new one goes last, so gui still comes first.
  EXPECT_EQ(merged->display->dump(), R"({"gui":4,"fixed":2,"head":3})");
  auto textures = resolver.resolve_textures({*merged, {}});
  EXPECT_EQ(textures.at("side"), "block/child");

  auto circular = resolver.resolve("block/self");
  ASSERT_FALSE(circular);
  EXPECT_EQ(circular.error().kind, MesherError::Kind::CircularInheritance);
  // The name appears as the parent field wrote it, without the added namespace.
  EXPECT_EQ(circular.error().message, "block/self");
  auto missing = resolver.resolve("mod:gone");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().to_string(), "Model resolution error: Model not found: mod:gone");
}

TEST(ModelResolver, ABuiltInParentEndsTheChainAndStays) {
  resource_pack::ResourcePack pack;
  BlockModel generated;
  generated.parent = "builtin/generated";
  pack.add_model("minecraft", "item/generated", generated);
  BlockModel stick;
  stick.parent = "item/generated";
  stick.textures = {{"layer0", "item/stick"}};
  pack.add_model("minecraft", "item/stick", stick);

  ModelResolver resolver(pack);
  // The first model names the built-in parent itself; the second gets it through the merge, which
  // takes the parent's parent.
  for (const char* name : {"item/generated", "item/stick"}) {
    auto resolved = resolver.resolve(name);
    ASSERT_TRUE(resolved) << name;
    EXPECT_EQ(resolved->parent, "builtin/generated") << name;
  }
}

TEST(ModelResolver, TextureChainsStopAtUnknownOrLoopingVariables) {
  std::unordered_map<std::string, std::string> textures{{"a", "#b"}, {"b", "#a"}, {"c", "#gone"}, {"d", "#c"}};
  // a and b point at each other, so the walk ends at the hop limit. Only the '#' is checked,
  // because which of the two names remains depends on whether that limit is odd or even.
  EXPECT_TRUE(ModelResolver::resolve_texture_chain("#a", textures, 0).starts_with('#'));
  // d leads to c and c to "#gone", which has no entry, so the last reference comes back as it is.
  EXPECT_EQ(ModelResolver::resolve_texture_chain("#d", textures, 0), "#gone");
  EXPECT_EQ(ModelResolver::resolve_texture_chain("", textures, 0), "");
}

TEST(ResolveBlock, GivesEachVariantsModelWithItsTransform) {
  auto pack = testing::tiny_pack();
  auto stairs = resolve_block(pack, InputBlock::make("minecraft:stone_stairs").with_property("facing", "north"));
  ASSERT_TRUE(stairs);
  ASSERT_EQ(stairs->size(), 1u);
  // The fields are the variant's x and y rotation and its uvlock flag, carried over unchanged.
  EXPECT_EQ(stairs->front().transform, (types::BlockTransform{0, 270, false}));
  EXPECT_EQ(stairs->front().model.elements.size(), 2u);
}

}  // namespace
}  // namespace meshwright::resolver
