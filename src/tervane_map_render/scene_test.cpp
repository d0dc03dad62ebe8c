/*
 * Tests the map scene by drawing frames on the GPU and comparing them, pixel by pixel, with what a
 * separate reference renderer gives for the same arguments. A Request holds the arguments of one
 * frame and hands them to both sides, so the two cannot drift apart. Where a rule can be worked
 * out by hand, such as line darkening, eviction order or rejected input, the tests state the
 * expected values themselves. Each scene test makes its own Scene, so its cache starts out empty
 * and its frame count is not shared. The last tests need no Scene: they check float encoding,
 * error texts, origin reduction and the layout of the shader's uniform block.
 */
#include "tervane_map_render/scene.hpp"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <atomic>
#include <cstddef>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "tervane_gpu/program.hpp"
#include "tervane_map_render/globals.hpp"
#include "tervane_map_render/placement.hpp"
#include "tervane_map_render/programs.hpp"
#include "tervane_map_render/reference.hpp"
#include "tervane_map_render/scene_test_support.hpp"

namespace tervane_map_render::scene {
namespace {

using testing::same_pixels;
using testing::solid;
using testing::tile_image;

// Records the failure with ADD_FAILURE, because gtest's ASSERT macros return void and cannot be
// used in a function with a result. The caller's ASSERT_TRUE on the empty optional then ends the
// test.
std::optional<Scene> make_scene() {
  auto scene = Scene::create();
  if (!scene) {
    ADD_FAILURE() << "no scene: " << scene.error().to_string();
    return std::nullopt;
  }
  // Scene declares move operations and so has no copy constructor; without the move this would not
  // compile.
  return std::move(*scene);
}

// The defaults give a 64 x 64 frame with no tiles, sprites or lines, so a test sets just what it
// is about. Neither method changes the request, which can therefore be drawn repeatedly and from
// several threads.
struct Request {
  frame::Framing framing;
  std::vector<frame::Tile> tiles;
  std::vector<frame::Sprite> sprites;
  bool chunks = false;
  bool regions = false;
  std::uint32_t width = 64;
  std::uint32_t height = 64;

