/*
 * Checks the mesh builder on tiny in-memory packs and compares exact quad counts, vertex values
 * and texture names. Typically a test fills a pack, moves it into a `Mesher`, runs placed blocks
 * through `mesh_blocks` and reads the returned `PartialMesh`; a few call free functions, plain
 * meshes or a builder of their own. The checks lean on emission order: quad i of a mesh owns
 * vertices 4 * i to 4 * i + 3, and the down face comes before the up face. A change to that order
 * breaks the indexed checks even when the picture stays the same.
 */
#include "meshwright/mesher/element.hpp"

#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "meshwright/mesh_output.hpp"
#include "meshwright/testing/pictures.hpp"
#include "meshwright/testing/tiny_pack.hpp"

namespace meshwright::mesher::element {
namespace {

using types::BlockPosition;
using types::InputBlock;

// Owns its block by value, so that a list of these can hand out block pointers for as long as the
// list itself lives and is not resized.
struct Placed {
  BlockPosition position;
  InputBlock block;
};

// Meshes the blocks with a culler over them (when asked) and returns the builder's output.
PartialMesh mesh_blocks(const Mesher& mesher, const std::vector<Placed>& blocks, bool cull = true) {
  // These pairs point into `blocks`, which the caller keeps alive until this function returns;
  // copying the blocks in the loop instead would leave the culler with dangling pointers.
  std::vector<std::pair<BlockPosition, const InputBlock*>> pairs;
  for (const auto& b : blocks) pairs.emplace_back(b.position, &b.block);
  // The culler is built from the whole list before the first block is added, so a block can lose a
  // face to a neighbour that comes later in the list. It is built even when `cull` is false; it is
  // then just not handed over.
  face_culler::FaceCuller culler(mesher.resource_pack, pairs);
  MeshBuilder builder(mesher, cull ? &culler : nullptr);
  // An EXPECT rather than an ASSERT, because GoogleTest's ASSERT macros return without a value and
  // so cannot stand in a function that returns a mesh. After a failed block the loop goes on.
  for (const auto& b : blocks) EXPECT_TRUE(builder.add_block(b.position, b.block));
  // `into_partial` can be called on an rvalue only, hence the move; the builder must not be used
  // afterwards.
  return std::move(builder).into_partial();
}

Mesher tiny_mesher() { return Mesher::with_config(testing::tiny_pack(), MesherConfig::make_default()); }

// The tiny pack plus a block "minecraft:{name}" drawn by one model made of `elements`.
Mesher mesher_with_block(const std::string& name, std::vector<resource_pack::ModelElement> elements,
                         resource_pack::ModelVariant variant = {}, MesherConfig config = MesherConfig::make_default()) {
  // The pack has to be complete before `with_config`, because it is moved into the mesher at the
  // end.
  resource_pack::ResourcePack pack = testing::tiny_pack();
  resource_pack::BlockModel model;
  model.elements = std::move(elements);
  pack.add_model("minecraft", "block/" + name, std::move(model));
  // Of the caller's `variant` just x, y and uvlock are taken over. Its model is replaced by the
  // one registered above, so setting `.model` in a test has no effect.
  pack.add_blockstate("minecraft", name,
                      {resource_pack::BlockstateDefinition::Variants{
                          {"",
                           {resource_pack::ModelVariant{
                               .model = "block/" + name, .x = variant.x, .y = variant.y, .uvlock = variant.uvlock}}}}});
  return Mesher::with_config(std::move(pack), std::move(config));
}

// Counts quads through their texture entries, one to a quad. Merged full-cube faces live in
// `greedy_faces` and would not be counted here.
std::size_t quads(const PartialMesh& mesh) { return mesh.face_textures.size(); }

TEST(MeshBuilder, TouchingCubesCullTheirSharedFacesAndShadeCorners) {
  auto mesher = tiny_mesher();
  auto lone = mesh_blocks(mesher, {{{0, 0, 0}, InputBlock::make("minecraft:stone")}});
  // Faces share no vertices: 6 quads give 6 * 4 = 24 vertices and 6 * 6 = 36 indices. Sharing them
  // would be wrong, as normals and texture coordinates differ from face to face.
  EXPECT_EQ(quads(lone), 6u);
  EXPECT_EQ(lone.mesh.vertices.size(), 24u);
  EXPECT_EQ(lone.mesh.indices.size(), 36u);
  EXPECT_EQ(lone.used_textures, std::set<std::string>{"minecraft:block/stone"});

  auto pair = mesh_blocks(
      mesher, {{{0, 0, 0}, InputBlock::make("minecraft:stone")}, {{1, 0, 0}, InputBlock::make("minecraft:stone")}});
  // Two cubes have 12 faces; the east face of the first and the west face of the second touch and
  // are dropped, which leaves 10.
  EXPECT_EQ(quads(pair), 10u);
  auto unculled = mesh_blocks(
      mesher, {{{0, 0, 0}, InputBlock::make("minecraft:stone")}, {{1, 0, 0}, InputBlock::make("minecraft:stone")}},
      false);
  EXPECT_EQ(quads(unculled), 12u);
  // Without a culler the builder knows no neighbours, so the corners get no shading either and
  // keep plain white, even though the two cubes touch.
  for (const auto& v : unculled.mesh.vertices) EXPECT_EQ(v.color, (std::array<float, 4>{1, 1, 1, 1}));

  // A block north of the cell above darkens the top face's two north corners.
  auto shaded = mesh_blocks(
      mesher, {{{0, 0, 0}, InputBlock::make("minecraft:stone")}, {{0, 1, -1}, InputBlock::make("minecraft:stone")}});
  // Index 1 is the up face, because down is emitted first. The next line asserts the normal, so a
  // changed face order fails there and not in the colour checks.
  const auto& top = shaded.face_textures[1];
  ASSERT_EQ(shaded.mesh.vertices[top.vertex_start].normal, (types::Vec3{0, 1, 0}));
  std::array<float, 4> factors{};
  for (int i = 0; i < 4; ++i) factors[i] = shaded.mesh.vertices[top.vertex_start + i].color[0];
  // One of the neighbours that can shade these corners is solid, so their level is 2 of 3. With
  // the strength of 0.4 the factor is 1 - (1/3) * 0.4, about 0.867.
  EXPECT_NEAR(factors[0], 1 - (1 - 2 / 3.0f) * 0.4f, 1e-6);
  EXPECT_NEAR(factors[1], 1 - (1 - 2 / 3.0f) * 0.4f, 1e-6);
  // The two south corners have no solid neighbour and keep level 3, which must give exactly 1, so
  // these two are compared without a tolerance.
  EXPECT_EQ(factors[2], 1);
  EXPECT_EQ(factors[3], 1);
}

// Covers which pairs of neighbours hide the faces between them: two blocks of plain glass do,
// while glass of another colour and leaves next to leaves keep both faces.
TEST(MeshBuilder, GroupsCullOnlyTheirOwnFamily) {
  auto mesher = tiny_mesher();
  struct Case {
    const char* a;
    const char* b;
    std::size_t quads;
  } cases[] = {
      {"minecraft:glass", "minecraft:glass", 10},
      {"minecraft:glass", "minecraft:red_stained_glass", 12},
      {"minecraft:oak_leaves", "minecraft:oak_leaves", 12},
      {"minecraft:stone_slab", "minecraft:stone", 11},  // only the slab's side is hidden by the stone
  };
  for (const auto& c : cases) {
    // The `type` property is put on the first block of every case to keep the table short; it is
    // meant for the slab. The slab's side lies wholly against the stone and goes, but the stone's
    // side is covered by half and stays: 5 + 6 = 11.
    auto mesh = mesh_blocks(mesher, {{{0, 0, 0}, InputBlock::make(c.a).with_property("type", "bottom")},
                                     {{1, 0, 0}, InputBlock::make(c.b)}});
    EXPECT_EQ(quads(mesh), c.quads) << c.a << " " << c.b;
  }
}

TEST(MeshBuilder, CullfacesTurnWithTheBlockstateRotation) {
  // A single up face that culls against north; with x = 90 the cullface turns to down.
  resource_pack::ModelElement element;
  // The cullface is set to differ from the face's own direction on purpose. If the builder culled
  // by the face's direction, or forgot to turn the cullface, the two cases below would give other
  // counts.
  element.faces[types::Direction::Up] =
      resource_pack::ModelFace{.texture = "minecraft:block/stone", .cullface = types::Direction::North};
  auto mesher = mesher_with_block("flap", {element}, {.x = 90});
  auto below = mesh_blocks(
      mesher, {{{0, 0, 0}, InputBlock::make("minecraft:flap")}, {{0, -1, 0}, InputBlock::make("minecraft:stone")}});
  // Six are the stone's own faces.
  EXPECT_EQ(quads(below), 6u);  // the flap's face is hidden; the flap is no cube, so hides nothing
  auto north = mesh_blocks(
      mesher, {{{0, 0, 0}, InputBlock::make("minecraft:flap")}, {{0, 0, -1}, InputBlock::make("minecraft:stone")}});
  // Six stone faces plus the flap: after the turn a block to the north no longer hides it.
  EXPECT_EQ(quads(north), 7u);
}

TEST(MeshBuilder, FaceUvsNormalsAndTextures) {
  resource_pack::ModelElement turned;
  // The model defines no textures, so this reference leads nowhere and the face is expected to
  // fall back to the missing texture below.
  turned.faces[types::Direction::Up] = resource_pack::ModelFace{.texture = "#top", .rotation = 90};
  resource_pack::ModelElement inverted;
  // Here `from` lies beyond `to` on x, which turns the box inside out. Both of its faces must then
  // get the opposite normal, the up face included although it does not look along x.
  inverted.from = {16, 0, 0};
  inverted.to = {0, 16, 16};
  inverted.faces[types::Direction::Up] = resource_pack::ModelFace{.texture = ""};
  inverted.faces[types::Direction::East] = resource_pack::ModelFace{.texture = "#top"};
  auto mesher = mesher_with_block("odd", {turned, inverted});
  auto mesh = mesh_blocks(mesher, {{{0, 0, 0}, InputBlock::make("minecraft:odd")}}, false);
  ASSERT_EQ(quads(mesh), 3u);
  EXPECT_EQ(mesh.face_textures[0].texture, "block/missing");
  EXPECT_EQ(mesh.face_textures[1].texture, "");
  // A quarter turn hands each vertex the coordinates its predecessor has on an unturned face: the
  // plain order is (0,0), (1,0), (1,1), (0,1), so vertex 0 now carries the (0,1) of vertex 3.
  std::array<std::array<float, 2>, 4> expected{{{0, 1}, {0, 0}, {1, 0}, {1, 1}}};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(mesh.mesh.vertices[i].uv, expected[i]) << i;
  // Vertices 4 and 8 open the second and third quad, which are the up and the east face of the
  // reversed box.
  EXPECT_EQ(mesh.mesh.vertices[4].normal, (types::Vec3{0, -1, 0}));
  EXPECT_EQ(mesh.mesh.vertices[8].normal, (types::Vec3{-1, 0, 0}));
}

TEST(MeshBuilder, ModelAndElementRotationsTurnPositionsAndNormals) {
  auto mesher = tiny_mesher();
  // Stairs facing north turn the upper box (the east half of the model) to the north half.
  auto stairs = mesh_blocks(
      mesher, {{{0, 0, 0}, InputBlock::make("minecraft:stone_stairs").with_property("facing", "north")}}, false);
  ASSERT_EQ(quads(stairs), 12u);
  // The second box owns quads 6 to 11, that is vertices 24 to 47. Blocks are centred on their
  // position, so the north half is z from -0.5 to 0; the small tolerance takes up the rounding of
  // the rotation.
  for (std::uint32_t v = 24; v < 48; ++v) EXPECT_LE(stairs.mesh.vertices[v].position[2], 1e-6f) << v;

  resource_pack::ModelElement sheet;
  // A sheet without thickness in the middle of the block, as crossed plants use. Its north and
  // south faces lie in one plane but look opposite ways, and both must survive.
  sheet.from = {0, 0, 8};
  sheet.to = {16, 16, 8};
  // `rescale` makes up for the shortening by the turn: a corner at x = 0.5, z = 0 goes to about
  // (0.354, -0.354), and the factor 1 / cos 45°, about 1.414, brings it to (0.5, -0.5).
  sheet.rotation = types::ElementRotation{.axis = types::Axis::Y, .angle = 45, .rescale = true};
  sheet.faces[types::Direction::North] = resource_pack::ModelFace{.texture = "minecraft:block/stone"};
  sheet.faces[types::Direction::South] = resource_pack::ModelFace{.texture = "minecraft:block/stone"};
  auto turned = mesher_with_block("cross", {sheet});
  auto cross = mesh_blocks(turned, {{{0, 0, 0}, InputBlock::make("minecraft:cross")}}, false);
  ASSERT_EQ(quads(cross), 2u);
  const auto& corner = cross.mesh.vertices[0];  // north face, vertex 0: (X1, Y1, Z0)
  EXPECT_NEAR(corner.position[0], 0.5f, 1e-5);
  EXPECT_NEAR(corner.position[2], -0.5f, 1e-5);  // stretched to the block's corner
  // The normal is turned but not stretched: -0.7071 on both axes still has length 1, whereas
  // scaling it along with the positions would give -1 and -1.
  EXPECT_NEAR(corner.normal[0], -0.70710677f, 1e-5);
  EXPECT_NEAR(corner.normal[2], -0.70710677f, 1e-5);
}

TEST(MeshBuilder, UvlockKeepsTopTexturesAlignedWithTheWorld) {
  resource_pack::ModelElement slab;
  slab.faces[types::Direction::Up] = resource_pack::ModelFace{.texture = "minecraft:block/stone"};
  slab.faces[types::Direction::North] = resource_pack::ModelFace{.texture = "minecraft:block/stone"};
  // The two blocks differ in uvlock alone, so a difference between the meshes can come from
  // nothing else.
  auto locked = mesher_with_block("locked", {slab}, {.y = 90, .uvlock = true});
  auto free = mesher_with_block("free", {slab}, {.y = 90});
  auto a = mesh_blocks(locked, {{{0, 0, 0}, InputBlock::make("minecraft:locked")}}, false);
  auto b = mesh_blocks(free, {{{0, 0, 0}, InputBlock::make("minecraft:free")}}, false);
  ASSERT_EQ(quads(a), 2u);
  // The up face turns its texture back by a quarter: u' = 1 - v, v' = u.
  std::array<std::array<float, 2>, 4> turned{{{1, 0}, {1, 1}, {0, 1}, {0, 0}}};
  for (int i = 0; i < 4; ++i) {
    // Compared with a tolerance, because the coordinates go through a rotation and need not come
    // out as exact zeros and ones.
    EXPECT_NEAR(a.mesh.vertices[i].uv[0], turned[i][0], 1e-5) << i;
    EXPECT_NEAR(a.mesh.vertices[i].uv[1], turned[i][1], 1e-5) << i;
  }
  // Side faces keep their coordinates, and positions do not depend on uvlock.
  for (int i = 4; i < 8; ++i) EXPECT_EQ(a.mesh.vertices[i].uv, b.mesh.vertices[i].uv) << i;
  // Covers both faces, vertices 0 to 7: uvlock may change texture coordinates but must leave the
  // geometry alone.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(a.mesh.vertices[i].position, b.mesh.vertices[i].position) << i;
}

TEST(MeshBuilder, SeeThroughSingleFacesBlendAtReducedAlpha) {
  resource_pack::ModelElement sheet;
  // An unshaded element with a single face is drawn as a see-through sheet. The texture has no
  // part in it: the full stone block below uses the same one and stays opaque.
  sheet.shade = false;
  sheet.faces[types::Direction::North] = resource_pack::ModelFace{.texture = "minecraft:block/stone"};
  auto mesher = mesher_with_block("sheet", {sheet});
  auto mesh = mesh_blocks(mesher, {{{0, 0, 0}, InputBlock::make("minecraft:sheet")}});
  ASSERT_EQ(quads(mesh), 1u);
  // The flag and the alpha belong together. The flag is what later sends the quad to a blending
  // layer, and the alpha of 0.4 is what shows there.
  EXPECT_TRUE(mesh.face_textures[0].blended);
  EXPECT_EQ(mesh.mesh.vertices[0].color[3], 0.4f);

  // Glass is marked as blended as well, though it is a full cube and not a lone sheet.
  auto glass = mesh_blocks(mesher, {{{0, 0, 0}, InputBlock::make("minecraft:glass")}});
  EXPECT_TRUE(glass.face_textures[0].blended);
  auto stone = mesh_blocks(mesher, {{{0, 0, 0}, InputBlock::make("minecraft:stone")}});
  EXPECT_FALSE(stone.face_textures[0].blended);
  EXPECT_EQ(stone.mesh.vertices[0].color[3], 1.0f);
}

TEST(MeshBuilder, TintedFacesMultiplyTheirColourByTheBlocksTint) {
  resource_pack::ModelElement top;
  // Only the up face has a tint index. The down face is the control: it must stay white although
  // it belongs to the same block and has the same texture.
  top.faces[types::Direction::Up] = resource_pack::ModelFace{.texture = "minecraft:block/stone", .tintindex = 0};
  top.faces[types::Direction::Down] = resource_pack::ModelFace{.texture = "minecraft:block/stone"};
  // The block takes the name grass_block so that it gets that block's biome tint, and the config
  // fixes the biome, which makes the expected colour a known constant.
  auto mesher = mesher_with_block("grass_block", {top}, {}, MesherConfig::make_default().with_biome("desert"));
  auto mesh = mesh_blocks(mesher, {{{0, 0, 0}, InputBlock::make("minecraft:grass_block")}});
  ASSERT_EQ(quads(mesh), 2u);
  EXPECT_EQ(mesh.mesh.vertices[0].color, (std::array<float, 4>{1, 1, 1, 1}));  // down: untinted
  // With no neighbours there is no corner shading, so white times the tint is the tint itself; the
  // alpha is left at 1.
  EXPECT_EQ(mesh.mesh.vertices[4].color, (std::array<float, 4>{0.75f, 0.72f, 0.45f, 1}));
}

TEST(MeshBuilder, UnresolvableBlocksDrawTheMissingCube) {
  auto mesher = tiny_mesher();
  // Models that do not resolve are no error: `mesh_blocks` also expects `add_block` to succeed
  // here, and the block turns up as a visible cube.
  auto mesh = mesh_blocks(mesher, {{{5, 0, 0}, InputBlock::make("minecraft:unknown_block")}});
  ASSERT_EQ(quads(mesh), 6u);
  for (const auto& face : mesh.face_textures) EXPECT_EQ(face.texture, "block/missing");
  // The placeholder is placed like an ordinary block: its west side lies at 5 - 0.5 = 4.5.
  EXPECT_EQ(mesh.mesh.vertices[0].position[0], 4.5f);
}

TEST(MeshBuilder, OverlappingCoplanarFacesArePushedApart) {
  resource_pack::ModelElement a, b;
  a.faces[types::Direction::Up] = resource_pack::ModelFace{.texture = "minecraft:block/stone"};
  // The second box covers the west half of the first one's top, so their up faces share a plane
  // and overlap, which would flicker when drawn.
  b.to = {8, 16, 16};
  b.faces[types::Direction::Up] = resource_pack::ModelFace{.texture = "minecraft:block/stone"};
  b.faces[types::Direction::Down] = resource_pack::ModelFace{.texture = "minecraft:block/stone"};
  auto mesher = mesher_with_block("double", {a, b});
  auto mesh = mesh_blocks(mesher, {{{0, 0, 0}, InputBlock::make("minecraft:double")}}, false);
  ASSERT_EQ(quads(mesh), 3u);
  // Quads come out as the first box's up face, then the second box's down and up faces, so they
  // start at vertices 0, 4 and 8. The earliest quad of an overlapping pair keeps its place.
  EXPECT_EQ(mesh.mesh.vertices[0].position[1], 0.5f);
  EXPECT_EQ(mesh.mesh.vertices[4].position[1], -0.5f);  // the opposite-facing down face stays
  // The later quad is moved outwards along its normal by 1/1024 of a block, enough for the depth
  // test to tell the two apart.
  EXPECT_EQ(mesh.mesh.vertices[8].position[1], 0.5f + 1.0f / 1024);
}

TEST(Mesh, QuadsAreCutAlongTheDiagonalOfTheLighterCorners) {
  geometry::Mesh mesh;
  // `add_quad_ao` just appends indices, so no vertices are needed here. For levels 3, 0, 3, 0 the
  // two triangles share the edge from corner 1 to corner 3.
  mesh.add_quad_ao(0, 1, 2, 3, {3, 0, 3, 0});
  mesh.add_quad_ao(0, 1, 2, 3, {0, 3, 0, 3});
  mesh.add_quad_ao(0, 1, 2, 3, {3, 3, 3, 3});
  // Six indices for each quad. The second and third quads are both split along the edge from 0 to
  // 2, so equal levels take the same split as 0, 3, 0, 3.
  EXPECT_EQ(mesh.indices, (std::vector<std::uint32_t>{1, 0, 3, 1, 3, 2, 0, 2, 1, 0, 3, 2, 0, 2, 1, 0, 3, 2}));
}

TEST(MeshLayer, MergeOffsetsTheOtherLayersIndices) {
  geometry::Mesh five, three;
  five.vertices.resize(5);
  three.vertices.resize(3);
  // The indices sit on the layer that is merged in, since those are the ones that have to move:
  // behind five vertices 0, 1, 2 must become 5, 6, 7.
  three.indices = {0, 1, 2};
  auto layer = mesh_output::mesh_to_layer(five);
  layer.merge(mesh_output::mesh_to_layer(three));
  EXPECT_EQ(layer.positions.size(), 8u);
  // Colours must grow along with the positions, or the vertex attributes would run out of step.
  EXPECT_EQ(layer.colors.size(), 8u);
  EXPECT_EQ(layer.indices, (std::vector<std::uint32_t>{5, 6, 7}));
  mesh_output::MeshLayer empty;
  empty.merge(mesh_output::mesh_to_layer(three));
  // Merging into an empty layer shifts by 0 and leaves the indices as they were.
  EXPECT_EQ(empty.indices, (std::vector<std::uint32_t>{0, 1, 2}));
}

}  // namespace
}  // namespace meshwright::mesher::element

