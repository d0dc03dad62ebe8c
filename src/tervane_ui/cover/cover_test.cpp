#include "tervane_ui/cover/cover.hpp"

#include <gtest/gtest.h>

#include "tervane_ui/test_app.hpp"

namespace tervane_ui::cover {
namespace {

std::uint64_t checksum(const QImage& picture) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (int y = 0; y < picture.height(); ++y) {
    const uchar* line = picture.constScanLine(y);
    for (qsizetype i = 0; i < picture.bytesPerLine(); ++i) h = (h ^ line[i]) * 0x100000001b3ull;
  }
  return h;
}

TEST(Cover, GridSizes) {
  struct Case {
    float width, height, fade;
    std::uint8_t fade_left;
    GridSize expected;
  } cases[] = {
      {40, 40, 0, 0, {8, 8, 0, 0}},        {2000, 40, 0, 0, {200, 4, 0, 0}},       // not 400 columns
      {100, 10, 0, 0, {20, 4, 0, 0}},                                              // at least 4 rows
      {2000, 300, 64, 0, {200, 30, 6, 0}}, {2000, 300, 300, 0, {200, 30, 15, 0}},  // at most half the rows
      {500, 100, 0, 1, {100, 20, 0, 90}},  {500, 100, 0, 2, {100, 20, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(grid_size(c.width, c.height, c.fade, c.fade_left), c.expected) << c.width;
}

TEST(Cover, KeysCountDevicePixels) {
  const Params params{.seed = 9, .background = {0.2f, 0.4f, 0.6f}, .background_alpha = 0.5f, .fade = 10.4f};
  const Key doubled = key_of(params, 40, 40, 2);
  EXPECT_EQ(doubled.width, 80u);
  EXPECT_EQ(doubled.height, 80u);
  EXPECT_EQ(doubled.fade, 21u);
  EXPECT_EQ(doubled.background, 0x336699u);
  EXPECT_TRUE(doubled.translucent);
  EXPECT_NE(key_of(params, 40, 40, 1), doubled);

  testing::test_app();
  release();
  std::optional<QImage> picture = cached(doubled, 40, 40, params);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->size(), QSize(80, 80));
  EXPECT_FALSE(cached(key_of(params, 0, 40, 2), 0, 40, params));
}

TEST(Cover, TransparentCellsOnlyWhereAFadeReachedATranslucentBackground) {
  testing::test_app();
  release();
  auto transparent = [](const QImage& picture) {
    int count = 0;
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x) count += qAlpha(picture.pixel(x, y)) == 0 ? 1 : 0;
    }
    return count;
  };
  Params params{.seed = 4, .background = {0.1f, 0.1f, 0.1f}, .fade = 30, .fade_left = 1};
  const QImage opaque = *cached(key_of(params, 200, 100, 1), 200, 100, params);
  EXPECT_EQ(transparent(opaque), 0);
  params.background_alpha = 0.5f;
  const QImage clear = *cached(key_of(params, 200, 100, 1), 200, 100, params);
  EXPECT_GT(transparent(clear), 0);
  // Every transparent pixel sits in a faded part; the top right corner is untouched.
  EXPECT_EQ(qAlpha(clear.pixel(199, 0)), 255);
  EXPECT_EQ(qAlpha(clear.pixel(0, 99)), 0);
  params.fade = 0;
  params.fade_left = 0;
  const QImage unfaded = *cached(key_of(params, 200, 100, 1), 200, 100, params);
  EXPECT_EQ(transparent(unfaded), 0);
}

TEST(Cover, The97thCoverEmptiesTheTable) {
  testing::test_app();
  release();
  for (std::uint32_t seed = 0; seed < cache_most; ++seed) {
    const Params params{.seed = seed};
    cached(key_of(params, 16, 16, 1), 16, 16, params);
  }
  EXPECT_EQ(cached_count(), cache_most);
  const Params again{.seed = 5};
  cached(key_of(again, 16, 16, 1), 16, 16, again);  // a hit adds nothing
  EXPECT_EQ(cached_count(), cache_most);
  const Params next{.seed = 1000};
  cached(key_of(next, 16, 16, 1), 16, 16, next);
  EXPECT_EQ(cached_count(), 1u);
  release();
  EXPECT_EQ(cached_count(), 0u);
}

TEST(Cover, FixedSeedsGiveFixedPixels) {
  testing::test_app();
  struct Case {
    Params params;
    float width, height;
    std::uint64_t sum;
  } cases[] = {
      {{.seed = 1, .palette = 0, .accent = 0}, 56, 56, 9351353817901931943ull},
      {{.seed = 0xDEADBEEF, .palette = 3, .accent = 2, .background = {0.1f, 0.1f, 0.12f}, .fade = 64, .fade_left = 1},
       400,
       200,
       8062247825583314486ull},
      {{.seed = 42, .palette = 4, .accent = 1}, 280, 160, 12724900840032037206ull},
  };
  for (const Case& c : cases) {
    release();
    const QImage picture = *cached(key_of(c.params, c.width, c.height, 1), c.width, c.height, c.params);
    EXPECT_EQ(checksum(picture), c.sum) << c.params.seed;
    // The same seed paints the same pixels again.
    release();
    EXPECT_EQ(checksum(*cached(key_of(c.params, c.width, c.height, 1), c.width, c.height, c.params)),
              checksum(picture));
  }
}

}  // namespace
}  // namespace tervane_ui::cover
