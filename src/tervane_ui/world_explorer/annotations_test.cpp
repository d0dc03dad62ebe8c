/*
 * Drives the annotation tools from key press to stored mark. A tool key sets a mode in the view,
 * map clicks feed it points, and the dialog's confirm turns name, colour and points into a save
 * command. The view then counts as pending until an annotations event marked as the save's answer
 * is delivered. The tests read outgoing commands and deliver events by hand, so they can place a
 * world switch, an unrelated list or a failure between the two.
 */
#include "tervane_ui/world_explorer/annotations.hpp"

#include <QCoreApplication>
#include <QVBoxLayout>
#include <QWidget>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/world_explorer/edit.hpp"
#include "tervane_ui/world_explorer/marks_test_support.hpp"
#include "tervane_ui/world_explorer/panel.hpp"
#include "tervane_ui/world_explorer/select.hpp"
#include "tervane_ui/world_explorer/view_controls.hpp"

// NOLINTBEGIN(bugprone-unchecked-optional-access): the tests assert the optionals they read.
namespace tervane_ui::world_explorer::annotations_test {
namespace {

namespace plugin = tervane_plugin_api::plugin;
using marks_testing::save_world;
using tervane_plugin_api::map::MapObjectKind;

// Builds an annotation as it would come back from storage, in the world and dimension of the given
// context. The colour is palette entry 9, and no link to another source is set, so tests that need
// a link add it themselves.
Annotation stored(std::int64_t id, AnnotationKind kind, std::vector<MapPoint> points, const WorldContext& world) {
  Annotation a;
  a.id = id;
  a.world = world.world;
  a.dimension = world.dimension;
  a.kind = kind;
  a.name = "mark " + std::to_string(id);
  a.color = {0x55, 0x55, 0xFF};
  a.points = std::move(points);
  return a;
}

// Gives each test a window with an overlay root, which is where the dialogs and the delete alert
// are looked up.
class AnnotationsTest : public marks_testing::MarksFixture {
 protected:
  AnnotationsTest() {
    window.resize(900, 700);
    root = new kit::OverlayRoot(&window);
  }

  // Null when no dialog is open or when the open one is of another type. It looks the dialog up
  // afresh each time, because an answered save closes it.
  EditDialog* dialog() const { return qobject_cast<EditDialog*>(root->dialog()); }

