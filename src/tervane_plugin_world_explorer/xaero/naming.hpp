// How Xaero's Minimap names its folders and files: dimension folders, waypoint file paths under
// "xaero/minimap/<world>/<dimension>/", and the transient copies (sync conflicts, backups, temp
// files) that are never read as waypoints.
//
//   auto found = waypoint_file("xaero/minimap/Server_x/dim%-1/mw$default_1.txt", "Server_x");
//   // found->first is the Nether, found->second "mw$default_1.txt"
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "tervane_plugin_api/map.hpp"

namespace tervane_plugin_world_explorer::xaero::naming {

using tervane_plugin_api::map::Dimension;

std::optional<Dimension> dimension_of(std::string_view folder);
std::string folder_of(const Dimension& dimension);
bool is_transient(std::string_view name);
// The two parts of a waypoint file name ("mw$default_1.txt" → "mw$default", "1"); only whether
// there is a pair matters to callers.
std::optional<std::pair<std::string, std::string>> parse_file_name(std::string_view name);
// The dimension and file name of a waypoint file of `world`; the name is a view into `path`.
std::optional<std::pair<Dimension, std::string_view>> waypoint_file(std::string_view path, std::string_view world);

}  // namespace tervane_plugin_world_explorer::xaero::naming
