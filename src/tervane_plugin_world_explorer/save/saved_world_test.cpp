/*
 * Checks how map tiles are drawn from a saved world on disk. Most tests write small region files
 * into a temporary game folder, open that folder through a FolderHost, ask for a tile and compare
 * its pixels, coverage and unknown block names with values worked out by hand. The remaining tests
 * cover the steps beneath a tile: which region files it depends on, which folders a dimension maps
 * to, and how HostRegion reads a file in pieces. FolderHost also records reads and listings and
 * carries the cancel switches, so a test can prove that something was not read, or that work
 * stopped early.
 */
#include "tervane_plugin_world_explorer/save/saved_world.hpp"

#include <algorithm>
#include <array>
#include <fstream>

#include <gtest/gtest.h>

#include "tervane_plugin_world_explorer/save/render.hpp"
#include "tervane_plugin_world_explorer/testing/folder_host.hpp"
#include "tervane_plugin_world_explorer/testing/tile_replies.hpp"
#include "tervane_plugin_world_explorer/testing/tile_request.hpp"
#include "tervane_testkit/game_region.hpp"
#include "tervane_testkit/save_region.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_plugin_world_explorer::save::saved_world {
namespace saved_world_test {

using tervane_plugin_api::map::WorldContext;
using tervane_plugin_api::plugin::PluginError;
using tervane_testkit::StoredChunk;
using tervane_testkit::SurfaceChunk;
using testing::FolderHost;
using testing::outcome;
using testing::partial;
using testing::Pixel;
using testing::pixel;

// Both folders can hold overworld regions of the same save. When both have the same region, the
// one under dimensions is drawn.
const std::string overworld_dir = "saves/World/dimensions/minecraft/overworld/region";
const std::string old_dir = "saves/World/region";

// The folder name World has to match the paths in overworld_dir and old_dir, or the requests would
// miss the regions the tests write. At level 0 a tile is 256 blocks wide, so one region of 32 by
// 32 chunks spans two tiles each way.
TileRequest save_request(std::int32_t x, std::int32_t z, std::uint8_t level = 0,
                         const Dimension& dimension = Dimension{Dimension::Kind::Overworld, {}}) {
  return testing::tile_request({WorldId::Save{"game", "World"}}, "save", x, z, level, dimension);
}

// Relief is a factor out of 255: 220 for level ground and a tile's first row, 255 for a column
// higher than its neighbour in the row before, 180 for a lower one. The division drops the
// remainder, so stone at 220 gives 126 * 220 / 255 = 108.
Pixel shaded(colors::Rgb rgb, int factor) {
  return {rgb.red * factor / 255, rgb.green * factor / 255, rgb.blue * factor / 255, 255};
}

// A flat chunk of one block up to `top`.
tervane_nbt::Tag flat(std::string_view block, std::int32_t top = 62) {
  // The arguments 3 and 4 are the first and last section, 16 blocks each, so the chunk spans y 48
  // to 79 and the fill starts at its floor. A larger `top` must stay at or below 79.
  return SurfaceChunk(3, 4).fill(0, 15, 0, 15, 48, top, block).tag();
}

// Coverage holds one byte per pixel, 255 where a column was drawn. A fully drawn chunk adds 16 *
// 16 = 256, which is why the tests expect multiples of 256.
std::size_t covered(const TileReply::Partial& tile) {
  return static_cast<std::size_t>(std::ranges::count(tile.coverage, 255));
}

// Unshaded colours the renderer is expected to find for these blocks. They are written out here,
// so a change of these entries in the colour tables has to be made here too.
constexpr colors::Rgb stone{126, 126, 126};
constexpr colors::Rgb lava{217, 105, 26};

TEST(SavedWorldTile, TilesReadTheirQuarterOfTheirRegion) {
  tervane_testkit::TempDir game;
  // Tile (-1, -1): region (-1, -1), chunks 16 to 31; chunk (15, 15) lies in another tile.
  tervane_testkit::write_region(game.path() / overworld_dir, -1, -1,
                                {{.x = 16, .z = 16, .root = flat("minecraft:stone")},
                                 {.x = 31, .z = 31, .root = flat("minecraft:lava")},
                                 {.x = 15, .z = 15, .root = flat("minecraft:lava")}});
  // Tile (1, 0): region (0, 0), chunks x 16 to 31, z 0 to 15.
  tervane_testkit::write_region(game.path() / overworld_dir, 0, 0,
                                {{.x = 16, .z = 0, .root = flat("minecraft:stone")},
                                 {.x = 0, .z = 0, .root = flat("minecraft:lava")},
                                 {.x = 16, .z = 16, .root = flat("minecraft:lava")}});
  FolderHost host(game.path());

  // Chunk 16 of region -1 is world chunk -32 + 16 = -16, the first one in tile -1, so its stone
  // lands on pixel (0, 0). Chunk 31 is world chunk -1 and its lava ends on pixel (255, 255).
  const auto south_west = tile(host, save_request(-1, -1));
  ASSERT_EQ(outcome(south_west), "Partial");
  EXPECT_EQ(pixel(partial(south_west), 0, 0), shaded(stone, 220));
  EXPECT_EQ(pixel(partial(south_west), 255, 255), shaded(lava, 220));
  EXPECT_EQ(covered(partial(south_west)), 2u * 256);
  // Coverage runs row by row, so index 16 is pixel (16, 0), the first column of the neighbouring
  // chunk, which was never written.
  EXPECT_EQ(partial(south_west).coverage[16], 0);

  const auto east = tile(host, save_request(1, 0));
  ASSERT_EQ(outcome(east), "Partial");
  // Pixel (15, 15) is the far corner of chunk 16. The lava chunks at x 0 and z 16 belong to other
  // tiles of the region; if either leaked in, the count below would be 512.
  EXPECT_EQ(pixel(partial(east), 15, 15), shaded(stone, 220));
  EXPECT_EQ(covered(partial(east)), 256u);
  EXPECT_TRUE(partial(east).unknown.empty());
}

TEST(SavedWorldTile, DimensionFoldersComeBeforeTheOldOnes) {
  tervane_testkit::TempDir game;
  tervane_testkit::write_region(game.path() / overworld_dir, 0, 0, {{.x = 0, .z = 0, .root = flat("minecraft:stone")}});
  tervane_testkit::write_region(game.path() / old_dir, 0, 0, {{.x = 0, .z = 0, .root = flat("minecraft:lava")}});
  tervane_testkit::write_region(game.path() / "saves/World/DIM-1/region", 0, 0,
                                {{.x = 0, .z = 0, .root = flat("minecraft:lava", 70)}});
  FolderHost host(game.path());
  // Stone wins over the lava stored for the same chunk in the old folder. The Nether has no folder
  // under dimensions here, so the next request falls back to DIM-1, and the End has neither and is
  // empty.
  EXPECT_EQ(pixel(partial(tile(host, save_request(0, 0))), 0, 0), shaded(stone, 220));
  const auto nether = tile(host, save_request(0, 0, 0, Dimension{Dimension::Kind::Nether, {}}));
  EXPECT_EQ(pixel(partial(nether), 0, 0), shaded(lava, 220));
  EXPECT_EQ(outcome(tile(host, save_request(0, 0, 0, Dimension{Dimension::Kind::End, {}}))), "Empty");
  EXPECT_EQ(outcome(tile(host, save_request(2, 0))), "Empty");  // region (1, 0) is nowhere
}

TEST(SavedWorldTile, RequestsAndRegionsThatGiveNoPicture) {
  tervane_testkit::TempDir game;
  // Two kinds of bad region file are told apart: one of zero bytes counts as having no data, while
  // 100 bytes of junk, too short for a region header, is reported to the user as unreadable.
  game.write(overworld_dir + "/r.0.0.mca", "");
  game.write(overworld_dir + "/r.1.0.mca", std::string(100, 'x'));
  tervane_testkit::write_region(game.path() / overworld_dir, 0, 1,
                                {{.x = 0, .z = 0, .root = SurfaceChunk(3, 4).status("minecraft:noise").tag()}});
  FolderHost host(game.path());
  EXPECT_EQ(outcome(tile(host, save_request(0, 0))), "Empty");
  EXPECT_EQ(outcome(tile(host, save_request(2, 0))), "notice map-save-unreadable");
  // A stored chunk that is not finished covers nothing, but the tile has data.
  const auto unfinished = tile(host, save_request(0, 2));
  ASSERT_EQ(outcome(unfinished), "Partial");
  EXPECT_EQ(covered(partial(unfinished)), 0u);
  // Drawing from a save works at level 0 alone here; level 1 is answered with a failure, not a
  // notice.
  EXPECT_EQ(outcome(tile(host, save_request(0, 0, 1))), "failure map-save-level");
  // A seed world has no save folder to read, so the answer is empty and not an error.
  auto seed_world = save_request(0, 0);
  seed_world.context.world = {WorldId::Seed{1, "1.21.4"}};
  EXPECT_EQ(outcome(tile(host, seed_world)), "Empty");
  auto escaping = save_request(0, 0);
  escaping.context.world = {WorldId::Save{"game", ".."}};
  EXPECT_EQ(outcome(tile(host, escaping)), "Empty");
  // The switch stays on for this host, so it comes after the other requests. Tile (0, 2) gave a
  // picture above, which shows that the notice comes from cancelling and not from the file.
  host.cancel = true;
  EXPECT_EQ(outcome(tile(host, save_request(0, 2))), "notice map-cancelled");
}

TEST(SavedWorldTile, NetherRoofIsSkippedUntilAnAirGap) {
  tervane_testkit::TempDir game;
  SurfaceChunk chunk(0, 7);
  // Later fills overwrite earlier ones: bedrock replaces the netherrack at y 127, and the air
  // below replaces y 90 to 99 in one column. In that column the surface is therefore the
  // netherrack at y 89, under the gap.
  chunk.fill(0, 15, 0, 15, 0, 127, "minecraft:netherrack").fill(0, 15, 0, 15, 127, 127, "minecraft:bedrock");
  chunk.fill(0, 0, 0, 0, 90, 99, "minecraft:air");  // only column (0, 0) has a gap
  tervane_testkit::write_region(game.path() / "saves/World/DIM-1/region", 0, 0,
                                {{.x = 0, .z = 0, .root = chunk.tag()}});
  FolderHost host(game.path());
  const auto reply = tile(host, save_request(0, 0, 0, Dimension{Dimension::Kind::Nether, {}}));
  ASSERT_EQ(outcome(reply), "Partial");
  EXPECT_EQ(partial(reply).unknown, std::vector<std::string>{});
  // The expected colour is looked up in the table picked for data version 4189 instead of being
  // written out, so it follows changes to that table.
  const colors::Table& table = *colors::pick(colors::tables(), 4189, std::nullopt);
  const colors::Block& netherrack = *table.block("minecraft:netherrack");
  EXPECT_EQ(pixel(partial(reply), 0, 0), shaded({netherrack.red, netherrack.green, netherrack.blue}, 220));
  // No gap: no surface, drawn without relief.
  EXPECT_EQ(pixel(partial(reply), 1, 0), shaded(render::bare_column_color, 255));
  // A column without a surface still counts as covered. That sets it apart from a chunk that is
  // missing or unfinished, where coverage stays 0.
  EXPECT_EQ(partial(reply).coverage[1], 255);
}

TEST(SavedWorldTile, WaterIsLaidOverTheGroundByDepthAndReliefFollowsItsSurface) {
  tervane_testkit::TempDir game;
  SurfaceChunk chunk(3, 4);
  // Rows 1 to 15 have stone up to y 60 and water from 61 to 63, so the water is 3 deep with its
  // surface at 63. Relief compares that surface, not the ground below it.
  chunk.fill(0, 15, 0, 15, 48, 60, "minecraft:stone").fill(0, 15, 1, 15, 61, 63, "minecraft:water");
  chunk.fill(0, 15, 0, 0, 61, 62, "minecraft:stone");  // row 0: dry stone at 62
  chunk.fill(0, 0, 3, 3, 64, 64, "minecraft:stone");   // a bump in row 3
  tervane_testkit::write_region(game.path() / old_dir, 0, 0,
                                {{.x = 0, .z = 0, .root = chunk.biome("minecraft:plains").tag()}});
  FolderHost host(game.path());
  const auto reply = tile(host, save_request(0, 0));
  ASSERT_EQ(outcome(reply), "Partial");
  // Depth 3 gives the water a share of 0.72. For red that is 126 * 0.28 + 43 * 0.72 = 66.24, so
  // 66; for green 93.6 becomes 94, which shows that the blend rounds and does not cut off.
  const auto under = render::under_water(stone, {43, 81, 158}, 3);
  EXPECT_EQ(under, (colors::Rgb{66, 94, 149}));                // 0.72 of the plains water over stone
  EXPECT_EQ(pixel(partial(reply), 5, 0), shaded(stone, 220));  // first row
  EXPECT_EQ(pixel(partial(reply), 5, 1), shaded(under, 255));  // water surface 63 above stone 62
  EXPECT_EQ(pixel(partial(reply), 5, 2), shaded(under, 220));
  // The bump at y 64 stands above the water surface at 63 in row 2, so it is bright. Row 4 drops
  // back to 63 and is dark.
  EXPECT_EQ(pixel(partial(reply), 0, 3), shaded(stone, 255));
  EXPECT_EQ(pixel(partial(reply), 0, 4), shaded(under, 180));
  // Black ground under a water colour of 100 shows the water's share directly: 0.64 at depth 1 and
  // 0.92 at depth 8. Depth 40 gives 0.92 again, so the share is capped and some of the ground
  // colour stays visible in deep water.
  EXPECT_EQ(render::under_water({0, 0, 0}, {100, 100, 100}, 1), (colors::Rgb{64, 64, 64}));
  EXPECT_EQ(render::under_water({0, 0, 0}, {100, 100, 100}, 8), (colors::Rgb{92, 92, 92}));
  EXPECT_EQ(render::under_water({0, 0, 0}, {100, 100, 100}, 40), (colors::Rgb{92, 92, 92}));
}

TEST(SavedWorldTile, UnlistedBlocksDrawInTheFallbackAndTheFirst64MetAreReported) {
  tervane_testkit::TempDir game;
  // A single section is enough, as y 50 lies in section 3, which spans y 48 to 63. Row by row, the
  // 70 columns hold the names b99 down to b30.
  SurfaceChunk many(3, 3);
  // Met in column order with falling names, so the first 64 met are not the 64 smallest.
  for (unsigned i = 0; i < 70; ++i) many.set(i % 16, 50, i / 16, "test:b" + std::to_string(99 - i));
  tervane_testkit::write_region(
      game.path() / old_dir, 0, 0,
      {{.x = 0, .z = 0, .root = flat("minecraft:mystery")}, {.x = 1, .z = 0, .root = many.tag()}});
  FolderHost host(game.path());
  const auto reply = tile(host, save_request(0, 0));
  ASSERT_EQ(outcome(reply), "Partial");
  EXPECT_EQ(pixel(partial(reply), 3, 3), shaded(render::unlisted_color, 220));
  // The mystery block is met first, which leaves 63 places for b99 down to b37; b36 to b30 are
  // dropped. The kept names come back sorted, so b37 follows the mystery block and b99 is last.
  // Sorting before cutting would have kept b30 instead.
  const auto& unknown = partial(reply).unknown;
  ASSERT_EQ(unknown.size(), 64u);
  EXPECT_EQ(unknown.front(), "minecraft:mystery");
  EXPECT_EQ(unknown[1], "test:b37");
  EXPECT_EQ(unknown.back(), "test:b99");
}

TEST(SavedWorldTile, RecordsThatAreNotChunksAreLeftUncovered) {
  tervane_testkit::TempDir game;
  // No status, no position, no sections: drawn, it would be a chunk of bare near-black columns.
  const tervane_nbt::Tag record(tervane_nbt::Tag::Compound{{"DataVersion", tervane_nbt::Tag(std::int32_t{2865})}});
  tervane_testkit::write_region(game.path() / overworld_dir, 0, 0,
                                {{.x = 0, .z = 0, .root = flat("minecraft:stone")}, {.x = 1, .z = 0, .root = record}});
  FolderHost host(game.path());
  const auto reply = tile(host, save_request(0, 0));
  ASSERT_EQ(outcome(reply), "Partial");
  // The stone chunk alone gives 256. The record next to it leaves its pixels fully transparent,
  // and the tile is still drawn instead of failing.
  EXPECT_EQ(covered(partial(reply)), 256u);
  EXPECT_EQ(partial(reply).coverage[16], 0);
  EXPECT_EQ(pixel(partial(reply), 16, 0), (Pixel{0, 0, 0, 0}));
  // A chunk with its status and no sections is the world's own empty chunk, drawn bare.
  tervane_testkit::write_region(game.path() / overworld_dir, 1, 0,
                                {{.x = 0, .z = 0, .root = SurfaceChunk(3, 2).tag()}});
  // Tile 2 starts at block 512, so it reads region (1, 0), where the chunk without sections was
  // just written. SurfaceChunk(3, 2) ends before it starts and so has no sections.
  const auto bare = tile(host, save_request(2, 0));
  ASSERT_EQ(outcome(bare), "Partial");
  EXPECT_EQ(covered(partial(bare)), 256u);
}

// Surfaces of a world as the game leaves them: oceans, ice, sand, forests, snow and builds, with
// the old names a 1.18 world still has.
std::vector<StoredChunk> surfaces() {
  const std::vector<std::pair<std::string, std::vector<std::string>>> areas = {
      {"minecraft:ocean", {"minecraft:sand", "minecraft:gravel", "minecraft:clay", "minecraft:kelp_plant",
                           "minecraft:seagrass", "minecraft:tall_seagrass", "minecraft:sea_pickle"}},
      {"minecraft:frozen_ocean", {"minecraft:ice", "minecraft:packed_ice", "minecraft:blue_ice", "minecraft:snow_block"}},
      {"minecraft:beach", {"minecraft:sand", "minecraft:sandstone", "minecraft:sugar_cane", "minecraft:dead_bush",
                           "minecraft:cactus", "minecraft:red_sand", "minecraft:terracotta"}},
      {"minecraft:forest", {"minecraft:grass_block", "minecraft:oak_log", "minecraft:oak_leaves", "minecraft:birch_log",
                            "minecraft:birch_leaves", "minecraft:dark_oak_leaves", "minecraft:grass",
                            "minecraft:short_grass", "minecraft:tall_grass", "minecraft:fern", "minecraft:poppy",
                            "minecraft:dandelion", "minecraft:moss_block", "minecraft:podzol", "minecraft:coarse_dirt"}},
      {"minecraft:snowy_taiga", {"minecraft:snow", "minecraft:spruce_log", "minecraft:spruce_leaves",
                                 "minecraft:powder_snow", "minecraft:calcite", "minecraft:stone", "minecraft:andesite"}},
      {"minecraft:plains", {"minecraft:oak_planks", "minecraft:cobblestone", "minecraft:stone_bricks", "minecraft:glass",
                            "minecraft:glass_pane", "minecraft:oak_stairs", "minecraft:oak_slab", "minecraft:torch",
                            "minecraft:lantern", "minecraft:dirt_path", "minecraft:grass_path", "minecraft:bricks",
                            "minecraft:white_wool", "minecraft:chest", "minecraft:crafting_table", "minecraft:furnace",
                            "minecraft:oak_fence", "minecraft:hay_block", "minecraft:farmland", "minecraft:wheat",
                            "minecraft:rail", "minecraft:red_bed", "minecraft:oak_door", "minecraft:bookshelf",
                            "minecraft:smooth_stone", "minecraft:white_terracotta", "minecraft:water"}},
  };
  std::vector<StoredChunk> chunks;
  for (unsigned i = 0; i < areas.size(); ++i) {
    const auto& [biome, tops] = areas[i];
    SurfaceChunk chunk(3, 4);
    // Dirt fills y 48 to 60 and the blocks under test go in at y 61, one per column.
    chunk.fill(0, 15, 0, 15, 48, 60, "minecraft:dirt").biome(biome);
    // Nine layers of water lie over the ocean floor. They start at 62 so that they do not
    // overwrite the blocks placed at 61.
    if (i == 0) chunk.fill(0, 15, 0, 15, 62, 70, "minecraft:water");
    for (unsigned column = 0; column < 256; ++column) {
      // The names repeat across the 256 columns. The longest list has 27 names, so each name
      // appears at least nine times; a list of more than 256 would lose its tail without any
      // failure.
      chunk.set(column % 16, 61, column / 16, tops[column % tops.size()]);
    }
    // Water replaces the dirt right under the ice, so this has to run after the dirt fill.
    if (i == 1) chunk.fill(0, 15, 0, 15, 56, 60, "minecraft:water");
    // The area number becomes the chunk's x, which puts the six chunks side by side in one tile.
    // The coverage check of 6 * 256 in the test below depends on that count.
    chunks.push_back({.x = i, .z = 0, .root = chunk.tag()});
  }
  return chunks;
}

TEST(SavedWorldTile, ARealShapedSaveDrawsNoBlockInTheFallbackColour) {
  tervane_testkit::TempDir game;
  const auto region = tervane_testkit::game_shaped_region(7);
  game.write(overworld_dir + "/r.0.0.mca", std::string(region.begin(), region.end()));
  tervane_testkit::write_region(game.path() / overworld_dir, 1, 0, surfaces());
  FolderHost host(game.path());
  // A 1.18.1 world takes the older table, a newer one the newer.
  for (const std::int32_t data_version : {2865, 4189, 5023}) {
    // Tile 0 reads the generated region and must be covered completely, 256 * 256 pixels. Tile 2
    // reads the six chunks of surfaces().
    for (const std::int32_t x : {0, 2}) {
      SCOPED_TRACE(std::to_string(data_version) + " tile " + std::to_string(x));
      auto request = save_request(x, 0);
      request.context.data_version = data_version;
      const auto reply = tile(host, request);
      ASSERT_EQ(outcome(reply), "Partial");
      EXPECT_EQ(partial(reply).unknown, std::vector<std::string>{});
      EXPECT_GE(covered(partial(reply)), x == 0 ? 256u * 256 : 6u * 256);
      std::size_t fallback = 0;
      for (unsigned p = 0; p < 256 * 256; ++p) {
        const Pixel drawn = pixel(partial(reply), p % 256, p / 256);
        // Relief changes the stored colour, so a fallback pixel can appear in three shades and has
        // to be looked for in each.
        for (const int factor : {180, 220, 255}) fallback += drawn == shaded(render::unlisted_color, factor) ? 1 : 0;
      }
      EXPECT_EQ(fallback, 0u);
    }
  }
}

TEST(SavedWorldTile, NamesTooLongForAnAnswerAreDrawnButNotReported) {
  tervane_testkit::TempDir game;
  // The name is 305 characters long. Its block is still drawn in the fallback colour, but the name
  // is left out of the list so that the reply passes is_valid().
  const std::string long_name = "test:" + std::string(300, 'n');
  tervane_testkit::write_region(
      game.path() / old_dir, 0, 0,
      {{.x = 0, .z = 0, .root = flat(long_name)}, {.x = 1, .z = 0, .root = flat("test:short")}});
  FolderHost host(game.path());
  const auto reply = tile(host, save_request(0, 0));
  ASSERT_EQ(outcome(reply), "Partial");
  EXPECT_TRUE(reply->is_valid());
  EXPECT_EQ(pixel(partial(reply), 0, 0), shaded(render::unlisted_color, 220));
  EXPECT_EQ(partial(reply).unknown, std::vector<std::string>{"test:short"});
}

TEST(SavedWorldTile, ExternalChunksAreReadFromBesideTheRegion) {
  tervane_testkit::TempDir game;
  tervane_testkit::write_region(game.path() / old_dir, -1, 0,
                                {{.x = 16, .z = 0, .root = flat("minecraft:stone"), .external = true},
                                 {.x = 17, .z = 0, .root = flat("minecraft:lava"), .external = true}});
  // Files of external chunks carry world chunk numbers: chunk 17 of region -1 is -32 + 17 = -15.
  // With the file gone that one chunk stays uncovered, while its neighbour is still drawn and the
  // tile does not fail.
  std::filesystem::remove(game.path() / old_dir / "c.-15.0.mcc");  // chunk 17's file
  FolderHost host(game.path());
  const auto reply = tile(host, save_request(-1, 0));
  ASSERT_EQ(outcome(reply), "Partial");
  EXPECT_EQ(pixel(partial(reply), 0, 0), shaded(stone, 220));
  EXPECT_EQ(covered(partial(reply)), 256u);
}

TEST(SavedWorldSources, LevelZeroNamesTheRegionInEveryFolderAndHigherLevelsListThem) {
  tervane_testkit::TempDir game;
  // r.2.0 and r.-1.0 lie outside the level 1 tile asked for below, and the .tmp name is not a
  // region file. The directory called r.1.1.mca, made further down, must not be listed either.
  for (const char* name : {"r.0.0.mca", "r.1.0.mca", "r.0.1.mca", "r.2.0.mca", "r.-1.0.mca", "r.0.0.mca.tmp"}) {
    game.write(old_dir + "/" + name, "");
  }
  game.write(overworld_dir + "/r.1.1.mca", "");
  std::filesystem::create_directories(game.path() / old_dir / "r.1.1.mca");
  FolderHost host(game.path());

  auto level0 = sources(host, save_request(0, 0));
  ASSERT_TRUE(level0.has_value());
  // Level 0 works the names out from the position without looking at the disk: the first path is
  // returned although no such file was written, and no folder is listed.
  EXPECT_EQ(*level0, (std::vector<std::string>{overworld_dir + "/r.0.0.mca", old_dir + "/r.0.0.mca"}));
  EXPECT_TRUE(host.listed.empty());

  // This level 1 tile takes in regions 0 to 1 both ways, four tiles of level 0 along each side.
  // Files of the dimensions folder come first, and within a folder the names are sorted.
  auto level1 = sources(host, save_request(0, 0, 1));
  ASSERT_TRUE(level1.has_value());
  EXPECT_EQ(*level1, (std::vector<std::string>{overworld_dir + "/r.1.1.mca", old_dir + "/r.0.0.mca",
                                               old_dir + "/r.0.1.mca", old_dir + "/r.1.0.mca"}));

  // Level 5 is refused even at the origin, so the level itself is out of range. The next request
  // has a level of 4 but the largest 32-bit x, and is refused with the same message.
  EXPECT_EQ(sources(host, save_request(0, 0, 5)).error().message(), "invalid save tile");
  EXPECT_EQ(sources(host, save_request(2'147'483'647, 0, 4)).error().message(), "invalid save tile");
  auto seed_world = save_request(0, 0, 1);
  seed_world.context.world = {WorldId::Seed{1, "1.21.4"}};
  EXPECT_EQ(sources(host, seed_world), std::vector<std::string>{});
  host.cancel = true;
  EXPECT_EQ(sources(host, save_request(0, 0, 1)).error().message(), "map-cancelled");
}

TEST(SavedWorldFolders, EachDimensionHasItsFoldersInOrder) {
  EXPECT_EQ(region_dirs("saves/W", Dimension{Dimension::Kind::End, {}}),
            (std::vector<std::string>{"saves/W/dimensions/minecraft/the_end/region", "saves/W/DIM1/region"}));
  // Slashes in the path of an id become nested folders, and an id without a namespace, such as
  // aether, is put under minecraft.
  EXPECT_EQ(region_dirs("saves/W", Dimension{Dimension::Kind::Custom, "mod:deep/dark"}),
            std::vector<std::string>{"saves/W/dimensions/mod/deep/dark/region"});
  EXPECT_EQ(region_dirs("saves/W", Dimension{Dimension::Kind::Custom, "aether"}),
            std::vector<std::string>{"saves/W/dimensions/minecraft/aether/region"});
  // Ids with dot-dot steps, empty parts or backslashes give no folders at all, so a tile of such a
  // dimension has nowhere to read from.
  for (const char* id : {"mod:../../../region", "../x", "mod:", "mod:a//b", ":sky", "mod:a\\b"}) {
    EXPECT_TRUE(region_dirs("saves/W", Dimension{Dimension::Kind::Custom, id}).empty()) << id;
  }
}

// Makes a large file without writing its contents; the added bytes read as zeros. The inner block
// closes the stream before the file is resized.
void sparse_file(const std::filesystem::path& path, std::uint64_t size) {
  std::filesystem::create_directories(path.parent_path());
  { std::ofstream create(path, std::ios::binary); }
  std::filesystem::resize_file(path, size);
}

TEST(HostRegionReads, PiecesOfAtMost8MiBEachAfterACancelCheck) {
  tervane_testkit::TempDir game;
  sparse_file(game.path() / old_dir / "r.0.0.mca", 20u << 20);
  FolderHost host(game.path());
  HostRegion region(host, old_dir + "/r.0.0.mca");
  EXPECT_EQ(region.folder(), old_dir);
  auto bytes = region.read(0, 30u << 20);
  // The request is for 30 MiB of a 20 MiB file, which gives a shorter result and not an error. The
  // reads start at 0, 8 and 16 MiB; the third still asks for 8 MiB, gets the last 4, and that
  // short piece ends the loop before a fourth read.
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(bytes->size(), 20u << 20);
  ASSERT_EQ(host.ranges.size(), 3u);
  EXPECT_EQ(host.ranges[1].offset, 8u << 20);
  EXPECT_EQ(host.ranges[2].length, 8u << 20);

  host.ranges.clear();
  // Cancelling after the first piece makes the whole read fail. The 8 MiB already read are not
  // returned as a partial result.
  host.cancel_after_reads = 1;
  EXPECT_FALSE(region.read(0, 30u << 20).has_value());
  EXPECT_EQ(host.ranges.size(), 1u);
}

TEST(HostRegionReads, ExternalChunksOver64MiBAreRefusedUnread) {
  tervane_testkit::TempDir game;
  sparse_file(game.path() / old_dir / "c.0.0.mcc", (64u << 20) + 1);
  FolderHost host(game.path());
  // The region file itself does not exist here; external() needs just its folder to find the
  // neighbour file.
  HostRegion region(host, old_dir + "/r.0.0.mca");
  auto refused = region.external("c.0.0.mcc");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().text(), "external chunk is too large");
  // The size is checked before any bytes are asked for, so one byte over 64 MiB costs no read.
  EXPECT_TRUE(host.ranges.empty());
  // A missing file is a success holding an empty optional, so callers must check both layers: the
  // error first, then whether there are bytes.
  auto missing = region.external("c.1.0.mcc");
  ASSERT_TRUE(missing.has_value());
  EXPECT_FALSE(missing->has_value());
}

}  // namespace saved_world_test
}  // namespace tervane_plugin_world_explorer::save::saved_world