namespace meshwright::mesher::element {
namespace {

TEST(MeshBuilder, BlockEntitiesAndEntitiesDrawThroughTheirBindingRows) {
  auto pack = testing::tiny_pack();
  tervane_block_assets::entity::EntityLayer chest;
  chest.texture_size = {64, 64};
  tervane_block_assets::entity::Cube box;
  box.origin = {1, 0, 1};
  box.size = {14, 14, 14};
  chest.root.cubes.push_back(box);
  // Layers are looked up by model name and part. This has to happen before the pack is moved into
  // the mesher on the next line.
  pack.entity_layers.emplace("minecraft:chest#main", chest);
  Mesher mesher = Mesher::with_config(std::move(pack), MesherConfig::make_default());

  auto drawn = mesh_blocks(mesher, {{{2, 0, 0}, InputBlock::make("minecraft:chest").with_property("facing", "south")},
                                    {{0, 0, 0}, InputBlock::make("entity:lightning_bolt")}});
  // The six faces are the chest's single box. The lightning bolt draws nothing and must not turn
  // into a placeholder cube, which would make twelve.
  ASSERT_EQ(drawn.face_textures.size(), 6u);
  EXPECT_EQ(drawn.face_textures[0].texture, "entity/chest/normal");
  EXPECT_FALSE(drawn.face_textures[0].blended);
  EXPECT_TRUE(drawn.used_textures.contains("entity/chest/normal"));
  for (const auto& v : drawn.mesh.vertices) {
    EXPECT_GE(v.position[0], 1.5f - 1e-5f);  // shifted into the block at x = 2
    EXPECT_LE(v.position[0], 2.5f + 1e-5f);
  }
  // A row whose layers the pack lacks draws nothing rather than a placeholder cube.
  EXPECT_TRUE(mesh_blocks(mesher, {{{0, 0, 0}, InputBlock::make("minecraft:bell")}}).face_textures.empty());
  EXPECT_EQ(mesh_blocks(mesher, {{{0, 0, 0}, InputBlock::make("minecraft:ender_chest")}}).face_textures[0].texture,
            "entity/chest/ender");
}

}  // namespace
}  // namespace meshwright::mesher::element

