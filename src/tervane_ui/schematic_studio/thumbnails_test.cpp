#include "tervane_ui/schematic_studio/thumbnails.hpp"

#include <gtest/gtest.h>

#include "meshwright/testing/tiny_pack.hpp"
#include "tervane_image/png.hpp"
#include "tervane_schematic_render/testing/scene_fixture.hpp"

namespace tervane_ui::schematic_studio::thumbnails {
namespace {

// The check cannot see that a failed ASSERT ends the test before an optional is read.
// NOLINTBEGIN(bugprone-unchecked-optional-access)

namespace sa = tervane_core::worlds::schematic_assets;
namespace fixture = tervane_schematic_render::testing;

// Drawn on llvmpipe here: clear corners and the stone's pure red, lit, in the middle.
// A picture is kept at the size of a card's picture box in device pixels, and never enlarged.
TEST(StudioThumbnails, PicturesAreKeptAtTheSizeTheyAreShownAt) {
  struct Case {
    QSize decoded;
    double ratio;
    QSize kept;
  };
  const std::vector<Case> cases = {
      {{320, 240}, 1.0, {164, 123}}, {{320, 240}, 1.5, {246, 185}}, {{320, 240}, 2.0, {320, 240}},
      {{320, 240}, 3.0, {320, 240}}, {{4, 3}, 1.0, {4, 3}},           {{400, 100}, 1.0, {164, 41}},
  };
  for (const auto& c : cases) {
    QImage decoded(c.decoded, QImage::Format_ARGB32_Premultiplied);
    decoded.fill(Qt::red);
    const QImage kept = shown_size(decoded, c.ratio);
    EXPECT_EQ(kept.size(), c.kept) << c.decoded.width() << " at " << c.ratio;
    EXPECT_EQ(kept.pixelColor(kept.width() / 2, kept.height() / 2), QColor(Qt::red));
  }
}

TEST(StudioThumbnails, APreviewIsDrawnIsometricOnAClearPicture) {
  sa::ModelPreview preview;
  preview.bytes = fixture::litematic(fixture::schematic_of(fixture::box_of({0, 0, 0}, {1, 1, 1}, "minecraft:stone")));
  preview.baked = meshwright::testing::tiny_baked_pack();
  auto png = render_thumbnail(preview);
  ASSERT_TRUE(png) << png.error();
  auto picture = tervane_image::decode_png_rgba(*png);
  ASSERT_TRUE(picture) << picture.error().message();
  ASSERT_EQ(picture->width, 320u);
  ASSERT_EQ(picture->height, 240u);
  auto pixel = [&](std::uint32_t x, std::uint32_t y) {
    const auto* p = &picture->pixels[(static_cast<std::size_t>(y) * picture->width + x) * 4];
    return std::array<std::uint8_t, 4>{p[0], p[1], p[2], p[3]};
  };
  for (auto [x, y] : {std::pair{0u, 0u}, {319u, 0u}, {0u, 239u}, {319u, 239u}}) EXPECT_EQ(pixel(x, y)[3], 0);
  const auto centre = pixel(160, 120);
  EXPECT_EQ(centre[3], 255);
  EXPECT_GT(centre[0], 0);
  EXPECT_EQ(centre[1], 0);
  EXPECT_EQ(centre[2], 0);
}

TEST(StudioThumbnails, WithoutAPackTheReasonIsTold) {
  sa::ModelPreview preview;
  preview.bytes = {1, 2, 3};
  EXPECT_EQ(render_thumbnail(preview).error(), "no block assets to draw with");
  preview.plan.problem = sa::BundleUnreachable::DownloadOff;
  EXPECT_EQ(render_thumbnail(preview).error(), "block asset download is off");
  preview.baked = meshwright::testing::tiny_baked_pack();
  EXPECT_FALSE(render_thumbnail(preview).error().empty());  // not a schematic
}

// NOLINTEND(bugprone-unchecked-optional-access)

}  // namespace
}  // namespace tervane_ui::schematic_studio::thumbnails
