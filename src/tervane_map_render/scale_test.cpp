/*
 * Pins down scale_to on images small enough to work out by hand: averaging, enlarging, and sources
 * with fewer pixels than width x height.
 */
#include <gtest/gtest.h>

#include "tervane_map_render/scene.hpp"

namespace tervane_map_render::scene {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(ScaleTo, AveragesWithColoursWeightedByAlpha) {
  const Bytes one_red = {255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // The red sum 255 x 255 divided by the alpha sum 255 stays 255, while alpha is 255 / 4 = 63.75,
  // cut to 63.
  EXPECT_EQ(scale_to(one_red, 2, 2, 1), (Bytes{255, 0, 0, 63}));
  const Bytes clear = {9, 9, 9, 0, 7, 7, 7, 0};
  // With no alpha at all there is no weight to divide by, so the colours 9 and 7 are dropped.
  EXPECT_EQ(scale_to(clear, 2, 1, 1), (Bytes{0, 0, 0, 0}));
  EXPECT_TRUE(scale_to(one_red, 2, 2, 0).empty());
}

TEST(ScaleTo, EnlargingRepeatsSourcePixels) {
  const Bytes dot = {1, 2, 3, 4};
  Bytes nine;
  for (int i = 0; i < 9; ++i) nine.insert(nine.end(), dot.begin(), dot.end());
  EXPECT_EQ(scale_to(dot, 1, 1, 3), nine);

  // Three columns to four: the source columns 0, 0 to 1, 1 to 2 and 2.
  const Bytes columns = {30, 0, 0, 255, 60, 0, 0, 255, 90, 0, 0, 255};
  const Bytes scaled = scale_to(columns, 3, 1, 4);
  ASSERT_EQ(scaled.size(), 4U * 4 * 4);
  EXPECT_EQ(scaled[0], 30);
  EXPECT_EQ(scaled[4], 45);
  EXPECT_EQ(scaled[8], 75);
  EXPECT_EQ(scaled[12], 90);
}

TEST(ScaleTo, AShortSourceCountsItsMissingPixelsAsTransparent) {
  // Two of four pixels given; the others are never read.
  const Bytes half = {255, 0, 0, 255, 255, 0, 0, 255};
  // The missing pixels still count in the average: 510 / 4 = 127.5, cut to 127.
  EXPECT_EQ(scale_to(half, 2, 2, 1), (Bytes{255, 0, 0, 127}));
  EXPECT_EQ(scale_to(Bytes{}, 1024, 1024, 2), Bytes(16, 0));
  const Bytes ragged = {1, 2, 3};
  // Three bytes make no whole pixel.
  EXPECT_EQ(scale_to(ragged, 1, 1, 1), (Bytes{0, 0, 0, 0}));
}

}  // namespace
}  // namespace tervane_map_render::scene
