// How a base map's tile answer reads in a test: "Empty", "Partial" or "Image", or the failure
// with its kind ("notice …" for an unavailable tile, "failure …" otherwise); a partial tile and
// the RGBA of one of its 256 × 256 pixels.
//
//   EXPECT_EQ(outcome(reply), "Partial");
//   EXPECT_EQ(pixel(partial(reply), 3, 4), (Pixel{43, 81, 158, 255}));
#pragma once

#include <array>
#include <string>
#include <variant>

#include "tervane_plugin_api/map.hpp"
#include "tervane_plugin_api/plugin.hpp"

namespace tervane_plugin_world_explorer::testing {

using Pixel = std::array<int, 4>;

inline std::string outcome(const tervane_plugin_api::plugin::PluginResult<tervane_plugin_api::map::TileReply>& reply) {
  using tervane_plugin_api::map::TileReply;
  if (!reply) {
    const bool notice = reply.error().kind() == tervane_plugin_api::plugin::PluginError::Kind::Unavailable;
    return (notice ? "notice " : "failure ") + reply.error().message();
  }
  if (std::holds_alternative<TileReply::Empty>(reply->value)) return "Empty";
  return std::holds_alternative<TileReply::Partial>(reply->value) ? "Partial" : "Image";
}

inline const tervane_plugin_api::map::TileReply::Partial& partial(
    const tervane_plugin_api::plugin::PluginResult<tervane_plugin_api::map::TileReply>& reply) {
  return std::get<tervane_plugin_api::map::TileReply::Partial>(reply->value);
}

inline Pixel pixel(const tervane_plugin_api::map::TileReply::Partial& tile, unsigned x, unsigned z) {
  const auto* p = &tile.image.rgba[(z * 256 + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

}  // namespace tervane_plugin_world_explorer::testing
