/*
 * Drives the map area with synthetic Qt events and checks the resulting camera, then optionally
 * saves pictures of a whole map window fed by a fake back end. The first test is one running
 * sequence: each expected value builds on the scale and centre left by the steps before it.
 */
#include "tervane_ui/world_explorer/map_area.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "tervane_testkit/fake_map_backend.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/test_tone.hpp"
#include "tervane_ui/theme/look.hpp"
#include "tervane_ui/theme/qt_theme.hpp"
#include "tervane_ui/theme/tokens.hpp"
#include "tervane_ui/world_explorer/map_view.hpp"
#include "tervane_ui/world_explorer/window.hpp"

namespace tervane_ui::world_explorer::map_area_test {
namespace {

using Backend = tervane_testkit::FakeMapBackend<Command, Event>;

// Finds no variable at all, so the machine's environment cannot change the view under test.
EnvLookup unset_env() {
  return [](const char*) { return std::optional<std::string>(); };
}

TEST(MapArea, ForwardsSizeKeysWheelAndDrags) {
  testing::test_app();
  MapView view({}, unset_env());
  MapArea area(view);
  area.resize(640, 400);
  area.show();
  // Lets the shown widget get its resize event, which is what gives the view its viewport.
  QCoreApplication::processEvents();
  EXPECT_EQ(view.viewport, (Viewport{640, 400}));

  area.setFocus();
  QTest::keyClick(&area, Qt::Key_Plus);
  EXPECT_DOUBLE_EQ(view.camera.scale, 3.2);
  QTest::keyClick(&area, Qt::Key_Right);
  // The key moves 32 pixels, and scale is blocks per pixel: 32 * 3.2 = 102.4 blocks.
  EXPECT_DOUBLE_EQ(view.camera.x, 32 * 3.2);

  QTest::mousePress(&area, Qt::LeftButton, {}, QPoint(300, 200));
  // Built by hand to hold the left button in `buttons()` with no `button()`, the form of a move
  // during a drag.
  QMouseEvent drag(QEvent::MouseMove, QPointF(280, 200), QPointF(280, 200), area.mapToGlobal(QPointF(280, 200)),
                   Qt::NoButton, Qt::LeftButton, {});
  QApplication::sendEvent(&area, &drag);
  QTest::mouseRelease(&area, Qt::LeftButton, {}, QPoint(280, 200));
  // Dragging 20 pixels left moves the centre 64 blocks right, from 102.4 to 166.4.
  EXPECT_DOUBLE_EQ(view.camera.x, 32 * 3.2 + 20 * 3.2);

  QWheelEvent wheel(QPointF(320, 200), area.mapToGlobal(QPointF(320, 200)), QPoint(), QPoint(0, 120), Qt::NoButton,
                    {}, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&area, &wheel);
  // The 120 step arrives as 16 pixels, and 0.01 for each gives the exponent: about 2.727.
  EXPECT_NEAR(view.camera.scale, 3.2 * std::exp(-0.16), 1e-9);  // one line up zooms in
}

// Writes the map window with tiles, placeholders and grids in both tones when
// TERVANE_MAP_REVIEW names a folder (a development aid: the pictures stay out of the repository).
TEST(MapAreaReview, WritesTheMapInBothTones) {
  const char* folder = std::getenv("TERVANE_MAP_REVIEW");
  if (folder == nullptr) GTEST_SKIP() << "TERVANE_MAP_REVIEW names no folder";
  testing::test_app();
  const std::filesystem::path out(folder);
  std::filesystem::create_directories(out);
  for (auto tone : {theme::spec::Tone::Light, theme::spec::Tone::Dark}) {
    testing::use_tone(tone);

    auto [connection, ends] = make_connection();
    auto events = connection.events;
    Backend backend(std::move(ends.commands), std::move(ends.events));
    MapHandoff handoff;
    handoff.scale = 1.5;
    handoff.centre_x = 300;
    handoff.centre_z = 100;
    handoff.chunk_grid = true;
    handoff.region_lines = true;
    MapWindow window(handoff, std::move(connection));
    window.resize(1280, 800);
    window.show();
    QCoreApplication::processEvents();

    WorldContext world;
    world.world = WorldId{WorldId::Save{"game", "w"}};
    backend.send(event::Catalog{event::CatalogAnswer{
        {WorldMapContext{.context = world, .name = "w", .spawn = {}, .xaero_suggestion = {}}},
        MapProviders{.base_maps = {{"p", tervane_plugin_api::map::BaseMapInfo{
                                             .id = "seed", .title = "t", .dimensions = {}, .levels = {}}}},
                     .overlays = {}}}});
    // The catalogue reaches the view through the event loop, and without a world there would be no
    // tile requests to answer.
    ASSERT_TRUE(testing::pump_until([&] { return window.view().world.has_value(); }));
    // Answer every request but a few: terrain-like tiles, two failures, the rest left pending.
    for (int round = 0; round < 4; ++round) {
      backend.pump();
      for (const auto& tile : backend.seen_of<command::Tile>()) {
        const auto& key = tile.request.key;
        // Skips keys already settled, so that a later round does not answer a tile twice.
        if (window.view().loaded.contains(key) || window.view().failures.contains(key)) continue;
        // Fails tile (1, 4), whose sum is 5, but no tile in column 0 or to its left.
        if ((key.x + key.z) % 5 == 0 && key.x > 0) {
          // Handed straight to the view, with the generation of the request it answers.
          window.view().event(event::Tile{key, tile.generation,
                                          std::unexpected(MapFailure{.kind = MapFailure::Kind::Failed, .message = "x"})});
          continue;
        }
        std::vector<std::uint8_t> rgba(262'144);
        for (int y = 0; y < 256; ++y) {
          for (int x = 0; x < 256; ++x) {
            // World coordinates, not tile ones, keep the pattern continuous across tile seams.
            const double bx = key.x * 256.0 + x;
            const double bz = key.z * 256.0 + y;
            const double h = std::sin(bx / 37) + std::cos(bz / 29) + std::sin((bx + bz) / 83);
            auto* p = rgba.data() + (y * 256 + x) * 4;
            const bool water = h < -0.6;
            // Land has h from -0.6 to 3, so red runs from 72 to 180 and green from 125 to 215: the
            // casts cannot overflow.
            p[0] = static_cast<std::uint8_t>(water ? 50 : 90 + 30 * h);
            p[1] = static_cast<std::uint8_t>(water ? 90 : 140 + 25 * h);
            p[2] = static_cast<std::uint8_t>(water ? 200 : 60 + 10 * h);
            p[3] = 255;
          }
        }
        window.view().event(event::Tile{
            key, tile.generation,
            TileReply{TileReply::Image{tervane_plugin_api::map::ImageData{.width = 256, .height = 256, .rgba = rgba}}}});
        // Ends only this round's pass over the requests; a later round may still add an image
        // before it stops again.
        if (window.view().loaded.size() > 30) break;
      }
    }
    QCoreApplication::processEvents();
    const std::string name = tone == theme::spec::Tone::Dark ? "map-dark.png" : "map-light.png";
    ASSERT_TRUE(window.grab().save(QString::fromStdString((out / name).string()), "PNG"));
  }
}

}  // namespace
}  // namespace tervane_ui::world_explorer::map_area_test
