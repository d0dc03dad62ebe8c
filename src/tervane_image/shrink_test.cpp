/*
 * Tests the reducer in two layers: `Shrink` is fed raw rows and compared with averages worked out
 * by hand, then `png_within` is run on PNGs encoded in memory. The second layer tells three
 * outcomes apart: a picture, an empty optional for input left to the caller, and an error for
 * input that cannot be decoded or opened.
 */
#include "tervane_image/shrink.hpp"

#include <fstream>

#include <gtest/gtest.h>

#include "tervane_image/test_pictures.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_image {
namespace {

using testing_pictures::encode_png;
using Bytes = std::vector<std::uint8_t>;

// Feeds the picture row by row, as the decoder does. `pixels` must hold at least `sw * sh *
// channels` bytes, because `subspan` does not check its range.
RgbaPicture shrink(std::uint32_t sw, std::uint32_t sh, std::uint32_t tw, std::uint32_t th, const Bytes& pixels,
                   unsigned channels) {
  Shrink s(sw, sh, tw, th);
  for (std::uint32_t y = 0; y < sh; ++y) {
    s.row(std::span(pixels).subspan(y * sw * channels, sw * channels), channels);
  }
  return std::move(s).finish();
}

TEST(FitWithin, scales_the_longer_side_to_the_limit) {
  using Size = std::pair<std::uint32_t, std::uint32_t>;
  // The factor is 1000 / 4000 = 0.25, and 3000 * 0.25 = 750.
  EXPECT_EQ(fit_within(4000, 3000, 1000), Size(1000, 750));
  EXPECT_EQ(fit_within(1000, 10, 100), Size(100, 1));
  EXPECT_EQ(fit_within(800, 600, 800), Size(800, 600));
  EXPECT_EQ(fit_within(3, 1000, 10), Size(1, 10));  // never below one pixel
}

TEST(Shrink, averages_exactly) {
  // 4 x 4 grey picture to 2 x 2: each 2 x 2 block averaged, halves rounded up.
  Bytes grey{10, 20, 100, 101,  //
             30, 41, 102, 103,  //
             0,  0,  255, 255,  //
             0,  1,  255, 254};
  // The top blocks sum to 101 and 406, giving 25.25 and 101.5, so 25 and 102. The lower ones
  // average 0.25 and 254.75, so 0 and 255.
  EXPECT_EQ(shrink(4, 4, 2, 2, grey, 1).pixels, (Bytes{25, 25, 25, 255, 102, 102, 102, 255,  //
                                                       0, 0, 0, 255, 255, 255, 255, 255}));

  // 3 x 1 to 2 x 1: the middle pixel gives half to each side.
  Bytes rgb{0, 0, 0, 90, 90, 90, 255, 255, 255};
  // Weights are 2 and 1 out of 3 on each side: (2 * 0 + 90) / 3 = 30 and (90 + 2 * 255) / 3 = 200.
  EXPECT_EQ(shrink(3, 1, 2, 1, rgb, 3).pixels, (Bytes{30, 30, 30, 255, 200, 200, 200, 255}));

  // A transparent pixel beside an opaque red one: red at half alpha, not dark red.
  Bytes rgba{0, 0, 0, 0, 255, 0, 0, 255};
  EXPECT_EQ(shrink(2, 1, 1, 1, rgba, 4).pixels, (Bytes{255, 0, 0, 128}));
}

TEST(Shrink, rows_never_reached_stay_transparent_black) {
  Shrink s(2, 2, 1, 2);
  Bytes row{200, 200};
  // The height stays 2, so this row fills target row 0 exactly and nothing spills into row 1,
  // which `finish` then writes from empty sums.
  s.row(row, 1);
  EXPECT_EQ(std::move(s).finish().pixels, (Bytes{200, 200, 200, 255, 0, 0, 0, 0}));
}

TEST(PngWithin, shrinks_while_decoding) {
  Bytes pixels;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 8; ++x) pixels.insert(pixels.end(), {static_cast<std::uint8_t>(x < 4 ? 0 : 200), 50, 60, 255});
  }
  const auto png = encode_png(8, 4, pixels);
  // Limit 2 scales 8 x 4 by a quarter to 2 x 1. Each target pixel covers a 4 x 4 block of one
  // colour, so the result is exact.
  const RgbaPicture expected{2, 1, {0, 50, 60, 255, 200, 50, 60, 255}};
  auto small = png_within(png, 2);
  // Stops the test before the value is read; `error()` is evaluated only on failure, when there is
  // one.
  ASSERT_TRUE(small) << small.error().message();
  ASSERT_TRUE(small->has_value());
  EXPECT_EQ(**small, expected);

  // The same picture read from a file.
  tervane_testkit::TempDir dir;
  const auto file = dir.path() / "shot.png";
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the file is opened for reading.
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  auto from_file = png_within(file, 2);
  ASSERT_TRUE(from_file) << from_file.error().message();
  ASSERT_TRUE(from_file->has_value());
  EXPECT_EQ(**from_file, expected);
  EXPECT_FALSE(png_within(dir.path() / "missing.png", 2));
}

TEST(PngWithin, leaves_what_it_does_not_handle_to_the_caller) {
  Bytes pixels(8 * 8 * 4, 128);
  for (auto options : {testing_pictures::PngOptions{.interlaced = true}, testing_pictures::PngOptions{.exif = true}}) {
    // Limit 4 would call for shrinking an 8 x 8 picture, so only the interlacing or the EXIF data
    // can make it decline.
    auto none = png_within(encode_png(8, 8, pixels, options), 4);
    ASSERT_TRUE(none) << none.error().message();
    EXPECT_FALSE(none->has_value());
  }
  // The longer side equals the limit, so there is nothing to reduce.
  auto within = png_within(encode_png(8, 8, pixels), 8);
  ASSERT_TRUE(within);
  EXPECT_FALSE(within->has_value());
}

TEST(PngWithin, damaged_pixels_fail_and_leave_nothing_behind) {
  const Bytes damaged =
      testing_pictures::scramble_pixels(encode_png(8, 6, Bytes(8 * 6 * 4, 200), {.colour_type = PNG_COLOR_TYPE_RGBA}));
  // The limit is below the width of 8, so the picture is not declined for its size before its
  // pixels are read.
  auto shrunk = png_within(damaged, 4);
  ASSERT_FALSE(shrunk);
}

TEST(PngWithin, reports_decoder_failures) {
  auto png = encode_png(8, 8, Bytes(8 * 8 * 4, 1));
  png.resize(png.size() / 2);
  EXPECT_FALSE(png_within(png, 4));
  // Three bytes are shorter than the eight-byte PNG signature.
  EXPECT_FALSE(png_within(Bytes{'n', 'o', 't'}, 4));
}

}  // namespace
}  // namespace tervane_image
