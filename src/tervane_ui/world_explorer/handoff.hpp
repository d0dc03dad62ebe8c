// What a popped-out map window starts from: where the map looked and what it showed, but no
// tiles, objects or selection, which the new window asks its own back end for again.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "tervane_plugin_api/map.hpp"

namespace tervane_ui::world_explorer {

using XaeroChoices = std::map<std::pair<tervane_plugin_api::map::WorldId, tervane_plugin_api::map::Dimension>, std::string>;

struct MapHandoff {
  std::optional<std::pair<tervane_plugin_api::map::WorldId, tervane_plugin_api::map::Dimension>> world;
  double centre_x = 0;
  double centre_z = 0;
  double scale = 4;
  std::size_t base = 0;
  XaeroChoices xaero_choices;
  std::set<std::string> layers;
  bool chunk_grid = false;
  bool region_lines = false;
  bool operator==(const MapHandoff&) const = default;
};

}  // namespace tervane_ui::world_explorer
