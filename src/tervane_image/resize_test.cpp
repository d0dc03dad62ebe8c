/*
 * Checks both resizers on small synthetic pictures whose results can be worked out by hand: flat
 * colours must come back unchanged, gradients must keep their slope, and a two-pixel picture must
 * give exact in-between values. The in-place variant is compared pixel by pixel with what
 * `resize_triangle` returns, so that test proves agreement between the two and leaves the values
 * themselves to the others.
 */
#include "tervane_image/resize.hpp"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace tervane_image {
namespace {

// Red runs from 0 at the left edge to 255 at the right, green likewise from top to bottom. Both
// sides must be at least 2, because the slopes divide by `width - 1` and `height - 1`. With width
// 3 the reds are 0, 127 and 255.
RgbPicture gradient(std::uint32_t width, std::uint32_t height) {
  RgbPicture picture{width, height, {}};
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      picture.pixels.insert(picture.pixels.end(), {static_cast<std::uint8_t>(x * 255 / (width - 1)),
                                                   static_cast<std::uint8_t>(y * 255 / (height - 1)), 90});
    }
  }
  return picture;
}

TEST(Lanczos3, keeps_flat_colour_and_follows_gradients) {
  RgbPicture flat{40, 30, std::vector<std::uint8_t>(40 * 30 * 3, 123)};
  auto small = resize_lanczos3(flat, 7, 5);
  EXPECT_EQ(small.pixels, std::vector<std::uint8_t>(7 * 5 * 3, 123));

  auto reduced = resize_lanczos3(gradient(200, 100), 20, 10);
  ASSERT_EQ(reduced.pixels.size(), 20u * 10 * 3);
  for (std::uint32_t x = 1; x < 20; ++x) {
    EXPECT_GT(reduced.pixels[x * 3], reduced.pixels[(x - 1) * 3]) << x;  // rises left to right
  }
  // Output column 10 is centred on source column 10.5 * 10 - 0.5 = 104.5, where red is about 104.5
  // * 255 / 199 = 134. Output row 5 is centred on source row 54.5, where green is about 140.
  const auto* centre = reduced.pixels.data() + (5 * 20 + 10) * 3;
  EXPECT_NEAR(centre[0], 134, 3);
  EXPECT_NEAR(centre[1], 141, 3);
  EXPECT_EQ(centre[2], 90);
}

TEST(Lanczos3, a_tall_source_gives_the_same_result_row_by_row) {
  // Every output row must see exactly the source rows of its window.
  auto picture = gradient(3, 400);
  // The reduction ratio is 100, so a window reaches 300 source rows either way and is cut off at
  // the picture's edges.
  auto reduced = resize_lanczos3(picture, 3, 4);
  auto column = resize_lanczos3(RgbPicture{1, 400,
                                           [&] {
                                             std::vector<std::uint8_t> px;
                                             for (std::uint32_t y = 0; y < 400; ++y) {
                                               // Nine bytes a row, plus 3 to reach the middle
                                               // pixel.
                                               const auto* p = picture.pixels.data() + y * 9 + 3;
                                               px.insert(px.end(), p, p + 3);
                                             }
                                             return px;
                                           }()},
                                1, 4);
  for (std::uint32_t y = 0; y < 4; ++y) {
    EXPECT_EQ(reduced.pixels[y * 9 + 4], column.pixels[y * 3 + 1]) << y;
  }
}

TEST(Triangle, keeps_flat_colour_and_alpha_and_interpolates_linearly) {
  RgbaPicture flat{9, 7, {}};
  for (int i = 0; i < 9 * 7; ++i) flat.pixels.insert(flat.pixels.end(), {30, 60, 90, 128});
  auto small = resize_triangle(flat, 4, 3);
  ASSERT_EQ(small.pixels.size(), 4u * 3 * 4);
  for (std::size_t i = 0; i < small.pixels.size(); i += 4) {
    EXPECT_EQ(std::vector<std::uint8_t>(small.pixels.begin() + i, small.pixels.begin() + i + 4),
              (std::vector<std::uint8_t>{30, 60, 90, 128}));
  }
  // Two pixels widened to four: the outer ones keep their colour, the inner ones lie between.
  auto wide = resize_triangle(RgbaPicture{2, 1, {0, 0, 0, 255, 200, 200, 200, 255}}, 4, 1);
  EXPECT_EQ(wide.pixels[0], 0);
  // Output pixel 1 is centred on source position 1.5 / 2 - 0.5 = 0.25 and so takes a quarter of
  // 200; pixel 2, at 0.75, takes three quarters.
  EXPECT_EQ(wide.pixels[4], 50);
  EXPECT_EQ(wide.pixels[8], 150);
  EXPECT_EQ(wide.pixels[12], 200);
}

// Written into a wider image as ARGB32 words: the same pixels as the RGBA result, and the padding
// at each row's end left as it was.
TEST(Triangle, writes_argb32_words_in_place_within_the_stride) {
  RgbaPicture source{.width = 50, .height = 40, .pixels = {}};
  // Green, blue and alpha peak at 228, 234 and 249, so no cast wraps, and the channels follow
  // different patterns so that a swapped pair shows.
  for (std::uint32_t i = 0; i < 50 * 40; ++i) {
    source.pixels.insert(source.pixels.end(), {static_cast<std::uint8_t>(i % 251), static_cast<std::uint8_t>(i % 13 * 19),
                                               static_cast<std::uint8_t>(i / 50 * 6), static_cast<std::uint8_t>(200 + i % 50)});
  }
  const RgbaPicture expected = resize_triangle(source, 17, 11);
  constexpr std::size_t stride = 17 * 4 + 12;
  std::vector<std::uint8_t> out(stride * 11, 0xEE);
  resize_triangle_into(source, 17, 11, PixelOrder::Argb32, out, stride);
  for (std::size_t y = 0; y < 11; ++y) {
    for (std::size_t x = 0; x < 17; ++x) {
      const std::uint8_t* want = expected.pixels.data() + (y * 17 + x) * 4;
      std::uint32_t word = 0;
      // Read back as a native word, so the check holds for either byte order.
      std::memcpy(&word, out.data() + y * stride + x * 4, 4);
      const std::uint32_t argb = (std::uint32_t{want[3]} << 24) | (std::uint32_t{want[0]} << 16) |
                                 (std::uint32_t{want[1]} << 8) | want[2];
      ASSERT_EQ(word, argb) << x << ", " << y;
    }
    for (std::size_t pad = 17 * 4; pad < stride; ++pad) ASSERT_EQ(out[y * stride + pad], 0xEE) << y;
  }
  std::vector<std::uint8_t> short_of_room(stride * 10, 0xEE);  // one row too few: nothing written
  // Ten strides are 800 bytes, while eleven rows need at least 10 * 80 + 68 = 868.
  resize_triangle_into(source, 17, 11, PixelOrder::Argb32, short_of_room, stride);
  EXPECT_EQ(short_of_room, std::vector<std::uint8_t>(stride * 10, 0xEE));
}

}  // namespace
}  // namespace tervane_image
