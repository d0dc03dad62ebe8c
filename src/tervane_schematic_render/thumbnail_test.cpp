/*
 * Exercises the shared thumbnail thread through its public calls: several callers at once, a file
 * that cannot be read, and a call after shutdown. The thread belongs to the whole process and does
 * not start again once joined, so the test that joins it has to run last; GoogleTest runs the
 * tests of a suite in the order written unless told to shuffle.
 */
#include "tervane_schematic_render/thumbnail.hpp"

#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <vector>

#include "meshwright/testing/tiny_pack.hpp"
#include "tervane_schematic_render/testing/scene_fixture.hpp"

namespace tervane_schematic_render::thumbnail {
namespace {

namespace fixture = tervane_schematic_render::testing;

std::uint8_t byte_at(const scene::Frame& frame, std::uint32_t x, std::uint32_t y, std::uint32_t channel) {
  return frame.pixels[(static_cast<std::size_t>(y) * frame.width + x) * 4 + channel];
}

// Callers on several threads share the one thumbnail thread; each gets its own 320 x 240 picture,
// clear at the corners and the stone's red (byte 2 of blue, green, red, alpha) in the middle.
TEST(Thumbnail, DrawsTheBuildIsometricOnAClearPictureFromAnyThread) {
  const auto bytes = fixture::litematic(fixture::schematic_of(fixture::box_of({0, 0, 0}, {1, 1, 1}, "minecraft:stone")));
  const auto pack = meshwright::testing::tiny_baked_pack();
  std::vector<std::future<scene::SceneResult<scene::Frame>>> drawn;
  drawn.reserve(3);
  for (int i = 0; i < 3; ++i) {
    // `std::launch::async` gives each call its own thread. The references stay valid because
    // `bytes` and `pack` are declared before `drawn` and so outlive its futures.
    drawn.push_back(std::async(std::launch::async, [&] { return render(bytes, pack, {}); }));
  }
  for (auto& each : drawn) {
    auto frame = each.get();
    ASSERT_TRUE(frame) << frame.error().text;
    ASSERT_EQ(frame->width, width);
    ASSERT_EQ(frame->height, height);
    for (auto [x, y] : {std::pair{0u, 0u}, {width - 1, 0u}, {0u, height - 1}, {width - 1, height - 1}}) {
      EXPECT_EQ(byte_at(*frame, x, y, 3), 0) << x << "," << y;
    }
    EXPECT_EQ(byte_at(*frame, width / 2, height / 2, 3), 255);
    EXPECT_GT(byte_at(*frame, width / 2, height / 2, 2), 0);
    EXPECT_EQ(byte_at(*frame, width / 2, height / 2, 0), 0);
  }
}

TEST(Thumbnail, AFileThatIsNoSchematicFailsWithTheSceneError) {
  const std::vector<std::uint8_t> junk{'n', 'o', 'p', 'e'};
  auto frame = render(junk, meshwright::testing::tiny_baked_pack(), {});
  ASSERT_FALSE(frame);
  EXPECT_EQ(frame.error().kind, scene::SceneError::Kind::Schematic);
}

TEST(Thumbnail, AfterTheJoinNothingIsDrawn) {
  const auto bytes = fixture::litematic(fixture::schematic_of({{{0, 0, 0}, "minecraft:stone"}}));
  const auto pack = meshwright::testing::tiny_baked_pack();
  // Drawing once first makes sure the join has a running thread to end; the second join must then
  // do nothing.
  ASSERT_TRUE(render(bytes, pack, {}));
  join();
  join();
  auto refused = render(bytes, pack, {});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text, "thumbnails are no longer drawn");
}

}  // namespace
}  // namespace tervane_schematic_render::thumbnail
