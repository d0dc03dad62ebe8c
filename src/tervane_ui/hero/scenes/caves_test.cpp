#include "tervane_ui/hero/scenes/caves.hpp"

#include <limits>

#include <gtest/gtest.h>

#include "tervane_ui/hero/scenes/scene.hpp"
#include "tervane_ui/i18n/texts.hpp"

namespace tervane_ui::hero::scenes::caves {
namespace {

using raster::PixelGrid;

TEST(CavesScene, BlockSizeAndPathFollowTheGrid) {
  const struct {
    int width, height, scale;
  } cases[] = {{190, 43, 4}, {190, 44, 4}, {190, 60, 5}, {190, 98, 8}, {190, 99, 9}, {190, 300, 9}};
  for (const auto& c : cases) EXPECT_EQ(Cave::generate(c.width, c.height).scale, c.scale) << c.height;
  // Fewer than five block columns: no tunnel, only the entrance torch.
  const Cave narrow = Cave::generate(16, 40);
  EXPECT_EQ(narrow.cols, 4);
  EXPECT_TRUE(narrow.path.empty());
  EXPECT_EQ(narrow.torches_by(100), 1u);
  EXPECT_FALSE(narrow.being_mined(3).has_value());
  i18n::apply_language(tervane_core::settings::Language::English);
  EXPECT_EQ(scene::hud(scene::Scene{scene::Kind::Caves}, 16, 40, 100), "Torches \u00D71");
}

TEST(CavesScene, TunnelIsMinedFromPointSevenSecondsWithATorchEveryFifthBlock) {
  const Cave cave = Cave::generate(190, 58);
  ASSERT_GT(cave.path.size(), 16u);
  EXPECT_FALSE(cave.being_mined(0.69f).has_value());
  EXPECT_EQ(cave.being_mined(0.71f), std::optional<std::size_t>(0));
  EXPECT_FALSE(cave.being_mined(8.41f).has_value());
  EXPECT_NEAR(cave.opened[cave.index(cave.path.back().x, cave.path.back().y)], 8.4f, 1e-4);
  // The first tunnel blocks lie in the entrance: air from the start, mined all the same.
  EXPECT_EQ(cave.cell(cave.path[0].x, cave.path[0].y).kind, Kind::Air);
  ASSERT_GE(cave.torches.size(), 3u);
  EXPECT_EQ(cave.torches[1].x, 6);
  EXPECT_EQ(cave.torches[2].x, 11);
  for (std::size_t k = 1; k < 3; ++k) {
    const Torch& torch = cave.torches[k];
    EXPECT_NEAR(torch.time, cave.opened[cave.index(torch.x, torch.y)] + 0.12f, 1e-6);
    EXPECT_EQ(cave.torches_by(torch.time - 0.001f), k);
    EXPECT_EQ(cave.torches_by(torch.time), k + 1);
  }
}

TEST(CavesScene, LightFallsOneLevelPerOpenBlockAndLightsTheFacesBesideIt) {
  // A hand-made strip of five blocks: air, air, air, rock, air, all opened from the start.
  Cave cave;
  cave.cols = 5;
  cave.rows = 3;
  cave.cells.assign(15, Cell{});
  cave.opened.assign(15, std::numeric_limits<float>::infinity());
  for (const int x : {0, 1, 2, 4}) cave.cells[cave.index(x, 1)].kind = Kind::Air;
  std::vector<float> light(15, 0.0f);
  cave.flood({Block{0, 1}}, light, 14, 0);
  EXPECT_FLOAT_EQ(light[cave.index(0, 1)], 14);
  EXPECT_FLOAT_EQ(light[cave.index(2, 1)], 12);
  EXPECT_FLOAT_EQ(light[cave.index(4, 1)], 0);  // behind the rock
  const auto faces = cave.lit_faces(light, 0);
  EXPECT_FLOAT_EQ(faces[cave.index(0, 0)], 14);  // the face above the torch
  EXPECT_FLOAT_EQ(faces[cave.index(3, 1)], 12);  // the rock takes its brightest open neighbour
  EXPECT_FLOAT_EQ(faces[cave.index(3, 0)], 0);   // touching no open block: dark
  // Once mined, the rock passes the light on.
  cave.opened[cave.index(3, 1)] = 1;
  std::vector<float> later(15, 0.0f);
  cave.flood({Block{0, 1}}, later, 14, 1);
  EXPECT_FLOAT_EQ(later[cave.index(4, 1)], 10);
}

TEST(CavesScene, MinedEntranceBlocksThrowGreyDebris) {
  const Cave cave = Cave::generate(190, 58);
  const float opened = cave.opened[cave.index(cave.path[0].x, cave.path[0].y)];
  PixelGrid grid(190, 58);
  render(grid, opened + 0.1f);
  // The debris is 8A8A8A times a brightness: grey, where lit rock and back wall are tinted.
  const int c = cave.scale;
  int grey = 0;
  for (int y = (cave.path[0].y - 2) * c; y < (cave.path[0].y + 3) * c; ++y) {
    for (int x = (cave.path[0].x - 2) * c; x < (cave.path[0].x + 3) * c; ++x) {
      const auto& cell = grid.at(static_cast<std::size_t>(x), static_cast<std::size_t>(y));
      grey += cell[0] > 0.1f && cell[0] == cell[1] && cell[1] == cell[2] ? 1 : 0;
    }
  }
  EXPECT_GT(grey, 0);
}

}  // namespace
}  // namespace tervane_ui::hero::scenes::caves
