/*
 * Turns a world's context and a map request into the values the generator works with, and builds
 * the errors and map objects that go back. `version_of` is the base of both `world_version` and
 * `seed_notice`. `valid_rectangle` has to pass before `block_area`, whose casts to 32 bits rely on
 * its range check.
 */
#include "tervane_plugin_world_explorer/answers.hpp"

#include <cmath>

namespace tervane_plugin_world_explorer::answers {

PluginError failure(std::string_view text) { return PluginError::invalid(std::string(text)); }
PluginError notice(std::string_view message_id) { return PluginError::unavailable(std::string(message_id)); }
PluginError cancelled() { return PluginError::unavailable(std::string(cancelled_text)); }

std::optional<Version> version_of(const WorldContext& context) {
  if (context.game_version) return Version::from_name(*context.game_version);
  if (context.data_version) return Version::from_data_version(*context.data_version);
  return std::nullopt;
}

PluginResult<Version> world_version(const WorldContext& context) {
  auto version = version_of(context);
  if (!version) return std::unexpected(notice(version_unsupported));
  return *version;
}

std::optional<std::string_view> seed_notice(const WorldContext& context) {
  const auto version = version_of(context);
  // An unknown version gives no notice here, since `world_version` reports it as an error.
  if (!version || tervane_cubiomes::generator::generated_as(*version) == *version) return std::nullopt;
  return generated_as_newest;
}

std::optional<std::int32_t> dimension_number(const Dimension& dimension) {
  switch (dimension.kind) {
    case Dimension::Kind::Overworld: return tervane_cubiomes::generator::kOverworld;
    case Dimension::Kind::Nether: return tervane_cubiomes::generator::kNether;
    case Dimension::Kind::End: return tervane_cubiomes::generator::kEnd;
    case Dimension::Kind::Custom: break;
  }
  return std::nullopt;
}

bool valid_rectangle(const OverlayRequest& request) {
  for (const double value : {request.min_x, request.min_z, request.max_x, request.max_z}) {
    if (!std::isfinite(value) || std::abs(value) > world_edge) return false;
  }
  // The strict comparison also refuses empty rectangles, such as min_x 0 with max_x 0.
  return request.min_x < request.max_x && request.min_z < request.max_z;
}

Bounds block_area(const OverlayRequest& request) {
  // Rounds outwards so that partly covered blocks are included: -15.5 to 0.5 becomes -16 to 1.
  return Bounds{
      static_cast<std::int32_t>(std::floor(request.min_x)), static_cast<std::int32_t>(std::floor(request.min_z)),
      static_cast<std::int32_t>(std::ceil(request.max_x)), static_cast<std::int32_t>(std::ceil(request.max_z))};
}

seed_generator::Cancel cancel_of(const HostContext& host) {
  // The callback keeps a reference, so the host must outlive it.
  return [&host] { return host.cancelled(); };
}

MapObject object(const OverlayRequest& request, std::string_view id, std::string_view raw_id) {
  MapObject out;
  out.world = request.context.world;
  out.dimension = request.context.dimension;
  out.id = std::string(id);
  out.raw_id = std::string(raw_id);
  out.source = std::string(plugin_id);
  return out;
}

}  // namespace tervane_plugin_world_explorer::answers
