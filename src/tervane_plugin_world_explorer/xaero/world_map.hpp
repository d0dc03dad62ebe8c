#pragma once
// The "xaero" base map: the map the Xaero world-map mod recorded, read one region zip at a time
// through the host and drawn a quarter region per tile in the shared colour tables. The world's
// links to Xaero folders choose the map; "xaero@{path}" pins one of several.
//
//   auto reply = world_map::tile(host, request);   // Partial, Empty or a plug-in error

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tervane_plugin_api/map.hpp"
#include "tervane_plugin_api/plugin.hpp"
#include "xaero_core/model/region.hpp"

namespace tervane_plugin_world_explorer::xaero::world_map {

using tervane_plugin_api::map::BaseMapInfo;
using tervane_plugin_api::map::TileReply;
using tervane_plugin_api::map::TileRequest;
using tervane_plugin_api::plugin::HostContext;
using tervane_plugin_api::plugin::PluginResult;

inline constexpr std::uint64_t largest_region_file = 67'108'864;
inline constexpr std::uint64_t read_piece = 8'388'608;
inline constexpr std::size_t most_sources = 20'000;

BaseMapInfo info();

// The request names this plug-in, a level up to 4, a 256-pixel tile of its own world and
// dimension, and a save or server world.
bool valid_request(const TileRequest& request);

// "xaero/world-map/{link}" of the map the request asks for; none when the world has none for the
// dimension.
PluginResult<std::optional<std::string>> region_dir(const TileRequest& request);

PluginResult<TileReply> tile(HostContext& host, const TileRequest& request);
PluginResult<std::vector<std::string>> sources(HostContext& host, const TileRequest& request);

// The quarter of a decoded region that makes the request's tile.
TileReply render_quarter(const xaero_core::model::Region& region, const TileRequest& request);

}  // namespace tervane_plugin_world_explorer::xaero::world_map
