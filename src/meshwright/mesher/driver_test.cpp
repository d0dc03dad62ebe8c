/*
 * Runs lists of blocks through the mesher and checks the layers, atlas and bounds that come back.
 * Packs and pictures are made in memory by helpers, so the expected vertex counts can be worked
 * out by hand, four to a face. Several tests put 50,000 blocks or more through the mesher to reach
 * its chunked path, and two of them repeat the work with one face culler and one builder and
 * compare the results. The later tests use a pack with signs, heads and text displays, whose
 * textures are composed while meshing, and check what happens when the atlas has no room for them
 * or is handed over from an earlier mesh.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "meshwright/mesh_output.hpp"
#include "meshwright/mesher/config.hpp"
#include "meshwright/mesher/element.hpp"
#include "meshwright/testing/entity_pack.hpp"
#include "meshwright/testing/pictures.hpp"
#include "tervane_image/png.hpp"

namespace meshwright::mesher {
namespace {

using types::BlockPosition;
using types::InputBlock;

using testing::ListSource;

Mesher tiny_mesher(MesherConfig config = MesherConfig::make_default()) {
  return Mesher::with_config(testing::tiny_pack(), std::move(config));
}

// Many tests below start from these defaults and change one field, so their expected counts rest
// on culling being on and greedy meshing off. An exempt axis of 255 matches none of the axis
// numbers 0 to 2, so no axis is exempt.
TEST(MesherConfig, Defaults) {
  auto c = MesherConfig::make_default();
  EXPECT_FALSE(c.atlas);
  EXPECT_EQ(c.atlas_max_size, 4096u);
  EXPECT_EQ(c.atlas_padding, 1u);
  EXPECT_EQ(c.ao_strength, 0.4f);
  EXPECT_TRUE(c.cull_hidden_faces && c.skip_enclosed && c.ambient_occlusion && c.particles);
  EXPECT_FALSE(c.include_air || c.greedy_meshing || c.block_light || c.sky_light);
  EXPECT_EQ(c.exempt_axis, 255);
  EXPECT_EQ(c.sky_light_level, 15);
}

TEST(Mesher, EmptySourceGivesEmptyLayersAndTheMissingTile) {
  ListSource empty;
  // With no blocks to measure, the bounds can come only from this box; its lowest z of -3 is
  // looked for at the end.
  empty.box = {{-1, -2, -3}, {4, 5, 6}};
  auto out = tiny_mesher().mesh(empty);
  ASSERT_TRUE(out);
  EXPECT_TRUE(out->opaque.positions.empty());
  EXPECT_EQ(out->atlas.regions.size(), 1u);
  EXPECT_TRUE(out->atlas.regions.contains("__missing__"));
  EXPECT_EQ(out->bounds.min[2], -3);
}

// The blocks stand apart, so no face is culled: stone and glass each give 6 faces of 4 vertices,
// which is 24, and air gives none.
TEST(Mesher, FacesGoToTheirLayersWithAtlasCoordinates) {
  ListSource source;
  source.blocks = {{{0, 0, 0}, InputBlock::make("minecraft:stone")},
                   {{5, 0, 0}, InputBlock::make("minecraft:glass")},
                   {{9, 0, 0}, InputBlock::make("minecraft:air")}};
  auto out = tiny_mesher().mesh(source);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->opaque.positions.size(), 24u);
  EXPECT_EQ(out->cutout.positions.size(), 24u);  // alpha 0 pixels only: cut out, not blended
  EXPECT_TRUE(out->transparent.positions.empty());
  const auto& stone = out->atlas.regions.at("minecraft:block/stone");
  // Coordinates must already be those of the atlas, inside the stone tile. Coordinates still
  // running from 0 to 1 over the single texture would leave it.
  for (const auto& uv : out->opaque.uvs) {
    EXPECT_GE(uv[0], stone.u_min);
    EXPECT_LE(uv[0], stone.u_max);
    EXPECT_GE(uv[1], stone.v_min);
    EXPECT_LE(uv[1], stone.v_max);
  }
  // Indices count from the start of their own layer, so one that was not shifted when the faces
  // were split could point past the layer's end.
  for (auto index : out->opaque.indices) EXPECT_LT(index, out->opaque.positions.size());
}

// In a cube of 3 x 3 x 3 only the block at the origin is enclosed. By default it and all inner
// faces vanish, which leaves the 54 outer faces.
TEST(Mesher, EnclosedBlocksAreSkippedUnlessAnAxisIsExempt) {
  ListSource source;
  for (int x = -1; x <= 1; ++x)
    for (int y = -1; y <= 1; ++y)
      for (int z = -1; z <= 1; ++z) source.blocks.push_back({{x, y, z}, InputBlock::make("minecraft:stone")});
  auto out = tiny_mesher().mesh(source);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->opaque.positions.size(), 54u * 4);  // nine faces on each of six sides
  auto config = MesherConfig::make_default();
  // With axis 1 exempt, the faces between blocks stacked along it stay. Nine columns have two
  // joints each, and a joint has two faces, so 36 come on top of the 54. Two of those belong to
  // the enclosed centre block, so skipping it would give 34 and fail the count.
  config.exempt_axis = 1;
  auto sliced = tiny_mesher(config).mesh(source);
  ASSERT_TRUE(sliced);
  EXPECT_EQ(sliced->opaque.positions.size(), (54u + 2 * 18) * 4);
}

TEST(Mesher, ATextDisplayPastTheLargestPanelLeavesTheRestDrawn) {
  auto pack = testing::tiny_pack();
  auto font = testing::filled(128, 128, {0, 0, 0, 0});
  // The sheet has 16 cells of 8 pixels in a row. 'B' is 66, so its cell is column 2, row 4, and
  // the pixels set are x 16 to 19 and y 32 to 39.
  for (std::uint32_t y = 0; y < 8; ++y)
    for (std::uint32_t x = 0; x < 4; ++x)
      testing::set_pixel(font, 'B' % 16 * 8 + x, 'B' / 16 * 8 + y, {255, 255, 255, 255});
  pack.add_texture("minecraft", "font/ascii", font);
  tervane_block_assets::entity::EntityLook look;
  look.renderer = {"TextDisplayRenderer"};
  pack.entity_looks.emplace("minecraft:text_display", look);
  const Mesher mesher = Mesher::with_config(std::move(pack), MesherConfig::make_default());
  // 1,000 glyphs of 5 pixels on one line: wider than any panel is made, or the atlas holds.
  ListSource source;
  source.blocks = {{{0, 0, 0}, InputBlock::make("minecraft:stone")},
                   {{2, 0, 0}, InputBlock::make("entity:text_display").with_property("text", std::string(1000, 'B'))}};
  auto out = mesher.mesh(source);
  ASSERT_TRUE(out) << out.error().to_string();
  // The panel would be about 5,000 pixels wide against an atlas limit of 4,096. The call still
  // succeeds, and the 24 vertices of the stone are all that is drawn.
  EXPECT_EQ(out->opaque.positions.size(), 24u);
  EXPECT_TRUE(out->transparent.positions.empty());
}

// The expected sizes are the block count divided by four times the second argument, rounded down,
// with a floor of 1,024 and 0 taken as 1. So 50,000 / 32 gives 1,562, 50,000 / 64 would give 781
// and is raised to 1,024, and 50,000 / 4 gives 12,500.
TEST(Mesher, ChunkSizes) {
  EXPECT_EQ(chunk_size(100'000, 8), 3'125u);
  EXPECT_EQ(chunk_size(50'000, 8), 1'562u);
  EXPECT_EQ(chunk_size(50'000, 16), 1'024u);
  EXPECT_EQ(chunk_size(50'000, 0), 12'500u);
}

TEST(Mesher, ChunkedRunsKeepBlockOrder) {
  ListSource small, large;
  // A row of stones with gaps so every block keeps its faces; the large run is chunked.
  for (int i = 0; i < 50'000; ++i) large.blocks.push_back({{i * 2, 0, 0}, InputBlock::make("minecraft:stone")});
  // The small run is the first three blocks of the large one, so its 72 vertices must equal the
  // first 72 of the chunked result, in the same order.
  small.blocks.assign(large.blocks.begin(), large.blocks.begin() + 3);
  auto mesher = tiny_mesher();
  auto chunked = mesher.mesh(large);
  auto single = mesher.mesh(small);
  ASSERT_TRUE(chunked);
  ASSERT_TRUE(single);
  EXPECT_EQ(chunked->opaque.positions.size(), 50'000u * 24);
  for (std::size_t i = 0; i < single->opaque.positions.size(); ++i)
    EXPECT_EQ(chunked->opaque.positions[i], single->opaque.positions[i]);
  // The last block stands at x = 49,999 * 2 = 99,998 and reaches half a block to either side. Its
  // vertex must close the list, which shows that the last chunk is joined at the end.
  EXPECT_EQ(chunked->opaque.positions.back()[0], 99'998.5f);
}

TEST(Mesher, LargeRunsCullLikeSmallOnes) {
  // 50,000 blocks: the culler classifies on the pool and the blocks are meshed in chunks.
  ListSource slab;
  for (int x = 0; x < 250; ++x)
    for (int z = 0; z < 200; ++z)
      slab.blocks.push_back({{x, 0, z}, InputBlock::make(z % 2 ? "minecraft:stone" : "minecraft:glass")});
  auto out = tiny_mesher().mesh(slab);
  ASSERT_TRUE(out);
  // Rows of stone and glass alternate along z. Faces between equal neighbours along x go; stone
  // keeps its faces towards glass, glass loses its faces towards stone except the first row's
  // outer one.
  std::size_t expected_quads = 2 * 50'000 /*tops, bottoms*/ + 2 * 200 /*row ends*/ + 2 * 250 * 100 /*stone*/ + 250;
  // Stone lands in the opaque layer and glass in the cutout one, so both are added. The sum is
  // 100,000 + 400 + 50,000 + 250 = 150,650 quads, or 602,600 vertices.
  EXPECT_EQ(out->opaque.positions.size() + out->cutout.positions.size(), 4 * expected_quads);
}

