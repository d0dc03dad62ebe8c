/*
 * Checks the map controls' functions against a real `MapView`, with no widgets involved. Each test
 * writes the view's public state directly, calls the functions and compares the labels, notes,
 * groups or hints that come back. The fixture switches the global language to English first,
 * because the expected texts are written out literally.
 */
#include "tervane_ui/world_explorer/view_controls.hpp"

#include <gtest/gtest.h>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/world_explorer/map_view.hpp"

namespace tervane_ui::world_explorer::view_controls_test {
namespace {

using tervane_plugin_api::map::BaseMapInfo;
using tervane_plugin_api::map::MapIcon;
using tervane_plugin_api::map::SourceLink;

const WorldId world_id{WorldId::Save{"game", "w"}};

// Seed and game version are fixed, so the tests differ only in the dimension and in the links they
// add afterwards.
WorldContext world_in(Dimension dimension) {
  return WorldContext{.seed = 7, .world = world_id, .links = {}, .game_version = "1.21",
                      .dimension = std::move(dimension), .data_version = {}};
}

// The title repeats the id, so a test needs to name an overlay only once.
OverlayInfo overlay(std::string id, std::string group, std::optional<std::uint32_t> largest = {},
                    bool estimated = false) {
  OverlayInfo info;
  info.id = std::move(id);
  info.title = info.id;
  info.group = std::move(group);
  info.largest_scale = largest;
  info.estimated = estimated;
  return info;
}

class MapControls : public ::testing::Test {
 protected:
  MapControls() {
    testing::test_app();
    i18n::apply_language(i18n::Language::English);
  }
  // The language is global to the process, so it is switched again here rather than left in
  // English for the tests that run afterwards.
  ~MapControls() override { i18n::apply_language(i18n::Language::SimplifiedChinese); }

