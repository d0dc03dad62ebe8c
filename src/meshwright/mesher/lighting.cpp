/*
 * Computes block light and sky light for a run and turns them into face brightness. Names and
 * properties give each block an opacity and an emission; compute() lays the opacities out over the
 * box, seeds the light levels and lets a shared flood fill spread them. Block light starts at the
 * emitting blocks, sky light at columns filled from the top down. Afterwards the map is only read:
 * a face takes its brightness from the cell in front of it, and a cell outside the box counts as
 * level 0.
 */
#include "meshwright/mesher/lighting.hpp"

#include <algorithm>
#include <charconv>
#include <deque>
#include <string_view>

#include "meshwright/mesher/face_culler.hpp"

namespace meshwright::mesher::lighting {
namespace {

// Up to 268,435,456 cells. compute() holds four arrays with one byte per cell, so a box at the
// limit takes 1 GiB while it runs.
constexpr std::int64_t kDenseLimit = std::int64_t{1} << 28;

bool one_of(std::string_view id, std::initializer_list<std::string_view> names) {
  return std::ranges::find(names, id) != names.end();
}

bool property_is(const types::InputBlock& block, const char* name, std::string_view value) {
  auto found = block.properties.find(name);
  return found != block.properties.end() && found->second == value;
}

// Reads a property as a number from 0 to 255. The whole text has to parse, so a missing property,
// an empty text, "x", "4a" and "300" all give nothing, and the caller falls back to its default.
std::optional<std::uint8_t> count(const types::InputBlock& block, const char* name) {
  auto found = block.properties.find(name);
  if (found == block.properties.end()) return std::nullopt;
  std::uint8_t value = 0;
  const auto& text = found->second;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

bool is_candle(std::string_view id) {
  if (id == "candle") return true;
  if (!id.ends_with("_candle")) return false;
  // Cuts off the 7 characters of "_candle" and accepts only the listed colors, so another block
  // whose name merely ends that way gives no light.
  return one_of(id.substr(0, id.size() - 7),
                {"white", "orange", "magenta", "light_blue", "yellow", "lime", "pink", "gray", "light_gray", "cyan",
                 "purple", "blue", "brown", "green", "red", "black"});
}

}  // namespace

// Levels of light lost on entering the block, from 0 for clear to 15 for opaque. The first match
// decides, and a name that matches nothing is opaque.
std::uint8_t block_opacity(const types::InputBlock& block) {
  if (face_culler::is_air(block.name)) return 0;
  std::string_view id = block.block_id();
  if (one_of(id, {"glass",
                  "light",
                  "barrier",
                  "glass_pane",
                  "structure_void",
                  "fire",
                  "soul_fire",
                  "torch",
                  "wall_torch",
                  "soul_torch",
                  "soul_wall_torch",
                  "redstone_torch",
                  "redstone_wall_torch",
                  "lantern",
                  "soul_lantern",
                  "sign",
                  "wall_sign",
                  "hanging_sign",
                  "wall_hanging_sign",
                  "flower_pot",
                  "rail",
                  "powered_rail",
                  "detector_rail",
                  "activator_rail",
                  "lever",
                  "button",
                  "pressure_plate",
                  "string",
                  "tripwire",
                  "tripwire_hook",
                  "carpet",
                  "snow",
                  "vine",
                  "fern",
                  "kelp",
                  "ladder",
                  "end_rod",
                  "repeater",
                  "comparator",
                  "glow_lichen",
                  "redstone_wire",
                  "poppy",
                  "lilac",
                  "peony",
                  "allium",
                  "bamboo",
                  "seagrass",
                  "dandelion",
                  "red_tulip",
                  "sunflower",
                  "rose_bush",
                  "dead_bush",
                  "pink_tulip",
                  "cornflower",
                  "tall_grass",
                  "large_fern",
                  "sugar_cane",
                  "kelp_plant",
                  "blue_orchid",
                  "azure_bluet",
                  "white_tulip",
                  "oxeye_daisy",
                  "wither_rose",
                  "torchflower",
                  "pink_petals",
                  "short_grass",
                  "orange_tulip",
                  "red_mushroom",
                  "pitcher_plant",
                  "tall_seagrass",
                  "brown_mushroom",
                  "lily_of_the_valley"}) ||
      id.ends_with("_glass") || id.ends_with("_glass_pane") || id.ends_with("_sign") || id.starts_with("potted_") ||
      id.ends_with("_button") || id.ends_with("_pressure_plate") || id.ends_with("_carpet") || id.ends_with("_sapling"))
    return 0;
  if (one_of(id, {"ice", "water", "cobweb"}) || id.ends_with("_leaves")) return 1;
  if (id == "frosted_ice") return 2;
  // A slab stops light only when doubled; one without a type property counts as a single slab and
  // lets light through.
  if (id.ends_with("_slab")) return property_is(block, "type", "double") ? 15 : 0;
  return 15;
}

// Light level the block gives off, 0 for none. The first match decides. Where a block depends on
// being lit, a missing property counts as unlit, except for redstone torches.
std::uint8_t emission_level(const types::InputBlock& block) {
  std::string_view id = block.block_id();
  bool lit = property_is(block, "lit", "true");
  if (one_of(id, {"fire", "lava", "beacon", "conduit", "lantern", "glowstone", "end_portal", "end_gateway",
                  "sea_lantern", "shroomlight", "jack_o_lantern", "respawn_anchor"}))
    return 15;
  if (one_of(id, {"campfire", "redstone_lamp"})) return lit ? 15 : 0;
  if (one_of(id, {"torch", "wall_torch"})) return 14;
  if (one_of(id, {"furnace", "smoker", "blast_furnace"})) return lit ? 13 : 0;
  if (one_of(id, {"end_rod", "crying_obsidian"})) return 12;
  if (id == "nether_portal") return 11;
  if (one_of(id, {"soul_fire", "soul_torch", "soul_wall_torch", "soul_lantern"})) return 10;
  if (id == "soul_campfire") return lit ? 10 : 0;
  if (id == "sculk_catalyst") return 9;
  if (one_of(id, {"ender_chest", "glow_lichen", "sculk_sensor", "enchanting_table"})) return 7;
  // Without a lit property the torch counts as burning; only a value other than "true" turns it
  // off.
  if (one_of(id, {"redstone_torch", "redstone_wall_torch"})) return !block.properties.contains("lit") || lit ? 7 : 0;
  if (id == "amethyst_cluster") return 6;
  if (id == "large_amethyst_bud") return 5;
  if (id == "medium_amethyst_bud") return 4;
  if (id == "magma_block") return 3;
  if (id == "small_amethyst_bud") return 2;
  if (one_of(id, {"brewing_stand", "brown_mushroom", "sculk_shrieker"})) return 1;
  if (is_candle(id)) {
    if (!lit) return 0;
    auto candles = count(block, "candles");
    // Three levels per candle, up to 15; an unreadable count is treated as one candle.
    return static_cast<std::uint8_t>(candles ? std::min(3 * int{*candles}, 15) : 3);
  }
  if (id == "sea_pickle") {
    if (!property_is(block, "waterlogged", "true")) return 0;
    auto pickles = count(block, "pickles");
    // One pickle gives 6 and each further one 3 more, so four reach 15. A missing or unreadable
    // count gives the 6 of a single pickle.
    return static_cast<std::uint8_t>(pickles ? std::min(3 * int{*pickles} + 3, 15) : 6);
  }
  return 0;
}

std::optional<LightMap> LightMap::compute(
    const std::vector<std::pair<types::BlockPosition, const types::InputBlock*>>& blocks,
    const LightSettings& settings) {
  LightMap map;
  map.settings_ = settings;
  // With no blocks or both kinds of light off, the map keeps an empty box, and every level query
  // answers 0 without any arrays.
  if (blocks.empty() || (!settings.block_light && !settings.sky_light)) return map;
  map.box_ = GridBox::around(blocks);
  std::int64_t cells = map.box_.volume(kDenseLimit);
  // Checked before anything is allocated; volume() stops at the limit plus one, so the comparison
  // holds however far apart the blocks are.
  if (cells > kDenseLimit) return std::nullopt;
  auto n = static_cast<std::size_t>(cells);
  std::vector<std::uint8_t> opacity(n, 0);
  map.block_levels_.assign(n, 0);
  map.sky_levels_.assign(n, 0);
  map.is_source_.assign(n, 0);
  // The index can be dereferenced unchecked because the box was built from these same blocks. If a
  // position occurs twice, the later block's opacity stands.
  for (const auto& [p, block] : blocks) opacity[*map.index(p.x, p.y, p.z)] = block_opacity(*block);

  struct Entry {
    std::int64_t x, y, z;
    std::uint8_t level;
  };
  // Breadth-first spread from the queued cells. A cell is written and queued again only when its
  // level rises, so the loop ends, and cells already brighter are left alone. It needs the start
  // levels to be in the array as well as in the queue.
  auto relax = [&](std::deque<Entry>& queue, std::vector<std::uint8_t>& levels) {
    while (!queue.empty()) {
      Entry e = queue.front();
      queue.pop_front();
      for (types::Direction d : types::kDirections) {
        auto o = types::offset(d);
        std::int64_t x = e.x + o[0], y = e.y + o[1], z = e.z + o[2];
        auto cell = map.index(x, y, z);
        if (!cell) continue;
        // Entering a cell costs its opacity but at least 1, so light fades in open air: 14 becomes
        // 13 in air and 12 in a cell of opacity 2. The cell being left costs nothing, which lets
        // an opaque glowstone shine outwards. The result can be negative, hence the int.
        int next = int{e.level} - std::max<int>(opacity[*cell], 1);
        if (next > levels[*cell]) {
          levels[*cell] = static_cast<std::uint8_t>(next);
          queue.push_back({x, y, z, static_cast<std::uint8_t>(next)});
        }
      }
    }
  };

  if (settings.block_light) {
    std::deque<Entry> queue;
    for (const auto& [p, block] : blocks) {
      std::uint8_t level = emission_level(*block);
      if (level == 0) continue;
      auto cell = *map.index(p.x, p.y, p.z);
      // A source holds its full emission whatever its own opacity, and all sources are queued
      // before spreading so that overlapping lights settle at the brighter level.
      map.block_levels_[cell] = level;
      map.is_source_[cell] = 1;
      queue.push_back({p.x, p.y, p.z, level});
    }
    relax(queue, map.block_levels_);
  }
  if (settings.sky_light) {
    const auto& o = map.box_.origin;
    const auto& s = map.box_.size;
    for (std::int64_t x = o[0]; x < o[0] + s[0]; ++x)
      for (std::int64_t z = o[2]; z < o[2] + s[2]; ++z) {
        // Each column starts at the top margin layer, which has no blocks, so the full sky level
        // enters every column.
        int running = settings.sky_level;
        for (std::int64_t y = o[1] + s[1] - 1; y >= o[1]; --y) {
          auto cell = *map.index(x, y, z);
          // The cell is stored before its own opacity is taken off, so a block shows the light
          // that reaches its top and the loss starts in the cell below. Clear cells cost nothing
          // on the way down, unlike in the spread, so open sky keeps its level at any depth.
          if (running != 0) map.sky_levels_[cell] = static_cast<std::uint8_t>(running);
          running = opacity[cell] >= 15 ? 0 : std::max(0, running - opacity[cell]);
        }
      }
    std::deque<Entry> queue;
    // Runs after all columns are filled, because spreading compares a cell with its neighbours'
    // final column levels. It lights the places that the straight fall left dark.
    for (std::int64_t x = o[0]; x < o[0] + s[0]; ++x)
      for (std::int64_t z = o[2]; z < o[2] + s[2]; ++z)
        for (std::int64_t y = o[1]; y < o[1] + s[1]; ++y)
          if (auto level = map.sky_levels_[*map.index(x, y, z)]; level > 0) queue.push_back({x, y, z, level});
    relax(queue, map.sky_levels_);
  }
  return map;
}

std::uint8_t LightMap::block_level(types::BlockPosition p) const {
  auto cell = index(p.x, p.y, p.z);
  // The array is empty when nothing was computed. With only sky light on it exists but holds
  // zeros.
  return cell && !block_levels_.empty() ? block_levels_[*cell] : 0;
}

std::uint8_t LightMap::sky_level(types::BlockPosition p) const {
  auto cell = index(p.x, p.y, p.z);
  return cell && !sky_levels_.empty() ? sky_levels_[*cell] : 0;
}

bool LightMap::is_source(types::BlockPosition p) const {
  auto cell = index(p.x, p.y, p.z);
  return cell && !is_source_.empty() && is_source_[*cell] != 0;
}

// Uses the brighter of block and sky light in the cell the face looks at. The curve rises slowly
// at first and steeply near the top: level 0 gives the minimum brightness, level 15 gives 1, and
// level 12 with a minimum of 0.05 gives 0.05 + 0.95 * 0.8 / 1.6 = 0.525.
float LightMap::face_brightness(types::BlockPosition p, types::Direction d) const {
  // 64-bit so that a face at the edge of the coordinate range looks at a cell outside the box.
  auto o = types::offset(d);
  auto cell = index(std::int64_t{p.x} + o[0], std::int64_t{p.y} + o[1], std::int64_t{p.z} + o[2]);
  std::uint8_t level = 0;
  if (cell && !block_levels_.empty()) level = std::max(block_levels_[*cell], sky_levels_[*cell]);
  float x = static_cast<float>(level) / 15.0f;
  float f = settings_.min_brightness;
  return f + (1 - f) * x / (4 - 3 * x);
}

}  // namespace meshwright::mesher::lighting
