/*
 * Tests item meshes from id lookup to final placement, using small textures whose quads can be
 * counted by hand. Several checks rely on the order in which geometry is appended: four vertices
 * to a quad, a layer's front and back before its edges, and block faces in direction order.
 * Reordering the output breaks them even if the picture stays the same.
 */
#include "meshwright/mesher/entity/item_render.hpp"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "meshwright/testing/pictures.hpp"
#include "meshwright/testing/tiny_pack.hpp"
#include "tervane_json/json.hpp"

namespace meshwright::mesher::entity::item_render {
namespace {

using resource_pack::BlockModel;

// The default parent marks the model as generated, so its layers are extruded; the shield passes
// another parent to avoid that.
resource_pack::BlockModel flat_model(std::vector<std::pair<std::string, std::string>> layers,
                                     std::optional<std::string> parent = "builtin/generated") {
  BlockModel model;
  model.parent = std::move(parent);
  for (auto& [variable, texture] : layers) model.textures.emplace(variable, texture);
  return model;
}

// The tiny pack with a two-layer apple, a one-pixel dot and a model a built-in renderer draws.
resource_pack::ResourcePack item_pack() {
  auto pack = testing::tiny_pack();
  pack.add_texture("minecraft", "item/apple", testing::filled(2, 2, {200, 0, 0, 255}));
  pack.add_texture("minecraft", "item/apple_leaf", testing::filled(2, 2, {0, 200, 0, 255}));
  auto dot = testing::filled(4, 4, {0, 0, 0, 0});
  // One opaque pixel away from the border, so its four edges come from empty neighbours, not from
  // the image's limits.
  testing::set_pixel(dot, 1, 2, {9, 9, 9, 255});
  pack.add_texture("minecraft", "item/dot", dot);
  pack.add_model("minecraft", "item/apple", flat_model({{"layer0", "item/apple"}, {"layer1", "item/apple_leaf"}}));
  pack.add_model("minecraft", "item/dot", flat_model({{"layer0", "item/dot"}}));
  pack.add_model("minecraft", "item/shield", flat_model({{"particle", "block/stone"}}, "builtin/entity"));
  return pack;
}

TEST(ItemRender, IdsFindTheirModelInTheGamesNamespaceOnly) {
  auto pack = item_pack();
  resolver::ModelResolver models(pack);
  const struct {
    std::string_view id;
    bool drawn;
  } cases[] = {
      {"minecraft:apple", true}, {"apple", true},
      {"othermod:apple", false},  // looked up as "minecraft:item/othermod:apple"
      {"stone", true},            // no item model: the block model
      {"shield", false},          // drawn by a built-in renderer: neither generated nor elements
      {"nothing", false},
  };
  // The three entry points share their lookup, so an id must be drawn by all of them or by none.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(render_dropped_item(pack, models, c.id, "south").has_value(), c.drawn);
    EXPECT_EQ(render_item_in_frame(pack, models, c.id, 0, "south", false).has_value(), c.drawn);
    // No model has a display entry called "none", so this runs with the default display.
    EXPECT_EQ(render_item_in_context(pack, models, c.id, "none", Mat4{}).has_value(), c.drawn);
  }
  auto apple = render_dropped_item(pack, models, "minecraft:apple", "south");
  auto bare = render_dropped_item(pack, models, "apple", "south");
  ASSERT_TRUE(apple && bare);
  EXPECT_EQ(apple->vertices, bare->vertices);
}

// The z of each flat face's first vertex, front and back in turn (edges left out).
std::vector<float> slab_depths(const EntityGeometry& geometry) {
  std::vector<float> out;
  for (std::size_t k = 0; k < geometry.faces.size(); ++k) {
    // Quad k starts at vertex 4k. Edge normals lie along x or y, so a large z component picks out
    // the flat faces.
    const auto& normal = geometry.vertices[4 * k].normal;
    if (std::abs(normal[2]) > 0.5f) out.push_back(geometry.vertices[4 * k].position[2]);
  }
  return out;
}

TEST(ItemRender, LayersAreSlabsFurtherOutEachAndMissingOnesKeepTheirPlace) {
  auto pack = item_pack();
  const struct {
    std::vector<std::string> layers;
    std::vector<float> depths;
  } cases[] = {
      {{"item/apple", "item/apple_leaf"}, {0.53125f, 0.46875f, 0.54125f, 0.45875f}},
      {{"item/absent", "item/apple_leaf"}, {0.54125f, 0.45875f}},
  };
  for (const auto& c : cases) {
    auto geometry = generate_flat_item(pack, c.layers, Mat4{});
    auto depths = slab_depths(geometry);
    ASSERT_EQ(depths.size(), c.depths.size());
    for (std::size_t i = 0; i < depths.size(); ++i) EXPECT_NEAR(depths[i], c.depths[i], 1e-6f) << i;
  }
}

TEST(ItemRender, OneSolidPixelGivesTwoFacesAndFourEdges) {
  auto pack = item_pack();
  const std::vector<std::string> layers{"item/dot"};
  auto geometry = generate_flat_item(pack, layers, Mat4{});
  // Six quads of four vertices and two triangles each give the 24 vertices and 36 indices below.
  ASSERT_EQ(geometry.faces.size(), 6u);
  EXPECT_EQ(geometry.vertices.size(), 24u);
  EXPECT_EQ(geometry.indices.size(), 36u);
  for (const auto& face : geometry.faces) {
    EXPECT_EQ(face.texture, "item/dot");
    EXPECT_TRUE(face.blended);
  }
  // The left edge of the pixel at column 1, row 2 of 4: x = 0.25, from y 0.25 to 0.5.
  const auto& left = geometry.vertices[8];
  EXPECT_FLOAT_EQ(left.position[0], 0.25f);
  EXPECT_FLOAT_EQ(left.position[1], 0.25f);
  EXPECT_FLOAT_EQ(geometry.vertices[9].position[1], 0.5f);
  EXPECT_EQ(left.normal, (Vec3{-1, 0, 0}));

  // A fully solid 2 x 2 layer: its outline only.
  EXPECT_EQ(generate_flat_item(pack, std::vector<std::string>{"item/apple"}, Mat4{}).faces.size(), 2u + 8u);
}

// Compares entry by entry with a tolerance, since equal poses may be reached through different
// roundings.
void expect_same(const Mat4& a, const Mat4& b) {
  for (std::size_t i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], 1e-5f) << i;
}