// Air has nothing to draw but is not reported, and a name that occurs twice in the input comes
// back once.
TEST(Mesher, UndrawableBlocksAreTheUnresolvableOnes) {
  auto pack = testing::tiny_pack();
  auto names = undrawable_blocks(pack, {InputBlock::make("minecraft:stone"), InputBlock::make("minecraft:air"),
                                        InputBlock::make("minecraft:nope"), InputBlock::make("minecraft:nope")});
  EXPECT_EQ(names, std::vector<std::string>{"minecraft:nope"});
}

TEST(SplitFaces, BlendedQuadsGoToCutoutOrTransparentAndStrayMappingsAreDropped) {
  auto pack = testing::tiny_pack();
  std::vector<std::uint8_t> half(16 * 16 * 4, 255);
  // Byte 3 is the alpha of the first pixel. A single half-transparent pixel is enough to make the
  // whole texture count as blended.
  half[3] = 128;
  pack.add_texture("minecraft", "block/half", resource_pack::TextureData::make(16, 16, half));
  element::PartialMesh mesh;
  // Appends one quad together with its mapping. The mapping has to be recorded before add_quad,
  // because it stores the index count at that moment as the place where its quad begins.
  auto quad = [&](const std::string& texture, bool blended, float alpha) {
    auto base = static_cast<std::uint32_t>(mesh.mesh.vertices.size());
    mesh.face_textures.push_back({texture, mesh.mesh.indices.size(), base, blended});
    for (int i = 0; i < 4; ++i) mesh.mesh.vertices.push_back({.color = {1, 1, 1, alpha}});
    mesh.mesh.add_quad(base, base + 1, base + 2, base + 3);
  };
  quad("minecraft:block/glass", true, 1);
  // The texture is the same as in the quad before, but a vertex alpha of 0.4 sends this one to the
  // transparent layer instead of cutout.
  quad("minecraft:block/glass", true, 0.4f);
  quad("minecraft:block/half", true, 1);
  quad("minecraft:block/unknown", false, 1);
  // This mapping starts where the indices end, so no quad belongs to it. The counts below would be
  // off if it added vertices to a layer.
  mesh.face_textures.push_back({"minecraft:block/stone", mesh.mesh.indices.size(), 0, false});  // past the end

  // The atlas has no region for block/half or block/unknown. The half-transparent quad must still
  // reach the transparent layer, so the layer has to follow the pack's pixels and not the atlas.
  atlas::builder::TextureAtlas atlas;
  atlas.regions["__missing__"] = {0.5f, 0.5f, 1, 1};
  atlas.regions["minecraft:block/glass"] = {0, 0, 0.5f, 0.5f};
  mesh_output::MeshLayer opaque, cutout, transparent;
  element::split_faces_into(mesh.mesh, mesh.face_textures, atlas, pack, opaque, cutout, transparent);
  EXPECT_EQ(cutout.positions.size(), 4u);
  EXPECT_EQ(transparent.positions.size(), 8u);
  ASSERT_EQ(opaque.positions.size(), 4u);
  EXPECT_EQ(opaque.uvs[0], (std::array<float, 2>{0.5f, 0.5f}));  // the missing tile
  // The two transparent quads were vertices 4 to 7 and 8 to 11 of the source mesh. They are
  // renumbered 0 to 3 and 4 to 7 in their layer, with the winding kept.
  EXPECT_EQ(transparent.indices, (std::vector<std::uint32_t>{0, 2, 1, 0, 3, 2, 4, 6, 5, 4, 7, 6}));
}

}  // namespace
}  // namespace meshwright::mesher

