/*
 * Checks the jump form's rules twice over: by calling the free functions on a view, and by
 * clicking and typing in a real panel. The fixture supplies the view and records the commands it
 * sends, which sent<>() reads back by type. Most checks look at the seed form, the camera and the
 * dimension after a call, since that is where the code keeps its results. The widget and bookmark
 * tests also need a window, as visibility and dialogs depend on one.
 */
#include "tervane_ui/world_explorer/coordinates.hpp"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/world_explorer/annotations.hpp"
#include "tervane_ui/world_explorer/edit.hpp"
#include "tervane_ui/world_explorer/marks_test_support.hpp"
#include "tervane_ui/world_explorer/panel.hpp"
#include "tervane_ui/world_explorer/seed.hpp"

// NOLINTBEGIN(bugprone-unchecked-optional-access): the tests assert the optionals they read.
namespace tervane_ui::world_explorer::coordinates_test {
namespace {

using marks_testing::dimension_of;
using tervane_plugin_api::map::MapObjectKind;

// Each test starts with a seed form in place; without one, jump() and jump_texts_changed() return
// at once and nothing could be observed.
class CoordinatesTest : public marks_testing::MarksFixture {
 protected:
  CoordinatesTest() { ensure_form(view); }

  // Takes the same way into the seed form as an edit in the inputs, without needing a widget.
  void type(std::string x, std::string z) { jump_texts_changed(view, std::move(x), std::move(z)); }
};

// 2.5 goes down to 2 and 3.5 up to 4, both to the even neighbour, and -0.3 keeps its sign as "-0".
TEST(CursorText, PrintsWholeNumbersWithHalvesToEven) {
  EXPECT_EQ(cursor_text({-0.3, 2.5}), "X -0  Z 2");
  EXPECT_EQ(cursor_text({3.5, -1234.6}), "X 4  Z -1235");
}

// The rows cover blanks, both signs, an exponent, the border itself and one past it, and texts
// that are empty, not finite or only partly a number.
TEST_F(CoordinatesTest, AJumpMovesTheCameraOnlyForTwoNumbersInsideTheBorder) {
  struct Case {
    std::string x;
    std::string z;
    bool moves;
    double to_x = 0;
    double to_z = 0;
  };
  const std::vector<Case> cases = {
      {" 120 ", "\t-45 ", true, 120, -45},
      {"29900000", "-29900000", true, 29'900'000, -29'900'000},
      {"29900001", "0", false},
      {"1e7", "+2.5", true, 10'000'000, 2.5},
      {"", "5", false},
      {"5", "abc", false},
      {"5", "12px", false},
      {"inf", "0", false},
      {"nan", "0", false},
      {"0x10", "0", false},
  };
  // The last row has to be a refused one, because the checks after the loop start from the mark it
  // leaves.
  for (const auto& c : cases) {
    // A fresh camera for each row, so a refused jump can be recognised by the camera still being
    // at 0, 0.
    view.camera = Camera{};
    open_jump(view);
    type(c.x, c.z);
    jump(view);
    const auto& form = *view.seed_form;
    EXPECT_EQ(form.coordinates_invalid, !c.moves) << c.x << " " << c.z;
    EXPECT_EQ(form.jump_open, !c.moves) << c.x;
    EXPECT_EQ(view.camera.x, c.moves ? c.to_x : 0) << c.x;
    EXPECT_EQ(view.camera.z, c.moves ? c.to_z : 0) << c.x;
    EXPECT_EQ(view.camera.scale, Camera{}.scale);
  }
  // Changing the texts clears the mark, unless they are back to the attempt's.
  ASSERT_TRUE(view.seed_form->coordinates_invalid);
  // The same pair as the failed attempt, so the mark stays.
  type("0x10", "0");
  EXPECT_TRUE(view.seed_form->coordinates_invalid);
  // Still not a number, but different from the attempt, and that alone clears the mark.
  type("0x1", "0");
  EXPECT_FALSE(view.seed_form->coordinates_invalid);
  EXPECT_TRUE(view.seed_form->jump_open);
  close_jump(view);
  EXPECT_FALSE(view.seed_form->jump_open);
  EXPECT_EQ(view.seed_form->x_text, "0x1");  // the texts stay
}

// Into the Nether: -100 / 8 = -12.5 floors to -13 and 7 / 8 = 0.875 to 0. Back out: 12.5 x 8 = 100
// and -0.1 x 8 = -0.8 floors to -1.
TEST_F(CoordinatesTest, PortalCoordinatesAreFlooredIntoTheOtherDimension) {
  type("-100", "7");
  auto target = portal_target(view);
  ASSERT_TRUE(target.has_value());
  EXPECT_EQ(target->dimension, dimension_of(Dimension::Kind::Nether));
  EXPECT_EQ(portal_copy(*target), "-13 0");
  EXPECT_EQ(portal_line(*target), "Corresponding coordinates X -13  Z 0");

  view.world->dimension = dimension_of(Dimension::Kind::Nether);
  type("12.5", "-0.1");
  target = portal_target(view);
  ASSERT_TRUE(target.has_value());
  EXPECT_EQ(portal_copy(*target), "100 -1");
  type("1e300", "0");  // no limit applies, and the result saturates
  EXPECT_EQ(portal_target(view)->x, std::numeric_limits<std::int64_t>::max());

  // The texts are valid again here, so the missing target in the End and in a custom dimension is
  // due to the dimension alone.
  type("1", "1");
  view.world->dimension = dimension_of(Dimension::Kind::End);
  EXPECT_FALSE(portal_target(view).has_value());
  view.world->dimension = Dimension{.kind = Dimension::Kind::Custom, .custom = "mod:sky"};
  EXPECT_FALSE(portal_target(view).has_value());
  view.world->dimension = {};
  type("1", "");
  EXPECT_FALSE(portal_target(view).has_value());
}

// The camera lands on the converted point, not on the typed one, and the form closes.
TEST_F(CoordinatesTest, GoingThroughFromTheOverworldShowsTheNetherThere) {
  open_jump(view);
  type("-100", "7");
  go_portal_target(view);
  EXPECT_EQ(view.world->dimension, dimension_of(Dimension::Kind::Nether));
  EXPECT_EQ(view.camera.x, -13);
  EXPECT_EQ(view.camera.z, 0);
  EXPECT_FALSE(view.seed_form->jump_open);
  // The new dimension's overlays and annotations are asked for.
  const auto asked = sent<command::Annotations>();
  ASSERT_EQ(asked.size(), 1U);
  EXPECT_EQ(asked[0].world.dimension, dimension_of(Dimension::Kind::Nether));
}

// Runs the whole path: a click on the readout, typing, the copy button and Return. The window has
// to be shown, because isVisible() is false for a child of a hidden window.
TEST_F(CoordinatesTest, TheReadoutOpensTheFormAndItsKeysJumpAndCopy) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* panel = new MapPanel(view, &window);
  layout->addWidget(panel);
  window.resize(900, 600);
  window.show();
  view.hover = {-0.3, 3.5};
  // Setting a field of the view does not tell the panel by itself; the signal does.
  emit view.changed();
  EXPECT_EQ(panel->cursor_readout()->text().toStdString(), "X -0  Z 4");
  QTest::mouseClick(panel->cursor_readout(), Qt::LeftButton);
  EXPECT_TRUE(view.seed_form->jump_open);
  ASSERT_TRUE(panel->jump_form()->isVisible());
  // Simulated keys raise textEdited as real typing does, so the texts reach the seed form and the
  // portal row appears once both are numbers.
  QTest::keyClicks(panel->jump_form()->x_input(), "-100");
  QTest::keyClicks(panel->jump_form()->z_input(), "7");
  auto* copy = panel->jump_form()->findChild<key::KeyButton*>("map-jump-copy-portal");
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->isVisible());
  copy->spec().click();
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "-13 0");
  // Return jumps to the typed -100 in the current dimension; the portal target of -13 is used only
  // by the portal buttons.
  QTest::keyClick(panel->jump_form()->z_input(), Qt::Key_Return);
  EXPECT_FALSE(view.seed_form->jump_open);
  EXPECT_EQ(view.camera.x, -100);
  EXPECT_FALSE(panel->jump_form()->isVisible());
}

