// A tile request as the host sends one to the plug-in: the key repeats the world and dimension of
// its context, and the context carries a colour table's data version.
//
//   auto request = tile_request(WorldId{WorldId::Save{"game", "World"}}, "save", 3, -2);
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tervane_plugin_api/map.hpp"

namespace tervane_plugin_world_explorer::testing {

inline tervane_plugin_api::map::TileRequest tile_request(tervane_plugin_api::map::WorldId world, std::string map,
                                                         std::int32_t x, std::int32_t z, std::uint8_t level = 0,
                                                         const tervane_plugin_api::map::Dimension& dimension = {},
                                                         std::vector<tervane_plugin_api::map::SourceLink> links = {}) {
  tervane_plugin_api::map::TileRequest request;
  request.context.world = std::move(world);
  request.context.links = std::move(links);
  request.context.dimension = dimension;
  request.context.data_version = 4189;
  request.key.plugin = "tervane.world-explorer";
  request.key.map = std::move(map);
  request.key.world = request.context.world;
  request.key.dimension = dimension;
  request.key.level = level;
  request.key.x = x;
  request.key.z = z;
  return request;
}

}  // namespace tervane_plugin_world_explorer::testing
