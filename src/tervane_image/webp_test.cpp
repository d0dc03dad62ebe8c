/*
 * Checks the WebP decoders against pictures encoded in memory by the shared helpers. Solid colours
 * are compared exactly, so these tests depend on the helpers encoding without loss.
 */
#include "tervane_image/webp.hpp"

#include <gtest/gtest.h>

#include "tervane_image/test_animations.hpp"

namespace tervane_image {
namespace {

RgbaPicture filled(std::uint32_t width, std::uint32_t height, std::array<std::uint8_t, 4> rgba) {
  RgbaPicture picture{width, height, {}};
  for (std::uint32_t i = 0; i < width * height; ++i)
    picture.pixels.insert(picture.pixels.end(), rgba.begin(), rgba.end());
  return picture;
}

TEST(WebP, StillPicturesKeepTheirAlphaAndAnimationsAreNotStills) {
  auto still = testing_pictures::encode_webp(filled(3, 2, {200, 100, 50, 128}));
  EXPECT_FALSE(webp_animated(still));
  auto rgba = decode_webp_rgba(still);
  ASSERT_TRUE(rgba) << rgba.error();
  EXPECT_EQ(*rgba, filled(3, 2, {200, 100, 50, 128}));
  auto animation =
      testing_pictures::encode_webp_animation({filled(4, 4, {255, 0, 0, 255}), filled(4, 4, {0, 0, 0, 255})}, 100);
  EXPECT_TRUE(webp_animated(animation));
  EXPECT_FALSE(decode_webp_rgba(animation));
  EXPECT_FALSE(decode_webp(animation));
  // The picture has 3 × 2 = 6 pixels, one more than the budget.
  EXPECT_FALSE(decode_webp_rgba(still, {.pixel_budget = 5}));
}

TEST(WebPFrames, HandsOverEveryFrameWithItsDelay) {
  auto animation = testing_pictures::encode_webp_animation(
      {filled(4, 4, {255, 0, 0, 255}), filled(4, 4, {0, 255, 0, 255}), filled(4, 4, {0, 0, 255, 128})}, 80);
  std::vector<RgbaPicture> frames;
  std::vector<std::chrono::milliseconds> delays;
  auto sink = [&](const RgbaPicture& frame, std::chrono::milliseconds delay) {
    frames.push_back(frame);
    delays.push_back(delay);
    return true;
  };
  auto count = decode_webp_frames(animation, {}, sink);
  ASSERT_TRUE(count) << count.error();
  EXPECT_EQ(*count, 3u);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[1], filled(4, 4, {0, 255, 0, 255}));
  // The half transparent blue comes back unchanged: the frame replaces the green one before it and
  // is not blended over it.
  EXPECT_EQ(frames[2], filled(4, 4, {0, 0, 255, 128}));
  for (auto delay : delays) EXPECT_EQ(delay, std::chrono::milliseconds(80));
  frames.clear();
  // The frame is counted before the sink's answer is looked at, so declining the first one still
  // gives 1.
  EXPECT_EQ(decode_webp_frames(animation, {}, [&](const RgbaPicture&, auto) { return false; }).value_or(0), 1u);
  // The canvas has 4 × 4 = 16 pixels, one over the budget.
  EXPECT_FALSE(decode_webp_frames(animation, {.pixel_budget = 15}, sink));  // the canvas is refused
  auto cut = animation;
  cut.resize(30);
  EXPECT_FALSE(decode_webp_frames(cut, {}, sink));
  // `frames` was cleared above, and both the refused canvas and the cut file were given the sink
  // that fills it, so empty means neither handed over a frame.
  EXPECT_TRUE(frames.empty());
}

}  // namespace
}  // namespace tervane_image