// Follows a bookmark from the selected object to the saved annotation, including the cases where
// there is no marker to make.
TEST_F(CoordinatesTest, ABookmarkPrefillsAMarkerFromTheSelectedObject) {
  MapObject waypoint;
  waypoint.world = view.world->world;
  waypoint.id = "xaero.waypoints:3";
  waypoint.raw_id = "3";
  waypoint.source = "tervane.world-explorer";
  // A route is placed by its first point, so the marker is expected at (255, 170). The object has
  // no colour, so the expected 255, 170, 0 is the default palette colour and has nothing to do
  // with the point.
  waypoint.kind.value = MapObjectKind::Route{.points = {{255, 170}, {0, 0}}};
  auto marker = bookmark_marker(view);
  EXPECT_FALSE(marker.has_value());  // nothing selected
  view.selected = waypoint;
  marker = bookmark_marker(view);
  ASSERT_TRUE(marker.has_value());
  EXPECT_EQ(marker->id, 0);
  EXPECT_EQ(marker->name, "3");  // no name: the raw id
  EXPECT_EQ(marker->color, (std::array<std::uint8_t, 3>{255, 170, 0}));
  EXPECT_EQ(marker->points, (std::vector<MapPoint>{{255, 170}}));
  EXPECT_EQ(marker->linked_source, "tervane.world-explorer");
  EXPECT_EQ(marker->linked_raw_id, "3");
  // A route without points has no position, so there is nothing to bookmark.
  view.selected->kind.value = MapObjectKind::Route{};
  EXPECT_FALSE(bookmark_marker(view).has_value());

  QWidget window;
  // Created before the bookmark is opened, since the dialog is then looked up in this overlay.
  auto* root = new kit::OverlayRoot(&window);
  view.selected->kind.value = MapObjectKind::Point{.position = {1, 2}, .icon = {}};
  view.selected->name = "Home";
  view.selected->color = tervane_plugin_api::map::Rgb{0x55, 0xFF, 0x55};
  bookmark_selected(view, &window);
  auto* dialog = qobject_cast<EditDialog*>(root->dialog());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->form().controls[0].second.text, "Home");
  EXPECT_EQ(dialog->form().controls[1].second.text, "10");
  // Confirming unchanged must save the prefilled marker: the id is still 0, and the link and
  // position have survived the dialog.
  dialog->confirm();
  const auto saved = sent<command::SaveAnnotation>();
  ASSERT_EQ(saved.size(), 1U);
  EXPECT_EQ(saved[0].annotation.id, 0);
  EXPECT_EQ(saved[0].annotation.linked_raw_id, "3");
  EXPECT_EQ(saved[0].annotation.points, (std::vector<MapPoint>{{1, 2}}));
}

}  // namespace
}  // namespace tervane_ui::world_explorer::coordinates_test
// NOLINTEND(bugprone-unchecked-optional-access)
