// Draws a generated save of four regions, and the same land as a Xaero map, into PNGs for a
// person to look at: TERVANE_SAVE_REVIEW=FOLDER runs it, otherwise it is skipped.
#include <cmath>
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "tervane_image/png.hpp"
#include "tervane_plugin_world_explorer/save/saved_world.hpp"
#include "tervane_plugin_world_explorer/testing/folder_host.hpp"
#include "tervane_plugin_world_explorer/testing/tile_request.hpp"
#include "tervane_plugin_world_explorer/xaero/world_map.hpp"
#include "tervane_testkit/save_region.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_testkit/xaero_region.hpp"

namespace tervane_plugin_world_explorer::save::review_test {

using tervane_plugin_api::map::SourceLink;
using tervane_plugin_api::map::TileReply;
using tervane_plugin_api::map::TileRequest;
using tervane_plugin_api::map::WorldId;

// The highest water layer: a column whose ground is lower is filled up to and including this y.
constexpr std::int32_t sea = 62;
constexpr const char* biomes[] = {"minecraft:plains",      "minecraft:swamp",        "minecraft:badlands",
                                  "minecraft:meadow",      "minecraft:cherry_grove", "minecraft:frozen_ocean",
                                  "minecraft:pale_garden", "minecraft:mountains"};

// The waves add at most 9 and 4 to 62, so the height stays between 49 and 75. The stone below is
// filled from 48 to height - 1, a range that would turn around if the ground could sink to 48.
std::int32_t ground(std::int32_t x, std::int32_t z) {
  return static_cast<std::int32_t>(
      std::lround(62 + 9 * std::sin(x / 41.0) * std::cos(z / 57.0) + 4 * std::sin((x + z) / 13.0)));
}

// The tests run from high to low, so each needs only its lower bound: snow from 71, grass from 64
// to 70, sand at 62 and 63, and stone for the sea bed.
std::string_view top_block(std::int32_t height) {
  if (height > 70) return "minecraft:snow";
  if (height > sea + 1) return "minecraft:grass_block";
  if (height >= sea) return "minecraft:sand";  // listed nowhere: the fallback colour
  return "minecraft:stone";
}

// Along x a tree can recur every 97 blocks. A negative sum works too, since the remainder of -97
// by 97 is 0. The height condition keeps leaves out of the water: at 0, 0 the remainder fits, but
// the ground is 62 and no tree stands.
bool tree(std::int32_t x, std::int32_t z) { return (x * 7 + z * 13) % 97 == 0 && ground(x, z) > sea + 2; }

const char* biome_of(std::int32_t chunk_x, std::int32_t chunk_z) {
  // The mask keeps the index between 0 and 7 for negative sums as well: chunk -8, 0 gives -2,
  // which becomes 6, the pale garden. The division rounds toward zero, so chunks -3 to 3 share one
  // step.
  return biomes[static_cast<std::size_t>((chunk_x / 4 + chunk_z / 4) & 7)];
}

void write_png(const std::filesystem::path& path, std::uint32_t side, const std::vector<std::uint8_t>& rgba) {
  auto png = tervane_image::encode_png(side, side, rgba);
  // A failed ASSERT leaves only this function; the test is marked as failed but its caller carries
  // on.
  ASSERT_TRUE(png.has_value());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
}

// Tiles -2 to 1 on both axes, side by side; uncovered pixels stay transparent.
template <class Draw>
void draw_mosaic(const std::filesystem::path& path, Draw draw) {
  // Four tiles of 256 pixels.
  constexpr std::uint32_t side = 1024;
  std::vector<std::uint8_t> mosaic(std::size_t{side} * side * 4, 0);
  for (std::int32_t tz = -2; tz < 2; ++tz) {
    for (std::int32_t tx = -2; tx < 2; ++tx) {
      const auto reply = draw(tx, tz);
      ASSERT_TRUE(reply.has_value()) << reply.error().message();
      const auto* tile = std::get_if<TileReply::Partial>(&reply->value);
      // A tile answered without pixels leaves its square of the mosaic transparent.
      if (tile == nullptr) continue;
      for (std::uint32_t row = 0; row < 256; ++row) {
        // The + 2 moves tile -2 to the left or top edge. Tile -1, 0 at row 5 starts at ((512 + 5)
        // * 1024 + 256) * 4 = 2,118,656.
        const auto to =
            ((static_cast<std::size_t>(tz + 2) * 256 + row) * side + static_cast<std::size_t>(tx + 2) * 256) * 4;
        std::copy_n(tile->image.rgba.begin() + static_cast<std::ptrdiff_t>(row) * 256 * 4, 256 * 4,
                    mosaic.begin() + static_cast<std::ptrdiff_t>(to));
      }
      if (!tile->unknown.empty()) std::printf("tile %d %d: %zu unlisted names\n", tx, tz, tile->unknown.size());
    }
  }
  write_png(path, side, mosaic);
}

// Regions -1 and 0 on both axes hold two tiles a side each, which is exactly the tiles -2 to 1 of
// the mosaic. Every column is put into the save chunk and the Xaero region in the same step, so
// the two pictures can be laid side by side.
TEST(SavedWorldReview, FourRegionsAsTheSaveAndTheXaeroMapDrawThem) {
  const char* folder = std::getenv("TERVANE_SAVE_REVIEW");
  if (folder == nullptr) GTEST_SKIP() << "set TERVANE_SAVE_REVIEW=FOLDER to write the pictures";
  tervane_testkit::TempDir game;
  // Serves both as the folder the map files are written to and as the link in the request; the two
  // have to agree for the map to be found.
  const std::string link = "World/null/mw$default";
  for (std::int32_t rz = -1; rz <= 0; ++rz) {
    for (std::int32_t rx = -1; rx <= 0; ++rx) {
      std::vector<tervane_testkit::StoredChunk> chunks;
      tervane_testkit::XaeroRegion xaero;
      for (unsigned cz = 0; cz < 32; ++cz) {
        for (unsigned cx = 0; cx < 32; ++cx) {
          const std::int32_t chunk_x = rx * 32 + static_cast<std::int32_t>(cx);
          const std::int32_t chunk_z = rz * 32 + static_cast<std::int32_t>(cz);
          tervane_testkit::SurfaceChunk chunk(3, 5);
          chunk.biome(biome_of(chunk_x, chunk_z));
          for (unsigned z = 0; z < 16; ++z) {
            for (unsigned x = 0; x < 16; ++x) {
              const std::int32_t bx = chunk_x * 16 + static_cast<std::int32_t>(x);
              const std::int32_t bz = chunk_z * 16 + static_cast<std::int32_t>(z);
              const std::int32_t height = ground(bx, bz);
              chunk.fill(x, x, z, z, 48, height - 1, "minecraft:stone").set(x, height, z, top_block(height));
              // Ground at 58 puts water from 59 to 62.
              if (height < sea) chunk.fill(x, x, z, z, height + 1, sea, "minecraft:water");
              const bool leafy = tree(bx, bz);
              if (leafy) chunk.fill(x, x, z, z, height + 1, height + 4, "minecraft:oak_leaves");
              // A Xaero pixel holds one height. Over water it is the sea surface, and under a tree
              // it stays the ground's although the block named is the leaves.
              tervane_testkit::XaeroPixel pixel{
                  .block = std::string(leafy ? "minecraft:oak_leaves" : top_block(height)),
                  .biome = biome_of(chunk_x, chunk_z),
                  .height = static_cast<std::int16_t>(std::max(height, sea))};
              if (height < sea) {
                // Opacity grows with depth, from 7 at one block to 15 at nine, and stays at 15
                // below that.
                pixel.overlays.push_back(
                    {.packed_opacity = static_cast<std::uint8_t>(std::min(6 + (sea - height), 15))});
              }
              xaero.set(cx * 16 + x, cz * 16 + z, std::move(pixel));
            }
          }
          chunks.push_back({.x = cx, .z = cz, .root = chunk.tag()});
        }
      }
      tervane_testkit::write_region(game.path() / "saves/World/region", rx, rz, chunks);
      const auto zip = xaero.zip();
      game.write("xaero/world-map/" + link + "/" + std::to_string(rx) + "_" + std::to_string(rz) + ".zip",
                 std::string(zip.begin(), zip.end()));
    }
  }
  testing::FolderHost host(game.path());
  // World, dimension, level and link are shared; only the map name and the tile differ between the
  // two mosaics.
  const auto request = [&](std::string map, std::int32_t x, std::int32_t z) {
    return testing::tile_request({WorldId::Save{"game", "World"}}, std::move(map), x, z, 0, {},
                                 {SourceLink{SourceLink::Kind::XaeroWorldMap, link, 0}});
  };
  draw_mosaic(std::filesystem::path(folder) / "save-overworld.png",
              [&](std::int32_t x, std::int32_t z) { return saved_world::tile(host, request("save", x, z)); });
  draw_mosaic(std::filesystem::path(folder) / "xaero-overworld.png",
              [&](std::int32_t x, std::int32_t z) { return xaero::world_map::tile(host, request("xaero", x, z)); });
}

}  // namespace tervane_plugin_world_explorer::save::review_test
