/*
 * Tests the tile roads and the shrinking of sixteen tiles into one, with a fake plug-in that
 * answers from a table of file stats and counts its calls. The counters tell a drawn tile from a
 * cached one: a repeated seed tile raises source_calls but not draw_calls. The compose test builds
 * its pieces by hand, while the fixture tests go through map_tile with both caches in a temporary
 * folder. Counters and cached tiles carry over between the calls of one test, so each expectation
 * rests on the calls before it.
 */
#include "tervane_core/worlds/map/tiles.hpp"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::worlds::map {
namespace {

namespace fs = std::filesystem;
using tervane_plugin_api::map::ImageData;
using tervane_plugin_api::map::WorldId;
using tervane_plugin_api::plugin::FileStat;

// Alpha stays 0 on purpose of the compose test, which expects 255 there: the alpha of a composed
// pixel comes from coverage and not from the pieces. Only every fourth byte, the red one, is set.
TileReply solid(std::uint8_t red) {
  ImageData image{256, 256, std::vector<std::uint8_t>(256 * 256 * 4, 0)};
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) image.rgba[i] = red;
  return {TileReply::Image{std::move(image)}};
}

// The pointer reaches into the reply, so a temporary reply may be read only within the same
// expression. An Empty reply has no pixels and makes std::get throw.
const std::uint8_t* pixel(const TileReply& reply, std::size_t x, std::size_t y) {
  const auto& image = std::holds_alternative<TileReply::Image>(reply.value)
                          ? std::get<TileReply::Image>(reply.value).image
                          : std::get<TileReply::Partial>(reply.value).image;
  return &image.rgba[(y * 256 + x) * 4];
}

// A plug-in whose "seed" map reads no files and whose "regions" map reads one file per level-0
// tile: "r.<x>.<z>", present when listed in `files`.
class FakeProvider : public TileProvider {
 public:
  bool usable(std::string_view provider) const override { return on && provider == "explorer"; }

  TileResult<std::optional<std::vector<MapSource>>> sources(const TileRequest& request,
                                                            CancellationToken) const override {
    // Counted before the seed check, so tiles that read no file count as well.
    ++source_calls;
    if (request.key.map == "seed") return std::nullopt;
    std::vector<MapSource> list;
    // A tile of level n spans 4^n level-0 tiles each way: 1 at level 0, 4 at level 1, 16 at level
    // 2. Level 1 at x = 0 therefore looks for columns 0 to 3.
    const int span = 1 << (2 * request.key.level);
    for (int x = request.key.x * span; x < (request.key.x + 1) * span; ++x) {
      for (int z = request.key.z * span; z < (request.key.z + 1) * span; ++z) {
        const auto name = "r." + std::to_string(x) + "." + std::to_string(z);
        const auto found = files.find(name);
        // A name listed without a stat is still returned, which is how a test describes a file
        // that is known but does not exist.
        if (found != files.end()) list.emplace_back(name, found->second);
      }
    }
    std::ranges::sort(list, {}, &MapSource::first);
    return list;
  }

  TileResult<TileReply> draw(const TileRequest& request, CancellationToken token) const override {
    ++draw_calls;
    // Cancels as well as fails, so a test can tell which of the two the caller reports. Column 1
    // is the second child of a level-1 tile at x = 0, which lets child 0 succeed first.
    if (failing && request.key.x == 1) {
      token.cancel();
      return std::unexpected(MapFailure{MapFailure::Kind::Failed, "region damaged"});
    }
    if (cancel_on_draw) token.cancel();
    // The red value tells the children of one parent apart: column 3, row 3 gives 16 * 3 + 3 = 51.
    return solid(static_cast<std::uint8_t>(16 * (request.key.x & 3) + (request.key.z & 3)));
  }

  bool on = true;
  bool failing = false;
  bool cancel_on_draw = false;
  std::map<std::string, std::optional<FileStat>> files;
  // Mutable because the provider's calls are const.
  mutable int source_calls = 0;
  mutable int draw_calls = 0;
};

// The world stands both in the context and in the key, so a test that changes one must change the
// other.
TileRequest request(const std::string& map, std::uint8_t level, int x, int z) {
  TileRequest r;
  r.context.seed = 5;
  r.context.game_version = "1.21";
  r.context.world = {WorldId::Save{"game", "World"}};
  r.key = {.plugin = "explorer", .map = map, .world = r.context.world, .dimension = {}, .level = level, .x = x, .z = z};
  return r;
}

std::size_t tile_files(const fs::path& dir) {
  // The cache folder need not exist before the first store, and directory_iterator would throw on
  // a missing one.
  if (!fs::exists(dir)) return 0;
  return static_cast<std::size_t>(std::ranges::count_if(
      fs::directory_iterator(dir), [](const fs::directory_entry& e) { return e.path().extension() == ".tile"; }));
}