  std::expected<frame::MapFrame, frame::Error> render(Scene& scene) const {
    return scene.render(framing, tiles, sprites, chunks, regions, width, height);
  }
  std::vector<std::uint8_t> reference() const {
    return reference::render(framing, tiles, sprites, chunks, regions, width, height);
  }
};

::testing::AssertionResult matches_reference(Scene& scene, const Request& request, int tolerance = 0) {
  // A failed render becomes an assertion failure carrying the error text, so callers need not
  // check for it. The tolerance stays 0 except in tests that blend half-transparent sprites, which
  // pass 1 to allow for rounding.
  auto made = request.render(scene);
  if (!made) return ::testing::AssertionFailure() << made.error().to_string();
  return same_pixels(made->pixels, request.reference(), request.width, tolerance);
}

// The pixels the reference darkens for chunk and for region lines.
std::pair<int, int> line_pixels(const Request& request) {
  // Pair members start at zero. A pixel on both a chunk and a region line adds to both counts. The
  // tests use these counts to make sure that a view really holds lines, since two line-free images
  // would also match.
  std::pair<int, int> counts;
  for (std::uint32_t row = 0; row < request.height; ++row) {
    for (std::uint32_t column = 0; column < request.width; ++column) {
      const auto lines = reference::lines_at(request.framing, request.chunks, request.regions, request.width,
                                             request.height, column, row);
      counts.first += lines.chunk ? 1 : 0;
      counts.second += lines.region ? 1 : 0;
    }
  }
  return counts;
}

// Four tiles of 256 blocks around the origin and one small odd one over them.
std::vector<frame::Tile> tiles_around_origin() {
  // The four large tiles meet at the origin and cover -256 to 256 on both axes. The last one runs
  // from x 12.1 to 49.8 and z -40.3 to -2.6, so it lies wholly over "a" with edges off the block
  // grid; it must stay last to be drawn on top.
  return {{"a", tile_image(1), 0, -256, 256},
          {"b", tile_image(2), 0, 0, 256},
          {"c", tile_image(3), -256, -256, 256},
          {"e", tile_image(5), -256, 0, 256},
          {"d", tile_image(4), 12.1, -40.3, 37.7}};
}

TEST(Scene, TilesAtFractionalSpansEqualTheReference) {
  auto scene = make_scene();
  ASSERT_TRUE(scene);
  // None of these scales puts tile edges on whole pixels. The widest view, 97 pixels at 2.7531,
  // spans about 267 blocks and still fits inside the tiles, while the narrowest, about 36 blocks,
  // shows the origin corner and part of the small tile.
  for (const double bpp : {1.4999, 0.3711, 2.7531}) {
    Request request;
    request.framing = {.center_x = 10.3137, .center_z = -7.6183, .blocks_per_pixel = bpp};
    request.width = 97;
    request.height = 83;
    request.tiles = tiles_around_origin();
    EXPECT_TRUE(matches_reference(*scene, request)) << "at " << bpp << " blocks per pixel";
  }
}

TEST(Scene, ChunkLinesAppearAtFourBlocksPerPixelAndNotCloser) {
  auto scene = make_scene();
  ASSERT_TRUE(scene);
  Request request;
  // Exactly 4.0 is the last scale with chunk lines, which then stand 16 / 4 = 4 pixels apart. The
  // test pins both sides of that limit.
  request.framing = {.center_x = 3.3, .center_z = 5.1, .blocks_per_pixel = 4.0};
  request.tiles = {{"far", tile_image(9), -4096, -4096, 8192}};
  request.chunks = true;
  EXPECT_GT(line_pixels(request).first, 0);
  EXPECT_TRUE(matches_reference(*scene, request));

  // Just past the limit the flag must have no effect at all, so the frame is drawn with and
  // without it and the two must be identical, not merely close to the reference.
  request.framing.blocks_per_pixel = 4.01;
  EXPECT_EQ(line_pixels(request).first, 0);
  const auto with_flag = request.render(*scene);
  request.chunks = false;
  const auto without = request.render(*scene);
  ASSERT_TRUE(with_flag && without);
  EXPECT_EQ(with_flag->pixels, without->pixels);
}

TEST(Scene, RegionLinesAndBothKindsAtOnceEqualTheReference) {
  auto scene = make_scene();
  ASSERT_TRUE(scene);
  for (const double bpp : {0.5, 1.0, 3.0, 37.0}) {
    Request request;
    // The centre lies near x = 512 and z = 0, both region lines, so even the closest view, 45
    // blocks wide at 0.5, contains some.
    request.framing = {.center_x = 511.7, .center_z = -2.2, .blocks_per_pixel = bpp};
    request.width = 90;
    request.height = 70;
    // The tile is far larger than any of the views, so every pixel has ground under it to darken.
    request.tiles = {{"all", tile_image(11), -1e6, -1e6, 2e6}};
    request.regions = true;
    request.chunks = true;
    EXPECT_GT(line_pixels(request).second, 0) << bpp;
    EXPECT_TRUE(matches_reference(*scene, request)) << "at " << bpp << " blocks per pixel";
  }

  // Where a chunk line crosses a region line the texel is darkened by both: 0.65 x 0.35.
  Request crossing;
  // With 64 pixels at one block each, the left edge is at -32, and the centre of column 32 is at
  // block 0.5. That is within reach of both line kinds, on both axes.
  crossing.framing = {.center_x = 0, .center_z = 0, .blocks_per_pixel = 1.0};
  crossing.tiles = {{"grey", solid(256, 256, 180, 100, 40, 255), -128, -128, 256}};
  crossing.chunks = crossing.regions = true;
  const auto made = crossing.render(*scene);
  ASSERT_TRUE(made);
  // Pixels are stored as blue, green, red, alpha, so index 2 is the red of the tile. Its 180
  // becomes 180 x 0.2275 = 40.95, rounded to 41; green gives 23 and blue 9.
  const std::uint8_t* at_origin = made->pixels.data() + (32 * 64 + 32) * 4;  // block (0.5, 0.5)
  EXPECT_EQ(at_origin[2], std::lround(180 * 0.2275));
  EXPECT_EQ(at_origin[1], std::lround(100 * 0.2275));
  EXPECT_EQ(at_origin[0], std::lround(40 * 0.2275));

  // With both flags off nothing is darkened.
  crossing.chunks = crossing.regions = false;
  // The same tiles and framing as before, so any darkening left over would come from the flags.
  // Red alone is enough to tell, as a line would scale it below 180.
  const auto plain = crossing.render(*scene);
  ASSERT_TRUE(plain);
  for (std::size_t i = 0; i < plain->pixels.size(); i += 4) ASSERT_EQ(plain->pixels[i + 2], 180) << i / 4;
}

TEST(Scene, LinesFarOutLandWhereTheyDoNearTheOrigin) {
  auto scene = make_scene();
  ASSERT_TRUE(scene);
  Request request;
  // The centre is odd on purpose. It puts the left edge at 29,998,953, and 32-bit floats of this
  // size step by 2, so the edge cannot be held exactly; that is what the last check of this test
  // relies on.
  request.framing = {.center_x = 29'999'001.0, .center_z = -29'999'000.6, .blocks_per_pixel = 1.0};
  request.width = 96;
  request.height = 80;
  request.tiles = {{"all", tile_image(12), 29'990'000, -30'000'000, 20'000}};
  request.chunks = request.regions = true;
  EXPECT_TRUE(matches_reference(*scene, request));

  // The reference's lines are those of the true block coordinates, worked out in 64 bits.
  const double left = request.framing.center_x - request.width / 2.0;
  const double top = request.framing.center_z - request.height / 2.0;
  // Distance to the nearest multiple of step, on either side: for 30.5 and 16, 30.5 / 16 rounds to
  // 2, and 32 is 1.5 away.
  auto distance = [](double at, double step) { return std::abs(at - std::round(at / step) * step); };
  int chunk_pixels = 0;
  for (std::uint32_t row = 0; row < request.height; ++row) {
    for (std::uint32_t column = 0; column < request.width; ++column) {
      const double x = left + column + 0.5;
      const double z = top + row + 0.5;
      const auto lines = reference::lines_at(request.framing, true, true, request.width, request.height, column, row);
      // The smaller of the two distances decides, so a pixel near a line on either axis counts. In
      // x the pixel centres fall 0.5 from a multiple of 16 on both sides, making a line two
      // columns wide. In z they fall 0.1 on one side and 0.9 on the other, making it one row high.
      EXPECT_EQ(lines.chunk, std::min(distance(x, 16), distance(z, 16)) < 0.6) << column << ", " << row;
      EXPECT_EQ(lines.region, std::min(distance(x, 512), distance(z, 512)) < 0.9) << column << ", " << row;
      chunk_pixels += lines.chunk ? 1 : 0;
    }
  }
  // Without this, the loop would also pass if both sides agreed that there are no lines anywhere.
  EXPECT_GT(chunk_pixels, 0);
  // A 32-bit float of the corner itself is a whole block off here: the lines would move.
  EXPECT_GE(std::abs(static_cast<double>(static_cast<float>(left)) - left), 1.0);
}

TEST(Scene, SpriteOpacitiesAreClampedAndBlended) {
  auto scene = make_scene();
  ASSERT_TRUE(scene);
  Request base;
  base.tiles = {{"ground", tile_image(21), -32, -32, 64}};
  auto sprite_image = std::make_shared<std::vector<std::uint8_t>>();
  // Alpha climbs from 0 to 255 over the first 256 pixels and then from 0 to 143 over the remaining
  // 144, so one sprite covers every alpha value. Red wraps in the same way through the cast.
  for (int i = 0; i < 20 * 20; ++i) {
    sprite_image->insert(sprite_image->end(), {static_cast<std::uint8_t>(i), 200, 13, static_cast<std::uint8_t>(i % 256)});
  }
  const frame::Sprite icon{"icon", sprite_image, 30.0, 31.0, 20, 20, 28, 1.0F};
  std::vector<std::uint8_t> opaque_pixels;
  // 1.5 has to come before 1.0: its pixels are kept in opaque_pixels and compared when 1.0 is
  // reached. The values outside 0 to 1 must act as 0 and 1.
  for (const float opacity : {-0.2F, 0.5F, 1.5F, 1.0F}) {
    Request request = base;
    request.sprites = {icon};
    request.sprites[0].opacity = opacity;
    EXPECT_TRUE(matches_reference(*scene, request, 1)) << "opacity " << opacity;
    const auto made = request.render(*scene);
    ASSERT_TRUE(made);
    // Clamped to 0, the sprite leaves no trace, so the frame must equal the ground drawn alone,
    // with no tolerance.
    if (opacity < 0) {
      const auto ground = base.render(*scene);
      ASSERT_TRUE(ground);
      EXPECT_EQ(made->pixels, ground->pixels);
    }
    if (opacity == 1.5F) opaque_pixels = made->pixels;
    if (opacity == 1.0F) {
      EXPECT_EQ(made->pixels, opaque_pixels);
    }
  }
}

// Sprites of one image are drawn together where their order does not show: wherever two
// overlap, the later one lies over the earlier, whatever images lie between.
TEST(Scene, OverlappingSpritesKeepTheirOrderAcrossImages) {
  auto scene = make_scene();
  ASSERT_TRUE(scene);
  // Alpha 128 lets the lower sprite show through, so a wrong order changes the mixed colour. Red
  // over blue ends up redder than blue over red.
  const auto red = solid(12, 12, 255, 0, 0, 128);
  const auto blue = solid(12, 12, 0, 0, 255, 128);
  // x and y are the sprite's centre: at 12 pixels wide, one at x = 20 covers 14 to 26. In the
  // first case the three cover 14 to 26, 18 to 30 and 22 to 34, so all of them share 22 to 26, and
  // drawing both reds together would put one on the wrong side of the blue.
  const auto sprite = [&](bool is_red, double x, double y) {
    return frame::Sprite{is_red ? "red" : "blue", is_red ? red : blue, x, y, 12, 12, 12, 1.0F};
  };
  const struct {
    const char* name;
    std::vector<frame::Sprite> sprites;
  } cases[] = {
      {"a chain over one spot", {sprite(true, 20, 20), sprite(false, 24, 20), sprite(true, 28, 20)}},
      {"the third on the first only", {sprite(true, 20, 20), sprite(false, 60, 40), sprite(true, 24, 24)}},
      {"apart, images interleaved", {sprite(true, 100, 50), sprite(false, 8, 50), sprite(true, 150, 8)}},
      {"across cell edges",
       {sprite(false, 62, 30), sprite(true, 66, 34), sprite(false, 70, 30), sprite(true, 126, 60),
        sprite(false, 130, 62), sprite(true, 60, 30)}},
      {"past the right edge", {sprite(true, 196, 20), sprite(false, 198, 22), sprite(true, 199, 21)}},
  };
  for (const auto& c : cases) {
    Request request;
    request.width = 200;
    request.height = 80;
    request.sprites = c.sprites;
    EXPECT_TRUE(matches_reference(*scene, request, 1)) << c.name;
  }
}

TEST(Scene, ASpriteJustOffTheLeftIsDrawnOrSkippedButCachedEitherWay) {
  auto scene = make_scene();
  ASSERT_TRUE(scene);
  Request request;
  request.tiles = {{"ground", tile_image(22), -32, -32, 64}};
  const auto image = solid(4, 4, 255, 0, 0, 255);
  request.sprites = {{"drawn", image, -14.0, 20.0, 4, 4, 28, 1.0F},
                     {"skipped", image, -14.5, 20.0, 4, 4, 28, 1.0F},
                     {"far", image, 1e300, -1e300, 4, 4, 28, 1.0F}};
  // A centre of -14 less half of 28 gives a left edge of -28. That sprite has a corner although it
  // ends right at the frame's edge; half a pixel further out there is none. These two checks make
  // sure the positions really sit on either side of the limit.
  ASSERT_EQ(placement::sprite_corner(request.sprites[0], 64, 64)->left, -28);
  ASSERT_FALSE(placement::sprite_corner(request.sprites[1], 64, 64));
  EXPECT_TRUE(matches_reference(*scene, request));
  const auto cached = scene->cached();
  // All three entries carry the current frame number, so a sprite without a place on the frame
  // still counts as used. Otherwise icons just outside the view would age and be evicted while
  // still being requested.
  EXPECT_EQ(cached.at("sprite:drawn:28"), scene->frame_number());
  EXPECT_EQ(cached.at("sprite:skipped:28"), scene->frame_number());
  EXPECT_EQ(cached.at("sprite:far:28"), scene->frame_number());
}

TEST(Scene, TheEmptyFrameIsTheClearColour) {
  auto scene = make_scene();
  ASSERT_TRUE(scene);
  // Both line flags are on, yet each pixel must be the plain clear colour: lines darken tiles, and
  // here there is no tile to darken.
  const auto made = scene->render({}, {}, {}, true, true, 7, 5);
  ASSERT_TRUE(made);
  for (std::size_t i = 0; i < made->pixels.size(); i += 4) {
    ASSERT_EQ(std::vector<std::uint8_t>(made->pixels.begin() + i, made->pixels.begin() + i + 4),
              (std::vector<std::uint8_t>{46, 46, 46, 255}));
  }
}

TEST(Scene, RowsHoldExactlyTheirPixelsWhateverTheWidth) {
  auto scene = make_scene();
  ASSERT_TRUE(scene);
  Request request;
  // A row of 65 pixels is 260 bytes, not a multiple of 8 or 256. If rows were padded when read
  // back, the size would exceed 65 x 4 x 9 = 2,340 bytes or later rows would be shifted.
  request.width = 65;
  request.height = 9;
  request.tiles = {{"t", tile_image(31), -40, -8, 100}};
  const auto made = request.render(*scene);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->width, 65U);
  EXPECT_EQ(made->pixels.size(), 65U * 4 * 9);
  EXPECT_TRUE(same_pixels(made->pixels, request.reference(), 65));
}

// The frames share their target while the size stays: each holds only its own pixels, after
// frames of its size and of others.
TEST(Scene, AFrameHoldsOnlyItsOwnPixelsAfterFramesOfThisSizeAndOthers) {
  auto scene = make_scene();
  ASSERT_TRUE(scene);
  Request tiled;
  tiled.tiles = tiles_around_origin();
  Request narrow;
  narrow.width = 65;
  narrow.height = 9;
  narrow.tiles = {{"t", tile_image(31), -40, -8, 100}};
  const Request empty;
  // The sequence changes size in both directions and also puts the empty frame right after a tiled
  // one of the same 64 x 64 size, where leftovers from the earlier frame would show. Repeating the
  // requests also draws their tiles from the cache.
  for (const Request* request :
       std::initializer_list<const Request*>{&tiled, &narrow, &tiled, &empty, &narrow, &tiled}) {
    EXPECT_TRUE(matches_reference(*scene, *request)) << request->width << " x " << request->height;
  }
}

TEST(Scene, TilesReplaceWhatLiesBelowAlphaIncluded) {
  auto scene = make_scene();
  ASSERT_TRUE(scene);
  Request request;
  request.framing.blocks_per_pixel = 1.0;
  // The second tile is fully transparent but still has a colour. Blending would keep the green
  // below it; replacing must give its own 20 and alpha 0.
  request.tiles = {{"under", solid(256, 256, 0, 255, 0, 255), -32, -32, 64},
                   {"clear", solid(256, 256, 12, 20, 34, 0), -32, -32, 64}};
  request.regions = true;
  const auto made = request.render(*scene);
  ASSERT_TRUE(made);
  EXPECT_TRUE(same_pixels(made->pixels, request.reference(), 64));
  const std::uint8_t* inside = made->pixels.data() + (10 * 64 + 10) * 4;
  EXPECT_EQ(inside[3], 0);
  EXPECT_EQ(inside[1], 20);
  // On a line the result is opaque even though the tile there has alpha 0, so darkening does not
  // carry the tile's alpha over.
  const std::uint8_t* on_line = made->pixels.data() + (10 * 64 + 32) * 4;  // block x 0.5: a region line
  EXPECT_EQ(on_line[3], 255);
}

TEST(Scene, AKeyIsUploadedOnceAndKeepsItsFirstImage) {
  auto scene = make_scene();
  ASSERT_TRUE(scene);
  Request first;
  // Two tiles share a key within a single frame, red first and blue second. Both must show red, so
  // the key decides which image is used, not the pixels passed with it.
  first.tiles = {{"same", solid(256, 256, 255, 0, 0, 255), -32, -32, 32}, {"same", solid(256, 256, 0, 0, 255, 255), 0, 0, 32}};
  const auto made = first.render(*scene);
  ASSERT_TRUE(made);
  EXPECT_TRUE(same_pixels(made->pixels, first.reference(), 64));
  EXPECT_EQ(made->pixels[(48 * 64 + 48) * 4 + 2], 255);  // red, from the first image

  // Now the key comes from an earlier frame. The reference would be handed just the blue image, so
  // the expected red is written out here: index 2 is 255 and index 0, blue, is 0.
  Request changed;
  changed.tiles = {{"same", solid(256, 256, 0, 0, 255, 255), -32, -32, 64}};
  const auto again = changed.render(*scene);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->pixels[2], 255);
  EXPECT_EQ(again->pixels[0], 0);
  EXPECT_EQ(scene->cached().size(), 1U);
}

TEST(Scene, OneIconAtTwoSizesHasTwoEntries) {
  auto scene = make_scene();
  ASSERT_TRUE(scene);
  const auto image = solid(3, 3, 1, 2, 3, 255);
  // Both sprites pass the same key and the same pixels; the drawn size alone separates their
  // entries.
  const std::vector<frame::Sprite> sprites = {{"icon", image, 10, 10, 3, 3, 28, 1}, {"icon", image, 40, 40, 3, 3, 32, 1}};
  ASSERT_TRUE(scene->render({}, {}, sprites, false, false, 64, 64));
  const auto cached = scene->cached();
  EXPECT_TRUE(cached.contains("sprite:icon:28"));
  EXPECT_TRUE(cached.contains("sprite:icon:32"));
}

TEST(Scene, InvalidRequestsChangeNothing) {
  auto scene = make_scene();
  ASSERT_TRUE(scene);
  const auto tile = tile_image(41);
  const auto icon = solid(2, 2, 9, 9, 9, 255);
  // One valid frame first, so that the cache holds an entry and the frame count has moved on; a
  // rejected call that cleared or reset either would then be noticed.
  ASSERT_TRUE(scene->render({}, std::vector<frame::Tile>{{"kept", tile, 0, 0, 16}}, {}, false, false, 8, 8));
  const auto cache_before = scene->cached();
  const auto frame_before = scene->frame_number();

  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Its key, like that of good_sprite, is not in the cache yet. If a rejected call uploaded
  // anything before checking the rest of its input, the new key would appear in cached().
  const frame::Tile good_tile{"new-tile", tile, 0, 0, 16};
  const frame::Sprite good_sprite{"new-sprite", icon, 1, 1, 2, 2, 4, 1};
  struct Case {
    const char* name;
    std::uint32_t width = 8;
    std::uint32_t height = 8;
    frame::Framing framing{};
    frame::Tile tile;
    frame::Sprite sprite;
  };
  // Changes a copy, so each case starts again from the valid tile.
  auto with_tile = [&](auto change) {
    frame::Tile changed = good_tile;
    change(changed);
    return changed;
  };
  auto with_sprite = [&](auto change) {
    frame::Sprite changed = good_sprite;
    change(changed);
    return changed;
  };
  auto short_tile = std::make_shared<std::vector<std::uint8_t>>(frame::tile_bytes - 1);
  // Holds exactly the bytes of a 1,025 x 1 image, so that case breaks the width limit and nothing
  // else.
  auto wide_icon = std::make_shared<std::vector<std::uint8_t>>(std::size_t{1025} * 4);
  // Each case breaks one rule and keeps everything else valid, so a rejection can be traced to
  // that rule. For example, "sprite pixels short" claims 3 x 2 pixels, 24 bytes, while the icon
  // has 16.
  const std::vector<Case> cases = {
      {"width 0", 0, 8, {}, good_tile, good_sprite},
      {"height 4097", 8, 4097, {}, good_tile, good_sprite},
      {"width 4097", 4097, 8, {}, good_tile, good_sprite},
      {"scale 0", 8, 8, {0, 0, 0}, good_tile, good_sprite},
      {"scale -1", 8, 8, {0, 0, -1}, good_tile, good_sprite},
      {"scale NaN", 8, 8, {0, 0, nan}, good_tile, good_sprite},
      {"scale infinite", 8, 8, {0, 0, inf}, good_tile, good_sprite},
      {"centre infinite", 8, 8, {inf, 0, 1}, good_tile, good_sprite},
      {"centre NaN", 8, 8, {0, nan, 1}, good_tile, good_sprite},
      {"tile of 262,143 bytes", 8, 8, {}, with_tile([&](auto& t) { t.pixels = short_tile; }), good_sprite},
      {"tile without pixels", 8, 8, {}, with_tile([](auto& t) { t.pixels = nullptr; }), good_sprite},
      {"tile span 0", 8, 8, {}, with_tile([](auto& t) { t.span = 0; }), good_sprite},
      {"tile x NaN", 8, 8, {}, with_tile([&](auto& t) { t.x = nan; }), good_sprite},
      {"sprite 1,025 wide", 8, 8, {}, good_tile, with_sprite([&](auto& s) { s.width = 1025, s.height = 1, s.pixels = wide_icon; })},
      {"sprite pixels short", 8, 8, {}, good_tile, with_sprite([&](auto& s) { s.width = 3; })},
      {"sprite size 0", 8, 8, {}, good_tile, with_sprite([](auto& s) { s.size = 0; })},
      {"sprite size 513", 8, 8, {}, good_tile, with_sprite([](auto& s) { s.size = 513; })},
      {"sprite opacity NaN", 8, 8, {}, good_tile, with_sprite([](auto& s) { s.opacity = std::nanf(""); })},
      {"sprite y infinite", 8, 8, {}, good_tile, with_sprite([&](auto& s) { s.y = -inf; })},
  };
  for (const auto& c : cases) {
    // The valid tile and sprite come before the one under test, so the whole request has to be
    // checked before any part of it takes effect.
    const auto made = scene->render(c.framing, std::vector<frame::Tile>{good_tile, c.tile},
                                    std::vector<frame::Sprite>{good_sprite, c.sprite}, true, true, c.width, c.height);
    ASSERT_FALSE(made) << c.name;
    EXPECT_EQ(made.error().kind(), frame::Error::Kind::InvalidInput) << c.name;
    EXPECT_EQ(scene->cached(), cache_before) << c.name;
    EXPECT_EQ(scene->frame_number(), frame_before) << c.name;
  }
}

TEST(Scene, TheLimitsThemselvesAreAccepted) {
  auto scene = make_scene();
  ASSERT_TRUE(scene);
  // The smallest positive double is still a valid scale, as it is finite and above 0. The output
  // is 4096 x 4096 x 4 = 67,108,864 bytes.
  const auto made = scene->render({0, 0, std::numeric_limits<double>::denorm_min()}, {}, {}, false, false, 4096, 4096);
  ASSERT_TRUE(made) << made.error().to_string();
  EXPECT_EQ(made->pixels.size(), 67'108'864U);
  // The largest allowed source image, 1,024 pixels a side, at the largest allowed drawn size, 512.
  // The frame itself is a single pixel to keep the test cheap.
  const auto icon = std::make_shared<std::vector<std::uint8_t>>(std::size_t{1024} * 1024 * 4, 255);
  EXPECT_TRUE(scene->render({}, {}, std::vector<frame::Sprite>{{"big", icon, 0, 0, 1024, 1024, 512, 1}}, false, false,
                            1, 1));
}

TEST(Scene, TheKeyPastTheBudgetEvictsTheOldestTiesByKeyBytes) {
  auto scene = make_scene();
  ASSERT_TRUE(scene);
  const auto dot = solid(1, 1, 1, 1, 1, 255);
  // 1,024 sprite entries of size 1 (each counts as a whole tile), all used by the first frame;
  // "\xC3" sorts after "z" byte-wise.
  std::vector<frame::Sprite> sprites;
  // Numbering starts at 1000 so that all keys have four digits and their byte order matches their
  // number. The sprites lie outside the frame, which still caches them.
  for (int i = 0; i < 1023; ++i) sprites.push_back({"k" + std::to_string(1000 + i), dot, -50, -50, 1, 1, 1, 1});
  sprites.push_back({"\xC3\xA9", dot, -50, -50, 1, 1, 1, 1});
  ASSERT_TRUE(scene->render({}, {}, sprites, false, false, 4, 4));
  // 1,023 numbered keys and one more fill the budget exactly: 268,435,456 / 262,144 = 1,024. Being
  // at the limit must evict nothing.
  ASSERT_EQ(scene->cached().size(), 1024U);

  // The second frame uses one old key and one new one: the oldest entry with the first key goes.
  const std::vector<frame::Sprite> next = {{"k1000", dot, -50, -50, 1, 1, 1, 1}, {"new", dot, -50, -50, 1, 1, 1, 1}};
  ASSERT_TRUE(scene->render({}, {}, next, false, false, 4, 4));
  const auto cached = scene->cached();
  EXPECT_EQ(cached.size(), 1024U);
  EXPECT_TRUE(cached.contains("sprite:new:1"));
  EXPECT_TRUE(cached.contains("sprite:k1000:1"));
  EXPECT_FALSE(cached.contains("sprite:k1001:1"));
  EXPECT_TRUE(cached.contains("sprite:k1002:1"));
  EXPECT_TRUE(cached.contains("sprite:\xC3\xA9:1"));
}

TEST(Scene, FourThreadsRenderAtOnce) {
  Request request;
  request.framing = {.center_x = 130.2, .center_z = 77.7, .blocks_per_pixel = 0.8};
  request.tiles = tiles_around_origin();
  request.sprites = {{"icon", solid(5, 5, 200, 10, 10, 128), 30, 30, 5, 5, 12, 0.75F}};
  request.chunks = request.regions = true;
  // Worked out once before the threads start; they share it and the request for reading only.
  const auto expected = request.reference();
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      // A scene is bound to the GL context of the thread that created it, so each thread makes,
      // uses and destroys its own.
      auto scene = Scene::create();
      if (!scene) {
        ++wrong;
        return;
      }
      // The first frame uploads the images and the next two find them in the cache, so both paths
      // run while other threads are drawing.
      for (int frame = 0; frame < 3; ++frame) {
        auto made = request.render(*scene);
        if (!made || !same_pixels(made->pixels, expected, request.width, 1)) ++wrong;
      }
    });
  }
  // Joining first means that every thread has finished counting, and has let go of the locals it
  // captured by reference, before the total is read.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong, 0);
}

