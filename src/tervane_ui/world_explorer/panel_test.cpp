/*
 * Tests of the framed map that drive real widgets over a MapView whose state is mostly set by
 * hand. A typical test fills the view's fields, shows a MapPanel or MapArea, lets Qt lay it out,
 * then sends input or emits changed and looks widgets up by object name. The results are read from
 * the view (drag, camera scale, layers, failures, paint counter) as well as from the widgets. The
 * last test also connects a fake back end and writes pictures, and it skips itself unless an
 * environment variable is set.
 */
#include "tervane_ui/world_explorer/panel.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "tervane_testkit/fake_map_backend.hpp"
#include "tervane_ui/controls/fader.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/test_tone.hpp"
#include "tervane_ui/theme/look.hpp"
#include "tervane_ui/theme/qt_theme.hpp"
#include "tervane_ui/theme/tokens.hpp"
#include "tervane_ui/world_explorer/map_area.hpp"
#include "tervane_ui/world_explorer/map_view.hpp"

namespace tervane_ui::world_explorer::panel_test {
namespace {

using tervane_plugin_api::map::BaseMapInfo;
using tervane_plugin_api::map::MapIcon;
using Backend = tervane_testkit::FakeMapBackend<Command, Event>;

// An environment lookup that finds nothing, so variables set on the machine running the tests
// cannot change how a MapView behaves.
EnvLookup unset() {
  return [](const char*) { return std::optional<std::string>(); };
}

// The one world the tests share. Failure keys are built from this id with an empty dimension,
// which is also what seeded_world gives the view.
const WorldId world_id{WorldId::Save{"game", "w"}};

WorldContext seeded_world() {
  return WorldContext{.seed = 7, .world = world_id, .links = {}, .game_version = "1.21", .dimension = {},
                      .data_version = {}};
}

// The id also ends up in widget names: "structure.village" gives the row
// "map-layer-row-structure.village" and the fader "map-layer-structure.village". The title may be
// a text id or plain text, such as "Layer 0".
OverlayInfo overlay(std::string id, std::string title, std::string group, std::optional<MapIcon> icon = {},
                    bool estimated = false) {
  OverlayInfo info;
  info.id = std::move(id);
  info.title = std::move(title);
  info.group = std::move(group);
  info.icon = icon;
  info.estimated = estimated;
  return info;
}

// Searches all descendants, hidden ones included, and returns null when none of type W has the
// name. Labels such as "map-layer-unsupported" can occur in more than one row, so those lookups
// start from the row and not from the panel.
template <class W>
W* named(QWidget& root, const char* name) {
  return root.findChild<W*>(QString::fromUtf8(name));
}

// Sends one upward wheel step (120 units) to the middle of the target. Qt offers a wheel event
// that a widget ignores to its parent next, so this also shows whether a box lets the turn
// through.
void wheel_over(QWidget* target) {
  const QPointF at(target->width() / 2.0, target->height() / 2.0);
  QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, {}, Qt::NoScrollPhase,
                    false);
  QApplication::sendEvent(target, &wheel);
}

// Runs posted events, the deferred deletions of rebuilt popover content among them.
void settle() {
  QCoreApplication::processEvents();
  // With no event loop running, processEvents leaves deferred deletions waiting. Without this call
  // a lookup by name could still find the replaced content.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class MapPanelTest : public ::testing::Test {
 protected:
  // The expected texts are English, so the language is set before any widget is built; the
  // destructor then sets Simplified Chinese for whatever test runs next.
  MapPanelTest() {
    testing::test_app();
    i18n::apply_language(i18n::Language::English);
  }
  ~MapPanelTest() override { i18n::apply_language(i18n::Language::SimplifiedChinese); }
};

// An empty viewport must stop the canvas from drawing even when a paint is forced, as grab does.
TEST_F(MapPanelTest, NothingIsPaintedOnTheMapBeforeItsSizeIsKnown) {
  MapView view({}, unset());
  MapArea area(view);
  area.resize(200, 100);
  area.show();
  QCoreApplication::processEvents();
  (void)area.grab();
  // Requiring at least one paint first proves that the counter moves at all; without it the
  // equality at the end would also hold for a map that never paints.
  const auto painted = view.stats->get(Counter::CanvasPaints);
  EXPECT_GE(painted, 1u);
  view.viewport = Viewport{};  // as before the first layout
  (void)area.grab();
  EXPECT_EQ(view.stats->get(Counter::CanvasPaints), painted);
}

TEST_F(MapPanelTest, TheGpuPathWithoutAFrameDrawsNoTiles) {
  // Answers for TERVANE_MAP_BACKEND alone and reports every other variable as unset, so the
  // backend choice is the one thing that differs from the other tests.
  MapView view({}, [](const char* name) {
    return std::string_view(name) == "TERVANE_MAP_BACKEND" ? std::optional<std::string>("gl") : std::nullopt;
  });
  MapArea area(view);
  area.resize(200, 100);
  area.show();
  (void)area.grab();
  // The grab forces a paint, yet the canvas counter stays at zero: the area does not fall back to
  // canvas drawing while the GPU path has no frame.
  EXPECT_EQ(view.stats->get(Counter::CanvasPaints), 0u);
}

TEST_F(MapPanelTest, ToolbarsAndTheStatusAreaKeepPressesAndWheelsFromTheMap) {
  MapView view({}, unset());
  view.providers.base_maps = {{"p", BaseMapInfo{.id = "seed", .title = "map-base-seed", .dimensions = {}, .levels = {}}}};
  MapPanel panel(view);
  panel.resize(800, 500);
  panel.show();
  QCoreApplication::processEvents();
  // Read after the first layout, so a later difference can only come from the wheel turns below.
  const double scale = view.camera.scale;
  auto* popover = panel.layers_popover();
  panel.toggle_layers();
  ASSERT_TRUE(popover->isVisible());
  // The popover is in the list with the four corner boxes and has to be open by now, since a
  // hidden widget is not found by childAt.
  for (auto* box : {named<QWidget>(panel, "map-toolbar-top-left"), named<QWidget>(panel, "map-toolbar-top-right"),
                    named<QWidget>(panel, "map-status"), named<QWidget>(panel, "map-toolbar-bottom-right"), popover}) {
    ASSERT_NE(box, nullptr);
    // What lies on top there is the box or something in it, never the map below.
    auto* hit = panel.childAt(box->geometry().topLeft() + QPoint(1, 1));
    EXPECT_TRUE(hit == box || box->isAncestorOf(hit)) << box->objectName().toStdString();
    // The events go to the box itself. If it ignored them, Qt would pass them on to its parents,
    // and a drag or a changed scale would show that.
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(1, 1));
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(1, 1));
    wheel_over(box);
    EXPECT_FALSE(view.drag) << box->objectName().toStdString();
    EXPECT_DOUBLE_EQ(view.camera.scale, scale) << box->objectName().toStdString();
  }
  // The map itself still takes both, and a press on it closes the popover.
  QTest::mousePress(panel.area(), Qt::LeftButton, {}, QPoint(400, 250));
  // The counterpart of the loop above: the same kinds of input do start a drag and change the
  // scale when they land on the map, so the earlier checks are not passing on dead input.
  EXPECT_TRUE(view.drag);
  EXPECT_FALSE(popover->isVisible());
  QTest::mouseRelease(panel.area(), Qt::LeftButton, {}, QPoint(400, 250));
  wheel_over(panel.area());
  EXPECT_NE(view.camera.scale, scale);
}

