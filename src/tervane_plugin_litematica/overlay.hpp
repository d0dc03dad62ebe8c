// The "litematica.placements" layer: the ground outline of every placed schematic region that
// the mod keeps in its per-world placements file, turned and mirrored as placed. Read-only.
//
//   auto outline = footprint(origin, pos, size, placement, region);   // 5 points, closed
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tervane_json/value.hpp"
#include "tervane_plugin_api/map.hpp"

namespace tervane_plugin_litematica::overlay {

using tervane_plugin_api::map::Dimension;
using tervane_plugin_api::map::MapObject;
using tervane_plugin_api::map::MapPoint;
using tervane_plugin_api::map::OverlayInfo;
using tervane_plugin_api::map::OverlayRequest;
using tervane_plugin_api::map::WorldId;
using tervane_plugin_api::plugin::HostContext;
using tervane_plugin_api::plugin::PluginResult;

inline constexpr std::string_view layer_id = "litematica.placements";

struct Vector {
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t z = 0;
  bool operator==(const Vector&) const = default;
};

enum class Mirror : std::uint8_t { None, FrontBack, LeftRight };
enum class Rotation : std::uint8_t { None, Clockwise90, Clockwise180, Counterclockwise90 };
struct Transform {
  Mirror mirror = Mirror::None;
  Rotation rotation = Rotation::None;
};

std::vector<OverlayInfo> catalog();
std::optional<std::string> config_path(const WorldId& world, const Dimension& dimension);
// An array whose first three elements are JSON integers.
std::optional<Vector> vector(tervane_json::ValueRef value);
std::optional<Transform> transform(tervane_json::ValueRef object);
// Mirror first, then rotation; y never changes.
Vector apply(Vector vector, Transform transform);
std::optional<std::vector<MapPoint>> footprint(Vector origin, Vector pos, Vector size, Transform placement,
                                               Transform region);
PluginResult<std::vector<MapObject>> objects(HostContext& host, const OverlayRequest& request);

}  // namespace tervane_plugin_litematica::overlay
