/*
 * Checks hit testing, the card's texts and the card's keys on a view without a back end. Picking
 * tests either call `pick` directly or fill the object store with `show` and click through
 * `select_at`; card tests write `view.selected` themselves and read `selection_card`. Widget tests
 * build `card_widget` under a local holder, find its parts by object name and call a key's click
 * function without real mouse events.
 */
#include "tervane_ui/world_explorer/select.hpp"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QTextDocument>
#include <string>
#include <vector>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/frame.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/world_explorer/map_view.hpp"

namespace tervane_ui::world_explorer::select_test {
namespace {

using tervane_plugin_api::map::MapObjectKind;
using tervane_plugin_api::map::OverlayInfo;

// The id's prefix matches the overlay and layer the fixture switches on. Name, label and edit
// fields stay unset, so a bare marker is titled by its raw id and cannot be edited.
MapObject marker(const std::string& id, double x, double z, std::int32_t order = 0) {
  MapObject object;
  object.id = "xaero.waypoints:" + id;
  object.raw_id = id;
  object.source = "tervane.world-explorer";
  object.kind.value = MapObjectKind::Point{.position = {x, z}, .icon = tervane_plugin_api::map::no_icon};
  object.order = order;
  return object;
}

// Starts from a marker for the ids and the source; the marker's position goes away with its kind.
MapObject route(const std::string& id, std::vector<MapPoint> points) {
  auto object = marker(id, 0, 0);
  object.kind.value = MapObjectKind::Route{.points = std::move(points)};
  return object;
}

// The card only asks whether an object has edit fields, so one field of any kind makes it
// editable.
tervane_plugin_api::plugin::SettingField name_field() {
  return {.key = "name", .label = {}, .help = {}, .kind = {tervane_plugin_api::plugin::SettingKind::Text{}}};
}

Dimension dimension(Dimension::Kind kind) { return Dimension{.kind = kind, .custom = {}}; }

// A view without a back end over 800 x 600 pixels at one block a pixel, centred on (0, 0): the
// block (x, z) lies at pixel (x + 400, z + 300).
class SelectTest : public ::testing::Test {
 protected:
  SelectTest() : view({}, [](const char*) { return std::optional<std::string>(); }) {
    i18n::apply_language(i18n::Language::English);
    view.camera = Camera{.x = 0, .z = 0, .scale = 1};
    // With the area's corner at (0, 0), window pixels and map-area pixels are the same, and the
    // tests can pass either to `select_at` and `pick`.
    view.layout({0, 0, 800, 600});
    view.world = WorldContext{};
    view.world.value().world = WorldId{WorldId::Save{"game", "w"}};
    OverlayInfo info;
    info.id = "xaero.waypoints";
    view.objects.overlays = {{"tervane.world-explorer", info}};
    view.objects.layers = {"xaero.waypoints"};
  }

  // `update` must run first: it works out what the store wants, and the objects are then filed
  // under the first wanted entry. Without an active layer there might be no such entry for
  // `front()` to return.
  void show(std::vector<MapObject> objects) {
    view.objects.update(shown(), view.view_area(), view.camera.scale);
    view.objects.store(view.objects.wanted.front(), std::move(objects));
  }

  // The card on show; a test that expects none asks `selection_card` itself.
  SelectionCard card_of() const {
    // A missing card is recorded as a failure and replaced by an empty one, so the test goes on
    // without reading an empty optional.
    auto card = selection_card(view);
    if (!card.has_value()) {
      ADD_FAILURE() << "no card";
      return {};
    }
    return *card;
  }

  // Creates a world when there is none, so callers can write to it without a check.
  WorldContext& shown() {
    if (!view.world.has_value()) view.world.emplace();
    return *view.world;
  }

  std::optional<std::string> selected_id() const {
    return view.selected ? std::optional(view.selected->raw_id) : std::nullopt;
  }

