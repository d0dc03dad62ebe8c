// The finished hero pictures, cell by cell, against stored PNGs (one pixel per cell). Set
// TERVANE_UPDATE_HERO_PICTURES=1 to rewrite them after an intended change, then look at them.
#include <QImage>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_ui/hero/carousel.hpp"
#include "tervane_ui/hero/scenes/dawn.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::hero::hero_carousel {
namespace {

using director::Shot;
using director::Take;
using raster::PixelGrid;
using scenes::scene::Kind;
using scenes::scene::Scene;

QImage image_of(const PixelGrid& grid) {
  QImage out(static_cast<int>(grid.width), static_cast<int>(grid.height), QImage::Format_RGB32);
  for (std::size_t y = 0; y < grid.height; ++y) {
    for (std::size_t x = 0; x < grid.width; ++x) {
      // pack leaves the top byte zero, so full alpha is added to make an opaque pixel.
      out.setPixel(static_cast<int>(x), static_cast<int>(y), 0xFF000000u | raster::pack(grid.at(x, y)));
    }
  }
  return out;
}

// The ASSERT macros return from this function only, so after one bad picture the calling test goes
// on to the next.
void check(const QString& name, const PixelGrid& grid) {
  testing::test_app();
  const QString path = QStringLiteral(TERVANE_UI_SOURCE "/hero/testdata/%1.png").arg(name);
  const QImage made = image_of(grid);
  // Only the variable's presence counts, so even a value of 0 rewrites the pictures. In that case
  // nothing is compared.
  if (qEnvironmentVariableIsSet("TERVANE_UPDATE_HERO_PICTURES")) {
    ASSERT_TRUE(made.save(path)) << path.toStdString();
    return;
  }
  // A file that cannot be read gives a null image, which stays null through the conversion and is
  // reported by the next line.
  const QImage stored = QImage(path).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(stored.isNull()) << "missing " << path.toStdString();
  // Equal sizes must be settled first, because the loops below read both images at the same
  // coordinates.
  ASSERT_EQ(stored.size(), made.size()) << name.toStdString();
  // Counted rather than reported cell by cell, so a changed picture gives one failure with the
  // number of differing cells.
  int differing = 0;
  for (int y = 0; y < made.height(); ++y) {
    for (int x = 0; x < made.width(); ++x) differing += stored.pixel(x, y) != made.pixel(x, y) ? 1 : 0;
  }
  EXPECT_EQ(differing, 0) << name.toStdString();
}

TEST(HeroPictures, DawnAtFixedTimes) {
  for (const float t : {0.0f, 2.5f, 4.75f, 7.2f, 8.8f}) {
    PixelGrid grid(190, 58);
    scenes::dawn::render(grid, t);
    // The name carries the time in hundredths, so 4.75 s is dawn-475. Changing a time therefore
    // asks for a different stored file, and two times within the same hundredth would share one.
    check(QStringLiteral("dawn-%1").arg(static_cast<int>(t * 100)), grid);
  }
}

TEST(HeroPictures, CarouselInEachModeOnBothPages) {
  const Scene dawn{Kind::Dawn};
  // The shots are filled in by hand, without a Director, so no clock or mode change affects the
  // pictures. The slide change is caught partway, with the outgoing scene at progress 0.45.
  const struct {
    const char* name;
    Shot shot;
  } shots[] = {
      {"slides", {.current = {.scene = dawn, .time = 6}}},
      {"slide-change",
       {.current = {.scene = dawn, .time = 0.4f}, .outgoing = Take{.scene = dawn, .time = 9.5f, .progress = 0.45f}}},
      {"reveal", {.current = {.scene = dawn, .time = 2}, .reveal = 0.45f}},
      {"still-dimmed", {.current = {.scene = dawn, .time = 3}, .dimmed = true}},
  };
  const struct {
    const char* tone;
    raster::Rgb page;
  } pages[] = {{"dark", {0.067f, 0.071f, 0.09f}}, {"light", {0.957f, 0.953f, 0.941f}}};
  for (const auto& page : pages) {
    for (const auto& s : shots) {
      const Picture made = picture(s.shot, 1280, 448, page.page, false);
      // Four shots on two pages make eight files, such as carousel-reveal-dark.
      check(QStringLiteral("carousel-%1-%2").arg(QLatin1String(s.name), QLatin1String(page.tone)), made.grid);
    }
  }
}

TEST(HeroPictures, EveryOtherSceneAtFixedTimes) {
  const struct {
    const char* name;
    Scene scene;
    std::vector<float> times;
    float level;
  } scenes[] = {
      {"hearth", Scene{Kind::Hearth, 0}, {0.0f, 3.0f}, 0},
      {"hearth-glow", Scene{Kind::Hearth, 1}, {3.0f}, 1},
      {"hearth-well", Scene{Kind::Hearth, 2}, {3.0f}, 0.5f},
      {"hearth-lamp", Scene{Kind::Hearth, 3}, {3.0f}, 0},
      {"portal", Scene{Kind::Portal}, {0.5f, 1.0f, 1.6f, 4.6f}, 0},
      {"redstone", Scene{Kind::Redstone}, {0.5f, 1.4f, 3.4f}, 0},
      {"caves", Scene{Kind::Caves}, {0.5f, 3.0f, 9.0f}, 0},
  };
  for (const auto& s : scenes) {
    for (const float t : s.times) {
      PixelGrid grid(190, 58);
      // Drawn straight into the grid, without the finishing that picture adds; the loop further
      // down covers that.
      scenes::scene::render(s.scene, grid, t, s.level);
      check(QStringLiteral("%1-%2").arg(QLatin1String(s.name)).arg(static_cast<int>(t * 100)), grid);
    }
  }
  // On both pages, as the carousel finishes them.
  const struct {
    const char* tone;
    raster::Rgb page;
  } pages[] = {{"dark", {0.067f, 0.071f, 0.09f}}, {"light", {0.957f, 0.953f, 0.941f}}};
  for (const auto& page : pages) {
    // Dawn is absent because the carousel test above already draws it on both pages.
    for (const Kind kind : {Kind::Caves, Kind::Redstone, Kind::Portal, Kind::Hearth}) {
      const Scene scene{kind};
      const Shot shot{.current = {.scene = scene, .time = scenes::scene::still_time(scene)}};
      const Picture made = picture(shot, 1280, 448, page.page, false);
      // The name holds the numeric value of Kind, so reordering that enum makes the test look for
      // different files.
      check(QStringLiteral("carousel-scene%1-%2").arg(static_cast<int>(kind)).arg(QLatin1String(page.tone)), made.grid);
    }
  }
}

TEST(HeroPictures, TranslucentPageLeavesFadedCellsUnpainted) {
  // Pure white packs to 0xFFFFFF, the value the checks below look for as a fully faded cell.
  const raster::Rgb page{1, 1, 1};
  const Shot shot{.current = {.scene = Scene{Kind::Dawn}, .time = 6}};
  const Picture opaque = picture(shot, 640, 300, page, false);
  // Only the last argument differs from the opaque picture, so a difference in the rectangles
  // comes from the page being translucent.
  const Picture clear = picture(shot, 640, 300, page, true);
  const auto drawn = painted_rects(clear);
  EXPECT_LT(drawn.size(), painted_rects(opaque).size());
  // The first row of the bottom fade band.
  const std::size_t fade_top = clear.grid.height - clear.dissolve.bottom;
  for (const raster::Rect& r : drawn) {
    EXPECT_FALSE(r.colour == 0xFFFFFFu && r.row >= fade_top) << r.row << "," << r.col;
  }
  // The last row faded entirely into the page.
  for (std::size_t x = 0; x < opaque.grid.width; ++x)
    EXPECT_EQ(raster::pack(opaque.grid.at(x, opaque.grid.height - 1)), 0xFFFFFFu);
}

}  // namespace
}  // namespace tervane_ui::hero::hero_carousel
