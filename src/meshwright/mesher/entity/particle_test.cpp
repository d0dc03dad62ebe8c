/*
 * Checks the three stages of block particles: finding a block's particle source, turning quads
 * into geometry, and stacking animation frames into sprite sheets. The first test feeds blocks
 * with various properties to the detector and compares quad centres and the leading sprite. The
 * second starts from a hand-written quad, so it doesn't depend on detection. The third fills a
 * small pack with flat colours, which lets a single pixel show which frame landed where.
 */
#include "meshwright/mesher/entity/particle.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "meshwright/testing/pictures.hpp"
#include "meshwright/testing/tiny_pack.hpp"

namespace meshwright::mesher::entity::particle {
namespace {

using types::InputBlock;

// No source and an empty list both come back empty here, so callers must check has_value()
// separately to tell them apart.
std::vector<model::Vec3> centres(const std::optional<std::vector<ParticleQuad>>& quads) {
  std::vector<model::Vec3> out;
  if (quads)
    for (const auto& quad : *quads) out.push_back(quad.centre);
  return out;
}

TEST(Particle, BlocksShowTheirFlamesSmokeAndGlitter) {
  // Empty centres mean that no source is expected. A wall torch's flame sits 0.23 from the centre,
  // away from its facing: east gives x = 0.27, north gives z = 0.73. A candle count of 7 falls
  // back to the single centred flame.
  const struct {
    InputBlock block;
    std::vector<model::Vec3> centres;
    std::string first_sprite;
  } cases[] = {
      {InputBlock::make("minecraft:torch"), {{0.5f, 0.7f, 0.5f}}, "particle/flame"},
      {InputBlock::make("minecraft:wall_torch"), {{0.5f, 0.7f, 0.73f}}, "particle/flame"},  // no facing: north
      {InputBlock::make("minecraft:soul_wall_torch").with_property("facing", "east"),
       {{0.27f, 0.7f, 0.5f}},
       "particle/soul_fire_flame"},
      {InputBlock::make("minecraft:redstone_torch"), {}, ""},
      {InputBlock::make("minecraft:campfire"), {}, ""},
      {InputBlock::make("minecraft:campfire").with_property("lit", "true"),
       {{0.5f, 0.8f, 0.5f}, {0.5f, 1.1f, 0.5f}, {0.5f, 1.4f, 0.5f}},
       "particle/big_smoke_0"},
      {InputBlock::make("minecraft:furnace"), {}, ""},
      {InputBlock::make("minecraft:smoker").with_property("lit", "true").with_property("facing", "west"),
       {{0.02f, 0.4f, 0.5f}, {0.5f, 1.05f, 0.5f}},
       "particle/flame"},
      {InputBlock::make("minecraft:white_candle").with_property("lit", "true").with_property("candles", "3"),
       {{0.5f, 0.5f, 0.375f}, {0.375f, 0.44f, 0.625f}, {0.6875f, 0.44f, 0.5625f}},
       "particle/flame"},
      {InputBlock::make("minecraft:candle").with_property("lit", "true").with_property("candles", "7"),
       {{0.5f, 0.5f, 0.5f}},
       "particle/flame"},
      {InputBlock::make("minecraft:candle").with_property("candles", "3"), {}, ""},
      {InputBlock::make("minecraft:end_rod"), {{0.5f, 0.95f, 0.5f}}, "particle/glitter_0"},
  };
  for (const auto& c : cases) {
    // All cases share the same assertion lines, so the trace is what names the failing block.
    SCOPED_TRACE(c.block.name);
    auto quads = detect_particle_source(c.block);
    EXPECT_EQ(quads.has_value(), !c.centres.empty());
    // Compared exactly, so the order of the quads and the precise float values both matter.
    EXPECT_EQ(centres(quads), c.centres);
    if (quads) {
      EXPECT_EQ(quads->front().sprite, c.first_sprite);
    }
  }
}

TEST(Particle, SpritesAreTwoCrossedQuadsSeenFromBothSides) {
  const std::vector<ParticleQuad> torch{{"particle/flame", {0.5f, 0.7f, 0.5f}, 0.12f}};
  auto geometry = generate_particle_geometry(torch);
  // Two crossed quads, each with a front and a back, make four faces of four vertices. It is an
  // ASSERT because the lines below index into the vertices.
  ASSERT_EQ(geometry.faces.size(), 4u);
  EXPECT_EQ(geometry.vertices.size(), 16u);
  for (const auto& face : geometry.faces) EXPECT_EQ(face, (model::EntityFaceTexture{"particle/flame", true}));
  // Front and back of one quad: the same corners, opposite normals and windings.
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(geometry.vertices[i].position, geometry.vertices[4 + i].position);
    EXPECT_FLOAT_EQ(geometry.vertices[i].normal[0], -geometry.vertices[4 + i].normal[0]);
  }
  // The x and z parts alone already have length 1, so the normal is horizontal and the quad stands
  // upright.
  EXPECT_NEAR(std::hypot(geometry.vertices[0].normal[0], geometry.vertices[0].normal[2]), 1, 1e-5f);
  // The second face uses vertices 4 to 7 with the last two corners of each triangle swapped: 0, 1,
  // 2 becomes 4, 6, 5.
  EXPECT_EQ(std::vector<std::uint32_t>(geometry.indices.begin(), geometry.indices.begin() + 12),
            (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3, 4, 6, 5, 4, 7, 6}));
}

