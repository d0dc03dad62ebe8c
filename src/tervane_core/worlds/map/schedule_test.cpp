/*
 * Checks tile selection and request tracking without any view or transfer behind them. The
 * viewport tests pin the order of the keys, the margin and the exact limits at which a view yields
 * nothing. The schedule tests play a view that moves: keys are wanted, started, dropped and wanted
 * again, with the tokens and the `accept` results showing which requests survived.
 */
#include "tervane_core/worlds/map/schedule.hpp"

#include <cmath>
#include <limits>
#include <utility>

#include <gtest/gtest.h>

namespace tervane_core::worlds::map {
namespace {

using tervane_plugin_api::map::WorldId;

// The template key: `visible` replaces x and z and carries the remaining fields into its results.
TileKey surface(std::uint8_t level = 0) {
  return {.plugin = "tervane.explorer",
          .map = "surface",
          .world = {WorldId::Save{"game", "w"}},
          .dimension = {},
          .level = level,
          .x = 0,
          .z = 0};
}

// Reduces keys to column and row, so that expectations can be written as plain pairs.
std::vector<std::pair<int, int>> places(const std::vector<TileKey>& keys) {
  std::vector<std::pair<int, int>> out;
  for (const auto& key : keys) out.emplace_back(key.x, key.z);
  return out;
}

TEST(MapViewport, covers_the_view_nearest_the_centre_first) {
  // The view spans blocks -256 to 256, which is tiles -1 to 1; the margin widens that to -2 to 2,
  // so 5 * 5 = 25 keys.
  const auto keys = Viewport{0, 0, 1, 512, 512}.visible(surface());
  ASSERT_EQ(keys.size(), 25u);
  const auto placed = places(keys);
  // These four tiles meet at the origin, each half a tile away on both axes, so their order comes
  // from the tie-break alone.
  EXPECT_EQ(std::vector(placed.begin(), placed.begin() + 4),
            (std::vector<std::pair<int, int>>{{-1, -1}, {-1, 0}, {0, -1}, {0, 0}}));
  // Tile (2, 2) has its centre 2.5 tiles off on both axes, while (-2, -2) is just 1.5 off, so the
  // last place has no tie.
  EXPECT_EQ(placed.back(), std::make_pair(2, 2));
  EXPECT_EQ(keys.front().map, "surface");

  // A view without any pixels still covers the tile under its centre, and the margin makes that 3
  // * 3.
  EXPECT_EQ(Viewport({0, 0, 1, 0, 0}).visible(surface()).size(), 9u);
  // Level 2 tiles are 4,096 blocks: the centre tile of a point at -5000 is column -2.
  EXPECT_EQ(places(Viewport{-5000, 100, 1, 0, 0}.visible(surface(2))).front(), std::make_pair(-2, 0));
}

TEST(MapViewport, views_out_of_bounds_give_no_tiles) {
  const double inf = std::numeric_limits<double>::infinity();
  // Each view breaks a single rule: scale zero, negative, above the limit or NaN, width above the
  // limit, or a centre too far out or infinite.
  const Viewport refused[] = {{0, 0, 0, 10, 10},           {0, 0, -1, 10, 10},         {0, 0, 4097, 10, 10},
                              {0, 0, 1, 8193, 10},         {30'000'001, 0, 1, 10, 10}, {0, inf, 1, 10, 10},
                              {0, 0, std::nan(""), 10, 10}};
  for (const auto& view : refused) EXPECT_TRUE(view.visible(surface()).empty()) << view.x << " " << view.scale;
  // Level 5 is one above the top level.
  EXPECT_TRUE(Viewport({0, 0, 1, 10, 10}).visible(surface(5)).empty());

  // Columns -32..33 with the margin: a span of 65 gives nothing, not a clipped list.
  EXPECT_TRUE(Viewport({128, 128, 2, 128 * 63, 0}).visible(surface()).empty());
  // A view edge on a tile border: columns -32..32 with the margin, a span of exactly 64.
  EXPECT_EQ(Viewport({128, 128, 2, 128 * 62, 0}).visible(surface()).size(), 65u * 3u);
}

TEST(MapSchedule, cancels_requests_that_left_the_view_and_refuses_their_answers) {
  auto a = surface();
  auto b = surface();
  b.x = 1;
  MapSchedule schedule;
  const auto first = schedule.update({a, b});
  // The repeated key is harmless, and the generation still moves by exactly one.
  EXPECT_EQ(schedule.update({a, b, a}), first + 1);

  auto started = schedule.begin(a);
  ASSERT_TRUE(started);
  // A second start is refused while the first request for the tile is running.
  EXPECT_FALSE(schedule.begin(a));
  EXPECT_FALSE(schedule.begin(surface(1)));  // not wanted
  const auto old = schedule.begin(b);
  ASSERT_TRUE(old);

  schedule.update({a});  // b leaves the view, a stays with its running request
  EXPECT_TRUE(old->token.is_cancelled());
  EXPECT_FALSE(started->token.is_cancelled());
  EXPECT_TRUE(schedule.accept(started->generation, a));
  // The first `accept` ended the request, so the same answer cannot be taken twice.
  EXPECT_FALSE(schedule.accept(started->generation, a));

  schedule.update({a, b});
  const auto again = schedule.begin(b);
  ASSERT_TRUE(again);
  EXPECT_FALSE(schedule.accept(old->generation, b));  // late answer of the cancelled request
  EXPECT_TRUE(schedule.accept(again->generation, b));

  // Tile a is still wanted and its earlier request has been taken, so it may start again, now
  // under the current generation.
  auto renewed = schedule.begin(a);
  ASSERT_TRUE(renewed);
  EXPECT_EQ(renewed->generation, schedule.generation());
}

TEST(MapSchedule, dropping_it_cancels_what_is_in_flight) {
  // Declared outside the inner scope so that it outlives the schedule and can show what the
  // destructor did.
  CancellationToken token;
  {
    MapSchedule schedule;
    schedule.update({surface()});
    token = schedule.begin(surface())->token;
  }
  EXPECT_TRUE(token.is_cancelled());
}

}  // namespace
}  // namespace tervane_core::worlds::map
