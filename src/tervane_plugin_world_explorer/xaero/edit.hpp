// Editing Xaero waypoints: the edit form, the check of submitted values, and creating, changing
// and deleting waypoint lines through the host's checked write. An object id carries a
// fingerprint of its line, so an edit of a line the game changed meanwhile is refused as stale.
//
//   auto done = apply(recent, host, edit);   // the host's write result, or a plug-in error
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_plugin_api/map.hpp"
#include "tervane_plugin_world_explorer/xaero/waypoints.hpp"

namespace tervane_plugin_world_explorer::xaero::overlay {
class RecentWaypoints;
}

namespace tervane_plugin_world_explorer::xaero::edit {

using tervane_plugin_api::map::Dimension;
using tervane_plugin_api::map::EditValues;
using tervane_plugin_api::map::MapPoint;
using tervane_plugin_api::map::ObjectEdit;
using tervane_plugin_api::plugin::HostContext;
using tervane_plugin_api::plugin::PluginError;
using tervane_plugin_api::plugin::PluginResult;
using tervane_plugin_api::plugin::SettingField;
using waypoints::Waypoint;
using waypoints::WaypointFile;

struct WaypointId {
  std::string file;
  std::size_t line = 0;
  std::string fingerprint;
  bool operator==(const WaypointId&) const = default;
};

std::vector<SettingField> fields(const std::optional<Waypoint>& waypoint, const std::optional<MapPoint>& point);
// The low 32 bits of the 64-bit FNV-1a hash, as 8 lowercase hex digits.
std::string fingerprint(std::string_view bytes);
std::string object_id(std::string_view file, std::size_t line, std::string_view raw);
PluginResult<WaypointId> parse_id(std::string_view id);
std::string path_of(std::string_view world, const Dimension& dimension, std::string_view file);
// A file's lines, or "map-xaero-unreadable" for bytes that are not UTF-8 or a malformed line.
PluginResult<WaypointFile> parse(std::string_view bytes);
PluginResult<Waypoint> build(const EditValues& values, const std::optional<Waypoint>& existing);

// The names of the waypoint files of one world folder and dimension, in listed order.
PluginResult<std::vector<std::string>> file_names(HostContext& host, std::string_view world,
                                                  const Dimension& dimension);
// Those files read and parsed, checking the cancel flag between files.
PluginResult<std::vector<std::pair<std::string, WaypointFile>>> read_files(HostContext& host, std::string_view world,
                                                                           const Dimension& dimension);

PluginResult<> apply(overlay::RecentWaypoints& recent, HostContext& host, const ObjectEdit& edit);

}  // namespace tervane_plugin_world_explorer::xaero::edit
