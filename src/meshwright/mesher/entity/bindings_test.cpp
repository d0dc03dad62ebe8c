/*
 * Runs row lookup against the compiled-in table and against entity looks built by hand, then
 * checks the name, texture path and state text helpers. Expected row numbers, texture paths and
 * defaults come from the table's data, so a change to that document can require changes here. The
 * fallback tests build a one-entry look map with make_look and looks_with and pass it to find_for,
 * and the drawing test adds a layer to a small pack to change the answer.
 */
#include "meshwright/mesher/entity/bindings.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "meshwright/mesher/config.hpp"
#include "meshwright/testing/tiny_pack.hpp"

namespace meshwright::mesher::entity::bindings {
namespace {

using types::InputBlock;
using Look = tervane_block_assets::entity::EntityLook;

// The pointer subtraction is defined only for rows inside table().bindings. Renderer rows and rows
// from made live elsewhere and must not be passed in.
std::size_t row_index(const Bound& bound) { return static_cast<std::size_t>(bound.binding - table().bindings.data()); }

// Row numbers are positions in the compiled-in table, so inserting a row there shifts the numbers
// of those after it.
TEST(Bindings, ChoosesTheFirstRowWhosePatternAndConditionsHold) {
  struct Case {
    InputBlock block;
    std::size_t row;
    std::string texture;  // the first texture candidate, expanded
  };
  // The three chest rows show the order: "left" takes row 0, "right" row 1, and "single" or no
  // type falls through to row 2. For plain "copper_chest" the texture ends in "copper_" because
  // the variable has an empty value, which still expands, unlike a missing one. A placeholder
  // cannot capture empty text, so that value comes from the row itself.
  const std::vector<Case> cases = {
      {InputBlock::make("minecraft:chest").with_property("type", "left"), 0, "entity/chest/normal_left"},
      {InputBlock::make("minecraft:chest").with_property("type", "single"), 2, "entity/chest/normal"},
      {InputBlock::make("minecraft:chest"), 2, "entity/chest/normal"},
      {InputBlock::make("othermod:chest").with_property("type", "right"), 1, "entity/chest/normal_right"},
      {InputBlock::make("minecraft:copper_chest"), 8, "entity/chest/copper_"},
      {InputBlock::make("minecraft:waxed_exposed_copper_chest"), 8, "entity/chest/copper_exposed"},
      {InputBlock::make("minecraft:red_bed").with_property("part", "head"), 10, "entity/bed/red"},
      {InputBlock::make("minecraft:light_blue_bed"), 11, "entity/bed/light_blue"},
      {InputBlock::make("minecraft:oak_wall_hanging_sign"), 13, "entity/signs/hanging/oak"},
      {InputBlock::make("minecraft:dark_oak_wall_sign"), 16, "entity/signs/dark_oak"},
      {InputBlock::make("entity:zombie"), 39, "entity/zombie/zombie"},
  };
  for (const auto& c : cases) {
    auto bound = find_in(table(), c.block);
    ASSERT_TRUE(bound) << c.block.name;
    EXPECT_EQ(row_index(*bound), c.row) << c.block.name;
    // expand returns an optional, so a template that fails to expand also fails this comparison.
    EXPECT_EQ(bound->expand(bound->binding->texture->texts.front()), c.texture) << c.block.name;
    EXPECT_EQ(bound->entity, c.block.name.starts_with("entity:"));
  }
  // The variable holds "exposed" without the "waxed_" part of the name.
  EXPECT_EQ(find_in(table(), InputBlock::make("minecraft:waxed_exposed_copper_chest"))->var("age"), "exposed");
}

// Follows one name through the sources in order of rank, then checks how conditions and templates
// treat a name that has no value.
TEST(Bindings, VariablesComeFromCapturesThenPropertiesThenDefaults) {
  auto pig = find_in(table(), InputBlock::make("entity:pig").with_property("variant", "cold"));
  ASSERT_TRUE(pig);
  EXPECT_EQ(pig->var("variant"), "cold");
  EXPECT_FALSE(pig->holds({{"saddle", OneOrMany{{"true"}, false}}}));
  // The pig has no "saddle" value, which compares as the empty text, so a condition that accepts
  // "" holds and the one above, asking for "true", does not.
  EXPECT_TRUE(pig->holds({{"saddle", OneOrMany{{""}, false}}}));
  // An empty list of accepted texts can never hold, not even for a missing value.
  EXPECT_FALSE(pig->holds({{"saddle", OneOrMany{{}, true}}}));

  auto general = find_in(table(), InputBlock::make("entity:pig"));
  ASSERT_TRUE(general);
  EXPECT_EQ(general->var("variant"), "temperate");  // from the row's defaults
  auto bed = find_in(table(), InputBlock::make("minecraft:red_bed").with_property("color", "blue"));
  EXPECT_EQ(bed->var("color"), "red");  // a capture wins over the block's own property

  // The block sets no "part", so "foot" is supplied by the row.
  EXPECT_EQ(bed->expand("a{color}b{part}"), "aredbfoot");
  // Both a name without a value and an unclosed brace give no result at all, not a partly filled
  // text.
  EXPECT_FALSE(bed->expand("{missing}"));
  EXPECT_FALSE(bed->expand("{color"));
  EXPECT_EQ(bed->expand("plain"), "plain");
  // The extra map ranks above the captured "red".
  EXPECT_EQ(bed->expand_in({{"color", "x"}}, "{color}"), "x");
}

TEST(Bindings, CaptureTriesShortestValuesFirst) {
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  // The values "d", "da" and so on are tried first; "dark" fails because "_oak_wall_sign" is left,
  // and the match comes at "dark_oak".
  EXPECT_EQ(capture("{wood}_wall_sign", "dark_oak_wall_sign"), (Pairs{{"wood", "dark_oak"}}));
  // With a = "x" the last placeholder has to reach the end of the text, so it grows from "y" to
  // "y_z".
  EXPECT_EQ(capture("{a}_{b}", "x_y_z"), (Pairs{{"a", "x"}, {"b", "y_z"}}));
  // A literal match is a present but empty list, which differs from no match.
  EXPECT_EQ(capture("chest", "chest"), Pairs{});
  // A placeholder needs at least one character, and none stands before "_bed".
  EXPECT_FALSE(capture("{color}_bed", "_bed"));
  EXPECT_FALSE(capture("{color_bed", "red_bed"));
  // The whole text must be used up; a matching beginning is not enough.
  EXPECT_FALSE(capture("chest", "chests"));
}

TEST(Bindings, EntitiesOfAnotherNamespaceSkipLiteralPatterns) {
  // The compared text is "othermod:zombie", which differs from the literal "zombie".
  EXPECT_FALSE(find_in(table(), InputBlock::make("entity:othermod:zombie")));
  auto cart = find_in(table(), InputBlock::make("entity:othermod:fancy_minecart"));
  ASSERT_TRUE(cart);
  // The placeholder covers everything before its literal ending, so the namespace becomes part of
  // the value.
  EXPECT_EQ(cart->var("kind"), "othermod:fancy");
  EXPECT_FALSE(find_in(table(), InputBlock::make("minecraft:zombie")));  // a block never takes entity rows
}

// Sets the fields that the fallbacks in find_for read, apart from texture_fields, which stays at
// its default.
Look make_look(std::vector<std::string> renderer, std::optional<std::string> texture = std::nullopt,
               std::vector<std::string> layers = {}, std::optional<std::string> baby_texture = std::nullopt) {
  Look look;
  look.renderer = std::move(renderer);
  look.texture = std::move(texture);
  look.layers = std::move(layers);
  look.baby_texture = std::move(baby_texture);
  return look;
}

// The key must be the full id with its namespace, as entity_key produces it; a bare "arrow" would
// not be found.
Looks looks_with(const std::string& id, Look look) {
  Looks looks;
  looks.emplace(id, std::move(look));
  return looks;
}

// Goes through the stages after the pattern rows: a row of the named renderer, a built item row, a
// built living row with a baby form, and a renderer whose first row does not hold.
TEST(Bindings, RendererRowsFallBackToItemAndLivingRows) {
  Look arrow = make_look({"ArrowRenderer"}, "minecraft:textures/entity/projectiles/arrow.png");
  auto bound = find_for(looks_with("minecraft:arrow", arrow), InputBlock::make("entity:arrow"));
  ASSERT_TRUE(bound);
  // Comparing addresses proves that the table's own row was bound and not a copy.
  EXPECT_EQ(bound->binding, &table().renderers.at("ArrowRenderer")[0]);
  EXPECT_EQ(bound->expand("{look_texture}"), "entity/projectiles/arrow");

  // No usable texture path: the variable stays undefined and templates naming it fail.
  Look bare = make_look({"ArrowRenderer"}, "textures/x");
  // "textures/x" lacks the ".png" ending, so no texture id results, yet the row is still chosen.
  auto unnamed = find_for(looks_with("minecraft:arrow", bare), InputBlock::make("entity:arrow"));
  ASSERT_TRUE(unnamed);
  EXPECT_FALSE(unnamed->expand("{look_texture}"));

  auto item = find_for(looks_with("minecraft:snowball", make_look({"ThrownItemRenderer"})),
                       InputBlock::make("entity:snowball").with_property("item", "minecraft:egg"));
  ASSERT_TRUE(item);
  EXPECT_EQ(item->binding->compose, Compose::DroppedItem);
  // The entity's own property outranks the default that the built row carries.
  EXPECT_EQ(item->var("item"), "minecraft:egg");
  auto again = find_for(looks_with("minecraft:snowball", make_look({"ThrownItemRenderer"})),
                        InputBlock::make("entity:snowball"));
  EXPECT_EQ(again->binding, item->binding);  // interned once
  // Without the property, the default, the entity's own id, is used. It differs from the result
  // above although both share one row.
  EXPECT_EQ(again->var("item"), "minecraft:snowball");

  // The humanoid renderer is listed second because the whole list is searched for it. The baby
  // layer's name is the first layer's with "_baby" before the hash, as the lookup expects.
  Look cow = make_look({"LivingEntityRenderer", "HumanoidMobRenderer"}, "minecraft:textures/entity/moo.png",
                       {"minecraft:moo#main", "minecraft:moo_baby#main"}, "minecraft:textures/entity/moo_baby.png");
  auto living = find_for(looks_with("minecraft:moo", cow), InputBlock::make("entity:moo"));
  ASSERT_TRUE(living);
  const Binding& row = *living->binding;
  EXPECT_EQ(row.layers.front().layer(), "minecraft:moo#main");
  EXPECT_EQ(row.texture->texts.front(), "entity/moo");
  EXPECT_TRUE(row.humanoid);
  ASSERT_TRUE(row.baby);
  EXPECT_EQ(row.baby->layers.front().layer(), "minecraft:moo_baby#main");
  // The built row stores just the name "mob", so equal steps show that the name resolves in the
  // process-wide table.
  EXPECT_EQ(row.steps(), table().transforms.at("mob"));

  Look tropical = make_look({"TropicalFishRenderer"});
  auto fish_row = find_for(looks_with("minecraft:tropical_fish", tropical), InputBlock::make("entity:tropical_fish"));
  ASSERT_TRUE(fish_row);  // the second row has no conditions
  EXPECT_EQ(fish_row->var("pattern"), "1");

  // Only the first renderer name the table knows is tried.
  auto first = find_for(looks_with("minecraft:x", make_look({"Unknown", "WindChargeRenderer", "ArrowRenderer"})),
                        InputBlock::make("entity:x"));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->binding, &table().renderers.at("WindChargeRenderer")[0]);
}

// The two entities give no drawing for different reasons: the lightning bolt is in the table's own
// list, since the looks hold no entry for it, while the marker has the NoopRenderer look.
TEST(Bindings, KnownAndDrawsNothing) {
  Looks looks = looks_with("minecraft:marker", make_look({"NoopRenderer"}));
  EXPECT_TRUE(draws_nothing(looks, InputBlock::make("entity:lightning_bolt")));
  EXPECT_TRUE(known_for(looks, InputBlock::make("entity:lightning_bolt")));
  EXPECT_TRUE(draws_nothing(looks, InputBlock::make("entity:marker")));
  // The same id as a block name has no entity key and so is not covered by the list.
  EXPECT_FALSE(draws_nothing(looks, InputBlock::make("minecraft:lightning_bolt")));
  EXPECT_TRUE(known_for(looks, InputBlock::make("minecraft:lectern")));  // known, whatever "has_book" says
  // The lectern fits a pattern, but without properties no row's conditions hold, so it is known
  // and yet has no row.
  EXPECT_FALSE(find_for(looks, InputBlock::make("minecraft:lectern")));
  // Stone fits no pattern and is no entity, so the later checks cannot make it known.
  EXPECT_FALSE(known_for(looks, InputBlock::make("minecraft:stone")));
}

TEST(Bindings, DrawsWhenALayerResolvesOrTheRowAlwaysDraws) {
  resource_pack::ResourcePack pack = resource_pack::ResourcePack::from_baked(testing::tiny_baked_pack());
  auto chest = find_for(pack.entity_looks, InputBlock::make("minecraft:chest"));
  auto frame = find_for(pack.entity_looks, InputBlock::make("entity:item_frame"));
  // Both must be present before they are dereferenced below.
  ASSERT_TRUE(chest && frame);
  // The pack does not have the chest's layer yet, so the row gives no geometry.
  EXPECT_FALSE(draws(pack, *chest));
  // The item frame's compose kind answers true before the pack is consulted.
  EXPECT_TRUE(draws(pack, *frame));
  // Even an empty layer is enough, as the layer's presence under that name decides. The bound
  // found earlier stays usable because it refers to the row and not to the pack.
  pack.entity_layers.emplace("minecraft:chest#main", tervane_block_assets::entity::EntityLayer{});
  EXPECT_TRUE(draws(pack, *chest));
  EXPECT_TRUE(undrawable_blocks(pack, {InputBlock::make("minecraft:chest"), InputBlock::make("entity:item_frame"),
                                       InputBlock::make("entity:fishing_bobber")})
                  .empty());
}

TEST(Bindings, NamesAndStates) {
  EXPECT_EQ(entity_key("entity:zombie"), "minecraft:zombie");
  // The second colon marks an id with its own namespace, which is kept instead of "minecraft".
  EXPECT_EQ(entity_key("entity:mod:thing"), "mod:thing");
  EXPECT_FALSE(entity_key("minecraft:chest"));
  EXPECT_EQ(texture_id("minecraft:textures/entity/zombie/zombie.png"), "entity/zombie/zombie");
  // A path without a namespace counts as "minecraft", and that namespace is left out of the id.
  EXPECT_EQ(texture_id("textures/a.png"), "a");
  EXPECT_EQ(texture_id("mod:textures/b/c.png"), "mod:b/c");
  EXPECT_FALSE(texture_id("minecraft:models/a.png"));

  // Blanks around the text, names and values are dropped, as are both closing brackets. The empty
  // piece and "junk" have no equals sign and are skipped, and the second "lit" replaces "false"
  // with "true".
  InputBlock furnace = parse_state("  minecraft:furnace[ facing = north ,, lit=false,junk, lit = true ]] ");
  EXPECT_EQ(furnace.name, "minecraft:furnace");
  EXPECT_EQ(furnace.properties, (types::Properties{{"facing", "north"}, {"lit", "true"}}));
  // Without a bracket the text is just a name, which gets the default namespace and no properties.
  EXPECT_EQ(parse_state("tnt"), InputBlock::make("minecraft:tnt"));
}

}  // namespace
}  // namespace meshwright::mesher::entity::bindings
