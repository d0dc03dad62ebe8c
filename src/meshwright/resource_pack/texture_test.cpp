/*
 * Checks how small hand-made pictures become textures: how many frames they count, which frame is
 * shown first, when they are transparent, whether their PNG decodes back, and how the atlas orders
 * them. One helper makes the pixels and TextureData::make wraps them, so an expected frame is
 * either another call of the helper or a single byte. The tests share no state and need no order.
 */
#include "meshwright/resource_pack/texture.hpp"

#include <gtest/gtest.h>

#include "tervane_image/png.hpp"

namespace meshwright::resource_pack {
namespace {

// Row r of every texture holds the red value r, so a frame is known by its first row.
std::vector<std::uint8_t> rows(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> pixels;
  for (std::uint32_t r = 0; r < height; ++r)
    for (std::uint32_t c = 0; c < width; ++c) pixels.insert(pixels.end(), {static_cast<std::uint8_t>(r), 0, 0, 255});
  return pixels;
}

// With no size given, a frame is as high as the strip is wide: 64 rows at width 16 make 4 frames,
// and 40 rows make 2 with 8 left uncounted. A frame height of 32 over 16 rows, or a size of 0,
// still counts one frame, never zero. A frame width of 8 alone gives 2.
TEST(TextureData, FrameCountFollowsTheAnimationAndTheStrip) {
  struct Case {
    std::uint32_t height;
    std::optional<AnimationMeta> animation;
    std::uint32_t frames;
    bool animated;
  } cases[] = {
      {64, AnimationMeta{}, 4, true},
      {16, AnimationMeta{}, 1, false},
      {64, std::nullopt, 1, false},
      {40, AnimationMeta{}, 2, true},
      {16, AnimationMeta{.height = 32}, 1, false},
      {16, AnimationMeta{.width = 0}, 1, false},
      {16, AnimationMeta{.height = 0}, 1, false},
      {16, AnimationMeta{.width = 8}, 2, true},
  };
  for (const auto& c : cases) {
    auto texture = TextureData::make(16, c.height, rows(16, c.height), c.animation);
    EXPECT_EQ(texture.frame_count, c.frames) << c.height;
    EXPECT_EQ(texture.is_animated, c.animated) << c.height;
    EXPECT_EQ(texture.animation.has_value(), c.animation.has_value());
  }
}

TEST(TextureData, FirstFrameIsTheFirstListedFrameOrTheTopOne) {
  auto strip = TextureData::make(16, 64, rows(16, 64), AnimationMeta{});
  auto top = strip.first_frame();
  EXPECT_EQ(top.height, 16u);
  EXPECT_EQ(top.pixels, rows(16, 16));
  EXPECT_FALSE(top.animation);
  EXPECT_EQ(top.frame_count, 1u);

  // Frame 2 begins at row 2 * 16 = 32, so its first red byte is 32. Index 9 lies outside the four
  // frames, so the top frame is expected instead.
  strip.animation->frames = std::vector<AnimFrame>{{2, std::nullopt}, {0, 5}};
  EXPECT_EQ(strip.first_frame().pixels[0], 32);
  strip.animation->frames = std::vector<AnimFrame>{{9, std::nullopt}};
  EXPECT_EQ(strip.first_frame().pixels, rows(16, 16));

  auto still = TextureData::make(16, 16, rows(16, 16), AnimationMeta{});
  EXPECT_EQ(still.first_frame(), still);
}

TEST(TextureData, TransparencyIsAnyAlphaBelowOpaque) {
  auto texture = TextureData::make(16, 16, rows(16, 16));
  EXPECT_FALSE(texture.has_transparency());
  EXPECT_FALSE(TextureData{}.has_transparency());
  // Byte 4 * 37 + 3 is the alpha of pixel 37; 254 is the highest value that is not opaque.
  texture.pixels[4 * 37 + 3] = 254;
  EXPECT_TRUE(texture.has_transparency());
  texture.pixels[4 * 37 + 3] = 0;
  EXPECT_TRUE(texture.has_transparency());
}

TEST(TextureData, PngDecodesBackToTheWholeImage) {
  auto pixels = rows(2, 3);
  pixels[5] = 77;
  auto png = TextureData::make(2, 3, pixels).to_png();
  ASSERT_TRUE(png);
  auto back = tervane_image::decode_png_rgba(*png);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 2u);
  EXPECT_EQ(back->height, 3u);
  EXPECT_EQ(back->pixels, pixels);
}

TEST(TextureData, AtlasOrderIsTallerFirstThenByName) {
  std::vector<std::pair<std::string, TextureData>> textures{
      {"b", TextureData::make(16, 16, rows(16, 16))},
      {"a", TextureData::make(16, 16, rows(16, 16))},
      {"c", TextureData::make(16, 32, rows(16, 32))},
  };
  sort_for_atlas(textures);
  EXPECT_EQ(textures[0].first, "c");
  EXPECT_EQ(textures[1].first, "a");
  EXPECT_EQ(textures[2].first, "b");
}

}  // namespace
}  // namespace meshwright::resource_pack