TEST(Particle, SheetsStackTheirFrames) {
  auto pack = testing::tiny_pack();
  pack.add_texture("minecraft", "particle/flame", testing::filled(16, 16, {200, 100, 51, 77}));
  auto flame = build_particle_sprite_sheet(pack, *particle_anim_def("particle/flame"));
  ASSERT_TRUE(flame);
  EXPECT_EQ(flame->width, 16u);
  // Eight frames of 16 rows each, one below the other.
  EXPECT_EQ(flame->height, 128u);
  EXPECT_EQ(flame->frame_count, 8u);
  EXPECT_TRUE(flame->is_animated);
  EXPECT_EQ(flame->animation->frametime, 2u);
  // The second frame at 0.88: 176, 88 and 44.88 to the nearest, alpha kept.
  EXPECT_EQ(testing::pixel_at(*flame, 3, 16), (std::array<std::uint8_t, 4>{176, 88, 45, 77}));
  // Row 0 belongs to the first frame, which keeps the source colours unscaled.
  EXPECT_EQ(testing::pixel_at(*flame, 3, 0), (std::array<std::uint8_t, 4>{200, 100, 51, 77}));

  // Frame lists need every frame; one of another size repeats the first.
  EXPECT_FALSE(build_particle_sprite_sheet(pack, *particle_anim_def("particle/generic_0")));
  // Red holds the frame number, so a pixel tells which source image it came from. Frame 5 is 4
  // wide instead of 8, the odd one out.
  for (int i = 0; i < 8; ++i)
    pack.add_texture("minecraft", "particle/generic_" + std::to_string(i),
                     testing::filled(i == 5 ? 4 : 8, 8, {static_cast<std::uint8_t>(i), 0, 0, 255}));
  auto smoke = build_particle_sprite_sheet(pack, *particle_anim_def("particle/generic_0"));
  ASSERT_TRUE(smoke);
  EXPECT_EQ(smoke->height, 64u);
  EXPECT_EQ(smoke->animation->frametime, 3u);
  // Row 32 starts frame 4, which has its own image; row 40 starts frame 5, where red 0 shows the
  // first frame standing in.
  EXPECT_EQ(testing::pixel_at(*smoke, 0, 8 * 4)[0], 4);
  EXPECT_EQ(testing::pixel_at(*smoke, 0, 8 * 5)[0], 0);

  // A definition is found by the name of its first frame; later frames of the same list have none
  // of their own.
  EXPECT_FALSE(particle_anim_def("particle/generic_1"));
  EXPECT_EQ(particle_anim_def("particle/big_smoke_0")->sheet, "_particle/big_smoke");
}

}  // namespace
}  // namespace meshwright::mesher::entity::particle
