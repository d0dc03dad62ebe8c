// Map-provider calls: the host's base-map operations for the world-map service and the map
// window. Each call takes a call permit, races the caller's cancellation token, validates the
// plug-in's reply on the worker thread, and counts failures per (plug-in, provider key), so a
// map source that keeps failing is stopped for the rest of the run instead of the whole plug-in.
//
//   auto tile = host->map_tile("tervane.explorer", "surface", request, token, game_folder);
//   if (!tile && tile.error().kind == MapFailure::Kind::Stopped) ...   // five failures in a row
//
// Failures whose message is a map message id ("map-save-", "map-version-", "map-xaero-",
// "map-litematica-", "map-edit-") are problems of the world, shown to the user, never counted.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tervane_plugin_api/map.hpp"
#include "tervane_plugin_api/plugin.hpp"

namespace tervane_core::plugins::map {

using tervane_plugin_api::map::BaseMapInfo;
using tervane_plugin_api::map::OverlayInfo;

inline constexpr std::chrono::seconds map_timeout{10};
inline constexpr std::uint8_t stop_after = 5;
inline constexpr std::size_t source_limit = 20'000;
inline constexpr std::size_t object_limit = 100'000;
inline constexpr std::uint8_t deepest_level = 4;
inline constexpr std::string_view invalid_request = "invalid tile request";

struct MapFailure {
  enum class Kind : std::uint8_t { Off, Cancelled, Stopped, Failed };
  Kind kind = Kind::Off;
  std::string message;  // Failed only
  bool operator==(const MapFailure&) const = default;
};

struct MapProviders {
  std::vector<std::pair<std::string, BaseMapInfo>> base_maps;
  std::vector<std::pair<std::string, OverlayInfo>> overlays;
};

using MapSource = std::pair<std::string, std::optional<tervane_plugin_api::plugin::FileStat>>;

// Whether every object belongs to the request's world and dimension, and there are not too many.
bool fits(const tervane_plugin_api::map::OverlayRequest& request,
          const std::vector<tervane_plugin_api::map::MapObject>& objects);

// Whether a failure with this message counts towards stopping its provider.
bool counts(std::string_view message);

// Whether a tile request may go to the plug-in `plugin_id`: its key names that plug-in and the
// request's world, the pixel size is the tile size and the level is one the grid has.
bool fits(std::string_view plugin_id, const tervane_plugin_api::map::TileRequest& request);

}  // namespace tervane_core::plugins::map