// A game page's map can be shorter than the layer list or a card: the popover still opens above
// its key inside the map, and the card keeps its title in sight.
TEST_F(MapPanelTest, OnAShortMapTheLayersFitAboveTheirKeyAndTheCardShowsItsTitle) {
  MapView view({}, unset());
  view.world = seeded_world();
  // Sixteen rows are meant to need more height than the 280 pixels of this panel leave, which
  // forces the popover to limit itself.
  for (int i = 0; i < 16; ++i) {
    std::string id = "structure.s";
    id += std::to_string(i);
    std::string title = "Layer ";
    title += std::to_string(i);
    view.objects.overlays.push_back({"p", overlay(id, title, "map-group-structures", MapIcon::Village)});
  }
  MapPanel panel(view);
  panel.resize(900, 280);
  panel.show();
  panel.toggle_layers();
  QCoreApplication::processEvents();
  panel.toggle_layers();
  panel.toggle_layers();  // drawn again at the size it had
  QCoreApplication::processEvents();
  auto* key = named<QWidget>(panel, "map-layers");
  ASSERT_NE(key, nullptr);
  // Geometry is relative to the parent, and the key sits inside a toolbar, so the key's top edge
  // is mapped to the panel before the two are compared. The popover has to lie between the panel's
  // top and that edge.
  const QRect popover = panel.layers_popover()->geometry();
  EXPECT_GE(popover.top(), 0);
  EXPECT_LE(popover.bottom(), key->mapTo(&panel, QPoint(0, 0)).y()) << popover.top() << " " << popover.height();

  panel.toggle_layers();
  MapObject home;
  home.id = "xaero.waypoints:home";
  home.raw_id = "home";
  home.name = "Home";
  home.label = "map-xaero-waypoint";
  home.source = "tervane.world-explorer";
  home.kind.value = tervane_plugin_api::map::MapObjectKind::Point{.position = {0, 0}, .icon = MapIcon::Spawn};
  // The selection is plain data in the view; the card appears once changed is emitted, not on the
  // assignment.
  view.selected = home;
  emit view.changed();
  QCoreApplication::processEvents();
  ASSERT_TRUE(panel.selection_card()->isVisible());
  EXPECT_GE(panel.selection_card()->geometry().top(), 0);
}