namespace meshwright::mesher {
namespace {

// Every triangle of a layer as its nine coordinates, sorted: the faces whatever their order.
std::vector<std::array<float, 9>> triangles_of(const mesh_output::MeshLayer& layer) {
  std::vector<std::array<float, 9>> out;
  for (std::size_t i = 0; i + 2 < layer.indices.size(); i += 3) {
    std::array<float, 9> triangle{};
    for (std::size_t k = 0; k < 3; ++k)
      for (std::size_t a = 0; a < 3; ++a) triangle[k * 3 + a] = layer.positions[layer.indices[i + k]][a];
    out.push_back(triangle);
  }
  // Sorting removes the order of the triangles but not the order of corners within one, so a
  // flipped winding still shows as a difference. Duplicates stay in the list, so a face drawn
  // twice shows as well.
  std::ranges::sort(out);
  return out;
}

TEST(Mesher, ChunkedRunsSplitLikeOneBuilder) {
  // Stone, glass (cutout) and blocks the pack lacks (the missing tile), with gaps so that faces
  // show throughout; the run is chunked and its faces wait outside the builders.
  ListSource source;
  for (int y = 0; y < 16; ++y)
    for (int z = 0; z < 64; ++z)
      for (int x = 0; x < 64; ++x) {
        // Leaves out about one position in five, so of 65,536 positions some 52,400 are filled,
        // still enough for a chunked run. The block at (1, 5, 0) stays, as 7 + 15 + 0 leaves 2,
        // and it becomes the missing kind, as 1 * 5 leaves 5.
        if ((x * 7 + y * 3 + z) % 5 == 0) continue;
        const char* name = (x + z) % 11 == 0 ? "minecraft:glass" : (x * y) % 17 == 5 ? "minecraft:nope" : "minecraft:stone";
        source.blocks.push_back({{x, y, z}, InputBlock::make(name)});
      }
  ASSERT_GT(source.blocks.size(), 50'000u);
  auto mesher = tiny_mesher();
  auto chunked = mesher.mesh(source);
  ASSERT_TRUE(chunked);

  std::vector<std::pair<BlockPosition, const InputBlock*>> pairs;
  // The pairs point at the blocks inside the source, hence the loop by reference. The source must
  // not grow or go away while the culler and builder use them.
  for (const auto& [p, b] : source.blocks) pairs.emplace_back(p, &b);
  face_culler::FaceCuller culler(mesher.resource_pack, pairs);
  element::MeshBuilder builder(mesher, &culler);
  for (const auto& [p, b] : pairs)
    if (!culler.is_fully_occluded(p)) {
      ASSERT_TRUE(builder.add_block(p, *b));
    }
  // Building uses the builder up, so it comes after the last block has been added.
  auto single = std::move(builder).build(std::nullopt);
  ASSERT_TRUE(single);

  EXPECT_GT(chunked->cutout.positions.size(), 1'000u);
  // The layers are compared whole, so the chunked run must give the same vertices and indices in
  // the same order, not just the same set of faces. The check above makes sure that there is glass
  // to compare.
  EXPECT_EQ(chunked->opaque, single->opaque);
  EXPECT_EQ(chunked->cutout, single->cutout);
  EXPECT_EQ(chunked->transparent, single->transparent);
  EXPECT_EQ(chunked->atlas.regions, single->atlas.regions);
}

// Unlike the test above, this one ignores the order of triangles and compares just their corner
// positions. Texture coordinates and colours are not looked at.
TEST(Mesher, EntitiesGiveTheSameFacesChunkedAndSingle) {
  auto source = testing::mixed_model();
  auto mesher = Mesher::with_config(testing::entity_pack(), MesherConfig::make_default());
  auto chunked = mesher.mesh(source);
  ASSERT_TRUE(chunked);

  // The same blocks through one builder, by the driver's block rule.
  std::vector<std::pair<BlockPosition, const InputBlock*>> pairs;
  for (const auto& [p, b] : source.blocks) pairs.emplace_back(p, &b);
  face_culler::FaceCuller culler(mesher.resource_pack, pairs);
  element::MeshBuilder builder(mesher, &culler);
  for (const auto& [p, b] : pairs)
    if (!culler.is_fully_occluded(p)) {
      ASSERT_TRUE(builder.add_block(p, *b));
    }
  auto single = std::move(builder).build(std::nullopt);
  ASSERT_TRUE(single);

  const auto opaque = triangles_of(chunked->opaque);
  // Guards against two empty or nearly empty results that would agree without proving anything.
  EXPECT_GT(opaque.size(), 10'000u);
  EXPECT_EQ(opaque, triangles_of(single->opaque));
  EXPECT_EQ(triangles_of(chunked->cutout), triangles_of(single->cutout));
  EXPECT_EQ(triangles_of(chunked->transparent), triangles_of(single->transparent));
}

}  // namespace
}  // namespace meshwright::mesher

namespace meshwright::mesher {
namespace {

// The tiny pack with signs, player heads and text displays to draw: a 16 x 8 oak sign, a 16 x 16
// steve, and a glyph sheet with a 4-pixel "B".
resource_pack::ResourcePack composing_pack() {
  auto pack = testing::tiny_pack();
  pack.add_texture("minecraft", "font/ascii", testing::glyph_sheet("Bs0123456789", 4, 8));
  pack.add_texture("minecraft", "entity/signs/oak", testing::filled(16, 8, {150, 120, 80, 255}));
  pack.add_texture("minecraft", "entity/player/wide/steve", testing::filled(16, 16, {60, 40, 30, 255}));
  // Makes an entity layer with a single box. The texture size is the one the layer is laid out
  // for, not that of the picture: the sign is laid out on 64 x 32 while its picture has 16 x 8
  // pixels, a quarter of that each way.
  const auto one_cube = [](std::array<std::uint32_t, 2> texture_size, std::array<float, 3> origin,
                           std::array<float, 3> size) {
    tervane_block_assets::entity::EntityLayer layer;
    layer.texture_size = texture_size;
    tervane_block_assets::entity::Cube cube;
    cube.origin = origin;
    cube.size = size;
    layer.root.cubes.push_back(cube);
    return layer;
  };
  pack.entity_layers.emplace("minecraft:sign/standing/oak#main", one_cube({64, 32}, {-12, 14, -1}, {24, 12, 2}));
  pack.add_model("minecraft", "block/oak_sign", {});  // no elements: the entity model draws it
  pack.add_blockstate(
      "minecraft", "oak_sign",
      {resource_pack::BlockstateDefinition::Variants{{"", {resource_pack::ModelVariant{.model = "block/oak_sign"}}}}});
  pack.entity_layers.emplace("minecraft:player_head#main", one_cube({64, 64}, {-4, 0, -4}, {8, 8, 8}));
  tervane_block_assets::entity::EntityLook look;
  look.renderer = {"TextDisplayRenderer"};
  pack.entity_looks.emplace("minecraft:text_display", look);
  return pack;
}

// Gives an opaque PNG of one colour as lowercase hex text, the form in which the tests below set a
// head's skin. The colour 7, 8, 9 is found again in the atlas by the rebuild test.
std::string hex_png(std::uint32_t width, std::uint32_t height) {
  auto picture = testing::filled(width, height, {7, 8, 9, 255});
  auto png = tervane_image::encode_png(width, height, picture.pixels);
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  // The high half of a byte comes first: the opening PNG byte 0x89 is written as "89".
  for (std::uint8_t b : *png) out += {digits[b >> 4], digits[b & 15]};
  return out;
}

std::size_t vertices_of(const MesherOutput& out) {
  return out.opaque.positions.size() + out.cutout.positions.size() + out.transparent.positions.size();
}

// Whether every texture coordinate lies in the tile of a texture other than the missing one.
bool all_on_real_tiles(const MesherOutput& out) {
  std::vector<atlas::builder::AtlasRegion> tiles;
  for (const auto& [name, region] : out.atlas.regions)
    if (name != atlas::builder::kMissing) tiles.push_back(region);
  // Allows for float rounding at tile edges. In an atlas 4,096 pixels wide a pixel is about
  // 0.00024, so the slack is some 4 hundredths of a pixel and cannot reach over into a
  // neighbouring tile's middle.
  constexpr float slack = 1e-5f;
  // A coordinate passes if it lies in some real tile, not necessarily the one meant for its face.
  // This catches faces that fell back to the missing tile, but not a mix-up between two real ones.
  for (const auto* layer : {&out.opaque, &out.cutout, &out.transparent})
    for (const auto& uv : layer->uvs)
      if (std::ranges::none_of(tiles, [&](const auto& r) {
            return uv[0] >= r.u_min - slack && uv[0] <= r.u_max + slack && uv[1] >= r.v_min - slack &&
                   uv[1] <= r.v_max + slack;
          }))
        return false;
  return true;
}

// Each case is meshed twice: once under the limit being tested, and once as a reference that shows
// which faces should remain. Equal vertex counts then mean that a block drawn plain kept its faces
// and a panel left out added none.
TEST(Mesher, ComposedTexturesTheAtlasCannotHoldAreDrawnPlainOrLeftOut) {
  const auto sign = [](int n) {
    char text[8];
    // Two digits give s00 to s39, four bytes with the closing zero. The texts all differ, so each
    // sign asks for a tile of its own and 40 of them can overfill a small atlas.
    std::snprintf(text, sizeof text, "s%02d", n);
    return InputBlock::make("minecraft:oak_sign").with_property("text1", text);
  };
  std::vector<std::pair<BlockPosition, InputBlock>> signs;
  signs.reserve(40);
  for (int n = 0; n < 40; ++n) signs.push_back({{2 * n, 5, 0}, sign(n)});
  const auto head = InputBlock::make("minecraft:player_head");
  // The picture alone is as wide as the largest atlas in these cases, so there is no room left for
  // the padding of 1 pixel.
  const auto wide_skin = InputBlock::make("minecraft:player_head").with_property("skin", hex_png(4096, 1));
  // Sixty glyphs of 4 pixels and a gap of 1 make a line of about 300 pixels, more than the 256 of
  // its case.
  const auto text = InputBlock::make("entity:text_display").with_property("text", std::string(60, 'B'));
  struct Case {
    const char* what;
    std::uint32_t atlas_max_size;
    std::size_t stones;  // in a row below; 50,000 make a chunked run
    std::vector<std::pair<BlockPosition, InputBlock>> blocks;
    // The same faces, all with their own pictures, or none for what is left out.
    std::uint32_t reference_max_size;
    std::vector<std::pair<BlockPosition, InputBlock>> reference;
    // Names of atlas regions that must be present or absent in the run under test; the reference
    // is not checked for them.
    std::vector<std::string> kept, left_out;
  };
  const std::vector<Case> cases{
      {"a head skin wider than any atlas shows the default skin",
       4096,
       1,
       {{{0, 5, 0}, wide_skin}},
       4096,
       {{{0, 5, 0}, head}},
       {"entity/player/wide/steve"},
       {"_player_head/0_5_0"}},
      {"the same in a chunked run",
       4096,
       50'000,
       {{{0, 5, 0}, wide_skin}, {{4, 5, 0}, head}},
       4096,
       {{{0, 5, 0}, head}, {{4, 5, 0}, head}},
       {"entity/player/wide/steve"},
       {"_player_head/0_5_0"}},
      {"signs past a full atlas lose their text, the first keep it",
       256,
       1,
       signs,
       4096,
       signs,
       {"_sign/entity/signs/oak_black_normal_s00", "entity/signs/oak"},
       {"_sign/entity/signs/oak_black_normal_s39"}},
      {"a text panel wider than the atlas is left out",
       256,
       1,
       {{{0, 5, 0}, text}, {{2, 5, 0}, sign(0)}},
       256,
       {{{2, 5, 0}, sign(0)}},
       {"_sign/entity/signs/oak_black_normal_s00"},
       {"_text/200_40000000_center_" + std::string(60, 'B')}},
  };
  for (const auto& c : cases) {
    // Meshes a row of stones at height 0 with the given blocks after them in the list. Stones
    // stand 2 apart and the others at height 5, so nothing touches and no face is culled, which
    // keeps the vertex counts comparable.
    auto run = [&](std::uint32_t max_size, const std::vector<std::pair<BlockPosition, InputBlock>>& blocks) {
      auto config = MesherConfig::make_default();
      config.atlas_max_size = max_size;
      ListSource source;
      for (std::size_t i = 0; i < c.stones; ++i)
        source.blocks.push_back({{static_cast<int>(2 * i), 0, 0}, InputBlock::make("minecraft:stone")});
      source.blocks.insert(source.blocks.end(), blocks.begin(), blocks.end());
      return Mesher::with_config(composing_pack(), std::move(config)).mesh(source);
    };
    auto reference = run(c.reference_max_size, c.reference);
    // A failed reference ends the test, since there is nothing to compare with. A failure of the
    // run itself is recorded below and the next case still goes on.
    ASSERT_TRUE(reference) << c.what << ": " << reference.error().to_string();
    auto out = run(c.atlas_max_size, c.blocks);
    if (!out) {
      ADD_FAILURE() << c.what << ": " << out.error().to_string();
      continue;
    }
    EXPECT_LE(out->atlas.width, c.atlas_max_size) << c.what;
    EXPECT_EQ(vertices_of(*out), vertices_of(*reference)) << c.what;
    EXPECT_TRUE(all_on_real_tiles(*out)) << c.what;
    EXPECT_TRUE(out->atlas.regions.contains("minecraft:block/stone")) << c.what;
    for (const auto& name : c.kept) EXPECT_TRUE(out->atlas.regions.contains(name)) << c.what << ": " << name;
    for (const auto& name : c.left_out) EXPECT_FALSE(out->atlas.regions.contains(name)) << c.what << ": " << name;
  }
}

// The atlas pixel at the top-left corner of a texture's tile.
std::array<std::uint8_t, 4> tile_corner(const atlas::builder::TextureAtlas& atlas, const std::string& name) {
  const auto& region = atlas.regions.at(name);
  // Rounds instead of cutting off, because a product a hair under a whole number would otherwise
  // land on the pixel before: a tile starting at 17 could be read at 16, in the padding or a
  // neighbour.
  const auto x = static_cast<std::size_t>(std::lround(region.u_min * static_cast<float>(atlas.width)));
  const auto y = static_cast<std::size_t>(std::lround(region.v_min * static_cast<float>(atlas.height)));
  std::array<std::uint8_t, 4> out{};
  // Pixels are stored row by row with 4 bytes each, so pixel (3, 2) of an atlas 64 wide starts at
  // byte (2 * 64 + 3) * 4 = 524.
  std::copy_n(atlas.data.begin() + static_cast<std::ptrdiff_t>((y * atlas.width + x) * 4), 4, out.begin());
  return out;
}

// A mesh made again from the atlas of an earlier one, with a block that needs a new tile: the
// signs and heads keep their own pictures, and faces without a texture still find the missing tile.
TEST(Mesher, ARebuildFromAReadyAtlasKeepsTheComposedTextures) {
  const std::vector<std::pair<BlockPosition, InputBlock>> first{
      {{0, 0, 0}, InputBlock::make("minecraft:stone")},
      {{2, 5, 0}, InputBlock::make("minecraft:oak_sign").with_property("text1", "B")},
      {{4, 5, 0}, InputBlock::make("minecraft:player_head").with_property("skin", hex_png(64, 64))}};
  auto mesher = Mesher::with_config(composing_pack(), MesherConfig::make_default());
  ListSource source;
  source.blocks = first;
  auto before = mesher.mesh(source);
  ASSERT_TRUE(before) << before.error().to_string();
  // A sign's tile is named after its look and text, a head's after its position. The head must
  // therefore stay at (4, 5, 0) in both runs for the same name to be found again.
  const std::string sign = "_sign/entity/signs/oak_black_normal_B", head = "_player_head/4_5_0";
  ASSERT_TRUE(before->atlas.regions.contains(sign));
  ASSERT_TRUE(before->atlas.regions.contains(head));

  auto config = MesherConfig::make_default();
  config.atlas = before->atlas;
  // Glass is not in the earlier atlas, so the ready atlas cannot be used as it stands and a tile
  // has to be added to it.
  source.blocks.push_back({{6, 0, 0}, InputBlock::make("minecraft:glass")});
  auto again = Mesher::with_config(composing_pack(), std::move(config)).mesh(source);
  ASSERT_TRUE(again) << again.error().to_string();
  for (const char* name : {"minecraft:block/glass", "minecraft:block/stone", atlas::builder::kMissing})
    EXPECT_TRUE(again->atlas.regions.contains(name)) << name;
  ASSERT_TRUE(again->atlas.regions.contains(sign));
  ASSERT_TRUE(again->atlas.regions.contains(head));
  // Looks at pixels as well as names: a region that kept its name but lost its picture would pass
  // the checks above and fail here.
  EXPECT_EQ(tile_corner(again->atlas, head), (std::array<std::uint8_t, 4>{7, 8, 9, 255}));
  EXPECT_EQ(tile_corner(again->atlas, sign), tile_corner(before->atlas, sign));
  EXPECT_TRUE(all_on_real_tiles(*again));
}

// Heads without a skin of their own all wear the pack's default skin: one tile, not one per head.
TEST(Mesher, HeadsWithTheDefaultSkinShareOneTile) {
  ListSource source;
  for (int n = 0; n < 3; ++n) source.blocks.push_back({{2 * n, 5, 0}, InputBlock::make("minecraft:player_head")});
  auto out = Mesher::with_config(composing_pack(), MesherConfig::make_default()).mesh(source);
  ASSERT_TRUE(out) << out.error().to_string();
  std::vector<std::string> names;
  for (const auto& [name, region] : out->atlas.regions) names.push_back(name);
  // The list is compared in the order the regions are walked, so the missing tile comes first, '_'
  // sorting before 'e'. No "_player_head/" entry may appear for any of the three positions.
  EXPECT_EQ(names, (std::vector<std::string>{atlas::builder::kMissing, "entity/player/wide/steve"}));
  // Each head is one box of 6 faces with 4 vertices, so three heads standing apart give 72.
  EXPECT_EQ(vertices_of(*out), 3u * 24);
  EXPECT_TRUE(all_on_real_tiles(*out));
}

}  // namespace
}  // namespace meshwright::mesher