TEST(Scene, NamesTheRendererAsTheAdapter) {
  auto scene = make_scene();
  ASSERT_TRUE(scene);
  EXPECT_TRUE(scene->adapter().ends_with(" (OpenGL)")) << scene->adapter();
  // The suffix alone would pass the check above, so this one requires a renderer name in front of
  // it.
  EXPECT_GT(scene->adapter().size(), std::string(" (OpenGL)").size());
}

TEST(SceneDeathTest, WithoutEglThereIsNoGpu) {
  // A fresh process, so that this one's display is not already open; with no EGL vendor
  // library every display request fails.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // setenv runs in the child process, so the tests that follow keep their GPU. The child reports
  // through its exit code: 0 if creation failed with NoGpu, 1 if it succeeded or failed in another
  // way.
  EXPECT_EXIT(
      {
        setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/egl_vendor.json", 1);
        auto scene = Scene::create();
        std::exit(!scene && scene.error().kind() == frame::Error::Kind::NoGpu ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(Bytes, WritesLittleEndianFloats) {
  const float values[] = {1.0F, -2.5F};
  // 1.0 is 0x3F800000 and -2.5 is 0xC0200000, each written lowest byte first. The negative value
  // also shows that the sign bit ends up in the last byte.
  EXPECT_EQ(bytes(values), (std::vector<std::uint8_t>{0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x20, 0xC0}));
}

TEST(FrameError, ShowsTheVariantAndTheRenderText) {
  EXPECT_EQ(frame::Error::no_gpu().to_string(), "NoGpu");
  EXPECT_EQ(frame::Error::invalid_input().to_string(), "InvalidInput");
  // Quotes inside the message are escaped and the whole is put in quotes, so the text reads
  // Render("device \"lost\"").
  EXPECT_EQ(frame::Error::render("device \"lost\"").to_string(), "Render(\"device \\\"lost\\\"\")");
}

TEST(Globals, ReducesTheCornerModulo512) {
  // Negative corners wrap upwards: -100.25 + 512 = 411.75. As 512 is a multiple of 16 too, the
  // reduction moves neither chunk nor region lines, while the smaller number keeps its fraction in
  // a 32-bit float.
  EXPECT_EQ(globals::reduced_origin(-100.25), 411.75);
  EXPECT_EQ(globals::reduced_origin(29'999'000.5), std::fmod(29'999'000.5, 512.0));
  EXPECT_EQ(globals::reduced_origin(-1024.0), 0.0);
  // Adding 512 to so small a negative remainder rounds to exactly 512.0, which is outside the
  // range from 0 up to but not including 512; the result must be 0 instead.
  EXPECT_EQ(globals::reduced_origin(-1e-300), 0.0);
  EXPECT_EQ(globals::reduced_origin(1e300), std::fmod(1e300, 512.0));
}

}  // namespace
}  // namespace tervane_map_render::scene

namespace tervane_map_render::scene {
namespace {

TEST(Globals, TheRecordMatchesTheBlockGlLaysOut) {
  auto program = tervane_gpu::Program::create("map", programs::vertex, programs::tile_fragment);
  ASSERT_TRUE(program) << program.error().text;
  const auto layout = program->block_layout("Globals");
  ASSERT_TRUE(layout) << layout.error().text;
  // The C++ record has to match the shader's block byte for byte; with a different size or offset
  // the shader would read the wrong fields without any error.
  EXPECT_EQ(layout->size, sizeof(globals::Globals));
  std::vector<std::pair<std::string, std::uint32_t>> members;
  for (const auto& member : layout->members) members.emplace_back(member.name, member.offset);
  // The compiler may drop members the program never reads (the padding).
  std::vector<std::pair<std::string, std::uint32_t>> expected = {
      {"origin", offsetof(globals::Globals, origin)},
      {"blocks_per_pixel", offsetof(globals::Globals, blocks_per_pixel)},
      {"chunks", offsetof(globals::Globals, chunks)},
      {"regions", offsetof(globals::Globals, regions)},
      {"padding", offsetof(globals::Globals, padding)}};
  // Four reported members mean that padding, the last one expected, was dropped. The comparison
  // covers names, offsets and order, so a different missing member still fails.
  if (members.size() == 4) expected.pop_back();
  EXPECT_EQ(members, expected);
}

}  // namespace
}  // namespace tervane_map_render::scene