  // The callable answers nothing for whatever name it is asked, which keeps the view independent
  // of the machine running the test.
  MapView view{{}, [](const char*) { return std::optional<std::string>(); }};
};

TEST_F(MapControls, DimensionTabsShowACustomDimensionAsTheOverworldAndChooseWithOrWithoutAWorld) {
  EXPECT_EQ(dimension_labels(), (std::vector<std::string>{"Overworld", "Nether", "End"}));
  EXPECT_EQ(dimension_tab(view), 0u);
  // An arbitrary start value: the reset and refresh must move the frame number on by exactly one,
  // from 5 to 6.
  view.frame_no = 5;
  choose_dimension(view, 2);  // no world: only a reset
  EXPECT_FALSE(view.world);
  EXPECT_EQ(view.frame_no, 6u);

  view.world = world_in(Dimension{.kind = Dimension::Kind::Custom, .custom = "mod:moon"});
  EXPECT_EQ(dimension_tab(view), 0u);
  choose_dimension(view, 0);
  // Equality with a default `Dimension` also proves that the custom name "mod:moon" was cleared,
  // not just the kind changed.
  EXPECT_EQ(view.world->dimension, Dimension{});
  choose_dimension(view, 1);
  EXPECT_EQ(dimension_tab(view), 1u);
  EXPECT_EQ(view.world->dimension.kind, Dimension::Kind::Nether);
}

TEST_F(MapControls, BaseMapLabelsComeFromTheCatalogueOrStayAsGiven) {
  // The first title is a message id and gets translated; the second is in no catalogue and must
  // pass through as it is.
  view.providers.base_maps = {{"a", BaseMapInfo{.id = "seed", .title = "map-base-seed", .dimensions = {}, .levels = {}}},
                              {"b", BaseMapInfo{.id = "own", .title = "Topography", .dimensions = {}, .levels = {}}}};
  EXPECT_EQ(base_labels(view), (std::vector<std::string>{"Seed prediction", "Topography"}));
  choose_base(view, 1);
  EXPECT_EQ(view.base, 1u);
}

TEST_F(MapControls, TheXaeroPickerShowsFromTwoMapsAndNamesTheChosenOne) {
  view.providers.base_maps = {{"x", BaseMapInfo{.id = "xaero", .title = "map-base-xaero", .dimensions = {}, .levels = {}}}};
  view.world = world_in({});
  const auto link = [](std::string text) {
    return SourceLink{.kind = SourceLink::Kind::XaeroWorldMap, .text = std::move(text), .value = 0};
  };
  // The middle path part tells the dimensions apart, so these two links are one map for the
  // Overworld and one for another dimension.
  view.world->links = {link("w/null/mw$default"), link("w/DIM-1/mw$default")};
  EXPECT_FALSE(xaero_picker_shown(view));  // one map for the Overworld: used without a choice

  view.world->links.push_back(link("w/null/mw$second"));
  // Two maps and no choice yet: the picker appears and its label asks for one.
  EXPECT_TRUE(xaero_picker_shown(view));
  EXPECT_EQ(xaero_picker_label(view), "Choose map");
  choose_xaero_map(view, "w/null/mw$second");
  EXPECT_EQ(xaero_picker_label(view), "mw$second");
  // The refused id must leave the earlier choice standing, which the unchanged label shows.
  choose_xaero_map(view, "w/DIM-1/mw$default");  // not one of this dimension's
  EXPECT_EQ(xaero_picker_label(view), "mw$second");

  // Both Overworld links are still there, so it is the custom kind that hides the picker.
  view.world->dimension = Dimension{.kind = Dimension::Kind::Custom, .custom = "mod:moon"};
  EXPECT_FALSE(xaero_picker_shown(view));
}

TEST_F(MapControls, NotesSayWhatThisScaleHides) {
  // Largest scale 1, so the layer counts as hidden from the first case above 1.
  view.objects.overlays = {{"p", overlay("world.slime", "map-group-world", 1)}};
  view.objects.layers = {"world.slime"};
  struct Case {
    double scale;
    LayerNotes notes;
  };
  // The scales sit on and just past each limit: 4 and 16 still draw, 4.25 and 16.5 do not. The
  // flags follow the field order of `LayerNotes`; `estimated` is not compared in this loop.
  for (const auto& c : {Case{1, {false, false, false, false}}, Case{2, {false, false, true, false}},
                        Case{4, {false, false, true, false}}, Case{4.25, {true, false, true, false}},
                        Case{16, {true, false, true, false}}, Case{16.5, {true, true, true, false}}}) {
    view.camera.scale = c.scale;
    const auto notes = layer_notes(view);
    EXPECT_EQ(notes.chunks_hidden, c.notes.chunks_hidden) << c.scale;
    EXPECT_EQ(notes.structures_hidden, c.notes.structures_hidden) << c.scale;
    EXPECT_EQ(notes.fine_layers_hidden, c.notes.fine_layers_hidden) << c.scale;
  }
  view.objects.layers.clear();
  // Scale 8 is well past the overlay's limit of 1, so only the empty layer set can make the note
  // false.
  view.camera.scale = 8;
  EXPECT_FALSE(layer_notes(view).fine_layers_hidden);  // a layer switched off never asks
  // This overlay is not switched on, yet its estimate must be noted.
  view.objects.overlays.emplace_back("p", overlay("structure.village", "", {}, true));
  EXPECT_TRUE(layer_notes(view).estimated);
}

TEST_F(MapControls, OverlaysWithoutAGroupShareOneUnnamedGroupWhereTheFirstStands) {
  // Five overlays fall into three groups: a and c without a heading, b and e under structures, d
  // alone. "Homemade" is no message id and stays as written.
  view.objects.overlays = {{"p", overlay("a", "")},
                           {"p", overlay("b", "map-group-structures")},
                           {"p", overlay("c", "")},
                           {"p", overlay("d", "Homemade")},
                           {"p", overlay("e", "map-group-structures")}};
  view.objects.overlays[0].second.icon = MapIcon::Village;
  // Only c is on, so the first group holds one row of each state.
  view.objects.layers = {"c"};
  const auto groups = overlay_groups(view);
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].heading, std::nullopt);
  EXPECT_EQ(groups[1].heading, "Structures");
  EXPECT_EQ(groups[2].heading, "Homemade");
  const auto ids = [](const OverlayGroup& g) {
    std::vector<std::string> out;
    out.reserve(g.rows.size());
    for (const auto& row : g.rows) out.push_back(row.id);
    return out;
  };
  EXPECT_EQ(ids(groups[0]), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(ids(groups[1]), (std::vector<std::string>{"b", "e"}));
  EXPECT_EQ(groups[0].rows[0].icon, MapIcon::Village);
  EXPECT_FALSE(groups[0].rows[0].on);
  EXPECT_TRUE(groups[0].rows[1].on);
}

// Each switch is its own inverse. The first expectation also relies on a new view starting with
// "world.slime" off.
TEST_F(MapControls, TogglingALayerOrAGridTwiceLeavesItAsItWas) {
  const auto layers = view.objects.layers;
  toggle_layer(view, "world.slime");
  EXPECT_TRUE(view.objects.layers.contains("world.slime"));
  toggle_layer(view, "world.slime");
  toggle_layer(view, "structure.village");
  toggle_layer(view, "structure.village");
  EXPECT_EQ(view.objects.layers, layers);
  toggle_chunk_grid(view);
  EXPECT_TRUE(view.chunk_grid);
  toggle_chunk_grid(view);
  toggle_region_lines(view);
  toggle_region_lines(view);
  EXPECT_FALSE(view.chunk_grid);
  EXPECT_FALSE(view.region_lines);
}

TEST_F(MapControls, TheHintFollowsTheTool) {
  EXPECT_EQ(tool_hint(view), std::nullopt);
  view.tools.drawing_route = true;
  // A single point, so the message must use its singular form.
  view.tools.route_points = {{0, 0}};
  EXPECT_EQ(tool_hint(view), "1 point selected; finish after at least two");
  // Drawing a route is tested before measuring, so a flag left over would hide the hints checked
  // next.
  view.tools = Tools{};
  view.tools.measuring = true;
  EXPECT_EQ(tool_hint(view), "Click two places to measure the distance");
  // `measuring` is still set, so this also checks that a finished measurement wins over the
  // measuring hint. The distance is the root of 9 + 16, which is 5.
  view.tools.measure_points = {{0, 0}, {3, 4}};
  EXPECT_EQ(tool_hint(view), "Distance: 5 blocks");
}

}  // namespace
}  // namespace tervane_ui::world_explorer::view_controls_test
