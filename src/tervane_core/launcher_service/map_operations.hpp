// The map window's operations on the launcher service: tiles, overlay objects and edits, the game's mappable worlds,
// its annotations, whether its map may be edited now, and clearing the map tile caches. Each but `map_can_edit` blocks
// on the worlds facade; an unknown game is `NoInstance`, a failure of the world-map store `Io` with the store's text.
//
//   if (map_can_edit(service, id)) ... offer the edit tools ...
//   auto worlds = map_contexts(service, id);
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tervane_core/error.hpp"
#include "tervane_core/plugins/map.hpp"
#include "tervane_core/worlds/map/store.hpp"
#include "tervane_core/worlds/map/tiles.hpp"

namespace tervane_core::launcher_service {

class LauncherService;

worlds::map::TileResult<worlds::map::TileReply> map_tile(LauncherService& service, std::string_view id,
                                                         const worlds::map::TileRequest& request,
                                                         worlds::map::CancellationToken token);
worlds::map::TileResult<std::vector<worlds::map::MapObject>> map_objects(LauncherService& service, std::string_view id,
                                                                         std::string_view plugin,
                                                                         const worlds::map::OverlayRequest& request,
                                                                         worlds::map::CancellationToken token);
worlds::map::TileResult<void> map_apply(LauncherService& service, std::string_view id, std::string_view plugin,
                                        const worlds::map::ObjectEdit& edit);
Result<std::vector<worlds::map::WorldMapContext>> map_contexts(LauncherService& service, std::string_view id);
Result<std::vector<worlds::map::annotations::Annotation>> map_annotations(LauncherService& service, std::string_view id,
                                                                          const worlds::map::WorldId& world,
                                                                          const worlds::map::Dimension& dimension);
Result<std::int64_t> put_map_annotation(LauncherService& service, std::string_view id,
                                        const worlds::map::annotations::Annotation& annotation);
// Whether a row of the game was removed; an id already gone is no failure.
Result<bool> remove_map_annotation(LauncherService& service, std::string_view id, std::int64_t annotation);
// Refuses a version text that is empty or over 64 bytes ("plugin: invalid map version").
Result<void> save_map_seed(LauncherService& service, std::string_view id, std::int64_t seed,
                           std::string_view version);
Result<void> link_map_xaero(LauncherService& service, std::string_view id, std::string_view folder,
                            std::string_view xaero_dir);
// The base maps and overlays of every map plug-in that answers; never a failure.
plugins::map::MapProviders map_providers(LauncherService& service);
// The overlays the map plug-ins offer for one world; never a failure.
std::vector<std::pair<std::string, tervane_plugin_api::map::OverlayInfo>> map_overlays(
    LauncherService& service, const tervane_plugin_api::map::WorldContext& world);
Result<void> clear_map_cache(LauncherService& service);
// Whether the game's operation lease is free now: taken and dropped at once, never waited for.
// The answer may be stale as soon as it is given.
bool map_can_edit(LauncherService& service, std::string_view id);

}  // namespace tervane_core::launcher_service
