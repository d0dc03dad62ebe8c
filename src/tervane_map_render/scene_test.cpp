#include "tervane_map_render/scene.hpp"

#include <gtest/gtest.h>

#include "tervane_map_render/reference.hpp"
#include "tervane_map_render/scene_test_support.hpp"

namespace tervane_map_render::scene {
namespace {

using testing::same_pixels;
using testing::tile_image;

Scene make_scene() {
  auto scene = Scene::create();
  if (!scene) {
    ADD_FAILURE() << "no scene: " << scene.error().to_string();
    std::abort();
  }
  return std::move(*scene);
}

struct Request {
  frame::Framing framing;
  std::vector<frame::Tile> tiles;
  std::vector<frame::Sprite> sprites;
  bool chunks = false;
  bool regions = false;
  std::uint32_t width = 64;
  std::uint32_t height = 64;
};

::testing::AssertionResult matches_reference(Scene& scene, const Request& request, int tolerance = 0) {
  auto made = scene.render(request.framing, request.tiles, request.sprites, request.chunks, request.regions,
                           request.width, request.height);
  if (!made) return ::testing::AssertionFailure() << made.error().to_string();
  const auto expected = reference::render(request.framing, request.tiles, request.sprites, request.chunks,
                                          request.regions, request.width, request.height);
  return same_pixels(made->pixels, expected, request.width, tolerance);
}

TEST(Scene, TilesAtFractionalSpansEqualTheReference) {
  Scene scene = make_scene();
  Request request;
  request.framing = {.center_x = 100.3, .center_z = -37.6, .blocks_per_pixel = 1.5};
  request.width = 97;
  request.height = 83;
  request.tiles = {{"a", tile_image(1), 0, -256, 256}, {"b", tile_image(2), 0, 0, 256},
                   {"c", tile_image(3), -256, -256, 256}, {"d", tile_image(4), 12.1, -40.3, 37.7}};
  EXPECT_TRUE(matches_reference(scene, request));
}

}  // namespace
}  // namespace tervane_map_render::scene
