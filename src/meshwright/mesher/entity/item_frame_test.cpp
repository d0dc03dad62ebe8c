/*
 * Checks the frame mesh and its hanging pose against a small pack built here, and the depth at
 * which a framed item sits. The fixture's wrong choices leave visible traces: the map-holding
 * state leads to another model, and one face refers to a texture variable that does not exist.
 * Expected positions are worked out by hand from the board's box, so changing the box means
 * changing them too.
 */
#include "meshwright/mesher/entity/item_frame.hpp"

#include <gtest/gtest.h>

#include "meshwright/mesher/entity/item_render.hpp"
#include "meshwright/testing/pictures.hpp"
#include "meshwright/testing/tiny_pack.hpp"

namespace meshwright::mesher::entity::item_frame {
namespace {

using model::Vec3;

// The tolerance absorbs the rounding of sines and cosines in the rotations.
void expect_near(const Vec3& actual, const Vec3& expected) {
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5f) << i;
}

// Frames of one back board, the glow frame with its own texture; "frame_edge" has one pixel of
// alpha 254.
resource_pack::ResourcePack frame_pack() {
  auto pack = testing::tiny_pack();
  auto edge = testing::filled(16, 16, {90, 60, 30, 255});
  // A single pixel just below full opacity must be enough to flag the texture as see-through.
  testing::set_pixel(edge, 3, 3, {90, 60, 30, 254});
  pack.add_texture("minecraft", "block/frame_edge", edge);
  pack.add_texture("minecraft", "block/glow_frame", testing::filled(16, 16, {90, 200, 30, 255}));
  for (auto [name, texture] : {std::pair{"item_frame", "minecraft:block/frame_edge"},
                               std::pair{"glow_item_frame", "minecraft:block/glow_frame"}}) {
    resource_pack::BlockModel model;
    model.textures = {{"back", texture}};
    resource_pack::ModelElement board;
    board.from = {2, 2, 15};
    board.to = {14, 14, 16};
    board.faces.emplace(types::Direction::North, resource_pack::ModelFace{.texture = "#back"});
    // The model has no "absent" variable, so this face exercises the fallback name.
    board.faces.emplace(types::Direction::South, resource_pack::ModelFace{.texture = "#absent"});
    model.elements.push_back(board);
    pack.add_model("minecraft", std::string("block/") + name, std::move(model));
    // Both states exist so that picking "map=true" would show up as a stone model in the face
    // checks.
    pack.add_blockstate("minecraft", name,
                        {resource_pack::BlockstateDefinition::Variants{
                            {"map=false", {resource_pack::ModelVariant{.model = std::string("block/") + name}}},
                            {"map=true", {resource_pack::ModelVariant{.model = "block/stone"}}}}});
  }
  return pack;
}

TEST(ItemFrame, HangingPosesTurnAboutTheBlockCentre) {
  const struct {
    std::string_view facing;
    Vec3 back;  // where the board's back, (0.5, 0.5, 1) of the model, goes
  } cases[] = {
      {"north", {0.5f, 0.5f, 1}}, {"south", {0.5f, 0.5f, 0}}, {"sideways", {0.5f, 0.5f, 0}}, {"west", {1, 0.5f, 0.5f}},
      {"east", {0, 0.5f, 0.5f}},  {"up", {0.5f, 0, 0.5f}},    {"down", {0.5f, 1, 0.5f}},
  };
  // The shift by minus one half comes first because the pose expects geometry centred on the
  // origin, just as `frame_geometry` supplies it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.facing);
    expect_near((hanging_pose(c.facing) * model::Mat4::translate(-0.5f, -0.5f, -0.5f)).point({0.5f, 0.5f, 1}), c.back);
  }
}

TEST(ItemFrame, FramesDrawTheirOwnModelFlaggedByTheirTextures) {
  auto pack = frame_pack();
  const struct {
    bool glow;
    std::string texture;
    bool see_through;
  } cases[] = {{false, "block/frame_edge", true}, {true, "block/glow_frame", false}};
  for (const auto& c : cases) {
    auto frame = frame_geometry(pack, c.glow, "north");
    // Stops the test here on a wrong count, since the lines below index both faces.
    ASSERT_EQ(frame.faces.size(), 2u);
    EXPECT_EQ(frame.faces[0], (model::EntityFaceTexture{c.texture, c.see_through}));
    // An unresolved reference is the missing texture, which the pack lacks: not see-through.
    EXPECT_EQ(frame.faces[1], (model::EntityFaceTexture{"block/missing", false}));
    // The north face at z = 15/16, unturned; texture corners from the element's box.
    expect_near(frame.vertices[0].position, {14.f / 16, 2.f / 16, 15.f / 16});
    // The default rectangle is u 2 to 14 and v 16 - 14 = 2 to 16 - 2 = 14; the first corner takes
    // the larger u and the smaller v.
    EXPECT_EQ(frame.vertices[0].uv, (std::array<float, 2>{14.f / 16, 2.f / 16}));
    expect_near(frame.vertices[0].normal, {0, 0, -1});
  }
  // An unknown facing makes half a turn about the centre: x 14/16 becomes 2/16, z 15/16 becomes
  // 1/16, y stays, and the normal flips.
  auto south = frame_geometry(pack, false, "bogus");
  expect_near(south.vertices[0].position, {2.f / 16, 2.f / 16, 1.f / 16});
  expect_near(south.vertices[0].normal, {0, 0, 1});
  EXPECT_TRUE(frame_geometry(testing::tiny_pack(), false, "north").faces.empty());
}

TEST(ItemFrame, InvisibleFramesHoldTheirItemAtTheMiddle) {
  // The item's centre, (0.5, 0.5, 0.5), moves out from the wall by the frame's depth.
  const struct {
    bool invisible;
    float z;
  } cases[] = {{false, 0.4375f}, {true, 0.5f}};
  for (const auto& c : cases) {
    // Facing north has no turn, so the depth adds straight to z: 0.9375 with a visible frame,
    // level with the front of the fixture's board, and 1.0 with an invisible one.
    auto matrix = item_render::build_item_transform({}, 0, "north", c.invisible);
    expect_near(matrix.point({0.5f, 0.5f, 0.5f}), {0.5f, 0.5f, 0.5f + c.z});
  }
}

}  // namespace
}  // namespace meshwright::mesher::entity::item_frame