  QWidget window;
  kit::OverlayRoot* root = nullptr;
};

// Covers the route tool from the first click to the sent command, and that switching on one tool
// switches off the other.
TEST_F(AnnotationsTest, ToolKeysSwitchEachOtherOffAndFinishRouteNeedsTwoPoints) {
  add_marker(view);
  EXPECT_TRUE(view.tools.adding_marker);
  draw_route(view);
  EXPECT_TRUE(view.tools.drawing_route);
  EXPECT_FALSE(view.tools.adding_marker);
  EXPECT_FALSE(finish_route_shown(view));
  // One point is not yet a route, so the finish key appears only with the second click.
  map_annotation_click(view, {1, 2}, &window);
  EXPECT_FALSE(finish_route_shown(view));
  map_annotation_click(view, {4, 6}, &window);
  EXPECT_TRUE(finish_route_shown(view));
  EXPECT_EQ(view.routes().back().rgb, (std::array<std::uint8_t, 3>{255, 170, 0}));  // drawn while drawing

  // Finishing empties the tool's points before the dialog is answered. The saved route must
  // therefore come from the points handed to the dialog, not from the tool.
  finish_route(view, &window);
  EXPECT_FALSE(view.tools.drawing_route);
  EXPECT_TRUE(view.tools.route_points.empty());
  ASSERT_NE(dialog(), nullptr);
  // Control 0 is the name and control 1 the colour, in the order annotation_fields gives them. The
  // colour is left alone here, so the default orange is saved.
  dialog()->form().controls[0].second.text = "Road";
  dialog()->confirm();
  const auto saved = sent<command::SaveAnnotation>();
  ASSERT_EQ(saved.size(), 1U);
  EXPECT_EQ(saved[0].annotation.kind, AnnotationKind::Route);
  EXPECT_EQ(saved[0].annotation.points, (std::vector<MapPoint>{{1, 2}, {4, 6}}));
  EXPECT_EQ(saved[0].annotation.color, (std::array<std::uint8_t, 3>{0xFF, 0xAA, 0x00}));
  // No answer has been delivered, so the save is still waiting.
  EXPECT_TRUE(view.annotation_pending);

  // Pressing Draw route again abandons the route.
  draw_route(view);
  // A point is placed first, so that the second press has something to throw away.
  map_annotation_click(view, {1, 2}, &window);
  draw_route(view);
  EXPECT_FALSE(view.tools.drawing_route);
  EXPECT_TRUE(view.tools.route_points.empty());
}

// The clicks (0, 0) and (3, 4) form a 3-4-5 triangle, so the distance is exactly 5. The second
// click ends the tool but leaves the result in the hint.
TEST_F(AnnotationsTest, TheMeasuredDistanceShowsAfterTheSecondClick) {
  measure(view);
  EXPECT_EQ(tool_hint(view), "Click two places to measure the distance");
  map_annotation_click(view, {0, 0}, &window);
  map_annotation_click(view, {3, 4}, &window);
  EXPECT_FALSE(view.tools.measuring);
  EXPECT_EQ(tool_hint(view), "Distance: 5 blocks");
  map_annotation_click(view, {100, 100}, &window);  // a third click needs the key again
  EXPECT_EQ(tool_hint(view), "Distance: 5 blocks");
  // Pressing the key again drops the old result and starts with no points.
  measure(view);
  EXPECT_EQ(tool_hint(view), "Click two places to measure the distance");
}

// Name and colour fail differently: a bad name refuses the whole answer, while a bad colour is
// replaced by the default and the annotation is still made.
TEST_F(AnnotationsTest, TheAnswerChecksTheNameAsTypedAndFallsBackToOrangeForUnreadableColours) {
  const AnnotationDraft draft{.world = *view.world, .kind = AnnotationKind::Marker, .points = {{5, 6}}, .prefill = {}};
  const auto answer = [&](std::string name, std::optional<plugin::SettingValue> colour) {
    EditValues values{{"name", plugin::Text{std::move(name)}}};
    // Without a colour the key is left out of the map altogether, which is not the same case as an
    // empty choice.
    if (colour) values.emplace("color", *colour);
    return annotation_answer(draft, values);
  };
  std::string accented;
  // The character takes two bytes in UTF-8, so 32 of them add 64 bytes but only 32 characters to
  // the name.
  for (int i = 0; i < 32; ++i) accented += "\xC3\xA9";  // each counts as one character
  struct NameCase {
    std::string typed;
    std::optional<std::string> saved;  // none: refused
  };
  // The limit applies to the text as typed and the trimming comes after it. Two spaces and 63
  // letters are refused although the trimmed name would fit, while "  Home  " is accepted and
  // stored without its spaces.
  const std::vector<NameCase> names = {
      {std::string(64, 'a'), std::string(64, 'a')},
      {std::string(65, 'a'), std::nullopt},
      {"  " + std::string(63, 'a'), std::nullopt},  // 65 as typed, 63 once trimmed
      {"   ", std::nullopt},
      {"", std::nullopt},
      {"  Home  ", "Home"},
      {std::string(32, 'a') + accented, std::string(32, 'a') + accented},  // 64 characters in 96 bytes
  };
  for (const auto& c : names) {
    const auto result = answer(c.typed, plugin::Choice{"6"});
    if (c.saved) {
      ASSERT_TRUE(result.has_value()) << c.typed;
      EXPECT_EQ(result->name, *c.saved);
    } else {
      // The error is a message id, not the text shown to the user.
      EXPECT_EQ(result, std::unexpected(std::string("map-annotation-invalid-name"))) << c.typed;
    }
  }
  EXPECT_FALSE(annotation_answer(draft, {}).has_value());  // no name at all

  struct ColourCase {
    std::optional<plugin::SettingValue> answer;
    std::array<std::uint8_t, 3> rgb;
  };
  const std::array<std::uint8_t, 3> orange{0xFF, 0xAA, 0x00};
  // An index is read from 0 to 15 with at most one plus sign. The text "7" also falls back,
  // because only a choice value counts as a colour answer.
  const std::vector<ColourCase> colours = {
      {plugin::Choice{"+7"}, {0xAA, 0xAA, 0xAA}},
      {plugin::Choice{"15"}, {0xFF, 0xFF, 0xFF}},
      {plugin::Choice{"0"}, {0, 0, 0}},
      {plugin::Choice{"16"}, orange},
      {plugin::Choice{"-1"}, orange},
      {plugin::Choice{"abc"}, orange},
      {plugin::Choice{""}, orange},
      {plugin::Choice{"++7"}, orange},
      {plugin::Text{"7"}, orange},
      {std::nullopt, orange},
  };
  for (const auto& c : colours) {
    const auto result = answer("Home", c.answer);
    // The name is good in each row, so a refusal here could only come from the colour.
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->color, c.rgb);
  }
}

// Confirms an edit without touching any field. The colour is the only part that may change,
// because the dialog cannot represent one outside the palette.
TEST_F(AnnotationsTest, EditingKeepsIdLinkAndPointsAndOpensAnUnknownColourAtTheDefault) {
  auto mark = stored(12, AnnotationKind::Marker, {{40, 50}}, *view.world);
  mark.color = {1, 2, 3};  // not one of the sixteen
  mark.linked_source = "tervane.world-explorer";
  mark.linked_raw_id = "3";
  view.annotations = {mark};
  // Selects the map object made from the mark. edit_annotation has to find its way back from that
  // object to the stored annotation.
  view.selected = annotation_objects(view, {-1000, -1000, 1000, 1000}).front();
  edit_annotation(view, &window);
  ASSERT_NE(dialog(), nullptr);
  const auto& controls = dialog()->form().controls;
  EXPECT_EQ(controls[0].second.text, "mark 12");
  EXPECT_EQ(controls[1].second.text, "6");
  dialog()->confirm();
  const auto saved = sent<command::SaveAnnotation>();
  ASSERT_EQ(saved.size(), 1U);
  // Comparing the whole annotation also covers the id, the link and the points, which the dialog
  // does not show.
  auto expected = mark;
  expected.color = {0xFF, 0xAA, 0x00};
  EXPECT_EQ(saved[0].annotation, expected);

  // A colour that is in the palette opens at its own entry, so confirming it unchanged would keep
  // it.
  mark.color = {0x55, 0x55, 0xFF};
  EXPECT_EQ(std::get<plugin::SettingKind::Choice>(annotation_fields(mark)[1].kind.value).initial, "9");
}

// Two refusals that leave the dialog open for another try: the command cannot be sent, and the
// name is blank.
TEST_F(AnnotationsTest, ASaveSentWithoutRoomOrConnectionSaysSoInTheDialog) {
  add_marker(view);
  map_annotation_click(view, {5, 6}, &window);
  ASSERT_NE(dialog(), nullptr);
  dialog()->form().controls[0].second.text = "Home";
  backend->make_full();
  dialog()->confirm();
  EXPECT_EQ(dialog()->form().error, "Could not save the annotation. Try again.");
  // The dialog must not stay in its saving state, since no answer will come for a command that
  // never went out.
  EXPECT_FALSE(dialog()->form().saving);
  EXPECT_FALSE(view.annotation_pending);
  backend->make_room();
  // There is room again, so this refusal comes from the name check alone, and its message replaces
  // the earlier one.
  dialog()->form().controls[0].second.text = " ";
  dialog()->confirm();
  EXPECT_EQ(dialog()->form().error, "Enter a name of up to 64 characters");
  EXPECT_TRUE(sent<command::SaveAnnotation>().empty());
}

// The dialog waits for its own save, not for the world on show. The answer for the first world
// must end the wait even though its list no longer belongs on the map.
TEST_F(AnnotationsTest, ASaveAnsweredAfterAWorldSwitchStillClosesItsDialog) {
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(new MapPanel(view, &window));
  window.show();
  const auto first = *view.world;
  add_marker(view);
  map_annotation_click(view, {5, 6}, &window);
  ASSERT_NE(dialog(), nullptr);
  dialog()->form().controls[0].second.text = "Home";
  dialog()->confirm();
  const auto saved = sent<command::SaveAnnotation>();
  ASSERT_EQ(saved.size(), 1U);
  EXPECT_EQ(saved[0].world, first);
  // Unlike in the refused case, the command went out, so the dialog stays open and waits.
  EXPECT_TRUE(dialog()->form().saving);

  // The world changes between the command and its answer.
  view.world = save_world("other");
  view.context_changed();
  // The last value, true, marks the event as the answer to a save. A list delivered without it
  // leaves the save pending.
  deliver(event::Annotations{first, std::vector{stored(1, AnnotationKind::Marker, {{5, 6}}, first)}, true});
  // Closing is awaited through the event loop, since the dialog need not be gone as soon as the
  // event is delivered.
  ASSERT_TRUE(testing::pump_until([&] { return root->dialog() == nullptr; }));
  EXPECT_FALSE(view.annotation_pending);
  EXPECT_TRUE(view.annotations.empty());  // the list of another world is not taken
}

// Delivers a plain list first and the save's real answer second, and checks that only the second
// ends the wait.
TEST_F(AnnotationsTest, AListReadArrivingWhileASaveWaitsIsNotTheSavesAnswer) {
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(new MapPanel(view, &window));
  window.show();
  const auto shown = *view.world;
  add_marker(view);
  map_annotation_click(view, {5, 6}, &window);
  ASSERT_NE(dialog(), nullptr);
  dialog()->form().controls[0].second.text = "Home";
  dialog()->confirm();
  ASSERT_EQ(sent<command::SaveAnnotation>().size(), 1U);

  // The map's first read (or a delete's list) answers before the save does.
  deliver(event::Annotations{shown, std::vector{stored(3, AnnotationKind::Marker, {{1, 1}}, shown)}});
  // Runs whatever the list has queued, so a dialog closed by mistake would be noticed by the
  // checks below.
  QCoreApplication::processEvents();
  EXPECT_TRUE(view.annotation_pending);
  ASSERT_NE(dialog(), nullptr);
  EXPECT_TRUE(dialog()->form().saving);
  EXPECT_EQ(view.annotations.size(), 1U);  // the list itself is still taken

  // The real answer is a failure. It ends the wait too, but the dialog stays open and shows the
  // error text as it was delivered.
  deliver(event::Annotations{shown, std::unexpected(std::string("database is locked")), true});
  ASSERT_TRUE(testing::pump_until([&] { return !dialog()->form().saving; }));
  EXPECT_FALSE(view.annotation_pending);
  EXPECT_EQ(dialog()->form().error, "database is locked");
}

// Covers which annotations become objects, how route lengths are rounded, and that a route is
// found by its line instead of its end points.
TEST_F(AnnotationsTest, StoredAnnotationsBecomeObjectsThatTouchTheArea) {
  const auto shown = *view.world;
  auto nether = shown;
  nether.dimension = marks_testing::dimension_of(Dimension::Kind::Nether);
  // Both ends lie far outside the area, but the line passes through it at z = 15. Its length is
  // about 10000.005, which shows as 10000.
  auto crossing = stored(-5, AnnotationKind::Route, {{-5000, 10}, {5000, 20}}, shown);
  auto short_route = stored(2, AnnotationKind::Route, {{0, 0}, {1.5, 2}}, shown);  // 2.5 blocks
  // A length of 0.4 rounds down to 0 and takes the plural, while the next route is exactly 1 and
  // takes the singular.
  auto tiny = stored(3, AnnotationKind::Route, {{0, 0}, {0.4, 0}}, shown);
  auto one = stored(4, AnnotationKind::Route, {{0, 0}, {1, 0}}, shown);
  auto linked = stored(6, AnnotationKind::Route, {{0, 0}, {9, 0}}, shown);
  linked.linked_source = "tervane.world-explorer";
  linked.linked_raw_id = "3";
  const auto marker = stored(7, AnnotationKind::Marker, {{10, 10}}, shown);
  // Outside the area. The next mark sits at the same place as the visible marker but in another
  // dimension, so neither becomes an object.
  const auto far = stored(8, AnnotationKind::Marker, {{9000, 9000}}, shown);
  const auto elsewhere = stored(9, AnnotationKind::Marker, {{10, 10}}, nether);
  view.annotations = {crossing, short_route, tiny, one, linked, marker, far, elsewhere};

  const auto objects = annotation_objects(view, {-100, -100, 100, 100});
  // Eight stored less the far one and the one in the other dimension leaves six, in stored order.
  ASSERT_EQ(objects.size(), 6U);
  EXPECT_EQ(objects[0].id, "annotation:-5");
  EXPECT_EQ(objects[0].raw_id, "-5");
  EXPECT_EQ(objects[0].source, "tervane.launcher");
  EXPECT_EQ(objects[0].detail, "Route length: 10000 blocks");
  EXPECT_EQ(objects[1].detail, "Route length: 3 blocks");
  EXPECT_EQ(objects[2].detail, "Route length: 0 blocks");
  EXPECT_EQ(objects[3].detail, "Route length: 1 block");
  EXPECT_EQ(objects[4].detail, std::nullopt);  // linked, and no overlay list known yet
  EXPECT_EQ(objects[5].label, "map-annotation-marker");
  EXPECT_EQ(std::get<MapObjectKind::Point>(objects[5].kind.value).icon, tervane_plugin_api::map::MapIcon::Marker);
  EXPECT_EQ(objects[5].color, (tervane_plugin_api::map::Rgb{0x55, 0x55, 0xFF}));
  EXPECT_EQ(objects[5].order, 100);

  // The crossing route is drawn and picked though neither end is in view.
  view.annotations = {crossing};
  // With the centre at (0, 15) and one block a pixel, pixel (400, 300) of the 800 by 600 area is
  // block (0, 15), the exact middle of the route.
  view.camera = Camera{.x = 0, .z = 15, .scale = 1};
  view.layout({0, 0, 800, 600});
  EXPECT_EQ(view.routes().size(), 1U);
  select_at(view, {400, 300}, {400, 300});
  ASSERT_TRUE(view.selected.has_value());
  EXPECT_EQ(view.selected->id, "annotation:-5");
  // The result points into the view's own list, not to a copy, so it must not be kept once that
  // list is replaced.
  EXPECT_EQ(selected_annotation(view), &view.annotations.front());
}

// The edit and delete keys depend on the source, on the raw id being a whole number, and on an
// annotation with that id being stored.
TEST_F(AnnotationsTest, OnlyTheLauncherOwnAnnotationsWithAWholeIdGetTheirKeys) {
  view.annotations = {stored(12, AnnotationKind::Marker, {{0, 0}}, *view.world)};
  // One real object serves as the template. Each case overwrites its source and raw id, so nothing
  // else can decide the result.
  MapObject object = annotation_objects(view, {-1, -1, 1, 1}).front();
  struct Case {
    std::string source;
    std::string raw_id;
    bool keys;
  };
  const std::vector<Case> cases = {{"tervane.launcher", "12", true},   {"tervane.launcher", "+12", true},
                                   {"tervane.launcher", "12a", false}, {"tervane.launcher", "", false},
                                   {"tervane.launcher", "13", false},  {"tervane.world-explorer", "12", false}};
  for (const auto& c : cases) {
    object.source = c.source;
    object.raw_id = c.raw_id;
    view.selected = object;
    EXPECT_EQ(selected_annotation(view) != nullptr, c.keys) << c.source << " " << c.raw_id;
  }
}

// The alert reads the world when it is confirmed, not when it is opened. An annotation draft does
// the opposite and keeps the world it was opened for.
TEST_F(AnnotationsTest, DeletingSendsTheShownWorldAndClosesTheCardEvenWithoutAConnection) {
  const auto first = *view.world;
  view.annotations = {stored(12, AnnotationKind::Marker, {{0, 0}}, first)};
  view.selected = annotation_objects(view, {-1, -1, 1, 1}).front();
  delete_annotation(view, &window);
  // Switches the world while the alert is open, to tell the two moments apart.
  view.world = save_world("other");
  auto* confirm = root->findChild<key::KeyButton*>("alert-confirm");
  ASSERT_NE(confirm, nullptr);
  // Calls the key's action directly, without a mouse event.
  confirm->spec().click();
  const auto deleted = sent<command::DeleteAnnotation>();
  ASSERT_EQ(deleted.size(), 1U);
  EXPECT_EQ(deleted[0].world, save_world("other"));
  EXPECT_EQ(deleted[0].id, 12);
  EXPECT_FALSE(view.selected.has_value());

  // Runs the pending deferred deletions. Otherwise the first alert's key could still be found
  // below and be pressed in place of the new one.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(root->findChild<key::KeyButton*>("alert-confirm"), nullptr);
  view.world = first;
  view.selected = annotation_objects(view, {-1, -1, 1, 1}).front();
  // With the backend closed the delete cannot go out, yet the selection is still cleared.
  backend->close();
  delete_annotation(view, &window);
  confirm = root->findChild<key::KeyButton*>("alert-confirm");
  ASSERT_NE(confirm, nullptr);
  confirm->spec().click();
  EXPECT_FALSE(view.selected.has_value());
}

}  // namespace
}  // namespace tervane_ui::world_explorer::annotations_test
// NOLINTEND(bugprone-unchecked-optional-access)