namespace meshwright::mesher::element {
namespace {

TEST(MeshBuilder, SpritesPickTheirCell) {
  struct Case {
    std::optional<std::string> value;
    std::size_t cell;
  };
  // The table probes both sides of a boundary: 2 and 3, 6 and 7, 2476 and 2477. A missing value or
  // one that is no number gives cell 0, and large values stay at the last cell, 10.
  for (const auto& c : std::vector<Case>{{std::nullopt, 0},
                                         {"x", 0},
                                         {"2", 0},
                                         {"3", 1},
                                         {"6", 1},
                                         {"7", 2},
                                         {"2476", 9},
                                         {"2477", 10},
                                         {"99999", 10}})
    EXPECT_EQ(experience_orb_cell(c.value), c.cell) << c.value.value_or("none");

  tervane_block_assets::entity::EntityLook orb;
  orb.renderer = {"ExperienceOrbRenderer"};
  // Given as a full resource path; the face below is expected to name it without the namespace,
  // the `textures/` folder and the extension.
  orb.texture = "minecraft:textures/entity/experience_orb.png";
  entity::bindings::Looks looks{{"minecraft:experience_orb", orb}};
  auto bound =
      entity::bindings::find_for(looks, InputBlock::make("entity:experience_orb").with_property("value", "40"));
  ASSERT_TRUE(bound);
  auto quad = sprite_geometry(*bound);
  ASSERT_TRUE(quad);
  ASSERT_EQ(quad->faces.size(), 1u);
  EXPECT_EQ(quad->faces[0].texture, "entity/experience_orb");
  // The sheet holds four cells to a row, so cell 4 is at column 4 % 4 = 0 and row 4 / 4 = 1. With
  // cells a quarter of the sheet wide and high, its top left corner is (0, 0.25), which vertex 3
  // carries.
  EXPECT_FLOAT_EQ(quad->vertices[3].uv[0], 0.0f);  // cell 4: column 0, row 1
  EXPECT_FLOAT_EQ(quad->vertices[3].uv[1], 0.25f);
  EXPECT_NEAR(quad->vertices[1].position[0] - quad->vertices[0].position[0], 0.3f, 1e-5f);  // scaled, not turned
}

}  // namespace
}  // namespace meshwright::mesher::element

