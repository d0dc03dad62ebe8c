/*
 * Checks the surface scan in two ways. The first tests build small chunks whose columns are all
 * alike and compare a few results with values worked out by hand. The last test builds random
 * chunks and holds the scan against `read_down`, a plain reader that walks the sections in stored
 * order and carries only two things down the column: whether the view is open and where water was
 * first met. A change to the scan's rules therefore has to be made in `read_down` as well.
 */
#include "tervane_anvil/surface.hpp"

#include <algorithm>
#include <map>
#include <random>

#include <gtest/gtest.h>

#include "tervane_anvil/testing/region_writer.hpp"

namespace tervane_anvil {
namespace {

// A chunk described column-wise: every column holds the same blocks, given by y.
Chunk column_chunk(const std::map<std::int32_t, std::string>& blocks, const std::vector<std::int32_t>& air_sections = {}) {
  // Keyed by section number, so only sections that hold a named block, or are listed as air, come
  // to exist.
  std::map<std::int32_t, Section> sections;
  for (const auto& [y, name] : blocks) {
    // The shift rounds down for negative heights too: y -1 falls in section -1, and `y & 15` puts
    // it at local 15.
    Section& s = sections[y >> 4];
    s.y = y >> 4;
    // Air takes entry 0 and fills the new section, so heights the caller doesn't name read as air.
    if (s.palette.empty()) {
      s.palette = {"minecraft:air"};
      s.indices.emplace(4096, 0);
    }
    auto found = std::find(s.palette.begin(), s.palette.end(), name);
    // For a name not yet in the palette this equals the palette's size, the index the push below
    // gives it. It is taken first because `push_back` may invalidate `found`.
    auto entry = static_cast<std::uint16_t>(found - s.palette.begin());
    if (found == s.palette.end()) s.palette.push_back(name);
    const unsigned local = static_cast<unsigned>(y & 15);
    // One layer is 256 consecutive cells, so y 62 (local 14) fills indices 3584 to 3839.
    for (unsigned i = 0; i < 256; ++i) (*s.indices)[local * 256 + i] = entry;
  }
  // These are section numbers, not block heights: 5 stands for y 80 to 95. Such a section has a
  // palette of air alone and no indices.
  for (std::int32_t y : air_sections) {
    sections[y].palette = {"minecraft:air"};
    sections[y].y = y;
  }
  Chunk chunk;
  // The map ascends, so walking it backwards stores the sections from the top down.
  for (auto it = sections.rbegin(); it != sections.rend(); ++it) chunk.sections.push_back(it->second);
  return chunk;
}

// Both ends are included; `from` above `to` gives an empty map.
std::map<std::int32_t, std::string> fill(std::int32_t from, std::int32_t to, const std::string& name) {
  std::map<std::int32_t, std::string> out;
  for (std::int32_t y = from; y <= to; ++y) out[y] = name;
  return out;
}

auto merge(std::map<std::int32_t, std::string> a, const std::map<std::int32_t, std::string>& b) {
  // `insert` keeps keys already present, so where both maps name a height, `a` wins.
  a.insert(b.begin(), b.end());
  return a;
}

// Sees through nothing; air and water are still passed, since the scan handles them before asking.
const auto solid = [](std::string_view) { return false; };

TEST(Surface, NoSectionsGiveNothing) {
  auto all = surface::columns(Chunk{}, solid);
  ASSERT_EQ(all.size(), 256u);
  EXPECT_TRUE(std::all_of(all.begin(), all.end(), [](const auto& c) { return !c.has_value(); }));
}

TEST(Surface, WaterDepthIsMeasuredFromTheTopWater) {
  // Water tops out at 62 and the sand lies at 49, so the depth is 62 - 49 = 13. The largest 32-bit
  // limit leaves the scan unbounded.
  Chunk chunk = column_chunk(merge(fill(50, 62, "minecraft:water"), {{49, "minecraft:sand"}}));
  EXPECT_EQ(surface::column(chunk, 0, 0, 2147483647, false, solid),
            (surface::Column{"minecraft:sand", std::nullopt, 49, 13}));
  // With nothing beneath, the top water block itself is the surface, at y 20 with depth 0.
  Chunk only_water = column_chunk(fill(10, 20, "minecraft:water"));
  EXPECT_EQ(surface::column(only_water, 3, 3, 2147483647, false, solid),
            (surface::Column{"minecraft:water", std::nullopt, 20, 0}));
}

TEST(Surface, SeeThroughBlocksAndAirKindsArePassed) {
  // The same stack is read twice: with glass clear the view falls through both air kinds to the
  // stone, otherwise it stops at the glass.
  Chunk chunk = column_chunk(
      {{70, "minecraft:glass"}, {69, "minecraft:cave_air"}, {68, "minecraft:void_air"}, {67, "minecraft:stone"}});
  auto glass_is_clear = [](std::string_view b) { return b == "minecraft:glass"; };
  EXPECT_EQ(surface::column(chunk, 0, 0, 100, false, glass_is_clear)->block, "minecraft:stone");
  EXPECT_EQ(surface::column(chunk, 0, 0, 100, false, solid)->y, 70);
}

TEST(Surface, HeightmapBoundsTheScan) {
  // The leaves at 75 lie above the height of 70 stored below, so they show only once the heightmap
  // is gone.
  Chunk chunk = column_chunk({{75, "minecraft:oak_leaves"}, {70, "minecraft:grass_block"}});
  std::vector<std::uint64_t> heights(256, 71);  // stored value 71 with min_y 0: height 70
  // Index 17 is x 1, z 1; a stored 0 means the column is empty, whatever its blocks are.
  heights[17] = 0;
  // Nine-bit values without spanning go seven to a word, so 256 heights take 37 words. The data
  // version set next has to agree with that layout.
  auto words = testing::pack(heights, 9, false);
  chunk.data_version = 3000;
  chunk.heightmaps.emplace_back(Heightmap::WorldSurface, std::vector<std::int64_t>(words.begin(), words.end()));
  auto all = surface::columns(chunk, solid);
  EXPECT_EQ(all[0], (surface::Column{"minecraft:grass_block", std::nullopt, 70, 0}));
  EXPECT_EQ(all[17], std::nullopt);
  chunk.heightmaps.clear();
  EXPECT_EQ(surface::columns(chunk, solid)[17]->block, "minecraft:oak_leaves");
}

TEST(Surface, UnderARoofTheViewOpensAtAir) {
  // The view opens at y 99, the first air under the roof, and lands on the soul sand. Solid
  // netherrack down to 0 never opens it.
  auto nether = merge(merge(fill(100, 127, "minecraft:netherrack"), fill(70, 99, "minecraft:air")),
                      {{69, "minecraft:soul_sand"}});
  EXPECT_EQ(surface::column(column_chunk(nether), 0, 0, 127, true, solid)->y, 69);
  EXPECT_EQ(surface::column(column_chunk(fill(0, 127, "minecraft:netherrack")), 0, 0, 127, true, solid), std::nullopt);
  // An all-air section below the roof opens the view; one wholly above the limit does not.
  Chunk gap = column_chunk(merge(fill(96, 127, "minecraft:netherrack"), {{79, "minecraft:basalt"}}), {5});
  EXPECT_EQ(surface::column(gap, 0, 0, 127, true, solid)->block, "minecraft:basalt");
  // Section 8 starts at y 128, past the limit of 127, so the view is still closed when the basalt
  // is passed.
  Chunk above = column_chunk(merge(fill(96, 127, "minecraft:netherrack"), {{79, "minecraft:basalt"}}), {8});
  EXPECT_EQ(surface::column(above, 0, 0, 127, true, solid), std::nullopt);
}

// The column read block by block from the top, as the scan is defined: what `column` must give
// however it gets there.
std::optional<surface::Column> read_down(const Chunk& chunk, unsigned x, unsigned z, std::int32_t max_y,
                                         bool under_roof, surface::SeeThrough see_through) {
  bool open = !under_roof;
  std::optional<std::int32_t> water_top;
  for (const Section& section : chunk.sections) {
    // The section's lowest block decides: an empty section partly above the limit still opens the
    // view.
    if (section.is_empty() && section.y * 16 <= max_y) open = true;
    if (section.is_empty()) continue;
    for (int local = 15; local >= 0; --local) {
      const std::int32_t y = section.y * 16 + local;
      if (y > max_y) continue;
      const std::string_view block = section.block(x, static_cast<unsigned>(local), z);
      if (block == "minecraft:air" || block == "minecraft:cave_air" || block == "minecraft:void_air") {
        open = true;
      } else if (open && block == "minecraft:water") {
        // Keeps the first water met. Water passed while the view is closed doesn't count.
        water_top = water_top.value_or(y);
      } else if (open && !see_through(block)) {
        // The biome is read at the surface block, not at the water's top, and the depth spans
        // everything between the two, see-through blocks included.
        return surface::Column{block, chunk.biome(x, y, z), y, water_top ? *water_top - y : 0};
      }
    }
  }
  if (!water_top) return std::nullopt;
  return surface::Column{"minecraft:water", chunk.biome(x, *water_top, z), *water_top, 0};
}

// Random chunks of few blocks, with sections out of order, of one y twice, all air, with indices
// past their palette and with biomes of every form: every column, bounded or not, under a roof or open, reads as
// block by block, and the caller's test is asked at most once for each palette entry. Bounded by a
// heightmap too, with sections that come down in steps in some rounds, as the game stores them.
// Within one chunk's columns, an entry number always names the same block.
TEST(Surface, ColumnsReadAsBlockByBlock) {
  const std::vector<std::string> names = {"minecraft:air",   "minecraft:cave_air", "minecraft:water",
                                          "minecraft:stone", "minecraft:glass",    "minecraft:oak_leaves"};
  // The fixed seed repeats the same chunks on each run, so the round printed by a failure can be
  // reproduced.
  std::mt19937 rng(9);
  for (int round = 0; round < 40; ++round) {
    Chunk chunk;
    const int count = 1 + static_cast<int>(rng() % 6);
    for (int i = 0; i < count; ++i) {
      Section section;
      section.y = round % 4 == 1 ? 3 - i : static_cast<std::int32_t>(rng() % 5) - 1;
      const std::size_t entries = 1 + rng() % 4;
      // Names are drawn with repeats, so one palette may hold the same name twice.
      for (std::size_t e = 0; e < entries; ++e) section.palette.push_back(names[rng() % names.size()]);
      if (rng() % 4 != 0) {
        section.indices.emplace(4096);
        // The remainder can equal `entries`, which is one past the last palette index.
        for (auto& index : *section.indices) index = static_cast<std::uint16_t>(rng() % (entries + 1));
      }
      // Biomes of one name or two, by cell or everywhere the first.
      if (const auto form = rng() % 6; form < 4) {
        section.biomes.emplace();
        section.biomes->palette = {"minecraft:plains", "minecraft:desert"};
        if (form % 2 == 0) section.biomes->palette = {"minecraft:taiga"};
        if (form < 2) {
          section.biomes->indices.emplace();
          for (auto& cell : *section.biomes->indices) cell = static_cast<std::uint16_t>(rng() % 2);
        }
      }
      chunk.sections.push_back(std::move(section));
    }
    if (round % 5 == 3) {  // the older layout's numbers, which answer for every section
      chunk.biomes.emplace(1024);
      for (auto& id : *chunk.biomes) id = static_cast<std::int32_t>(rng() % 3);
    }
    if (round % 2 == 0) {
      // A stable sort keeps sections of equal y in their drawn order, so repeated sections survive
      // in sorted rounds too.
      std::stable_sort(chunk.sections.begin(), chunk.sections.end(),
                       [](const Section& a, const Section& b) { return a.y > b.y; });
    }
    std::map<std::string_view, int> asked;
    auto clear = [&](std::string_view b) {
      ++asked[b];
      return b == "minecraft:glass" || b == "minecraft:oak_leaves";
    };
    // The same answers without counting, so that `asked` reflects the single scan above it.
    auto clear_uncounted = [](std::string_view b) { return b == "minecraft:glass" || b == "minecraft:oak_leaves"; };
    const auto all = surface::columns(chunk, clear);
    std::size_t entries = 0;
    for (const Section& section : chunk.sections) entries += section.palette.size();
    // One name may sit in several entries, so its count is bounded by the entries of all sections
    // together.
    for (const auto& [name, times] : asked) EXPECT_LE(static_cast<std::size_t>(times), entries) << name;
    Chunk bounded = chunk;
    bounded.data_version = 3000;
    bounded.min_y = -32;
    std::vector<std::uint64_t> stored(256);  // a height above the bottom plus one, or 0 for none
    // Stored 1 to 100 with a bottom of -32 gives heights from -32 to 67.
    for (auto& value : stored) value = rng() % 4 == 0 ? 0 : 1 + rng() % 100;
    const auto words = testing::pack(stored, 9, false);
    bounded.heightmaps.emplace_back(Heightmap::WorldSurface, std::vector<std::int64_t>(words.begin(), words.end()));
    const auto tops = surface::columns(bounded, clear_uncounted);
    // Shared by the three scans below, so a number must keep its name from one scan of the round
    // to the next, not just within one.
    std::map<std::uint32_t, std::string_view> named;
    std::vector<std::optional<surface::Column>> roofed;
    surface::columns(chunk, 40, true, clear_uncounted, roofed);
    using Columns = std::vector<std::optional<surface::Column>>;
    // The cast gives the list one element type; `roofed` is not const, unlike the other two.
    for (const Columns* found : {&all, &tops, static_cast<const Columns*>(&roofed)}) {
      for (const auto& column : *found) {
        if (!column) continue;
        EXPECT_EQ(named.try_emplace(column->entry, column->block).first->second, column->block) << round;
      }
    }
    for (unsigned i = 0; i < 256; ++i) {
      const unsigned x = i % 16, z = i / 16;
      ASSERT_EQ(all[i], read_down(chunk, x, z, 2147483647, false, clear_uncounted)) << round << " " << i;
      // A stored 33 gives 33 - 32 - 1 = 0 as the highest y to read.
      const auto max_y = static_cast<std::int32_t>(stored[i]) + bounded.min_y - 1;
      ASSERT_EQ(tops[i], stored[i] == 0 ? std::nullopt : read_down(bounded, x, z, max_y, false, clear_uncounted))
          << round << " " << i << " bounded";
      // Each limit falls inside a section, so the scan has to start partway down it: -20 is local
      // 12 of section -2.
      for (std::int32_t max_y : {-20, 7, 40}) {
        for (bool roof : {false, true}) {
          ASSERT_EQ(surface::column(chunk, x, z, max_y, roof, clear_uncounted),
                    read_down(chunk, x, z, max_y, roof, clear_uncounted))
              << round << " " << i << " " << max_y << " " << roof;
        }
      }
    }
  }
}

}  // namespace
}  // namespace tervane_anvil