TEST(ItemRender, FrameRotationCountsItsLowThreeBits) {
  const struct {
    std::optional<std::string_view> text;
    std::uint8_t rotation;
  } cases[] = {{std::nullopt, 0}, {"9", 9}, {"+3", 3}, {"-1", 0}, {"256", 0}, {"", 0}, {"2x", 0}, {"255", 255}};
  for (const auto& c : cases) EXPECT_EQ(item_rotation(c.text), c.rotation) << c.text.value_or("absent");

  expect_same(build_item_transform({}, 9, "north", false), build_item_transform({}, 1, "north", false));
  expect_same(build_item_transform({}, 8, "north", false), build_item_transform({}, 0, "north", false));
  // Rotation 1 turns the item by 45 degrees about the frame's axis.
  auto corner = build_item_transform({}, 1, "north", false).point({1, 0.5f, 0.5f});
  EXPECT_NEAR(corner[0], 0.5f + 0.25f * std::cos(std::numbers::pi_v<float> / 4), 1e-5f);
  EXPECT_NEAR(corner[1], 0.5f + 0.25f * std::sin(std::numbers::pi_v<float> / 4), 1e-5f);
}

TEST(ItemRender, DisplayEntriesReadOnlyWholeTriples) {
  // The entries cover a list that is too short, one with a wrong type and a surplus value, and a
  // context that is not an object.
  auto display = tervane_json::parse(R"({"fixed": {"scale": [2, 2]}, "ground": {"scale": [2, "x", 2, 7],
      "rotation": [0, 90, 0], "translation": [1, 2.5, -3]}, "gui": [1, 2, 3]})")
                     .value();
  const struct {
    std::string_view context;
    DisplayTransform expected;
  } cases[] = {
      {"fixed", {}},
      {"ground", {{0, 90, 0}, {1, 2.5f, -3}, {2, 1, 2}}},
      {"gui", {}},
      {"head", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_display_context(display, c.context), c.expected) << c.context;
  EXPECT_EQ(parse_display_context(std::nullopt, "fixed"), DisplayTransform{});
}

TEST(ItemRender, BlockFacesTurnTheirTextureByQuarterTurns) {
  const struct {
    std::int32_t rotation;
    std::array<float, 2> first;  // the first vertex's texture coordinates
  } cases[] = {{0, {0.25f, 0}}, {45, {0.25f, 0}}, {90, {0.25f, 0.5f}}, {270, {0.75f, 0}}, {-90, {0.75f, 0}}};
  for (const auto& c : cases) {
    resource_pack::ModelElement element;
    element.from = {0, 0, 0};
    // Half a block high, which puts the top of the north face at y = 0.5 in the position check
    // below.
    element.to = {16, 8, 16};
    element.faces.emplace(
        types::Direction::North,
        resource_pack::ModelFace{.texture = "#side", .uv = std::array<float, 4>{4, 0, 12, 8}, .rotation = c.rotation});
    element.faces.emplace(types::Direction::Up, resource_pack::ModelFace{.texture = "#top"});
    EntityGeometry out;
    add_block_element(element, {{"side", "block/stone"}}, out);
    ASSERT_EQ(out.faces.size(), 2u);
    EXPECT_EQ(out.faces[0].texture, "block/missing");             // "#top" has no entry; up comes first
    EXPECT_EQ(out.vertices[0].uv, (std::array<float, 2>{0, 0}));  // no "uv": the whole texture
    EXPECT_EQ(out.faces[1], (model::EntityFaceTexture{"block/stone", false}));
    // Vertex 4 opens the second quad, the north face. Its rectangle of 4, 0, 12, 8 becomes 0.25,
    // 0, 0.75, 0.5 after division by 16.
    EXPECT_EQ(out.vertices[4].uv, c.first) << c.rotation;
    EXPECT_EQ(out.vertices[4].position, (Vec3{1, 0.5f, 0}));
  }
}

TEST(ItemRender, DroppedItemsLieOnTheGroundTurnedToTheirFacing) {
  auto pack = item_pack();
  resolver::ModelResolver models(pack);
  auto south = render_dropped_item(pack, models, "apple", "south");
  auto north = render_dropped_item(pack, models, "apple", "north");
  ASSERT_TRUE(south && north);
  // The slab's centre (0.5, 0.5, 0.5) sits at 0.125 above the floor; north is turned half a turn.
  const auto& a = south->vertices[0].position;  // front face, corner (0, 1)
  const auto& b = north->vertices[0].position;
  EXPECT_NEAR(a[0], 0, 1e-5f);
  EXPECT_NEAR(a[1], 0.625f, 1e-5f);
  EXPECT_NEAR(b[0], 1, 1e-5f);
  // Half a turn mirrors the front face about z = 0.5: 0.53125 facing south and 0.46875 facing
  // north add up to 1.
  EXPECT_NEAR(a[2] + b[2], 1, 1e-5f);
}

}  // namespace
}  // namespace meshwright::mesher::entity::item_render
