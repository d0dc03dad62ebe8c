#pragma once
// The "save.positions" layer: the world spawn and the player's position as a save's level.dat
// records them, read through the host's confined file access.
//
//   auto objects = positions::objects(host, request);   // spawn, then player, inside the rectangle

#include <optional>
#include <vector>

#include "tervane_nbt/tag.hpp"
#include "tervane_plugin_api/map.hpp"
#include "tervane_plugin_api/plugin.hpp"

namespace tervane_plugin_world_explorer::save::positions {

using tervane_plugin_api::map::Dimension;
using tervane_plugin_api::map::MapObject;
using tervane_plugin_api::map::OverlayInfo;
using tervane_plugin_api::map::OverlayRequest;
using tervane_plugin_api::plugin::HostContext;
using tervane_plugin_api::plugin::PluginResult;

struct Place {
  Dimension dimension;
  double x = 0;
  double y = 0;
  double z = 0;
  friend bool operator==(const Place&, const Place&) = default;
};

OverlayInfo catalog();

// The objects of the layer in the request's rectangle; nothing for a world that is not a save or
// a save without level.dat.
PluginResult<std::vector<MapObject>> objects(HostContext& host, const OverlayRequest& request);

// From level.dat's root compound; none when missing or malformed.
std::optional<Place> spawn(const tervane_nbt::Tag& root);
std::optional<Place> player(const tervane_nbt::Tag& root);
// 0, -1, 1 or a dimension name ("minecraft:" optional); none for anything else.
std::optional<Dimension> dimension_of(const tervane_nbt::Tag& tag);

}  // namespace tervane_plugin_world_explorer::save::positions