TEST_F(MapPanelTest, PopoversShowTheLayersAndTheMessagesOfTheView) {
  MapView view({}, unset());
  view.world = seeded_world();
  view.objects.overlays = {{"p", overlay("world.spawn", "map-world-spawn", "map-group-world", MapIcon::Spawn)},
                           {"p", overlay("structure.village", "map-structure-village", "map-group-structures",
                                         MapIcon::Village, true)}};
  // Marks the spawn layer as failed for the shown world. Only its row may carry the "Not
  // supported" label; the village row, which has no failure, carries the estimate label instead.
  view.objects.failed[ObjectKey{.overlay = "world.spawn", .world = world_id, .dimension = {}, .x = 0, .z = 0}] =
      "map-version-unsupported";
  MapPanel panel(view);
  panel.resize(900, 700);
  panel.show();
  panel.toggle_layers();
  QCoreApplication::processEvents();
  auto* row = named<QWidget>(panel, "map-layer-row-world.spawn");
  ASSERT_NE(row, nullptr);
  ASSERT_NE(named<QLabel>(*row, "map-layer-unsupported"), nullptr);
  EXPECT_EQ(named<QLabel>(*row, "map-layer-unsupported")->text(), "Not supported");
  auto* village = named<QWidget>(panel, "map-layer-row-structure.village");
  ASSERT_NE(village, nullptr);
  EXPECT_EQ(named<QLabel>(*village, "map-layer-unsupported"), nullptr);
  EXPECT_NE(named<QLabel>(*village, "map-layer-estimated"), nullptr);

  auto* fader = named<controls::Fader>(panel, "map-layer-structure.village");
  ASSERT_NE(fader, nullptr);
  EXPECT_TRUE(fader->spec().on);
  // Switching the fader off removes the layer from the view, and the rows are rebuilt from there.
  // The old fader pointer may be gone after settle, so the fader is looked up again by name.
  QTest::mouseClick(fader, Qt::LeftButton);
  settle();
  EXPECT_FALSE(view.objects.layers.contains("structure.village"));
  EXPECT_FALSE(named<controls::Fader>(panel, "map-layer-structure.village")->spec().on);

  panel.toggle_notices();
  settle();
  EXPECT_FALSE(panel.layers_popover()->isVisible());
  ASSERT_NE(named<QLabel>(panel, "map-notices-empty"), nullptr);
  EXPECT_EQ(named<QLabel>(panel, "map-notices-empty")->text(), "No messages.");
  EXPECT_FALSE(named<QWidget>(panel, "map-notices-dot")->isVisible());

  // One failed tile is enough to light the dot and to add a retry key whose label counts the
  // failures, here "Retry 1 failed tile".
  view.failures[TileKey{.plugin = "p", .map = "m", .world = world_id, .dimension = {}, .level = 0, .x = 0, .z = 0}] =
      MapFailure{.kind = MapFailure::Kind::Failed, .message = "x"};
  emit view.changed();
  settle();
  EXPECT_TRUE(named<QWidget>(panel, "map-notices-dot")->isVisible());
  auto* retry = named<key::KeyButton>(panel, "map-retry");
  ASSERT_NE(retry, nullptr);
  EXPECT_EQ(retry->spec().label_text, "Retry 1 failed tile");
  // Calls the key's own callback instead of simulating a mouse press; retrying has to empty the
  // view's failure list.
  retry->spec().click();
  settle();
  EXPECT_TRUE(view.failures.empty());
}

