/*
 * Renders whole frames into in-memory pixel grids at chosen times and checks the packed colours
 * found in rows or in the whole grid, so expectations are exact 24-bit values. The cloud layer is
 * also drawn alone on a black grid, which isolates its blending from the sky. The last test
 * compares HUD text for several scene kinds instead of pixels.
 */
#include "tervane_ui/hero/scenes/dawn.hpp"

#include <set>

#include <gtest/gtest.h>

#include "tervane_ui/hero/scenes/scene.hpp"
#include "tervane_ui/i18n/texts.hpp"

namespace tervane_ui::hero::scenes::dawn {
namespace {

using raster::PixelGrid;
using raster::Rgb;

std::set<std::uint32_t> colours_in_row(const PixelGrid& grid, std::size_t y) {
  std::set<std::uint32_t> found;
  for (std::size_t x = 0; x < grid.width; ++x) found.insert(raster::pack(grid.at(x, y)));
  return found;
}

TEST(DawnScene, NightAtTheStartAndFullDayFromEightPointEight) {
  PixelGrid night(120, 60);
  render(night, 0);
  // Top band: T = night·(1 − 0.109) + sunrise·0.109, except where a star shines.
  std::size_t plain = 0;
  // The majority test leaves room for stars: up to 19 of the 120 cells may differ from the band
  // colour.
  for (std::size_t x = 0; x < 120; ++x) plain += raster::pack(night.at(x, 0)) == 0x0B112Fu ? 1 : 0;
  EXPECT_GT(plain, 100u);
  bool star = false;
  for (std::size_t y = 0; y < 24; ++y) {
    // Plain sky in the top band has a red of 0x0B / 255, about 0.04, far below this threshold.
    for (std::size_t x = 0; x < 120; ++x) star = star || night.at(x, y)[0] > 0.3f;
  }
  EXPECT_TRUE(star);
  // The sun sits below the horizon, behind the terrain.
  const std::uint32_t rim = 0xFFC35C;
  for (std::size_t y = 0; y < 60; ++y) EXPECT_FALSE(colours_in_row(night, y).contains(rim)) << y;

  PixelGrid day(120, 60);
  render(day, 8.8f);
  // Full day: the plain day sky on top (no stars, no glow), the sun's rim row at round(0.2·H) − R.
  EXPECT_EQ(colours_in_row(day, 0), (std::set<std::uint32_t>{0x4B7FD8u}));
  // For H = 60 the centre is row 12, so a rim at row 9 but not 8 pins R to 3.
  EXPECT_TRUE(colours_in_row(day, 9).contains(rim));
  EXPECT_FALSE(colours_in_row(day, 8).contains(rim));
}

TEST(DawnScene, SmallestGridDrawsEveryLayer) {
  PixelGrid grid(32, 10);
  render(grid, 6.0f);
  std::set<std::uint32_t> all;
  for (const Rgb& cell : grid.cells) all.insert(raster::pack(cell));
  EXPECT_GT(all.size(), 8u);
  // Nothing is left black: the sky pass writes every cell.
  EXPECT_FALSE(all.contains(0u));
}

TEST(DawnScene, CloudsBlendTheirRowsAndThinOnesUseOnlyTheMainColour) {
  const Rgb main{1, 1, 1}, under{0, 1, 0};
  for (std::int32_t thickness : {1, 3}) {
    PixelGrid grid(60, 6);
    // Opacity 2 is beyond full, yet the exact packed main and underside colours are expected.
    const CloudLayer layer{.top = 1, .thickness = thickness, .step = 1, .offset = 0, .seed = 21, .opacity = 2};
    layer.draw(grid, main, under);
    std::set<std::uint32_t> seen;
    for (const Rgb& cell : grid.cells) seen.insert(raster::pack(cell));
    EXPECT_TRUE(seen.contains(0xFFFFFFu)) << thickness;
    EXPECT_EQ(seen.contains(0x00FF00u), thickness > 1) << thickness;
    EXPECT_EQ(colours_in_row(grid, 0), (std::set<std::uint32_t>{0})) << "above the layer";
  }
  PixelGrid empty(0, 4);
  // Zero width has no cells to inspect; the check is that drawing returns.
  CloudLayer{.top = 0, .thickness = 2, .step = 6, .offset = 0, .seed = 1, .opacity = 1}.draw(empty, main, under);
}

TEST(SceneHud, LinesOfEveryScene) {
  i18n::apply_language(tervane_core::settings::Language::English);
  using scene::Kind;
  // Times sit on or beside state changes, such as 1.29 and 1.3 for the portal. Dawn's 4.75 gives
  // the middle of its clock, 304 + 46 = 350 minutes or 05:50, and 30 shows it holding at the end.
  const struct {
    scene::Scene scene;
    float t;
    const char* line;
  } cases[] = {
      {{Kind::Dawn}, 0, "Time 05:04"},
      {{Kind::Dawn}, 4.75f, "Time 05:50"},
      {{Kind::Dawn}, 30, "Time 06:36"},
      {{Kind::Redstone}, 0.5f, "Signal 0"},
      {{Kind::Redstone}, 1, "Signal 15"},
      {{Kind::Redstone}, 6, "Signal 0"},
      {{Kind::Redstone}, 7, "Signal 15"},
      {{Kind::Portal}, 1.29f, "Portal inactive"},
      {{Kind::Portal}, 1.3f, "Portal igniting"},
      {{Kind::Portal}, 2.1f, "Portal active"},
      {{Kind::Hearth, 2}, 99, "Campfire light 15"},
  };
  for (const auto& c : cases) EXPECT_EQ(scene::hud(c.scene, 170, 60, c.t), c.line) << c.t;
}

}  // namespace
}  // namespace tervane_ui::hero::scenes::dawn
