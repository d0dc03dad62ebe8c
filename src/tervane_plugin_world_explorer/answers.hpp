// What every part of the world explorer answers with: its id, its three kinds of error, the
// generator version of a world, the dimension numbers, checked request rectangles and the
// fields every map object of the plug-in shares.
//
//   auto version = world_version(request.context);
//   if (!version) return std::unexpected(version.error());   // notice "map-version-unsupported"
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tervane_plugin_api/map.hpp"
#include "tervane_plugin_api/plugin.hpp"
#include "tervane_plugin_world_explorer/seed_generator.hpp"

namespace tervane_plugin_world_explorer::answers {

using seed_generator::Bounds;
using seed_generator::Version;
using tervane_plugin_api::map::Dimension;
using tervane_plugin_api::map::MapObject;
using tervane_plugin_api::map::OverlayRequest;
using tervane_plugin_api::map::WorldContext;
using tervane_plugin_api::plugin::HostContext;
using tervane_plugin_api::plugin::PluginError;
using tervane_plugin_api::plugin::PluginResult;

inline constexpr std::string_view plugin_id = "tervane.world-explorer";
inline constexpr std::string_view cancelled_text = "map-cancelled";
inline constexpr std::string_view version_unsupported = "map-version-unsupported";
inline constexpr std::string_view generated_as_newest = "map-seed-generated-as-newest";
inline constexpr double world_edge = 30'000'000;

// A request that should not happen, in plain English.
PluginError failure(std::string_view text);
// A condition the user can act on: a message id the map view translates.
PluginError notice(std::string_view message_id);
PluginError cancelled();

// The generator version by the world's version name, else by its data version; a name the
// generator does not know is not retried by data version.
std::optional<Version> version_of(const WorldContext& context);
// The same, or the notice "map-version-unsupported".
PluginResult<Version> world_version(const WorldContext& context);

// What the seed map of the world says once a view, beside its tiles: "map-seed-generated-as-newest"
// for a version newer than the generator's newest (drawn as that one), else none.
std::optional<std::string_view> seed_notice(const WorldContext& context);

// Overworld 0, Nether -1, End 1; none for a custom dimension.
std::optional<std::int32_t> dimension_number(const Dimension& dimension);

// Whether all four values are finite, within ±30,000,000, with min below max on both axes.
bool valid_rectangle(const OverlayRequest& request);
// floor(min), ceil(max) of a valid rectangle.
Bounds block_area(const OverlayRequest& request);

// The host's cancel flag as the generator's cancel callback.
seed_generator::Cancel cancel_of(const HostContext& host);

// An object of this plug-in in the request's world and dimension.
MapObject object(const OverlayRequest& request, std::string_view id, std::string_view raw_id);

}  // namespace tervane_plugin_world_explorer::answers