// Writes the framed map with tiles, the layers popover with a row that is not supported and the
// messages popover, in both tones, when TERVANE_MAP_REVIEW names a folder (a development aid:
// the pictures stay out of the repository).
TEST(MapPanelReview, WritesTheFramedMapAndItsPopoversInBothTones) {
  const char* folder = std::getenv("TERVANE_MAP_REVIEW");
  if (folder == nullptr) GTEST_SKIP() << "TERVANE_MAP_REVIEW names no folder";
  testing::test_app();
  i18n::apply_language(i18n::Language::English);
  const std::filesystem::path out(folder);
  std::filesystem::create_directories(out);
  for (auto tone : {theme::spec::Tone::Light, theme::spec::Tone::Dark}) {
    testing::use_tone(tone);

    auto [connection, ends] = make_connection();
    Backend backend(std::move(ends.commands), std::move(ends.events));
    MapView view({}, unset());
    view.camera = Camera{.x = 300, .z = 100, .scale = 1.5};
    view.chunk_grid = true;
    view.region_lines = true;
    MapPanel panel(view);
    panel.resize(1280, 800);
    panel.show();
    view.connect(std::move(connection));
    QCoreApplication::processEvents();

    auto world = seeded_world();
    backend.send(event::Catalog{event::CatalogAnswer{
        {WorldMapContext{.context = world, .name = "w", .spawn = {}, .xaero_suggestion = {}}},
        MapProviders{
            .base_maps = {{"p", BaseMapInfo{.id = "seed", .title = "map-base-seed", .dimensions = {}, .levels = {}}},
                          {"p", BaseMapInfo{.id = "save", .title = "map-base-save", .dimensions = {}, .levels = {}}}},
            .overlays = {}}}});
    // The catalogue travels over the connection and is not there at once, so the test waits until
    // the view has taken up a world before it answers tiles.
    ASSERT_TRUE(testing::pump_until([&] { return view.world.has_value(); }));
    // Twelve requests are in flight at a time: answer round by round; every fourth tile fails.
    for (int round = 0; round < 20; ++round) {
      // Collects the requests sent since the last round. With at most twelve in flight, twenty
      // rounds answer no more than 240 tiles.
      backend.pump();
      for (const auto& tile : backend.seen_of<command::Tile>()) {
        const auto& key = tile.request.key;
        // The list still holds requests from earlier rounds, so tiles that already have an image
        // or a failure are passed over.
        if (view.loaded.contains(key) || view.failures.contains(key)) continue;
        // The failing tiles form diagonals: x = 1, z = 3 fails because the sum is 4, while x = 2,
        // z = 3 gets an image. Negative sums such as -4 fail as well.
        if ((key.x + key.z) % 4 == 0) {
          view.event(event::Tile{key, tile.generation,
                                 std::unexpected(MapFailure{.kind = MapFailure::Kind::Failed, .message = "x"})});
          continue;
        }
        // Four bytes per pixel over 256 by 256 pixels means the loops write up to byte 262144, so
        // tile_bytes must be at least that large.
        std::vector<std::uint8_t> rgba(tervane_map_render::frame::tile_bytes);
        for (int y = 0; y < 256; ++y) {
          for (int x = 0; x < 256; ++x) {
            // The colour depends on the position in the world and not within the tile, so the
            // pattern runs on without seams across tile edges.
            const double bx = key.x * 256.0 + x;
            const double bz = key.z * 256.0 + y;
            const double h = std::sin(bx / 37) + std::cos(bz / 29) + std::sin((bx + bz) / 83);
            auto* p = rgba.data() + (y * 256 + x) * 4;
            // The height lies between -3 and 3. Land starts at -0.6, which gives 72, 125, 54, and
            // ends at 3 with 180, 215, 90, so each channel fits a byte before the cast.
            const bool water = h < -0.6;
            p[0] = static_cast<std::uint8_t>(water ? 50 : 90 + 30 * h);
            p[1] = static_cast<std::uint8_t>(water ? 90 : 140 + 25 * h);
            p[2] = static_cast<std::uint8_t>(water ? 200 : 60 + 10 * h);
            p[3] = 255;
          }
        }
        view.event(event::Tile{
            key, tile.generation,
            TileReply{TileReply::Image{tervane_plugin_api::map::ImageData{.width = 256, .height = 256, .rgba = rgba}}}});
      }
    }
    // The catalogue above listed no overlays; these go straight into the view. The last one has
    // neither a group nor an icon, so the pictures also show such a row.
    view.objects.overlays = {
        {"p", overlay("world.spawn", "map-world-spawn", "map-group-world", MapIcon::Spawn)},
        {"p", overlay("world.slime", "map-world-slime", "map-group-world", MapIcon::SlimeChunk)},
        {"p", overlay("structure.village", "map-structure-village", "map-group-structures", MapIcon::Village, true)},
        {"p", overlay("structure.stronghold", "map-structure-stronghold", "map-group-structures",
                      MapIcon::Stronghold)},
        {"p", overlay("structure.fortress", "map-structure-fortress", "map-group-structures", MapIcon::Fortress)},
        {"p", overlay("mine.plugin", "A plug-in's own layer", "")}};
    view.objects.failed[ObjectKey{.overlay = "world.spawn", .world = world_id, .dimension = {}, .x = 0, .z = 0}] =
        "map-version-unsupported";
    emit view.changed();
    QCoreApplication::processEvents();
    const std::string stem = tone == theme::spec::Tone::Dark ? "dark" : "light";
    // Events run before the grab so that a popover just opened is laid out in the picture. A
    // failed write returns from this lambda alone, and the remaining pictures are still attempted.
    const auto save = [&](const std::string& name) {
      QCoreApplication::processEvents();
      std::string file = name;
      file += "-";
      file += stem;
      file += ".png";
      ASSERT_TRUE(panel.grab().save(QString::fromStdString((out / file).string()), "PNG"));
    };
    save("map-framed");
    panel.toggle_layers();
    save("map-layers");
    panel.toggle_notices();
    save("map-messages");
    kit::use_context(nullptr);
  }
  // This test does not use the fixture, so it sets the language back itself.
  i18n::apply_language(i18n::Language::SimplifiedChinese);
}

}  // namespace
}  // namespace tervane_ui::world_explorer::panel_test
