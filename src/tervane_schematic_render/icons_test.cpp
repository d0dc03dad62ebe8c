#include "tervane_schematic_render/icons.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "meshwright/testing/tiny_pack.hpp"

namespace tervane_schematic_render::icons {
namespace {

// The check cannot see that a failed ASSERT ends the test before an optional is read.
// NOLINTBEGIN(bugprone-unchecked-optional-access)

namespace tiny = meshwright::testing;

tervane_block_assets::Image image_of(std::uint32_t width, std::uint32_t height,
                                     const std::function<std::array<std::uint8_t, 4>(std::uint32_t, std::uint32_t)>& at) {
  tervane_block_assets::Image image{width, height, {}};
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const auto pixel = at(x, y);
      image.pixels.insert(image.pixels.end(), pixel.begin(), pixel.end());
    }
  }
  return image;
}

// The tiny block pack with flat item models: a stick (one red layer), short grass (a white
// layer under a white top half) and a glass pane item.
tervane_block_assets::BakedPack icon_pack() {
  auto pack = tiny::tiny_baked_pack();
  const auto add_item = [&](const std::string& model, std::vector<tervane_block_assets::Image> layers) {
    auto& record = pack.assets.models[model];
    for (std::size_t i = 0; i < layers.size(); ++i) {
      const std::string texture = model + "_" + std::to_string(i);
      tiny::add_texture(pack, texture, layers[i]);
      record.textures["layer" + std::to_string(i)] = texture;
    }
  };
  add_item("minecraft:item/stick", {image_of(2, 2, [](auto x, auto y) {
             return std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(10 + x), static_cast<std::uint8_t>(20 + y), 30, 255};
           })});
  const auto white = [](std::uint32_t, std::uint32_t) { return std::array<std::uint8_t, 4>{255, 255, 255, 255}; };
  add_item("minecraft:item/short_grass",
           {image_of(4, 4, white), image_of(4, 4, [](auto, auto y) {
              return std::array<std::uint8_t, 4>{255, 255, 255, static_cast<std::uint8_t>(y < 2 ? 255 : 0)};
            })});
  pack.assets.tint_samples["grass"] = {100, 200, 50};
  return pack;
}

std::array<std::uint8_t, 4> pixel(const Frame& frame, std::uint32_t x, std::uint32_t y) {
  const std::size_t at = (static_cast<std::size_t>(y) * frame.width + x) * 4;
  return {frame.pixels[at], frame.pixels[at + 1], frame.pixels[at + 2], frame.pixels[at + 3]};
}

TEST(Icons, SizesAreClampedToOneAndFiveHundredTwelve) {
  const auto pack = icon_pack();
  for (const auto& [asked, side] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 1}, {1000, 512}, {7, 7}}) {
    auto drawn = item_icons(pack, {}, {"stick"}, asked);
    ASSERT_TRUE(drawn);
    ASSERT_EQ(drawn->size(), 1U);
    ASSERT_TRUE(drawn->front());
    EXPECT_EQ(drawn->front().value().width, side);
    EXPECT_EQ(drawn->front().value().height, side);
    EXPECT_EQ(drawn->front().value().pixels.size(), std::size_t{side} * side * 4);
  }
}

TEST(Icons, FlatItemsSampleTheirTextureAndBlocksAreDrawnIn3D) {
  const auto pack = icon_pack();
  auto drawn = item_icons(pack, {}, {"minecraft:stick", "stone", "minecraft:nothing"}, 4);
  ASSERT_TRUE(drawn);
  ASSERT_EQ(drawn->size(), 3U);
  ASSERT_TRUE((*drawn)[0]);
  // Nearest neighbour over the 2 x 2 texture, stored blue first.
  EXPECT_EQ(pixel((*drawn)[0].value(), 0, 0), (std::array<std::uint8_t, 4>{30, 20, 10, 255}));
  EXPECT_EQ(pixel((*drawn)[0].value(), 3, 3), (std::array<std::uint8_t, 4>{30, 21, 11, 255}));
  ASSERT_TRUE((*drawn)[1]);  // a block item: no item model, drawn as the block
  const Frame& stone = (*drawn)[1].value();
  EXPECT_EQ(pixel(stone, 0, 0)[3], 0);  // the corner stays transparent
  EXPECT_EQ(pixel(stone, 2, 3)[3], 255);
  EXPECT_FALSE((*drawn)[2]);
}

TEST(Icons, GrassTintColoursOnlyTheFirstLayer) {
  const auto pack = icon_pack();
  auto drawn = icons(pack, {}, {"minecraft:short_grass"}, 4);
  ASSERT_TRUE(drawn);
  ASSERT_TRUE(drawn->front());
  EXPECT_EQ(pixel(drawn->front().value(), 1, 0), (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
  EXPECT_EQ(pixel(drawn->front().value(), 1, 3), (std::array<std::uint8_t, 4>{50, 200, 100, 255}));
}

TEST(Icons, ARejectedBlockIsLeftOutAndTheOthersDrawn) {
  const auto pack = icon_pack();
  auto drawn = icons(pack, {}, {"minecraft:stone[", "minecraft:stone", "minecraft:stone_slab[type=bottom]"}, 32);
  ASSERT_TRUE(drawn);
  ASSERT_EQ(drawn->size(), 3U);
  EXPECT_FALSE((*drawn)[0]);
  ASSERT_TRUE((*drawn)[1]);
  ASSERT_TRUE((*drawn)[2]);
  // One box frames both, so the slab's top sits lower than the full block's while both touch
  // the bottom edge.
  const auto top_row = [](const Frame& frame) {
    for (std::uint32_t y = 0; y < frame.height; ++y) {
      for (std::uint32_t x = 0; x < frame.width; ++x) {
        if (pixel(frame, x, y)[3] != 0) return y;
      }
    }
    return frame.height;
  };
  const auto bottom_row = [](const Frame& frame) {
    for (std::uint32_t y = frame.height; y-- > 0;) {
      for (std::uint32_t x = 0; x < frame.width; ++x) {
        if (pixel(frame, x, y)[3] != 0) return y;
      }
    }
    return 0U;
  };
  EXPECT_GT(top_row((*drawn)[2].value()), top_row((*drawn)[1].value()));
  EXPECT_GE(bottom_row((*drawn)[1].value()), 30U);
  EXPECT_EQ(bottom_row((*drawn)[2].value()), bottom_row((*drawn)[1].value()));
}

// A GPU is first looked for once per process, so the check runs in a fresh one whose EGL finds
// no vendor library.
TEST(IconsWithoutGpu, OnlyA3DIconFailsWithNoGpu) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ::setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/egl_vendor.json", 1);
  EXPECT_EXIT(
      {
        const auto pack = icon_pack();
        auto flat_only = item_icons(pack, {}, {"stick", "minecraft:nothing"}, 8);
        if (!flat_only || !flat_only->front()) std::_Exit(1);
        auto solid = icons(pack, {}, {"minecraft:short_grass", "minecraft:stone"}, 8);
        if (solid || solid.error() != error::SceneError::no_gpu()) std::_Exit(2);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  ::unsetenv("__EGL_VENDOR_LIBRARY_FILENAMES");
}

// NOLINTEND(bugprone-unchecked-optional-access)

}  // namespace
}  // namespace tervane_schematic_render::icons