namespace meshwright::mesher::element {
namespace {

// One 4-pixel cube per layer, with the bones a pot's sides are named by.
tervane_block_assets::entity::EntityLayer cube_layer(std::vector<std::string> bones = {}) {
  tervane_block_assets::entity::EntityLayer layer;
  layer.texture_size = {16, 16};
  tervane_block_assets::entity::Cube box;
  box.size = {4, 4, 4};
  // Without bone names the cube hangs on the root; with names the root stays empty and each named
  // bone gets its own copy, so n bones give n cubes.
  if (bones.empty()) layer.root.cubes.push_back(box);
  for (const auto& bone : bones) layer.root.children[bone].cubes.push_back(box);
  return layer;
}

std::set<std::string> face_textures_of(const PartialMesh& mesh) {
  // A set, so it tells which textures are in use but not how often; `faces_on` gives the counts.
  std::set<std::string> out;
  for (const auto& face : mesh.face_textures) out.insert(face.texture);
  return out;
}

TEST(MeshBuilder, ComposedPicturesAreKeptOncePerInputs) {
  auto pack = testing::tiny_pack();
  for (const char* name :
       {"minecraft:standing_banner#main", "minecraft:standing_banner#flag", "minecraft:villager#main",
        "minecraft:player_head#main", "minecraft:player_slim#main", "minecraft:decorated_pot_base#main"})
    pack.entity_layers.emplace(name, cube_layer());
  // The four sides must be separate bones, because each of them can wear a different texture.
  pack.entity_layers.emplace("minecraft:decorated_pot_sides#main", cube_layer({"back", "front", "left", "right"}));
  auto white = testing::filled(2, 2, {255, 255, 255, 255});
  for (const char* name :
       {"entity/banner/banner_base", "entity/banner/base", "entity/banner/stripe_top", "entity/villager/villager",
        "entity/decorated_pot/decorated_pot_side", "entity/decorated_pot/angler_pottery_pattern",
        "entity/player/slim/ari", "entity/player/slim/alex"})
    pack.add_texture("minecraft", name, white);
  Mesher mesher = Mesher::with_config(std::move(pack), MesherConfig::make_default());

  // This banner is placed twice below. Composed pictures are named after what goes into them and
  // not after the place, so both must end up sharing one entry.
  auto banner = InputBlock::make("minecraft:red_banner").with_property("patterns", "stripe_top:blue");
  auto drawn = mesh_blocks(
      mesher,
      {{{0, 0, 0}, banner},
       {{3, 0, 0}, banner},
       {{6, 0, 0}, InputBlock::make("minecraft:red_banner")},
       {{9, 0, 0}, InputBlock::make("entity:villager").with_property("profession", "farmer")},
       {{12, 0, 0},
        InputBlock::make("minecraft:decorated_pot").with_property("sherds", "angler_pottery_sherd,brick,,brick")},
       {{15, 0, 0},
        InputBlock::make("minecraft:player_head").with_property("uuid", "00000000-0000-0001-0000-000000000000")}},
      false);
  // Compared as a whole set, so an unwanted extra picture, such as a copied skin for the head,
  // fails the test just as a missing one does.
  std::set<std::string> kept;
  for (const auto& [name, texture] : drawn.dynamic_textures) kept.insert(name);
  EXPECT_EQ(kept, (std::set<std::string>{"_banner/red_stripe_topblue", "_banner/red", "_villager/plains/farmer",
                                         "_pot/angler"}));
  auto used = face_textures_of(drawn);
  // A head without a skin of its own wears the pack's default one, not a copy.
  EXPECT_EQ(
      std::ranges::count_if(used, [](const std::string& name) { return name.starts_with("entity/player/slim/"); }), 1);
  // A picture that is kept but shown by no face would take up atlas space for nothing, so every
  // kept name must also be in use.
  for (const auto& name : kept) EXPECT_TRUE(used.contains(name)) << name;
  EXPECT_TRUE(used.contains("entity/decorated_pot/decorated_pot_side"));  // the plain sides
  EXPECT_TRUE(used.contains("entity/decorated_pot/decorated_pot_base"));
  // Two equal banners, one picture: 6 faces each of two layers, all on it.
  std::size_t on_striped = 0;
  for (const auto& face : drawn.face_textures) on_striped += face.texture == "_banner/red_stripe_topblue";
  EXPECT_EQ(on_striped, 2u * 2 * 6);
}

}  // namespace
}  // namespace meshwright::mesher::element