TEST(MapTileCompose, averages_covered_pixels_and_reports_what_is_missing) {
  std::vector<TileReply> pieces(16, solid(40));
  EXPECT_TRUE(std::holds_alternative<TileReply::Image>(compose(pieces).value));
  EXPECT_EQ(pixel(compose(pieces), 200, 200)[0], 40);
  EXPECT_EQ(pixel(compose(pieces), 200, 200)[3], 255);

  // Piece 5 (column 1, row 1): its first 4 × 4 block has three covered pixels of red 10, 11, 12.
  auto partial = TileReply::Partial{
      std::get<TileReply::Image>(solid(0).value).image, std::vector<std::uint8_t>(256 * 256, 255), {"mod:b", "mod:a"}};
  // Row 0 of the block is uncovered, row 1 starts at index 256, and its fourth pixel and rows 2
  // and 3 are uncovered too. That leaves 3 of 16 pixels in the average.
  for (std::size_t i = 0; i < 4; ++i) partial.coverage[i] = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    partial.coverage[256 + i] = 1;
    partial.image.rgba[(256 + i) * 4] = static_cast<std::uint8_t>(10 + i);
  }
  for (std::size_t i = 3; i < 4; ++i) partial.coverage[256 + i] = 0;
  for (std::size_t row = 2; row < 4; ++row)
    for (std::size_t i = 0; i < 4; ++i) partial.coverage[row * 256 + i] = 0;
  pieces[5] = {partial};
  auto other = partial;
  other.unknown = {"mod:a", "mod:c"};
  pieces[6] = {other};
  pieces[15] = {TileReply::Empty{}};
  const auto tile = compose(pieces);
  const auto& result = std::get<TileReply::Partial>(tile.value);
  // Piece 5 fills the square from 64 to 127 both ways, so its first block lands on pixel (64, 64).
  // The average is (10 + 11 + 12) / 3 = 11; dividing by all 16 pixels would give 2.
  EXPECT_EQ(pixel(tile, 64, 64)[0], 11);
  // One covered pixel is enough to make the composed pixel fully covered, even though the input
  // coverage was 1 and not 255.
  EXPECT_EQ(result.coverage[64 * 256 + 64], 255);
  EXPECT_EQ(result.coverage[255 * 256 + 255], 0);  // the empty piece's square
  // The names of pieces 5 and 6 are merged, sorted, and kept once each.
  EXPECT_EQ(result.unknown, (std::vector<std::string>{"mod:a", "mod:b", "mod:c"}));

  // Names past the 64th are dropped.
  auto many = partial;
  many.unknown.clear();
  // With the three names of pieces 5 and 6 this makes 67 different ones.
  for (int i = 0; i < 64; ++i) many.unknown.push_back("n" + std::to_string(100 + i));
  pieces[7] = {many};
  EXPECT_EQ(std::get<TileReply::Partial>(compose(pieces).value).unknown.size(), 64u);
  EXPECT_TRUE(std::holds_alternative<TileReply::Empty>(
      compose(std::vector<TileReply>(16, TileReply{TileReply::Empty{}})).value));
}

class MapTiles : public ::testing::Test {
 protected:
  tervane_testkit::TempDir tmp;
  FakeProvider provider;
  // Must stay below tmp and provider: it keeps a reference to the provider and builds its paths
  // from tmp. No runner is given, so cache work runs on the test's own thread.
  TileRoads roads{provider, tmp.path() / "seed", tmp.path() / "map-cache"};
};

TEST_F(MapTiles, seed_tiles_are_drawn_once_for_every_game) {
  const auto first = map_tile(roads, request("seed", 0, 1, 2), {});
  ASSERT_TRUE(first);
  auto other_game = request("seed", 0, 1, 2);
  // Seed 5 and version 1.21 match the first request; only the world's identity differs, and it
  // must not split the cache entry.
  other_game.context.world = {WorldId::Seed{5, "1.21"}};
  other_game.key.world = other_game.context.world;
  EXPECT_EQ(map_tile(roads, other_game, {}), first);
  EXPECT_EQ(provider.draw_calls, 1);
  // The sources are asked for on each request, even when the tile is cached, because the answer
  // decides which road it takes.
  EXPECT_EQ(provider.source_calls, 2);

  CancellationToken gone;
  gone.cancel();
  // The tile is cached by now, yet a cancelled request and a switched-off plug-in are still
  // refused.
  EXPECT_EQ(map_tile(roads, request("seed", 0, 1, 2), gone).error().kind, MapFailure::Kind::Cancelled);
  provider.on = false;
  EXPECT_EQ(map_tile(roads, request("seed", 0, 1, 2), {}).error().kind, MapFailure::Kind::Off);

  // A tile cancelled as it was drawn is not stored.
  provider.on = true;
  provider.cancel_on_draw = true;
  EXPECT_EQ(map_tile(roads, request("seed", 0, 9, 9), {}).error().kind, MapFailure::Kind::Cancelled);
  // Only the tile from the start of the test is there; the draw at (9, 9) returned an image that
  // was thrown away.
  EXPECT_EQ(tile_files(roads.seed_cache), 1u);
}

