/*
 * Checks which sentence wins when several problems are present, and that the retry count, the
 * retry action and the attention dot agree with it. Each table case starts from a healthy seed
 * world, applies one setup directly to the view's fields and compares three results. No back end
 * is connected, so the failures are exactly those the test writes. A second test follows a retry
 * through and looks at what remains recorded.
 */
#include "tervane_ui/world_explorer/notices.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/world_explorer/map_view.hpp"
#include "tervane_ui/world_explorer/view_controls.hpp"

namespace tervane_ui::world_explorer::notices_test {
namespace {

using tervane_plugin_api::map::BaseMapInfo;

// Shared by the tile keys, the object keys and the healthy view's world, so all of them name the
// same world.
const WorldId world_id{WorldId::Save{"game", "w"}};

// Keys differ in x alone: another x adds an entry to a map of tiles, the same x replaces one.
TileKey tile(std::int32_t x) {
  return TileKey{.plugin = "p", .map = "seed", .world = world_id, .dimension = {}, .level = 0, .x = x, .z = 0};
}

MapFailure failed(std::string message) { return MapFailure{.kind = MapFailure::Kind::Failed, .message = std::move(message)}; }

// Keys differ in the overlay alone, so one overlay can hold one failure in these tests.
ObjectKey object(std::string overlay) {
  return ObjectKey{.overlay = std::move(overlay), .world = world_id, .dimension = {}, .x = 0, .z = 0};
}

// Installs a single base map and selects it. The title is the part the rules compare.
void base_map(MapView& view, std::string title) {
  view.providers.base_maps = {{"p", BaseMapInfo{.id = "m", .title = std::move(title), .dimensions = {}, .levels = {}}}};
  view.base = 0;
}

// A save with a seed, drawn from the seed: nothing is missing.
void healthy(MapView& view) {
  view.world = WorldContext{.seed = 7, .world = world_id, .links = {}, .game_version = "1.21", .dimension = {},
                            .data_version = {}};
  base_map(view, "map-base-seed");
}

// setup runs on top of healthy(), so it states just the deviation. The attention flag is written
// out for each case because it can be set without a line or a retry.
struct Case {
  std::string name;
  std::function<void(MapView&)> setup;
  std::optional<std::string> line;
  std::size_t retries = 0;
  bool attention = false;
};

// Expected sentences are the English catalogue texts, so rewording the catalogue means changing
// them here too.
TEST(MapProblemLine, TheFirstRuleThatAppliesGivesTheSentence) {
  testing::test_app();
  i18n::apply_language(i18n::Language::English);
  const std::string tile_failed = "Some map data could not be loaded. Retry it with the button beside this message.";
  const std::string unsupported = "This version is not supported yet";
  const std::vector<Case> cases{
      {"nothing", [](MapView&) {}, std::nullopt, 0, false},
      {"one failed tile", [&](MapView& v) { v.failures[tile(1)] = failed("x"); }, tile_failed, 1, true},
      {"unsupported beats other failures",
       [](MapView& v) {
         // Three problems at once: the unsupported tile gives the line, the ordinary one makes the
         // retry count 1, and the render failure is never reached.
         v.failures[tile(1)] = failed("x");
         v.failures[tile(2)] = failed("map-version-unsupported");
         v.render_failure = "Render(lost)";
       },
       unsupported, 1, true},
      {"an edit failure beats unsupported",
       [](MapView& v) {
         v.failures[tile(2)] = failed("map-version-unsupported");
         // Not a message id of the catalogue, so it is expected back word for word.
         v.edit_failure = "The waypoint file is locked";
       },
       "The waypoint file is locked", 0, true},
      {"thirty unsupported tiles are not retried",
       [](MapView& v) {
         for (int x = 0; x < 30; ++x) v.failures[tile(x)] = failed("map-version-unsupported");
       },
       unsupported, 0, true},
      {"a stopped provider",
       [](MapView& v) { v.failures[tile(1)] = MapFailure{.kind = MapFailure::Kind::Stopped, .message = {}}; },
       "This map source stopped after repeated errors. Restart the launcher to try again.", 1, true},
      {"the Xaero map needs a link whatever tiles failed",
       [](MapView& v) {
         // Both tile messages have sentences of their own, but the missing link is tested earlier.
         // The two failures still count, hence 2 retries.
         base_map(v, "map-base-xaero");
         v.failures[tile(1)] = failed("map-save-unreadable");
         v.failures[tile(2)] = failed("map-xaero-unreadable");
       },
       "Link this world's Xaero map data before selecting this base map.", 2, true},
      {"the seed map without a seed", [](MapView& v) { v.world->seed.reset(); }, "Choose a world or enter a seed.", 0,
       true},
      {"the save map on a seed world",
       [](MapView& v) {
         // The seed is still 7 here; the line appears because the world is no longer a save.
         base_map(v, "map-base-save");
         v.world->world = WorldId{WorldId::Seed{7, "1.21"}};
       },
       "The save map draws single-player saves only; choose a saved world.", 0, true},
      {"unreadable Xaero data",
       [](MapView& v) {
         // The specific sentence must beat the general one for failed tiles, although both
         // failures are counted.
         v.failures[tile(1)] = failed("x");
         v.failures[tile(2)] = failed("map-xaero-unreadable");
       },
       "This Xaero map data cannot be read; it may be damaged or from a newer version.", 2, true},
      {"an unreadable region of an object beats a failed tile",
       [](MapView& v) {
         v.failures[tile(1)] = failed("x");
         // One tile and one object are added together, which gives 2.
         v.objects.failed[object("save.positions")] = "map-save-unreadable";
       },
       "A region file could not be read; it may be being written or damaged. Its area shows as no data.", 2, true},
      {"a render failure", [](MapView& v) { v.render_failure = "Render(lost)"; }, "The map could not be rendered.", 0,
       true},
      {"unknown blocks of wanted tiles count once",
       [](MapView& v) {
         // Tile 3 is wanted but not loaded, and tile 9 is loaded but not wanted, so neither
         // contributes. Tiles 1 and 2 share mod:b, which leaves mod:a and mod:b.
         v.wanted = {tile(1), tile(2), tile(3)};
         v.loaded[tile(1)] = Loaded{.unknown = {"mod:a", "mod:b"}, .image = nullptr, .id = 1, .last_used = 0};
         v.loaded[tile(2)] = Loaded{.unknown = {"mod:b"}, .image = nullptr, .id = 2, .last_used = 0};
         v.loaded[tile(9)] = Loaded{.unknown = {"mod:c"}, .image = nullptr, .id = 3, .last_used = 0};
       },
       "2 kinds of block are not in the colour table (likely from mods) and are drawn in violet.", 0, true},
      {"one unknown block",
       [](MapView& v) {
         v.wanted = {tile(1)};
         v.loaded[tile(1)] = Loaded{.unknown = {"mod:a"}, .image = nullptr, .id = 1, .last_used = 0};
       },
       "1 kind of block is not in the colour table (likely from a mod) and is drawn in violet.", 0, true},
      {"a suggestion alone",
       [](MapView& v) {
         // The one source of attention that has neither a line nor a retry.
         v.contexts = {WorldMapContext{.context = *v.world, .name = "w", .spawn = {}, .xaero_suggestion = "Survival"}};
       },
       std::nullopt, 0, true},
      {"a seed map of a version after the generator's newest",
       [](MapView& v) { v.world->game_version = "26.3"; },
       "Predicted with the 1.21.4 generator; later changes are not shown", 0, true},
      {"a seed map of the generator's newest", [](MapView& v) { v.world->game_version = "1.21.4"; }, std::nullopt, 0,
       false},
      {"a save map of a newer version",
       [](MapView& v) {
         // The same version gives a note on the seed map; a save map is not a prediction, so it
         // stays silent.
         base_map(v, "map-base-save");
         v.world->game_version = "26.3";
       },
       std::nullopt, 0, false},
      {"an unsupported layer is not retried",
       [](MapView& v) { v.objects.failed[object("world.spawn")] = "map-version-unsupported"; }, std::nullopt, 0,
       false},
  };
  for (const auto& c : cases) {
    // A new view for each case keeps failures from leaking into the next, and the EXPECT checks
    // let the remaining cases run after a mismatch.
    MapView view;
    healthy(view);
    c.setup(view);
    EXPECT_EQ(problem_line(view), c.line) << c.name;
    EXPECT_EQ(retry_count(view), c.retries) << c.name;
    EXPECT_EQ(needs_attention(view), c.attention) << c.name;
  }
  i18n::apply_language(i18n::Language::SimplifiedChinese);
}

// Covers the singular and plural labels, then checks that retry() drops the counted entries and
// keeps the unsupported ones.
TEST(MapProblemLine, RetryAsksAgainForCountedFailuresOnlyAndSaysHowMany) {
  testing::test_app();
  i18n::apply_language(i18n::Language::English);
  MapView view;
  healthy(view);
  view.failures[tile(1)] = failed("x");
  EXPECT_EQ(retry_label(view), "Retry 1 failed tile");
  view.failures[tile(2)] = failed("y");
  view.failures[tile(3)] = failed("map-version-unsupported");
  view.objects.failed[object("structure.village")] = "map-litematica-unreadable";
  view.objects.failed[object("world.spawn")] = "map-version-unsupported";
  // Tiles 1 and 2 and the village object make 3; the unsupported tile and the unsupported spawn
  // object are left out.
  EXPECT_EQ(retry_label(view), "Retry 3 failed tiles");
  EXPECT_EQ(xaero_suggestion(view), std::nullopt);

  view.providers.base_maps.clear();  // nothing to ask for: what stays recorded is what retry kept
  retry(view);
  // Of three failed tiles, just the unsupported one remains.
  EXPECT_EQ(view.failures.size(), 1u);
  EXPECT_TRUE(view.failures.contains(tile(3)));
  ASSERT_EQ(view.objects.failed.size(), 1u);
  EXPECT_EQ(view.objects.failed.begin()->first.overlay, "world.spawn");
  EXPECT_TRUE(overlay_unsupported(view, "world.spawn"));
  // The village failure was erased by the retry, and its message was not the unsupported one to
  // begin with.
  EXPECT_FALSE(overlay_unsupported(view, "structure.village"));
  i18n::apply_language(i18n::Language::SimplifiedChinese);
}

}  // namespace
}  // namespace tervane_ui::world_explorer::notices_test
