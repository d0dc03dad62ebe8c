/*
 * Holds the tile drawer against a second, deliberately slow telling of the same rules. The
 * reference walks a square of 16 by 16 chunks column by column, picks the block to show, colours
 * it and remembers its height, then shades the tile from those heights in a second pass. The test
 * draws the same tiles both ways and compares coverage, unlisted names and pixel bytes. Colour
 * lookups, under_water and note_unlisted are called here rather than restated, so what is told
 * twice is the choice of block, depth and shading.
 */
#include "tervane_plugin_world_explorer/save/render.hpp"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_anvil/chunk.hpp"
#include "tervane_anvil/region.hpp"
#include "tervane_plugin_world_explorer/testing/tile_replies.hpp"
#include "tervane_testkit/game_region.hpp"

namespace tervane_plugin_world_explorer::save::render {
namespace render_test {

using testing::partial;

// The drawing rules read as plainly as they are told, block by block through the chunk's own
// lookups, for the drawn tile to be held against.
TileReply::Partial plainly_drawn(const tervane_anvil::Region& region, unsigned first_x, unsigned first_z,
                                 const colors::Table& table, bool under_roof, std::int32_t top_y) {
  TileReply::Partial out;
  out.image = {256, 256, std::vector<std::uint8_t>(256 * 256 * 4, 0)};
  out.coverage.assign(256 * 256, 0);
  // Empty for chunks that are skipped and for columns with neither block nor water; the shading
  // pass neither shades such pixels nor compares against them.
  std::vector<std::optional<std::int32_t>> heights(256 * 256);
  std::set<std::string, std::less<>> unlisted;
  std::vector<std::uint8_t> buffer;
  const colors::Block* water = table.block("minecraft:water");
  const auto is_air = [](std::string_view name) {
    return name == "minecraft:air" || name == "minecraft:cave_air" || name == "minecraft:void_air";
  };
  for (unsigned cz = 0; cz < 16; ++cz) {
    for (unsigned cx = 0; cx < 16; ++cx) {
      const auto document = region.document(first_x + cx, first_z + cz, buffer);
      // A chunk that fails to read and one that is not there end alike: its 256 pixels keep colour
      // 0 and coverage 0.
      if (!document || !*document) continue;
      const auto chunk = tervane_anvil::Chunk::from_document(**document);
      if (!chunk || !chunk->is_complete() || (!chunk->status && chunk->sections.empty())) continue;
      const auto surface = chunk->heightmap(tervane_anvil::Heightmap::WorldSurface);
      for (unsigned lz = 0; lz < 16; ++lz) {
        for (unsigned lx = 0; lx < 16; ++lx) {
          std::optional<std::int32_t> max_y = top_y;
          // Under a roof the heightmap is ignored and the walk starts at top_y. If max_y ends up
          // empty, no section is searched and the column is drawn bare.
          if (!under_roof && surface) max_y = (*surface)[lz * 16 + lx];
          std::optional<std::string_view> block;
          std::optional<std::int32_t> water_top;
          std::int32_t y = 0;
          // Under a roof nothing counts until air has been met, which skips the ceiling: from y 90
          // with solid stone down to 80 and air at 79, the first block that can be shown is at 78.
          bool open = !under_roof;
          // The first block found ends the walk, so the topmost one is found only if the sections
          // are listed from the highest down.
          for (const auto& section : chunk->sections) {
            if (!max_y || block) break;
            for (int local = 15; local >= 0 && !block; --local) {
              const std::int32_t at = section.y * 16 + local;
              if (at > *max_y) continue;
              const std::string_view name = section.block(lx, static_cast<unsigned>(local), lz);
              if (is_air(name)) {
                open = true;
              } else if (!open) {
              } else if (name == "minecraft:water") {
                // Only the first water met is kept, and the walk goes on down to find the floor
                // beneath it.
                if (!water_top) water_top = at;
              } else if (const colors::Block* known = table.block(name);
                         known == nullptr || (known->kind & colors::see_through) == 0) {
                // Names the table does not know stop the walk as solid ones do; only known
                // see-through blocks are passed.
                block = name;
                y = at;
              }
            }
          }
          const std::size_t pixel = (cz * 16 + lz) * 256 + cx * 16 + lx;
          colors::Rgb rgb = bare_column_color;
          if (block || water_top) {
            // Water at 62 over a floor at 58 gives depth 4, and y + depth below restores 62, so
            // the sea is shaded by its flat surface and not by its bed. Water with no floor found
            // is drawn as a block of its own with depth 0.
            const std::int32_t depth = block && water_top ? *water_top - y : 0;
            if (!block) {
              block = "minecraft:water";
              y = *water_top;
            }
            const auto biome = chunk->biome(lx, y, lz);
            if (const colors::Block* known = table.block(*block)) {
              rgb = table.color(*known, biome);
            } else {
              rgb = unlisted_color;
              note_unlisted(unlisted, *block);
            }
            if (depth > 0 && water != nullptr) rgb = under_water(rgb, table.color(*water, biome), depth);
            heights[pixel] = y + depth;
          }
          out.image.rgba[pixel * 4] = rgb.red;
          out.image.rgba[pixel * 4 + 1] = rgb.green;
          out.image.rgba[pixel * 4 + 2] = rgb.blue;
          out.image.rgba[pixel * 4 + 3] = 255;
          out.coverage[pixel] = 255;
        }
      }
    }
  }
  for (std::size_t pixel = 0; pixel < 256 * 256; ++pixel) {
    if (!heights[pixel]) continue;
    // Level ground, and a pixel with no height to its north, gets 220; higher than the north
    // neighbour gets 255, lower gets 180. A channel of 200 becomes 172, 200 or 141. Heights are
    // compared, not colours, so changing the pixels in place cannot disturb later ones.
    unsigned factor = 220;
    if (pixel >= 256 && heights[pixel - 256] && *heights[pixel] != *heights[pixel - 256]) {
      factor = *heights[pixel] > *heights[pixel - 256] ? 255 : 180;
    }
    for (int c = 0; c < 3; ++c) {
      auto& channel = out.image.rgba[pixel * 4 + static_cast<std::size_t>(c)];
      channel = static_cast<std::uint8_t>(channel * factor / 255);
    }
  }
  out.unknown.assign(unlisted.begin(), unlisted.end());
  return out;
}

// Every pixel of the test kit's real-shaped region, seas, snow, trees and caves open to the sky,
// from above and from under a roof, and with either colour table (the older knows fewer blocks).
TEST(SaveTileDrawing, DrawsEveryPixelAsThePlainRulesSay) {
  const auto bytes = tervane_testkit::game_shaped_region(3);
  const auto region = tervane_anvil::Region::open(std::make_unique<tervane_anvil::MemorySource>(bytes), 0, 0);
  ASSERT_TRUE(region.has_value());
  const std::function<bool()> never = [] { return false; };
  for (const colors::Table& table : colors::tables()) {
    for (const auto& [under_roof, top_y] : {std::pair{false, open_sky}, std::pair{true, 90}}) {
      // Chunks 0 to 15 and 16 to 31 on both axes, two opposite quarters of the region.
      for (const unsigned first : {0u, 16u}) {
        SCOPED_TRACE(table.version + (under_roof ? " under a roof, tile " : " open sky, tile ") + std::to_string(first));
        const auto drawn = draw(*region, first, first, table, under_roof, top_y, never);
        ASSERT_TRUE(drawn.has_value());
        const auto expected = plainly_drawn(*region, first, first, table, under_roof, top_y);
        EXPECT_EQ(partial(drawn).coverage, expected.coverage);
        EXPECT_EQ(partial(drawn).unknown, expected.unknown);
        // Counted, so that a failure prints one number and not 262,144 bytes.
        std::size_t differing = 0;
        for (std::size_t i = 0; i < expected.image.rgba.size(); ++i) {
          differing += partial(drawn).image.rgba[i] != expected.image.rgba[i] ? 1 : 0;
        }
        EXPECT_EQ(differing, 0u);
      }
    }
  }
}

}  // namespace render_test
}  // namespace tervane_plugin_world_explorer::save::render
