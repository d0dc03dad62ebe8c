/*
 * Tests drawing from single matrices up to whole rows. Most layers come from one small made-up
 * bone tree registered under real layer names, so face counts, textures and colours show which
 * layers were drawn. Rows are looked up by block name through the bindings, which ties the
 * expected values to the table's entries for those blocks. Other tests call convert or
 * model::emit_part directly to pin down bone filtering and cube faces.
 */
#include "meshwright/mesher/entity/render.hpp"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "meshwright/testing/tiny_pack.hpp"

namespace meshwright::mesher::entity::render {
namespace {

using tervane_block_assets::Direction;
using tervane_block_assets::entity::Bone;
using tervane_block_assets::entity::Cube;
using tervane_block_assets::entity::EntityLayer;
using types::InputBlock;

// Turns by multiples of pi / 2 aren't exact in float, hence the tolerance; the streamed index
// names the axis that failed.
void expect_near(const model::Vec3& actual, const model::Vec3& expected) {
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5f) << i;
}

Cube cube(model::Vec3 origin, model::Vec3 size) {
  Cube c;
  c.origin = origin;
  c.size = size;
  return c;
}

// A root with a body cube and a head child holding a cube and a hat child.
EntityLayer humanoid_layer() {
  // Built from the leaf up, because each bone is copied into its parent: a change to hat after
  // this would not reach root. Drawn in full, the layer has three cubes, so 18 faces.
  Bone hat;
  hat.cubes.push_back(cube({0, 8, 0}, {2, 2, 2}));
  Bone head;
  head.cubes.push_back(cube({0, 0, 0}, {4, 4, 4}));
  head.children.emplace("hat", hat);
  Bone root;
  root.cubes.push_back(cube({0, 0, 0}, {8, 8, 8}));
  root.children.emplace("head", head);
  EntityLayer layer;
  layer.texture_size = {64, 64};
  layer.root = root;
  return layer;
}

// Every name gets the same layer, so two layers differ in the output only by their texture, tint
// or placement.
resource_pack::ResourcePack pack_with(std::initializer_list<std::string> layer_names) {
  auto pack = resource_pack::ResourcePack::from_baked(testing::tiny_baked_pack());
  for (const auto& name : layer_names) pack.entity_layers.emplace(name, humanoid_layer());
  return pack;
}

// The empty first argument means that no looks from a pack take part in finding the row.
bindings::Bound bound_for(InputBlock block) {
  auto bound = bindings::find_for({}, block);
  EXPECT_TRUE(bound) << block.name;
  return *bound;
}

TEST(EntityRender, FacingRules) {
  struct Case {
    InputBlock block;
    model::Vec3 corner;  // where (0, 0, 0) goes
  };
  // A corner is tracked because the centre would not move under these turns. For the wall skull
  // facing east, the quarter turn takes (0, 0, 0) to (0, 0, 1), then the shift adds (-0.25, 0.25,
  // 0).
  const std::vector<Case> cases = {
      {InputBlock::make("minecraft:ender_chest"), {1, 0, 1}},  // north
      {InputBlock::make("minecraft:ender_chest").with_property("facing", "south"), {0, 0, 0}},
      {InputBlock::make("minecraft:ender_chest").with_property("facing", "east"), {0, 0, 1}},
      {InputBlock::make("minecraft:skeleton_skull").with_property("rotation", "4"), {0, 0, 1}},  // pi/2
      {InputBlock::make("minecraft:skeleton_skull").with_property("rotation", "x"), {1, 0, 1}},  // pi
      {InputBlock::make("minecraft:skeleton_wall_skull").with_property("facing", "east"), {-0.25f, 0.25f, 1}},
      {InputBlock::make("minecraft:shulker_box"), {0, 0, 0}},
      {InputBlock::make("minecraft:shulker_box").with_property("facing", "down"), {0, 1, 1}},
      {InputBlock::make("minecraft:enchanting_table"), {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.block.name);
    expect_near(facing(bound_for(c.block)).point({0, 0, 0}), c.corner);
  }
}

TEST(EntityRender, StepsApplyLastFirst) {
  using bindings::Step;
  // Scaling comes first, (1, 1, 1) to (2, 2, 2), then 16 units add one block in x. The other order
  // would give (4, 2, 2).
  Mat4 m = steps_matrix({Step{Step::Kind::Translate, {16, 0, 0}}, Step{Step::Kind::Scale, {2, 2, 2}}});
  expect_near(m.point({1, 1, 1}), {3, 2, 2});
  expect_near(steps_matrix({}).point({1, 2, 3}), {1, 2, 3});
}

TEST(EntityRender, CubeFacesAndTextureColumns) {
  model::EntityPart part;
  model::EntityCube flat;
  // With no extent in x, the other four faces would have no area and must be left out.
  flat.size = {0, 4, 4};
  part.cubes.push_back(flat);
  model::EntityGeometry out;
  model::emit_part(part, Mat4{}, "t", {16, 16}, true, out);
  ASSERT_EQ(out.faces.size(), 2u);  // only west and east look along the flat axis
  expect_near(out.vertices[0].normal, {-1, 0, 0});
  // Two triangles, so six indices, for each of the two faces.
  EXPECT_EQ(out.indices.size(), 12u);

  model::EntityPart box;
  model::EntityCube plain;
  plain.size = {2, 2, 2};
  box.cubes.push_back(plain);
  model::EntityGeometry straight, mirrored;
  model::emit_part(box, Mat4{}, "t", {16, 16}, false, straight);
  box.cubes[0].mirror = true;
  model::emit_part(box, Mat4{}, "t", {16, 16}, false, mirrored);
  ASSERT_EQ(straight.faces.size(), 6u);
  // Passing false for opaque is what marks the faces as blended.
  EXPECT_TRUE(straight.faces[0].blended);
  // North: ua = c2 = 4/16, ub = c1 = 2/16; mirrored swaps them, corners stay.
  EXPECT_FLOAT_EQ(straight.vertices[8].uv[0], 4.f / 16);
  // Vertex 8 is the first of the third face, as each face takes four vertices in a row.
  EXPECT_FLOAT_EQ(mirrored.vertices[8].uv[0], 2.f / 16);
  EXPECT_EQ(straight.vertices[8].position, mirrored.vertices[8].position);
}

TEST(EntityRender, DrawsRowLayersWithTextureAndHidesPosedBones) {
  auto pack = pack_with({"minecraft:chest#main", "minecraft:armor_stand#main", "minecraft:armor_stand#inner_armor"});
  auto chest = draw(pack, bound_for(InputBlock::make("minecraft:chest")), Look{});
  ASSERT_TRUE(chest);
  // The chest row has no hidden bones here, so all three cubes of six faces are present.
  EXPECT_EQ(chest->faces.size(), 18u);  // three cubes
  EXPECT_EQ(chest->faces[0], (model::EntityFaceTexture{"entity/chest/normal", false}));
  EXPECT_EQ(chest->indices.size(), chest->faces.size() * 6);

  // The armour stand hides "hat" (a bone with no children here); leggings fall back to the inner
  // armour layer, drawn only for its listed bones' subtrees.
  auto stand =
      draw(pack, bound_for(InputBlock::make("entity:armor_stand").with_property("leggings", "minecraft:iron_leggings")),
           Look{});
  ASSERT_TRUE(stand);
  // Two cubes of six faces each; a hat still drawn or a stray armour cube would add at least six
  // more.
  EXPECT_EQ(stand->faces.size(), 12u);  // body and head, no hat, no armour bones match
  EXPECT_EQ(armor::texture("minecraft:iron_leggings", "leggings"), "entity/equipment/humanoid_leggings/iron");
  // The namespace is optional, and "golden_" maps to the folder name "gold".
  EXPECT_EQ(armor::texture("golden_helmet", "helmet"), "entity/equipment/humanoid/gold");
  EXPECT_FALSE(armor::texture("stick", "helmet"));

  auto none = draw(pack, bound_for(InputBlock::make("entity:slime")), Look{});
  EXPECT_FALSE(none);  // overlays are not drawn without a base layer
}

TEST(EntityRender, BonesFilterAndVisibility) {
  LayerView view;
  // Passing false below matches what draw does when a layer part lists its bones: only "head" and
  // what hangs from it may keep cubes.
  view.bones = std::vector<std::string>{"head"};
  auto part = convert("root", humanoid_layer().root, view, false);
  EXPECT_TRUE(part.cubes.empty());
  // The root loses its cube but still carries its child, so the head keeps its place in the tree.
  ASSERT_EQ(part.children.size(), 1u);
  EXPECT_EQ(part.children[0].cubes.size(), 1u);
  EXPECT_EQ(part.children[0].children[0].cubes.size(), 1u);  // the head's subtree comes along

  LayerView hidden;
  hidden.pose["head"].visible = false;
  auto without_head = convert("root", humanoid_layer().root, hidden, true);
  // The hidden head stays in the list as an empty part; its cubes and its hat are gone.
  EXPECT_TRUE(without_head.children[0].cubes.empty());
  EXPECT_TRUE(without_head.children[0].children.empty());
}

TEST(EntityRender, WoolTintAndBabyForms) {
  auto pack = pack_with({"minecraft:sheep#main", "minecraft:sheep#wool", "minecraft:zombie#main"});
  auto white = draw(pack, bound_for(InputBlock::make("entity:sheep")), Look{});
  auto red = draw(pack, bound_for(InputBlock::make("entity:sheep").with_property("color", "red")), Look{});
  ASSERT_TRUE(white && red);
  // The base layer is emitted first and the wool overlay last, so front() and back() pick a vertex
  // from each.
  EXPECT_EQ(white->vertices.front().color[0], 1.f);  // the base layer is not tinted
  EXPECT_FLOAT_EQ(white->vertices.back().color[0], 230.f / 255);
  EXPECT_FLOAT_EQ(red->vertices.back().color[0], 132.f / 255);  // floor(176 * 0.75)
  EXPECT_FLOAT_EQ(red->vertices.back().color[1], 34.f / 255);   // floor(46 * 0.75)
  // The tint leaves alpha at 1.
  EXPECT_EQ(red->vertices.back().color[3], 1.f);

  auto adult = draw(pack, bound_for(InputBlock::make("entity:zombie")), Look{});
  // The pack has no baby layer yet, so the adult layer is shrunk and keeps the adult texture.
  auto scaled = draw(pack, bound_for(InputBlock::make("entity:zombie").with_property("is_baby", "true")), Look{});
  ASSERT_TRUE(adult && scaled);
  EXPECT_EQ(scaled->faces[0].texture, "entity/zombie/zombie");
  // Once the baby's own layer exists, its texture is used and the shrinking steps are dropped. The
  // layer is the same shape as the adult's, so equal positions prove that no scaling took place.
  pack.entity_layers.emplace("minecraft:zombie_baby#main", humanoid_layer());
  auto baby = draw(pack, bound_for(InputBlock::make("entity:zombie").with_property("is_baby", "true")), Look{});
  ASSERT_TRUE(baby);
  EXPECT_EQ(baby->faces[0].texture, "entity/zombie/zombie_baby");
  EXPECT_EQ(baby->vertices[0].position, adult->vertices[0].position);  // no baby scaling
  EXPECT_NE(scaled->vertices[0].position, adult->vertices[0].position);
}

TEST(EntityRender, AnglesText) {
  expect_near(armor::parse_angles(" -81 , 18,0"), {-81, 18, 0});
  // The unreadable second piece and the missing third both become 0, without spoiling the 5 before
  // them.
  expect_near(armor::parse_angles("5,x"), {5, 0, 0});
  expect_near(armor::parse_angles(""), {0, 0, 0});
}

}  // namespace
}  // namespace meshwright::mesher::entity::render
