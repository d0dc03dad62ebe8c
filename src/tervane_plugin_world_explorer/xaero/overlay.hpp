// The "xaero.waypoints" layer: the waypoints of Xaero's Minimap inside a requested area, read
// through the host from the mod's waypoint files. The files of one world and dimension are read
// at most once a second; an edit empties that cache so the next request sees the change.
//
//   RecentWaypoints recent;                      // one per plug-in object
//   auto found = objects(recent, host, request);
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tervane_plugin_api/map.hpp"
#include "tervane_plugin_world_explorer/xaero/waypoints.hpp"

namespace tervane_plugin_world_explorer::xaero::overlay {

using tervane_plugin_api::map::Dimension;
using tervane_plugin_api::map::MapObject;
using tervane_plugin_api::map::OverlayInfo;
using tervane_plugin_api::map::OverlayRequest;
using tervane_plugin_api::map::Rgb;
using tervane_plugin_api::map::WorldContext;
using tervane_plugin_api::map::WorldId;
using tervane_plugin_api::plugin::HostContext;
using tervane_plugin_api::plugin::PluginResult;

inline constexpr std::string_view layer_id = "xaero.waypoints";

using Files = std::vector<std::pair<std::string, waypoints::WaypointFile>>;

// The last files read, for under a second. Keyed by the world id as well as the Xaero folder:
// two games may use Xaero folders of the same name, and each must see its own files.
class RecentWaypoints {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  explicit RecentWaypoints(Clock clock = [] { return std::chrono::steady_clock::now(); });

  std::optional<Files> find(const WorldId& world, const std::string& folder, const Dimension& dimension) const;
  void store(const WorldId& world, const std::string& folder, const Dimension& dimension, Files files);
  void forget();

 private:
  struct Entry {
    WorldId world;
    std::string folder;
    Dimension dimension;
    std::chrono::steady_clock::time_point filled;
    Files files;
  };
  Clock clock_;
  mutable std::mutex lock_;
  std::optional<Entry> entry_;
};

std::vector<OverlayInfo> catalog();
// The world's Xaero minimap folder: its first minimap link.
std::optional<std::string> minimap_world(const WorldContext& context);
Rgb color_of(std::uint8_t index);
PluginResult<std::vector<MapObject>> objects(RecentWaypoints& recent, HostContext& host, const OverlayRequest& request);

}  // namespace tervane_plugin_world_explorer::xaero::overlay
