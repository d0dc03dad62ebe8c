/*
 * Renders the map screen in several prepared states and saves each as a PNG, once in the light
 * tone and once in the dark. Each pass builds a fresh window and view, fills the view's public
 * state by hand with two worlds and two marks, then steps through four scenes. The scenes share
 * that one view, so each undoes what the one before left open. No picture is compared with
 * anything; the test checks that the files could be written.
 */
#include <gtest/gtest.h>

#include <QVBoxLayout>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/test_tone.hpp"
#include "tervane_ui/theme/look.hpp"
#include "tervane_ui/theme/qt_theme.hpp"
#include "tervane_ui/theme/tokens.hpp"
#include "tervane_ui/world_explorer/annotations.hpp"
#include "tervane_ui/world_explorer/coordinates.hpp"
#include "tervane_ui/world_explorer/map_view.hpp"
#include "tervane_ui/world_explorer/panel.hpp"
#include "tervane_ui/world_explorer/seed_bar.hpp"

namespace tervane_ui::world_explorer::marks_review_test {
namespace {

// Writes the seed bar over the map with the tools popover, a measured distance beside a
// selected route, the jump form and the Xaero link prompt, in both tones, when
// TERVANE_MAP_REVIEW names a folder (a development aid: the pictures stay out of the repository).
TEST(MapMarksReview, WritesTheToolsTheSeedBarTheJumpFormAndTheLinkPromptInBothTones) {
  const char* folder = std::getenv("TERVANE_MAP_REVIEW");
  // The skip comes before the language is changed, so an ordinary run leaves no state to restore.
  if (folder == nullptr) GTEST_SKIP() << "TERVANE_MAP_REVIEW names no folder";
  testing::test_app();
  i18n::apply_language(i18n::Language::English);
  const std::filesystem::path out(folder);
  std::filesystem::create_directories(out);
  for (auto tone : {theme::spec::Tone::Light, theme::spec::Tone::Dark}) {
    testing::use_tone(tone);

    QWidget window;
    window.resize(1280, 800);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    MapView view({}, [](const char*) { return std::optional<std::string>(); });
    view.camera = Camera{.x = 0, .z = 0, .scale = 1};
    // The world name and the route name carry markup, so the pictures reveal whether names are
    // drawn literally or interpreted as rich text.
    WorldContext shown{.seed = -4172144997902289642,
                       .world = WorldId{WorldId::Save{"game", "Survival <b>island</b>"}},
                       .links = {},
                       .game_version = "1.21.4",
                       .dimension = {},
                       .data_version = {}};
    view.world = shown;
    auto other = shown;
    other.world = WorldId{WorldId::Save{"game", "Creative"}};
    view.contexts = {WorldMapContext{.context = shown, .name = "Survival <b>island</b>", .spawn = {},
                                     .xaero_suggestion = "Survival <b>island</b>"},
                     WorldMapContext{.context = other, .name = "Creative", .spawn = {}, .xaero_suggestion = {}}};
    Annotation road;
    road.id = 4;
    road.world = shown.world;
    road.kind = AnnotationKind::Route;
    road.name = "Road to <i>the</i> village";
    road.color = {0x55, 0x55, 0xFF};
    road.points = {{-500, 120}, {-120, 40}, {180, 90}, {520, -60}};
    Annotation camp;
    camp.id = 5;
    camp.world = shown.world;
    camp.name = "Camp";
    camp.color = {0xFF, 0x55, 0x55};
    camp.points = {{-200, -150}};
    view.annotations = {road, camp};

    layout->addWidget(new SeedBar(view, &window));
    auto* panel = new MapPanel(view, &window);
    layout->addWidget(panel, 1);
    new kit::OverlayRoot(&window);
    window.show();
    // The panel's size is read after show(), once the window's layout has been applied to it.
    view.layout({0, 0, static_cast<double>(panel->width()), static_cast<double>(panel->height())});
    const std::string stem = tone == theme::spec::Tone::Dark ? "dark" : "light";
    // The scenes write fields directly, so the widgets hear of it through changed(). The second
    // processEvents() handles what the first one posted. The name gets the tone appended, as in
    // map-tools-dark.png. A failed ASSERT_TRUE leaves this lambda alone, and the following scenes
    // still run.
    const auto save = [&](const std::string& name) {
      emit view.changed();
      QCoreApplication::processEvents();
      QCoreApplication::processEvents();
      std::string file = name;
      file += "-" + stem + ".png";
      ASSERT_TRUE(window.grab().save(QString::fromStdString((out / file).string()), "PNG"));
    };

    draw_route(view);
    view.tools.route_points = {{-300, -300}, {-100, -250}, {60, -320}};
    panel->toggle_tools();
    save("map-tools");
    // Closes the popover again so that it does not cover the next picture.
    panel->toggle_tools();

    // Drops the half-drawn route before measuring starts.
    view.tools = Tools{};
    measure(view);
    // The two clicks fall on the road's second and third points, 300 apart in x and 50 in z, so
    // the measured distance is about 304.
    map_annotation_click(view, {-120, 40}, &window);
    map_annotation_click(view, {180, 90}, &window);
    // front() needs a non-empty list, so the marks above have to stay inside the view area.
    view.selected = annotation_objects(view, view.view_area()).front();
    save("map-measure");

    view.selected.reset();
    view.seed_form->seed_error = "map-seed-save-failed";
    open_jump(view);
    jump_texts_changed(view, "-100", "7");
    save("map-seed-bar");

    view.seed_form->seed_error.reset();
    close_jump(view);
    panel->toggle_notices();
    save("map-xaero-link");
    // Cleared while this pass's window and view still exist; both are destroyed at the closing
    // brace.
    kit::use_context(nullptr);
  }
  i18n::apply_language(i18n::Language::SimplifiedChinese);
}

}  // namespace
}  // namespace tervane_ui::world_explorer::marks_review_test
