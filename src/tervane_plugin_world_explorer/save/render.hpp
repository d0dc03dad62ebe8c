#pragma once
// Drawing one save-map tile from a region: the top block of every column in its biome's colour,
// water laid over the ground by depth, and relief from the height of the block to the north.
//
//   auto reply = render::draw(region, 16, 0, table, false, render::open_sky, cancelled);

#include <cstdint>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <string_view>

#include "tervane_anvil/region.hpp"
#include "tervane_plugin_api/map.hpp"
#include "tervane_plugin_api/plugin.hpp"
#include "tervane_plugin_world_explorer/save/colors.hpp"

namespace tervane_plugin_world_explorer::save::render {

using tervane_plugin_api::map::TileReply;
using tervane_plugin_api::plugin::PluginResult;

inline constexpr colors::Rgb unlisted_color{150, 128, 160};
inline constexpr colors::Rgb bare_column_color{12, 12, 18};
inline constexpr std::size_t unlisted_names = 64;
// Longer names draw in the fallback colour unreported: a tile answer carries none over this.
inline constexpr std::size_t unlisted_name_bytes = 256;
inline constexpr std::int32_t nether_top = 127;
inline constexpr std::int32_t open_sky = std::numeric_limits<std::int32_t>::max();

// The 16 x 16 chunks from (first_x, first_z) of the region; `under_roof` looks beneath a ceiling
// from `top_y` down, as in the Nether. `Empty` when none of the chunks is stored.
PluginResult<TileReply> draw(const tervane_anvil::Region& region, unsigned first_x, unsigned first_z,
                             const colors::Table& table, bool under_roof, std::int32_t top_y,
                             const std::function<bool()>& cancelled);

// Joins `name` to a tile's unlisted names while they are fewer than 64 and it fits an answer.
void note_unlisted(std::set<std::string, std::less<>>& names, std::string_view name);

// Per channel: round(a * water + (1 - a) * ground), a = min(0.6 + 0.04 * depth, 0.92).
colors::Rgb under_water(colors::Rgb ground, colors::Rgb water, std::int32_t depth);

}  // namespace tervane_plugin_world_explorer::save::render
