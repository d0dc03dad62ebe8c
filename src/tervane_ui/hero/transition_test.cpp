#include "tervane_ui/hero/transition.hpp"

#include <gtest/gtest.h>

namespace tervane_ui::hero::transition {
namespace {

using raster::PixelGrid;
using raster::Rgb;

PixelGrid filled(std::size_t w, std::size_t h, Rgb colour) {
  PixelGrid grid(w, h);
  grid.shade([&](std::size_t, std::size_t) { return colour; });
  return grid;
}

constexpr Rgb red{1, 0, 0};
constexpr Rgb blue{0, 0, 1};

TEST(ChunkDissolve, FirstRingAroundAnEvenCentreGoesClockwiseFromUpperRight) {
  // 4 × 4 chunks: the centre point lies between chunks 5, 6, 9 and 10.
  const auto ranks = chunk_ranks(4, 4);
  EXPECT_EQ(ranks[6], 0u);   // upper right
  EXPECT_EQ(ranks[10], 1u);  // lower right
  EXPECT_EQ(ranks[9], 2u);   // lower left
  EXPECT_EQ(ranks[5], 3u);   // upper left
  // An odd grid starts at its centre chunk, then straight up.
  const auto odd = chunk_ranks(3, 3);
  EXPECT_EQ(odd[4], 0u);
  EXPECT_EQ(odd[1], 1u);
}

TEST(ChunkDissolve, ProgressEndsShowWholePictures) {
  struct Case {
    std::size_t w, h;
    float p;
    bool all_new;
  } cases[] = {{40, 20, 0.0f, false}, {40, 20, 1.0f, true}, {10, 10, 0.3f, true}, {10, 10, 0.0f, false}};
  for (const Case& c : cases) {
    const PixelGrid from = void_grid(c.w, c.h);
    PixelGrid onto = filled(c.w, c.h, red);
    composite(from, onto, c.p);
    EXPECT_EQ(onto.cells == filled(c.w, c.h, red).cells, c.all_new) << c.w << "x" << c.h << " at " << c.p;
    if (!c.all_new) {
      EXPECT_EQ(onto.cells, from.cells);
    }
  }
  // A grid of one chunk is complete at 0.3 and still moving just before.
  PixelGrid one = filled(10, 10, red);
  composite(filled(10, 10, blue), one, 0.29f);
  EXPECT_NE(one.cells, filled(10, 10, red).cells);
}

TEST(ChunkDissolve, BorderTintOnlyOnChunksInProgress) {
  // 3 × 1 chunks: the middle starts at 0, the right at 0.35, the left at 0.7.
  const PixelGrid from = filled(48, 16, {0, 0, 0});
  PixelGrid onto = filled(48, 16, {0, 0, 0});
  composite(from, onto, 0.5f);
  const auto tinted = [&](std::size_t x, std::size_t y) { return onto.at(x, y) != Rgb{0, 0, 0}; };
  for (std::size_t y = 0; y < 16; ++y) {
    EXPECT_FALSE(tinted(0, y)) << "not started";
    EXPECT_FALSE(tinted(16, y)) << "finished";
    EXPECT_TRUE(tinted(32, y)) << "in progress, left border";
  }
  EXPECT_FALSE(tinted(40, 8)) << "inside a chunk";
}

TEST(ChunkDissolve, VoidGridAndLoadedCount) {
  const PixelGrid v = void_grid(0, 0);
  EXPECT_EQ(v.width, 1u);
  EXPECT_EQ(raster::pack(v.at(0, 0)), 0x2A3244u);
  const PixelGrid w = void_grid(20, 20);
  EXPECT_EQ(raster::pack(w.at(1, 0)), 0x0C0E14u);
  EXPECT_EQ(raster::pack(w.at(16, 16)), 0x2A3244u);
  EXPECT_EQ(loaded_chunks(10, 10, 0.29f), 0u);
  EXPECT_EQ(loaded_chunks(10, 10, 0.3f), 1u);
  EXPECT_EQ(loaded_chunks(48, 16, 0.66f), 2u);
  EXPECT_EQ(loaded_chunks(48, 16, 1.0f), 3u);
}

}  // namespace
}  // namespace tervane_ui::hero::transition