  // Declared before `view` because members are built in that order, and the Qt application has to
  // exist first.
  QApplication& app = testing::test_app();
  MapView view;
};

TEST_F(SelectTest, AClickPicksTheNearestObjectAndADragNothing) {
  show({marker("a", -300, -200)});  // at pixel (100, 100)
  select_at(view, {100, 100}, {103, 103});  // moved 4.24 px: a drag
  EXPECT_EQ(selected_id(), std::nullopt);
  select_at(view, {100, 100}, {102, 103});  // 3.61 px: a click
  EXPECT_EQ(selected_id(), "a");

  select_at(view, {500, 500}, {500, 500});  // beside everything
  EXPECT_EQ(selected_id(), std::nullopt);
  EXPECT_FALSE(selection_card(view).has_value());

  // The marker lies right under this click, but without bounds `select_at` returns before picking,
  // so the selection stays empty.
  view.bounds.reset();
  select_at(view, {100, 100}, {100, 100});
  EXPECT_EQ(selected_id(), std::nullopt);
}

TEST_F(SelectTest, HitTestsMarkersAndRoutesByTheirReach) {
  struct Case {
    const char* what;
    MapObject object;
    std::optional<double> distance;
  };
  const PixelPoint pointer{100, 100};  // block (-300, -200)
  // The first marker sits on the corner of the square reach: about 25.5 px away in a straight
  // line, yet hit, because each axis is just 18. The third is 10 px across and 5 px down, and the
  // larger number counts. The last route starts at pixel 97 and runs away from the pointer, so its
  // near end gives 3.
  const std::vector<Case> cases = {
      {"marker 18 px right and below", marker("m", -282, -182), 18.0},
      {"marker 18.5 px away on one axis", marker("m", -281.5, -200), std::nullopt},
      {"marker nearer on one axis", marker("m", -290, -195), 10.0},
      {"route passing 6 px away", route("r", {{-400, -194}, {-200, -194}}), 6.0},
      {"route passing 6.5 px away", route("r", {{-400, -193.5}, {-200, -193.5}}), std::nullopt},
      {"route of one point", route("r", {{-300, -200}}), std::nullopt},
      {"route ends short of the pointer", route("r", {{-303, -200}, {-310, -200}}), 3.0},
  };
  for (const auto& c : cases) {
    const auto got = pick(c.object, view, pointer);
    ASSERT_EQ(got.has_value(), c.distance.has_value()) << c.what;
    // Both being empty also passes the check above, so the values are compared only when they
    // exist.
    if (got.has_value() && c.distance.has_value()) {
      EXPECT_DOUBLE_EQ(*got, *c.distance) << c.what;
    }
  }
  auto area = marker("x", -300, -200);
  // The first corner lies exactly under the pointer, so it is the kind and not the distance that
  // makes this a miss.
  area.kind.value = MapObjectKind::Area{.points = {{-300, -200}, {-290, -200}, {-290, -190}}};
  EXPECT_FALSE(pick(area, view, pointer).has_value());
}

TEST_F(SelectTest, EqualDistancesSelectTheEarlierCandidate) {
  // "below" and "above" sit at pixels 110 and 90 on the pointer's row. "above" comes later in the
  // order and only ties, so it does not replace the earlier one.
  show({marker("below", -290, -200, 1), marker("above", -310, -200, 2), marker("far", -300, -185, 0)});
  select_at(view, {100, 100}, {100, 100});
  EXPECT_EQ(selected_id(), "below");  // 10 px both; "far" is 15 px
}

TEST_F(SelectTest, TheCardSaysWhatAndWhereTheWaypointIs) {
  // Both halves must round away from zero, to 3 and -3. Formatting without the rounding step would
  // give the even neighbours, 2 and -2.
  auto home = marker("home", 2.5, -2.5);
  home.name = "Home";
  home.label = "map-xaero-waypoint";
  home.edit_fields = {name_field()};
  view.selected = home;
  auto card = card_of();
  EXPECT_EQ(card.title, "Home");
  EXPECT_EQ(card.subtitle, "Waypoint");
  EXPECT_EQ(card.source, "Source: Xaero waypoints");
  EXPECT_EQ(card.coordinates, "X 3  Z -3");
  EXPECT_EQ(card.copy, "3 -3");
  EXPECT_TRUE(card.editable);
  EXPECT_TRUE(card.locked);  // until the back end says the game is not running

  view.can_edit = true;
  EXPECT_FALSE(card_of().locked);

  // Titles fall back to the label's text, then the raw id; sources name themselves.
  auto bare = marker("raw-7", -100, 7);
  bare.source = "tervane.some-plugin";
  view.selected = bare;
  card = card_of();
  EXPECT_EQ(card.title, "raw-7");
  EXPECT_EQ(card.subtitle, std::nullopt);
  EXPECT_EQ(card.source, "Source: tervane.some-plugin");
  EXPECT_FALSE(card.editable);
  EXPECT_FALSE(card.locked);
  bare.source = "tervane.world-explorer";
  // The prefix alone decides the source line, so a key the catalogue lacks still reads as save
  // data.
  bare.label = "map-save-no-such-label";
  view.selected = bare;
  EXPECT_EQ(card_of().title, "map-save-no-such-label");  // not in the catalogue: shown as it is
  EXPECT_EQ(card_of().source, "Source: Save data");

  // Objects without a place get no card.
  auto veins = marker("v", 0, 0);
  // Cells have no single position, so `position_of` gives none and the card is left out.
  veins.kind.value = MapObjectKind::Cells{};
  view.selected = veins;
  EXPECT_FALSE(selection_card(view).has_value());
}

TEST_F(SelectTest, PortalRowsOnlyInTheOverworldAndNether) {
  // The fixture's default dimension counts as the Overworld, so the coordinates are divided by 8
  // and rounded down.
  view.selected = marker("p", -100, 7);
  const auto card = card_of();
  EXPECT_TRUE(card.portal.has_value());
  const auto portal = card.portal.value_or(SelectionCard::Portal{});
  EXPECT_EQ(portal.line, "Corresponding coordinates X -13  Z 0");
  EXPECT_EQ(portal.copy, "-13 0");

  shown().dimension = dimension(Dimension::Kind::Nether);
  // The other way multiplies: -100 * 8 = -800 and 7 * 8 = 56.
  EXPECT_EQ(card_of().portal.value_or(SelectionCard::Portal{}).copy, "-800 56");
  shown().dimension = dimension(Dimension::Kind::End);
  EXPECT_FALSE(card_of().portal.has_value());

  // Returns to the dimension `portal` was made in. The jump uses the target and coordinates stored
  // there, not the current selection.
  shown().dimension = {};
  go_portal(view, portal);
  EXPECT_EQ(shown().dimension.kind, Dimension::Kind::Nether);
  EXPECT_EQ(view.camera.x, -13);
  EXPECT_EQ(view.camera.z, 0);
  // The selected object belongs to the dimension just left, so the jump must drop it.
  EXPECT_FALSE(view.selected.has_value());
}

TEST_F(SelectTest, TheCardsKeysCopyCloseAndLockEditing) {
  auto home = marker("home", 2.5, -2.5);
  home.name = "Home";
  home.share_text = "xaero-waypoint:Home:H:3:64:-3";
  home.edit_fields = {name_field()};
  view.selected = home;
  // Owns both cards built below and frees them at the end; it is never shown.
  QWidget holder;
  auto* card = card_widget(view, card_of(), &holder);
  // Gives null when the card has no such key, which is why the first use is asserted and the
  // checks at the end expect null.
  const auto key = [&](const char* id) { return card->findChild<key::KeyButton*>(id); };

  ASSERT_NE(key("map-edit"), nullptr);
  EXPECT_TRUE(key("map-edit")->spec().is_disabled);
  EXPECT_TRUE(key("map-delete")->spec().is_disabled);
  EXPECT_NE(card->findChild<QWidget*>("map-edit-locked"), nullptr);

  key("map-copy-coordinates")->spec().click();
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "3 -3");
  key("map-copy-share")->spec().click();
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "xaero-waypoint:Home:H:3:64:-3");
  // 2.5 / 8 = 0.3125 rounds down to 0, and -2.5 / 8 = -0.3125 rounds down to -1.
  key("map-copy-portal")->spec().click();
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "0 -1");
  key("map-selection-close")->spec().click();
  EXPECT_FALSE(view.selected.has_value());

  // Takes away each condition in turn: no edit fields, no share text and a dimension without a
  // portal side, so the matching keys must be missing.
  home.edit_fields.clear();
  home.share_text.reset();
  view.selected = home;
  shown().dimension = dimension(Dimension::Kind::End);
  // The first card still hangs under the same holder, so the searches start from `plain` and not
  // from `holder`.
  auto* plain = card_widget(view, card_of(), &holder);
  EXPECT_EQ(plain->findChild<key::KeyButton*>("map-edit"), nullptr);
  EXPECT_EQ(plain->findChild<QWidget*>("map-edit-locked"), nullptr);
  EXPECT_EQ(plain->findChild<key::KeyButton*>("map-copy-share"), nullptr);
  EXPECT_EQ(plain->findChild<key::KeyButton*>("map-go-portal"), nullptr);
}

TEST_F(SelectTest, APluginsTitleThatLooksLikeMarkupReadsAsGivenInItsTooltip) {
  auto odd = marker("odd", 0, 0);
  // The name holds a tag and an ampersand, which Qt would interpret if the tooltip were read as
  // rich text, and it is long enough to be cut at the width set below.
  odd.name = "<b>Base</b> & the long road to the far north-east corner of the world";
  view.selected = odd;
  QWidget holder;
  auto* card = card_widget(view, card_of(), &holder);
  auto* title = card->findChild<kit::ElidedLine*>("map-selection-title");
  ASSERT_NE(title, nullptr);
  title->resize(60, 20);
  (void)title->grab();  // the tooltip is set when the cut line is painted
  // Reading the tooltip as HTML and taking its plain text gives the name back only if the markup
  // was escaped; otherwise the tags would vanish from the result.
  QTextDocument shown;
  shown.setHtml(title->toolTip());
  EXPECT_EQ(shown.toPlainText().toStdString(), *odd.name);
}

}  // namespace
}  // namespace tervane_ui::world_explorer::select_test
