#include "tervane_image/png.hpp"

#include <gtest/gtest.h>

namespace tervane_image {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(EncodePng, round_trips_rgba_and_refuses_a_wrong_pixel_count) {
  RgbaPicture picture{3, 2, {}};
  for (std::uint8_t i = 0; i < 24; ++i) picture.pixels.push_back(static_cast<std::uint8_t>(i * 10));
  auto png = encode_png(picture);
  ASSERT_TRUE(png) << png.error();
  auto back = decode_png_rgba(*png);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, picture);

  // Too few pixels for the size would have libpng read past the buffer.
  for (const RgbaPicture& malformed : {RgbaPicture{3, 2, Bytes(23, 0)}, RgbaPicture{0, 2, {}}, RgbaPicture{}}) {
    auto refused = encode_png(malformed);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "the picture has no pixels or the wrong number of them");
  }
}

// A level round-trips the same pixels: it changes only how hard deflate works, and a gradient
// that adaptive filters suit comes out no larger at level 9 than at level 1.
TEST(EncodePng, a_chosen_level_keeps_the_pixels) {
  RgbaPicture picture{64, 48, {}};
  for (std::uint32_t y = 0; y < picture.height; ++y) {
    for (std::uint32_t x = 0; x < picture.width; ++x) {
      picture.pixels.insert(picture.pixels.end(), {static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 5),
                                                   static_cast<std::uint8_t>((x + y) * 2), 255});
    }
  }
  std::size_t fastest = 0;
  for (int level : {1, 9}) {
    auto png = encode_png(picture, {.level = level});
    ASSERT_TRUE(png) << png.error();
    EXPECT_EQ(decode_png_rgba(*png).value(), picture) << level;
    if (level == 1) fastest = png->size();
    if (level == 9) {
      EXPECT_LE(png->size(), fastest);
    }
  }
}

}  // namespace
}  // namespace tervane_image