namespace meshwright::mesher::element {
namespace {

// Names are compared exactly as the builder wrote them. Some ways of drawing keep the namespace,
// as in minecraft:block/stone, and others drop it, as in block/frame_edge, so an expected name has
// to match the way its block is drawn.
std::size_t faces_on(const PartialMesh& mesh, std::string_view texture) {
  std::size_t count = 0;
  for (const auto& face : mesh.face_textures) count += face.texture == texture;
  return count;
}

// The tiny pack with an item frame model, a flat apple, a painting and the renderer looks of
// paintings, orbs and displays.
Mesher placing_mesher(MesherConfig config = MesherConfig::make_default()) {
  auto pack = testing::tiny_pack();
  pack.add_texture("minecraft", "block/frame_edge", testing::filled(16, 16, {90, 60, 30, 255}));
  resource_pack::BlockModel frame;
  frame.textures = {{"back", "minecraft:block/frame_edge"}};
  resource_pack::ModelElement board;
  // The board has a single face, so a drawn frame adds exactly one quad and the tests can tell a
  // visible frame from an invisible one.
  board.from = {2, 2, 15};
  board.to = {14, 14, 16};
  board.faces.emplace(types::Direction::North, resource_pack::ModelFace{.texture = "#back"});
  frame.elements.push_back(board);
  pack.add_model("minecraft", "block/item_frame", frame);
  pack.add_blockstate("minecraft", "item_frame",
                      {resource_pack::BlockstateDefinition::Variants{
                          {"map=false", {resource_pack::ModelVariant{.model = "block/item_frame"}}}}});
  pack.add_texture("minecraft", "item/apple", testing::filled(2, 2, {200, 0, 0, 255}));
  // A generated item has no elements of its own; its shape is cut from the pixels of `layer0`,
  // which is why the apple's texture must be in the pack.
  resource_pack::BlockModel apple;
  apple.parent = "builtin/generated";
  apple.textures = {{"layer0", "item/apple"}};
  pack.add_model("minecraft", "item/apple", apple);
  pack.paintings.emplace("minecraft:kebab", tervane_block_assets::PaintingVariant{1, 1, "minecraft:painting/kebab"});
  for (auto [entity, renderer] : {std::pair{"minecraft:painting", "PaintingRenderer"},
                                  std::pair{"minecraft:experience_orb", "ExperienceOrbRenderer"},
                                  std::pair{"minecraft:block_display", "BlockDisplayRenderer"},
                                  std::pair{"minecraft:item_display", "ItemDisplayRenderer"},
                                  std::pair{"minecraft:text_display", "TextDisplayRenderer"}}) {
    tervane_block_assets::entity::EntityLook look;
    look.renderer = {renderer};
    look.texture = "minecraft:textures/entity/experience_orb.png";
    pack.entity_looks.emplace(entity, look);
  }
  tervane_block_assets::entity::EntityLayer zombie = cube_layer({"right_leg"});
  // `cube_layer` leaves the root empty when given a bone, so the body is added here. Root cubes
  // come before child bones, which puts the body in vertices 0 to 23 and the leg in 24 to 47; the
  // rider test relies on that split.
  zombie.root.cubes = cube_layer().root.cubes;  // a body, then the leg
  // The pivot lies away from the leg's cube, so that a turned leg visibly moves its vertices.
  zombie.root.children["right_leg"].pivot = {0, 12, 0};
  pack.entity_layers.emplace("minecraft:zombie#main", zombie);
  pack.entity_layers.emplace("minecraft:chest#main", cube_layer());
  return Mesher::with_config(std::move(pack), std::move(config));
}

TEST(MeshBuilder, ItemsFramesAndPaintingsArePlacedAtTheirBlock) {
  Mesher mesher = placing_mesher();
  // The outline has one face for each border pixel on each side: 4 sides * 2 pixels = 8, plus
  // front and back.
  const std::size_t apple = 2 + 8;  // a solid 2 x 2 slab: front, back and its outline
  // Columns two to four are the expected quads for the frame's board, the item and the painting.
  // An invisible frame still shows its item, an empty frame just its board, and item names work
  // with or without a namespace.
  const struct {
    InputBlock block;
    std::size_t frame_faces, item_faces, painting_faces;
  } cases[] = {
      {InputBlock::make("entity:item_frame").with_property("facing", "north").with_property("item", "apple"), 1, apple,
       0},
      {InputBlock::make("entity:item_frame").with_property("invisible", "true").with_property("item", "apple"), 0,
       apple, 0},
      {InputBlock::make("entity:item_frame"), 1, 0, 0},
      {InputBlock::make("entity:item").with_property("item", "minecraft:apple"), 0, apple, 0},
      {InputBlock::make("entity:item"), 0, 0, 0},
      {InputBlock::make("entity:item_display").with_property("item", "apple"), 0, apple, 0},
      {InputBlock::make("entity:painting").with_property("variant", "kebab"), 0, 0, 1},
      {InputBlock::make("entity:text_display").with_property("text", "hi"), 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.block.name);
    auto drawn = mesh_blocks(mesher, {{{4, 0, 0}, c.block}}, false);
    EXPECT_EQ(faces_on(drawn, "block/frame_edge"), c.frame_faces);
    EXPECT_EQ(faces_on(drawn, "item/apple"), c.item_faces);
    EXPECT_EQ(faces_on(drawn, "minecraft:painting/kebab"), c.painting_faces);
    for (const auto& v : drawn.mesh.vertices) {
      // The block stands at x = 4, so geometry has to stay within 3.5 to 4.5; anything left in
      // block-local units would lie around 0 and fail.
      EXPECT_GE(v.position[0], 3.5f - 1e-4f);
      EXPECT_LE(v.position[0], 4.5f + 1e-4f);
    }
  }
}

TEST(MeshBuilder, OrbsGlowHalfSeeThrough) {
  Mesher mesher = placing_mesher();
  auto drawn = mesh_blocks(mesher, {{{0, 0, 0}, InputBlock::make("entity:experience_orb")}}, false);
  ASSERT_EQ(drawn.face_textures.size(), 1u);
  EXPECT_TRUE(drawn.face_textures[0].blended);
  // The glow is carried by the vertex colour as whole 8-bit steps over 255. The alpha of 128 / 255
  // is why the quad has to be marked as blended.
  EXPECT_EQ(drawn.mesh.vertices[0].color, (std::array<float, 4>{127.f / 255, 1, 3.f / 255, 128.f / 255}));
}

float lowest_y(const PartialMesh& mesh) {
  // An empty mesh leaves this start value as the result, so make sure that something was drawn
  // before comparing heights.
  float low = 1e9f;
  for (const auto& v : mesh.mesh.vertices) low = std::min(low, v.position[1]);
  return low;
}

TEST(MeshBuilder, CarriedBlocksAreLiftedAndNestOnlySoDeep) {
  Mesher mesher = placing_mesher();
  auto cart = [](const std::string& offset) {
    return InputBlock::make("entity:chest_minecart")
        .with_property("block", "minecraft:stone")
        .with_property("block_offset", offset);
  };
  auto lifted = mesh_blocks(mesher, {{{0, 0, 0}, cart("8")}}, false);
  // The blanks around the zero are deliberate: the offset must still be read as 0, or the height
  // difference below would not come out.
  auto resting = mesh_blocks(mesher, {{{0, 0, 0}, cart(" 0 ")}}, false);
  EXPECT_EQ(faces_on(lifted, "minecraft:block/stone"), 6u);
  // Half a block, through the carried block's 0.75 scale.
  EXPECT_NEAR(lowest_y(lifted) - lowest_y(resting), 0.5f * 0.75f, 1e-4f);
  EXPECT_TRUE(mesh_blocks(mesher, {{{0, 0, 0}, InputBlock::make("entity:minecart")}}, false).face_textures.empty());

  // A block display showing a block display showing ... stone.
  auto nested = [](std::size_t depth) {
    // A depth of 2 gives entity:block_display[block=entity:block_display[block=minecraft:stone]],
    // and one more display is wrapped around that, so the stone is the carried block number depth
    // + 1.
    std::string state;
    for (std::size_t i = 0; i < depth; ++i) state += "entity:block_display[block=";
    state += "minecraft:stone" + std::string(depth, ']');
    return InputBlock::make("entity:block_display").with_property("block", state);
  };
  // With seven inner displays the stone is the eighth carried block, just within the limit; the
  // check after it adds one more and the stone is gone.
  EXPECT_EQ(faces_on(mesh_blocks(mesher, {{{0, 0, 0}, nested(max_carried_depth - 1)}}, false), "minecraft:block/stone"),
            6u);
  EXPECT_EQ(faces_on(mesh_blocks(mesher, {{{0, 0, 0}, nested(max_carried_depth)}}, false), "minecraft:block/stone"),
            0u);
  // Deep enough to overflow a meshing thread's stack were it followed.
  EXPECT_TRUE(mesh_blocks(mesher, {{{0, 0, 0}, nested(100000)}}, false).face_textures.empty());
}

TEST(MeshBuilder, RidersSitOnTheirMountRaisedAndSeated) {
  Mesher mesher = placing_mesher();
  auto standing = mesh_blocks(mesher, {{{0, 0, 0}, InputBlock::make("entity:zombie")}}, false);
  // An explicit pose of zero angles replaces the zombie's usual leg position and is the reference
  // for a rider that does not sit.
  auto posed = mesh_blocks(
      mesher, {{{0, 0, 0}, InputBlock::make("entity:zombie").with_property("RightLegPose", "0,0,0")}}, false);
  ASSERT_EQ(standing.mesh.vertices.size(), 12u * 4);
  const struct {
    InputBlock mount;
    float raise;
    bool seated;
  } cases[] = {
      {InputBlock::make("entity:pig").with_property("rider", "minecraft:zombie"), 0.25f, true},
      {InputBlock::make("entity:cow").with_property("rider", "zombie").with_property("RightLegPose", "0,0,0"), 0.35f,
       false},
      {InputBlock::make("entity:lightning_bolt").with_property("rider", "zombie"), 0, false},  // draws nothing
  };
  // The cow case sets the leg pose on the mount, and it reaches the rider: the explicit pose wins
  // over sitting, so the legs must match `posed`. The pig's rider has none and sits.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mount.name);
    auto drawn = mesh_blocks(mesher, {{{0, 0, 0}, c.mount}}, false);
    // A raise of 0 marks the mount that draws nothing; its rider must then be missing too.
    if (c.raise == 0) {
      EXPECT_TRUE(drawn.mesh.vertices.empty());
      continue;
    }
    // After the rider, the mount's own placeholder cube: this pack holds no pig or cow.
    ASSERT_EQ(drawn.mesh.vertices.size(), posed.mesh.vertices.size() + 24);
    // A seated rider is compared with the ordinary stance, which its legs must leave; the other
    // one with the posed zombie, which it must match throughout.
    const auto& reference = c.seated ? standing : posed;
    bool legs_differ = false;
    for (std::size_t i = 0; i < reference.mesh.vertices.size(); ++i) {
      const auto& a = drawn.mesh.vertices[i].position;
      const auto& b = reference.mesh.vertices[i].position;
      if (i < 24) {  // the body cube: only raised
        EXPECT_NEAR(a[1] - b[1], c.raise, 1e-4f);
      } else {
        // The raise is taken off first, so this sees nothing but the bending of the leg. One
        // differing vertex is enough to count.
        legs_differ = legs_differ || std::abs(a[1] - c.raise - b[1]) > 1e-3f;
      }
    }
    EXPECT_EQ(legs_differ, c.seated);
  }
}

TEST(MeshBuilder, BlockEntitiesTakeTheLightAboveThem) {
  MesherConfig config = MesherConfig::make_default();
  config.block_light = true;
  Mesher mesher = placing_mesher(config);
  const struct {
    InputBlock block;
    bool lamp_above;
    float colour;
  } cases[] = {
      {InputBlock::make("minecraft:chest"), true, 1.0f},
      {InputBlock::make("minecraft:chest"), false, 0.05f},  // dark: the light map's least brightness
      {InputBlock::make("entity:zombie"), false, 1.0f},     // entities are not darkened
  };
  for (const auto& c : cases) {
    std::vector<Placed> blocks{{{0, 0, 0}, c.block}};
    // The lamp must be added before the pointers below are taken, because growing the vector can
    // move its blocks.
    if (c.lamp_above) blocks.push_back({{0, 1, 0}, InputBlock::make("minecraft:glowstone")});
    std::vector<std::pair<BlockPosition, const InputBlock*>> pairs;
    for (const auto& b : blocks) pairs.emplace_back(b.position, &b.block);
    auto light = lighting::LightMap::compute(pairs, {.block_light = true});
    ASSERT_TRUE(light);
    // Uses its own builder because `mesh_blocks` passes no light map.
    MeshBuilder builder(mesher, nullptr, &*light);
    // The lamp is part of the light map but is not meshed, so vertex 0 is sure to belong to the
    // block under test.
    ASSERT_TRUE(builder.add_block(blocks[0].position, blocks[0].block));
    ASSERT_FALSE(builder.mesh.vertices.empty());
    EXPECT_NEAR(builder.mesh.vertices[0].color[0], c.colour, 1e-5f) << c.block.name << c.lamp_above;
  }
}

TEST(MeshBuilder, ParticlesFollowTheSwitchAndSkipEntities) {
  auto pack = testing::tiny_pack();
  pack.add_texture("minecraft", "particle/flame", testing::filled(16, 16, {200, 100, 50, 255}));
  // The torch's model has no elements, so whatever is drawn for it must be particles.
  resource_pack::BlockModel empty;
  pack.add_model("minecraft", "block/torch", empty);
  pack.add_blockstate(
      "minecraft", "torch",
      {resource_pack::BlockstateDefinition::Variants{{"", {resource_pack::ModelVariant{.model = "block/torch"}}}}});
  MesherConfig off = MesherConfig::make_default();
  off.particles = false;
  // The pack is copied here and on the next line, as both meshers need the same one and differ in
  // the switch alone.
  Mesher with = Mesher::with_config(pack, MesherConfig::make_default());
  Mesher without = Mesher::with_config(pack, off);

  auto drawn = mesh_blocks(
      with, {{{0, 0, 0}, InputBlock::make("minecraft:torch")}, {{1, 0, 0}, InputBlock::make("minecraft:torch")}},
      false);
  // Four quads for each torch, 2 * 4 in all with 2 * 16 vertices, while the texture is kept once
  // for both.
  EXPECT_EQ(faces_on(drawn, "_particle/flame"), 2u * 4);
  EXPECT_EQ(drawn.mesh.vertices.size(), 2u * 16);
  ASSERT_EQ(drawn.dynamic_textures.size(), 1u);
  // Eight times the 16-pixel height of the flame texture.
  EXPECT_EQ(drawn.dynamic_textures.at("_particle/flame").height, 128u);
  EXPECT_TRUE(drawn.used_textures.contains("_particle/flame"));
  EXPECT_TRUE(mesh_blocks(without, {{{0, 0, 0}, InputBlock::make("minecraft:torch")}}, false).face_textures.empty());
  EXPECT_TRUE(mesh_blocks(with, {{{0, 0, 0}, InputBlock::make("entity:item_frame")}}, false).face_textures.empty());
}

}  // namespace
}  // namespace meshwright::mesher::element

