// A few frames kept as PNGs for review, rendered on Debian 12's Mesa. Another driver may round
// differently; the comparison with the CPU reference (scene_test.cpp) holds everywhere, these
// pictures only where they were made. TERVANE_WRITE_GOLDEN=1 writes them again.
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "tervane_gpu/context.hpp"
#include "tervane_image/golden_test_support.hpp"
#include "tervane_map_render/scene.hpp"
#include "tervane_map_render/scene_test_support.hpp"

namespace tervane_map_render::scene {
namespace {

constexpr const char* pinned_driver = "Mesa 22.3.6";

struct Golden {
  const char* name;
  frame::Framing framing;
  bool chunks;
  bool regions;
};

// A smooth tile, so that lines stand out for a person reviewing the picture.
frame::Pixels gradient(std::uint8_t blue) {
  auto pixels = std::make_shared<std::vector<std::uint8_t>>();
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      pixels->insert(pixels->end(), {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), blue, 255});
    }
  }
  return pixels;
}

// Three by three tiles of 64 blocks around the framing's centre and one small odd one over them.
std::vector<frame::Tile> golden_tiles(const frame::Framing& framing, bool smooth) {
  const double x = std::floor(framing.center_x / 64) * 64;
  const double z = std::floor(framing.center_z / 64) * 64;
  std::vector<frame::Tile> tiles;
  for (int row = -1; row <= 1; ++row) {
    for (int column = -1; column <= 1; ++column) {
      const auto seed = static_cast<std::uint32_t>((row + 1) * 3 + column + 1);
      tiles.push_back({(smooth ? "smooth" : "noise") + std::to_string(seed),
                       smooth ? gradient(static_cast<std::uint8_t>(seed * 28)) : testing::tile_image(seed),
                       x + column * 64, z + row * 64, 64});
    }
  }
  tiles.push_back({"odd", testing::tile_image(10), x + 12.1, z - 40.3, 37.7});
  return tiles;
}

std::vector<frame::Sprite> golden_sprites() {
  auto icon = std::make_shared<std::vector<std::uint8_t>>();
  for (int i = 0; i < 16 * 16; ++i) {
    icon->insert(icon->end(), {static_cast<std::uint8_t>(i), 90, 200, static_cast<std::uint8_t>(255 - i % 128)});
  }
  return {{"icon", icon, 40, 30, 16, 16, 28, 0.8F}, {"icon", icon, 80, 60, 16, 16, 20, 1.0F}};
}

std::vector<std::uint8_t> rgba_of(const std::vector<std::uint8_t>& bgra) {
  std::vector<std::uint8_t> rgba(bgra);
  for (std::size_t i = 0; i < rgba.size(); i += 4) std::swap(rgba[i], rgba[i + 2]);
  return rgba;
}

TEST(Golden, FramesMatchTheirPicturesOnThePinnedMesa) {
  auto context = tervane_gpu::Context::current();
  ASSERT_TRUE(context) << context.error().text;
  if (!(*context)->version().ends_with(pinned_driver)) {
    GTEST_SKIP() << "the golden pictures were made on " << pinned_driver << "; this driver is "
                 << (*context)->version();
  }
  auto scene = Scene::create();
  ASSERT_TRUE(scene) << scene.error().to_string();
  const std::filesystem::path folder = std::filesystem::path(TERVANE_GOLDEN_DIR);
  const bool write = std::getenv("TERVANE_WRITE_GOLDEN") != nullptr;
  const Golden goldens[] = {
      {"tiles_and_sprites", {10.3137, -7.6183, 1.4999}, false, false},
      {"chunk_and_region_lines", {511.7, -2.2, 0.8}, true, true},
      {"lines_far_out", {29'999'001.0, -29'999'000.6, 1.4}, true, true},
  };
  constexpr std::uint32_t width = 120;
  constexpr std::uint32_t height = 90;
  for (const auto& golden : goldens) {
    SCOPED_TRACE(golden.name);
    const auto made =
        scene->render(golden.framing, golden_tiles(golden.framing, golden.chunks), golden_sprites(), golden.chunks, golden.regions, width, height);
    ASSERT_TRUE(made) << made.error().to_string();
    tervane_image::golden::expect_golden(folder / (std::string(golden.name) + ".png"), width, height,
                                         rgba_of(made->pixels), write);
  }
}

}  // namespace
}  // namespace tervane_map_render::scene
