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

}  // namespace
}  // namespace tervane_image