namespace meshwright::mesher::element {
namespace {

TEST(MeshBuilder, SignsAndTextDisplaysKeepTheirTextPictures) {
  // Takes over the pack of a finished mesher, since the text displays need the renderer looks it
  // holds.
  auto pack = placing_mesher().resource_pack;
  auto font = testing::filled(128, 128, {0, 0, 0, 0});
  // Draws a glyph for B alone. The sheet has 16 cells of 8 pixels to a row, so code 66 is at
  // column 66 % 16 = 2 and row 66 / 16 = 4, from pixel (16, 32) on. Four filled columns and a gap
  // of one advance 5 units, so eight letters make 40.
  for (std::uint32_t y = 0; y < 8; ++y)
    for (std::uint32_t x = 0; x < 4; ++x)
      testing::set_pixel(font, 'B' % 16 * 8 + x, 'B' / 16 * 8 + y, {255, 255, 255, 255});
  pack.add_texture("minecraft", "font/ascii", font);
  pack.add_texture("minecraft", "entity/signs/oak", testing::filled(64, 32, {150, 120, 80, 255}));
  pack.entity_layers.emplace("minecraft:sign/standing/oak#main", cube_layer());
  Mesher mesher = Mesher::with_config(std::move(pack), MesherConfig::make_default());

  auto drawn = mesh_blocks(
      mesher,
      {{{0, 0, 0}, InputBlock::make("minecraft:oak_sign").with_property("text2", "BB").with_property("text4", "B")},
       {{2, 0, 0}, InputBlock::make("minecraft:oak_sign")},
       {{4, 0, 0}, InputBlock::make("entity:text_display").with_property("text", "BBBBBBBB\nBBBBBB")},
       {{6, 0, 0},
        InputBlock::make("entity:text_display")
            .with_property("text", "BBBBBBBB\nBBBBBB")
            .with_property("background", "-16777216")
            .with_property("line_width", "x")}},
      false);
  std::set<std::string> kept;
  for (const auto& [name, texture] : drawn.dynamic_textures) kept.insert(name);
  // A text picture's name holds line width, background, alignment and text. The signed background
  // -16777216 has the bits ff000000, and the unreadable line width falls back to 200. Since the
  // backgrounds differ, equal texts still need two pictures.
  EXPECT_EQ(kept, (std::set<std::string>{"_sign/entity/signs/oak_black_normal_BB_B",
                                         "_text/200_40000000_center_BBBBBBBB\nBBBBBB",
                                         "_text/200_ff000000_center_BBBBBBBB\nBBBBBB"}));
  EXPECT_EQ(faces_on(drawn, "_sign/entity/signs/oak_black_normal_BB_B"), 6u);
  EXPECT_EQ(faces_on(drawn, "entity/signs/oak"), 6u);  // no lines: the plain sign
  // Each panel shows from both sides; 40 units wide and 19 high at 0.025 a unit.
  ASSERT_EQ(faces_on(drawn, "_text/200_40000000_center_BBBBBBBB\nBBBBBB"), 2u);
  float low = 1e9f, high = -1e9f;
  for (const auto& face : drawn.face_textures) {
    if (face.texture != "_text/200_40000000_center_BBBBBBBB\nBBBBBB") continue;
    EXPECT_TRUE(face.blended);
    for (std::uint32_t v = 0; v < 4; ++v) {
      // Quads are found through `vertex_start` and not by position in the mesh, as signs and other
      // panels are mixed into the same vertex list.
      low = std::min(low, drawn.mesh.vertices[face.vertex_start + v].position[1]);
      high = std::max(high, drawn.mesh.vertices[face.vertex_start + v].position[1]);
    }
  }
  EXPECT_NEAR(high - low, 0.025f * 20, 1e-4f);
}

}  // namespace
}  // namespace meshwright::mesher::element

namespace meshwright::mesher::element {
namespace {

TEST(MeshBuilder, ContainersFloatTheirContentsPanel) {
  Mesher mesher = tiny_mesher();
  auto drawn = mesh_blocks(mesher,
                           {{{1, 2, 3}, InputBlock::make("minecraft:stone").with_property("inventory", "stone,,stone")},
                            {{5, 0, 0}, InputBlock::make("entity:item_frame").with_property("inventory", "stone")}},
                           false);
  // This picture is named after the block's position, unlike banners and pots, which are named
  // after what they are composed from.
  EXPECT_EQ(faces_on(drawn, "_inventory/1_2_3"), 2u);
  // Exactly the six faces of the block itself: the stones in the inventory are painted into the
  // panel's picture and add no quads.
  EXPECT_EQ(faces_on(drawn, "minecraft:block/stone"), 6u);  // the block's own model too
  ASSERT_EQ(drawn.dynamic_textures.size(), 1u);             // entity pseudo-blocks float nothing
  EXPECT_EQ(drawn.dynamic_textures.at("_inventory/1_2_3").width, 144u);
}

}  // namespace
}  // namespace meshwright::mesher::element
