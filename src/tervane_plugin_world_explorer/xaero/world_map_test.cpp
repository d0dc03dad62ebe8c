/*
 * Draws tiles from region files generated in a temporary game folder and compares outcomes, pixels
 * and source lists. The fixture gives each test its own folder and a host that serves it, so a
 * test first writes its regions and then asks for tiles. The host also notes the ranges read and
 * folders listed, which lets tests prove that something was not read. Expected colours come from
 * the shared colour table or from constants that must agree with it.
 */
#include "tervane_plugin_world_explorer/xaero/world_map.hpp"

#include <algorithm>
#include <array>
#include <fstream>

#include <gtest/gtest.h>

#include "tervane_plugin_world_explorer/save/colors.hpp"
#include "tervane_plugin_world_explorer/save/render.hpp"
#include "tervane_plugin_world_explorer/testing/folder_host.hpp"
#include "tervane_plugin_world_explorer/testing/tile_replies.hpp"
#include "tervane_plugin_world_explorer/testing/tile_request.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_testkit/xaero_region.hpp"

namespace tervane_plugin_world_explorer::xaero::world_map {
namespace world_map_test {

using tervane_plugin_api::map::Dimension;
using tervane_plugin_api::map::SourceLink;
using tervane_plugin_api::map::WorldId;
using tervane_plugin_api::plugin::PluginError;
using tervane_testkit::XaeroOverlay;
using tervane_testkit::XaeroPixel;
using tervane_testkit::XaeroRegion;
using testing::FolderHost;
using testing::outcome;
using testing::partial;
using testing::Pixel;
using testing::pixel;

// Has to stay above folder_a, which is built from it while the constants are initialised in order.
const std::string link_a = "Server/null/mw$default";
const std::string folder_a = "xaero/world-map/" + link_a;

SourceLink map_link(std::string path) { return SourceLink{SourceLink::Kind::XaeroWorldMap, std::move(path), 0}; }

// By default a server world with the single Overworld link, so a test spells out only what it
// changes.
TileRequest xaero_request(std::int32_t x, std::int32_t z, std::vector<SourceLink> links = {map_link(link_a)},
                          std::string map = "xaero") {
  return testing::tile_request({WorldId::Server{"game", "play.example.org"}}, std::move(map), x, z, 0, {},
                               std::move(links));
}

// Repeats the renderer's integer division, including its rounding down: stone's 126 at factor 220
// gives 108.
Pixel shaded(save::colors::Rgb rgb, int factor) {
  return {rgb.red * factor / 255, rgb.green * factor / 255, rgb.blue * factor / 255, 255};
}

std::string text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Must equal the entries for stone and lava in the colour table, since drawn pixels are compared
// with them.
constexpr save::colors::Rgb stone{126, 126, 126};
constexpr save::colors::Rgb lava{217, 105, 26};

save::colors::Rgb grass_in_no_biome() {
  const auto& table = save::colors::tables().front();
  return table.color(*table.block("minecraft:grass_block"), std::nullopt);
}

// The zip with its central directory moved to the end of a sparse file of `size` bytes.
void spread_zip(const std::filesystem::path& path, std::vector<std::uint8_t> zip, std::uint64_t size) {
  // The end record of a zip without a comment is 22 bytes long, and the directory's offset sits 16
  // bytes into it.
  const std::size_t end_record = zip.size() - 22;
  const auto le32 = [&](std::size_t at) {
    return std::uint32_t{zip[at]} | std::uint32_t{zip[at + 1]} << 8 | std::uint32_t{zip[at + 2]} << 16 |
           std::uint32_t{zip[at + 3]} << 24;
  };
  const std::uint32_t directory = le32(end_record + 16);
  // Leaves exactly the directory and end record after this point. For a zip of 500 bytes with its
  // directory at 400, a size of 1000 moves the directory to 900.
  const std::uint64_t moved = size - (zip.size() - directory);
  // The field is four bytes, lowest first, so the new offset must fit in 32 bits. The entry data
  // stays at the start, which keeps the offsets inside the directory valid.
  for (int i = 0; i < 4; ++i) zip[end_record + 16 + i] = static_cast<std::uint8_t>(moved >> (8 * i));
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(zip.data()), directory);
  // Seeking past the written bytes leaves a gap that reads as zeros, so a large file costs little
  // to create.
  out.seekp(static_cast<std::streamoff>(moved));
  out.write(reinterpret_cast<const char*>(zip.data() + directory),
            static_cast<std::streamsize>(zip.size() - directory));
}

class XaeroMap : public ::testing::Test {
 protected:
  void write(const std::string& folder, std::int32_t x, std::int32_t z, const XaeroRegion& region) {
    game.write(folder + "/" + std::to_string(x) + "_" + std::to_string(z) + ".zip", text(region.zip()));
  }
  static XaeroRegion one_stone() {
    XaeroRegion region;
    region.set(0, 0, {.block = "minecraft:stone"});
    return region;
  }
  tervane_testkit::TempDir game;
  // Declared after the folder because it is initialised from the folder's path.
  FolderHost host{game.path()};
};

TEST_F(XaeroMap, TilesAreTheQuarterOfTheirRegion) {
  XaeroRegion region;
  // Tile (3, -1) is the quarter of region (1, -1) that starts at block (256, 256). The stone there
  // lands on pixel (0, 0), while the lava at x 255 belongs to the tile to the west and must not
  // show.
  region.set(256, 256, {.block = "minecraft:stone"}).set(255, 256, {.block = "minecraft:lava"});
  region.set(300, 511, {.block = "minecraft:lava"});
  write(folder_a, 1, -1, region);
  const auto reply = tile(host, xaero_request(3, -1));
  ASSERT_EQ(outcome(reply), "Partial");
  const auto& drawn = partial(reply);
  EXPECT_EQ(pixel(drawn, 0, 0), shaded(stone, 220));
  // Block (300, 511) less the quarter's offset of 256 on both axes.
  EXPECT_EQ(pixel(drawn, 44, 255), shaded(lava, 220));
  // Tiles drawn whole: the stone's tile of 16 x 16 and the lava's.
  EXPECT_EQ(std::ranges::count(drawn.coverage, 255), 2 * 256);
  // The first pixel east of the stone's 16 by 16 tile.
  EXPECT_EQ(drawn.coverage[16], 0);
  EXPECT_TRUE(drawn.unknown.empty());
  EXPECT_EQ(outcome(tile(host, xaero_request(0, 0))), "Empty");  // no file for region (0, 0)
}

TEST_F(XaeroMap, LinksChooseTheMapOfTheDimension) {
  const std::string link_b = "Server/null/mw$creative";
  write("xaero/world-map/" + link_b, 0, 0, one_stone());
  write(folder_a, 0, 0, one_stone());
  // Two of the three links are for the Overworld, enough to require a choice; the third must not
  // count there.
  const std::vector links{map_link(link_a), map_link(link_b), map_link("Server/DIM-1/mw$default")};
  EXPECT_EQ(outcome(tile(host, xaero_request(0, 0, links))), "notice map-xaero-choose-map");
  EXPECT_EQ(outcome(tile(host, xaero_request(0, 0, links, "xaero@" + link_b))), "Partial");
  EXPECT_EQ(outcome(tile(host, xaero_request(0, 0, links, "xaero@Server/null/mw$other"))),
            "failure unlinked Xaero map");
  // The Nether link is the only one for the Nether; its folder holds nothing.
  auto nether = xaero_request(0, 0, links);
  // Key and context have to change together, or the request is refused before any link is looked
  // at.
  nether.context.dimension = nether.key.dimension = Dimension{Dimension::Kind::Nether, {}};
  EXPECT_EQ(region_dir(nether).value(), std::optional<std::string>("xaero/world-map/Server/DIM-1/mw$default"));
  EXPECT_EQ(outcome(tile(host, nether)), "Empty");
  // A Nether link alone gives the Overworld nothing.
  EXPECT_EQ(outcome(tile(host, xaero_request(0, 0, {map_link("Server/DIM-1/mw$default")}))), "Empty");
  // A custom dimension has no folder name, so the links don't matter and the answer is empty
  // rather than an error.
  auto custom = xaero_request(0, 0, links);
  custom.context.dimension = custom.key.dimension = Dimension{Dimension::Kind::Custom, "mod:sky"};
  EXPECT_EQ(outcome(tile(host, custom)), "Empty");
}

TEST_F(XaeroMap, LinkPathsThatAreNeverUsed) {
  write(folder_a, 0, 0, one_stone());
  // In order: a fourth part, a last part without "mw$", only two parts, an empty first part, a
  // step to the parent folder, an empty last part, and a good path under the wrong kind of link.
  const SourceLink unusable[] = {
      map_link("Server/null/mw$default/more"),
      map_link("Server/null/default"),
      map_link("Server/null"),
      map_link("/null/mw$default"),
      map_link("../null/mw$default"),
      map_link("Server/null/"),
      SourceLink{SourceLink::Kind::XaeroMinimap, link_a, 0},
  };
  for (const auto& link : unusable) {
    // Unusable links are skipped silently: the result is a success without a folder, not an error.
    EXPECT_EQ(region_dir(xaero_request(0, 0, {link})).value(), std::optional<std::string>()) << link.text;
    // Mixed with the good link, they are not counted as a second map.
    EXPECT_EQ(outcome(tile(host, xaero_request(0, 0, {link, map_link(link_a)}))), "Partial") << link.text;
  }
}

TEST_F(XaeroMap, RequestsThatAreNotXaeroTiles) {
  auto seed = xaero_request(0, 0);
  seed.context.world = seed.key.world = {WorldId::Seed{1, "1.21.4"}};
  auto level = xaero_request(0, 0);
  level.key.level = 1;
  auto size = xaero_request(0, 0);
  size.size = 512;
  auto other_world = xaero_request(0, 0);
  other_world.key.world = {WorldId::Save{"game", "World"}};
  // Each request breaks one rule: a seed world, a level that tile does not draw, a wrong size, and
  // a key naming another world than the context.
  for (const auto& request : {seed, level, size, other_world}) {
    EXPECT_EQ(outcome(tile(host, request)), "failure invalid Xaero tile");
  }
  // The level alone does not make a request invalid, since sources accepts it; the refusal above
  // comes from tile.
  EXPECT_TRUE(valid_request(level));
  EXPECT_EQ(sources(host, seed).error().message(), "invalid Xaero tile");
}

TEST_F(XaeroMap, PixelsTakeTheirPaletteBiomeAndOverlays) {
  XaeroRegion region;
  region.set(0, 1, {.state = 99, .biome = "minecraft:plains"});  // beyond the palette: grass
  // The two ends of the opacity range: 15 hides the stone completely, and 0 leaves it untouched.
  region.set(1, 1, {.block = "minecraft:stone", .overlays = {{.block = "minecraft:lava", .packed_opacity = 15}}});
  region.set(2, 1, {.block = "minecraft:stone", .overlays = {{.block = "minecraft:lava", .packed_opacity = 0}}});
  region.set(3, 1, {.block = "minecraft:stone", .overlays = {{.packed_opacity = 5}}});  // water, no biome
  region.set(4, 1, {.block = "test:odd"});
  write(folder_a, 0, 0, region);
  const auto reply = tile(host, xaero_request(0, 0));
  ASSERT_EQ(outcome(reply), "Partial");
  const auto& drawn = partial(reply);
  const auto& table = save::colors::tables().front();
  const auto grass = table.color(*table.block("minecraft:grass_block"), "minecraft:plains");
  EXPECT_EQ(pixel(drawn, 0, 1), shaded(grass, 220));
  EXPECT_EQ(pixel(drawn, 1, 1), shaded(lava, 220));
  EXPECT_EQ(pixel(drawn, 2, 1), shaded(stone, 220));
  const save::colors::Rgb water = table.color(*table.block("minecraft:water"), std::nullopt);
  // Opacity 5 of 15, so one part overlay to two parts ground, rounded down like the renderer's own
  // mix.
  const auto third = [](std::uint8_t over, std::uint8_t under) {
    return static_cast<std::uint8_t>((over * 5 + under * 10) / 15);
  };
  EXPECT_EQ(pixel(drawn, 3, 1), shaded({third(water.red, 126), third(water.green, 126), third(water.blue, 126)}, 220));
  EXPECT_EQ(pixel(drawn, 4, 1), shaded(save::render::unlisted_color, 220));
  // The unlisted block is still drawn, in the fallback colour, and its name is reported.
  EXPECT_EQ(drawn.unknown, std::vector<std::string>{"test:odd"});
}

TEST_F(XaeroMap, OlderRegionsGiveOverlayOpacityAsANumber) {
  XaeroRegion region(7, 7);
  // Numbers outside 0 to 15 are clamped: 40 acts as 15 and shows pure lava, -3 acts as 0 and shows
  // pure stone.
  region.set(0, 0, {.block = "minecraft:stone", .overlays = {{.block = "minecraft:lava", .opacity = 40}}});
  region.set(1, 0, {.block = "minecraft:stone", .overlays = {{.block = "minecraft:lava", .opacity = -3}}});
  write(folder_a, 0, 0, region);
  const auto reply = tile(host, xaero_request(0, 0));
  ASSERT_EQ(outcome(reply), "Partial");
  EXPECT_EQ(pixel(partial(reply), 0, 0), shaded(lava, 220));
  EXPECT_EQ(pixel(partial(reply), 1, 0), shaded(stone, 220));
}

TEST_F(XaeroMap, ReliefComparesWithTheBlockNorthAcrossTheRegion) {
  XaeroRegion region;
  // Row 255 is the last row of the northern tile and row 256 the first of the southern one, so
  // these heights are compared across a tile border within one region.
  for (unsigned x = 0; x < 4; ++x) region.set(x, 255, {.block = "minecraft:stone", .height = 70});
  region.set(0, 256, {.block = "minecraft:stone", .height = 71});
  region.set(1, 256, {.block = "minecraft:stone", .height = 69});
  region.set(2, 256, {.block = "minecraft:stone", .height = 70});
  // A very low block, so that the filler pixel south of it counts as higher.
  region.set(0, 0, {.block = "minecraft:stone", .height = -100});
  write(folder_a, 0, 0, region);
  const auto south = tile(host, xaero_request(0, 1));
  ASSERT_EQ(outcome(south), "Partial");
  EXPECT_EQ(pixel(partial(south), 0, 0), shaded(stone, 255));
  EXPECT_EQ(pixel(partial(south), 1, 0), shaded(stone, 180));
  EXPECT_EQ(pixel(partial(south), 2, 0), shaded(stone, 220));
  const auto north = tile(host, xaero_request(0, 0));
  EXPECT_EQ(pixel(partial(north), 0, 0), shaded(stone, 220));  // the region's first row
  // The pixel was never set, yet its tile is stored, so it draws as grass without a biome, at the
  // bright factor because its northern neighbour lies at -100.
  EXPECT_EQ(pixel(partial(north), 0, 1), shaded(grass_in_no_biome(), 255));
}

TEST_F(XaeroMap, RegionFilesUpTo64MiBAreReadAndLargerOnesRefusedUnread) {
  // Moving the directory to the end makes the file exactly as long as the limit and still readable
  // as a zip, provided that the last piece is fetched too.
  spread_zip(game.path() / folder_a / "0_0.zip", one_stone().zip(), largest_region_file);
  spread_zip(game.path() / folder_a / "1_0.zip", one_stone().zip(), largest_region_file + 1);
  EXPECT_EQ(outcome(tile(host, xaero_request(0, 0))), "Partial");
  // 67,108,864 bytes in pieces of 8,388,608 make eight reads, the last starting one piece before
  // the end.
  ASSERT_EQ(host.ranges.size(), 8u);
  EXPECT_EQ(host.ranges.back().offset, largest_region_file - read_piece);
  host.ranges.clear();
  EXPECT_EQ(outcome(tile(host, xaero_request(2, 0))), "notice map-xaero-region-too-large");
  // The size from the file's stat is enough to refuse, so no byte was requested.
  EXPECT_TRUE(host.ranges.empty());
  host.cancel_after_reads = 3;
  EXPECT_EQ(outcome(tile(host, xaero_request(0, 0))), "notice map-cancelled");
  // Cancellation is checked before each piece, so the fourth is never asked for.
  EXPECT_EQ(host.ranges.size(), 3u);
}

TEST_F(XaeroMap, DamagedOrNewerRegionsAreNotices) {
  // Starts with the signature of a zip entry, but nothing that follows fits the format.
  game.write(folder_a + "/0_0.zip", "PK\x03\x04 not a zip at all");
  auto cut = XaeroRegion().set(0, 0, {.block = "minecraft:stone"}).bytes();
  cut.resize(cut.size() - 100);
  game.write(folder_a + "/1_0.zip", text(cut));  // bare region data, cut inside a tile
  game.write(folder_a + "/2_0.zip", text(XaeroRegion(9, 0).bytes()));
  // An empty file passes the size limit and needs no read, but still ends as unreadable.
  game.write(folder_a + "/3_0.zip", "");
  // Tiles 0, 2, 4 and 6 are the western halves of regions 0 to 3, the four files written above.
  EXPECT_EQ(outcome(tile(host, xaero_request(0, 0))), "notice map-xaero-unreadable");
  EXPECT_EQ(outcome(tile(host, xaero_request(2, 0))), "notice map-xaero-unreadable");
  EXPECT_EQ(outcome(tile(host, xaero_request(4, 0))), "notice map-xaero-unsupported");
  EXPECT_EQ(outcome(tile(host, xaero_request(6, 0))), "notice map-xaero-unreadable");
}

TEST_F(XaeroMap, SourcesNameTheRegionOrListTheFolder) {
  // Besides regions in and out of range there are names that must not parse: another ending,
  // letters for either number, and a third number.
  for (const char* name :
       {"0_0.zip", "1_0.zip", "1_1.zip", "2_0.zip", "-1_0.zip", "0_0.txt", "a_0.zip", "0_b.zip", "0_1_2.zip"}) {
    game.write(folder_a + "/" + name, "");
  }
  // Blocks from -768 on x and 1280 on z fall in region (-2, 2). No such file was written, yet it
  // is named, and the folder is not listed.
  auto level0 = sources(host, xaero_request(-3, 5));
  EXPECT_EQ(level0, std::vector<std::string>{folder_a + "/-2_2.zip"});
  EXPECT_TRUE(host.listed.empty());
  auto level1 = xaero_request(0, 0);
  // A level 1 tile spans 1024 blocks, so tile (0, 0) takes regions 0 and 1 on each axis. Of those,
  // 0_1 has no file and so does not appear.
  level1.key.level = 1;
  EXPECT_EQ(sources(host, level1),
            (std::vector<std::string>{folder_a + "/0_0.zip", folder_a + "/1_0.zip", folder_a + "/1_1.zip"}));
  // Without a link the list is empty, which is not an error; two links for one dimension are.
  EXPECT_EQ(sources(host, xaero_request(0, 0, {})), std::vector<std::string>{});
  EXPECT_EQ(sources(host, xaero_request(0, 0, {map_link(link_a), map_link("Server/null/mw$b")})).error().message(),
            "map-xaero-choose-map");
  host.cancel = true;
  EXPECT_EQ(sources(host, level1).error().message(), "map-cancelled");
}

}  // namespace world_map_test
}  // namespace tervane_plugin_world_explorer::xaero::world_map