TEST_F(MapTiles, file_tiles_are_composed_and_redrawn_only_where_a_file_changed) {
  // Level 0 with no existing file: empty, nothing drawn, nothing stored.
  provider.files = {{"r.0.0", std::nullopt}};
  EXPECT_EQ(map_tile(roads, request("regions", 0, 0, 0), {}), TileReply{TileReply::Empty{}});
  EXPECT_EQ(provider.draw_calls, 0);
  EXPECT_EQ(tile_files(roads.file_cache), 0u);

  // A level-1 tile with files for two of its sixteen children.
  provider.files = {{"r.0.0", FileStat{10, 1}}, {"r.3.3", FileStat{10, 1}}};
  const auto tile = map_tile(roads, request("regions", 1, 0, 0), {});
  ASSERT_TRUE(tile);
  const auto& partial = std::get<TileReply::Partial>(tile->value);
  EXPECT_EQ(partial.coverage[0], 255);
  EXPECT_EQ(partial.coverage[255 * 256 + 255], 255);
  // Index 100 is row 0, column 100, in the square of child 1, which has no file. Indexes 0 and 255
  // * 256 + 255 fall in children 0 and 15.
  EXPECT_EQ(partial.coverage[100], 0);
  EXPECT_EQ(pixel(*tile, 255, 255)[0], 16 * 3 + 3);
  EXPECT_EQ(provider.draw_calls, 2);

  // Nothing changed, so the composed tile comes back equal and no child is drawn.
  EXPECT_EQ(map_tile(roads, request("regions", 1, 0, 0), {}), tile);
  EXPECT_EQ(provider.draw_calls, 2);

  // One file touched: that child and the parent are made again, the other child comes from the cache.
  provider.files["r.3.3"] = FileStat{10, 2};
  EXPECT_TRUE(map_tile(roads, request("regions", 1, 0, 0), {}));
  EXPECT_EQ(provider.draw_calls, 3);
}

TEST_F(MapTiles, tiles_whose_children_leave_the_32_bit_grid_are_refused_before_any_call) {
  constexpr int past = (1 << 29) + 1;  // four times this is past 2^31
  const MapFailure refused{MapFailure::Kind::Failed, "invalid tile request"};
  // Four times 2^29 + 1 is 2^31 + 4, past the largest value. The negative case is -(2^29 + 2),
  // since -2^29 itself still fits: times four it is exactly -2^31.
  for (const auto& [x, z] : {std::pair{past, 0}, std::pair{0, past}, std::pair{-past - 1, 0}}) {
    EXPECT_EQ(map_tile(roads, request("regions", 1, x, z), {}).error(), refused) << x << "," << z;
    EXPECT_FALSE(child_requests(request("regions", 1, x, z)).has_value());
  }
  EXPECT_EQ(provider.source_calls, 0);
  EXPECT_EQ(provider.draw_calls, 0);

  // The edge of the grid itself still has its children.
  const auto edge = child_requests(request("regions", 1, (1 << 29) - 1, -(1 << 29)));
  ASSERT_TRUE(edge);
  // The last child is at column 4 * (2^29 - 1) + 3 = 2^31 - 1, the first at row 4 * -2^29 = -2^31.
  EXPECT_EQ(edge->back().key.x, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(edge->front().key.z, std::numeric_limits<std::int32_t>::min());
  EXPECT_TRUE(within_grid(request("regions", 0, std::numeric_limits<std::int32_t>::max(), 0).key));
  // Looking one level down is not enough: the children start at column 2^29, which fits, but
  // theirs start at 2^31, which does not.
  EXPECT_FALSE(within_grid(request("regions", 2, 1 << 27, 0).key));
}

TEST_F(MapTiles, a_failing_child_fails_the_tile_and_stores_no_parent) {
  provider.files = {{"r.0.0", FileStat{1, 1}}, {"r.1.0", FileStat{1, 1}}};
  provider.failing = true;
  CancellationToken token;
  const auto tile = map_tile(roads, request("regions", 1, 0, 0), token);
  ASSERT_FALSE(tile);
  // The draw cancelled the token too, but the plug-in's own failure must win over Cancelled, or
  // its text would be lost.
  EXPECT_EQ(tile.error(), (MapFailure{MapFailure::Kind::Failed, "region damaged"}));
  // Only the child drawn before the failure is stored.
  EXPECT_EQ(tile_files(roads.file_cache), 1u);
}

}  // namespace
}  // namespace tervane_core::worlds::map
