// The map window's operations on the launcher service: tiles, overlay objects and edits, the game's mappable worlds,
// its annotations, whether its map may be edited now, and clearing the map tile caches. Each but `map_can_edit` blocks
// on the worlds facade; an unknown game is `NoInstance`, a failure of the world-map store `Io` with the store's text.
//
//   if (map_can_edit(service, id)) ... offer the edit tools ...
//   auto worlds = map_contexts(service, id);
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "tervane_core/error.hpp"
#include "tervane_core/worlds/map/store.hpp"
#include "tervane_core/worlds/map/tiles.hpp"

namespace tervane_core::launcher_service {

class LauncherService;

worlds::map::TileResult<worlds::map::TileReply> map_tile(LauncherService& service, std::string_view id,
                                                         worlds::map::TileRequest request,
                                                         worlds::map::CancellationToken token);
worlds::map::TileResult<std::vector<worlds::map::MapObject>> map_objects(LauncherService& service, std::string_view id,
                                                                         std::string_view plugin,
                                                                         worlds::map::OverlayRequest request,
                                                                         worlds::map::CancellationToken token);
worlds::map::TileResult<void> map_apply(LauncherService& service, std::string_view id, std::string_view plugin,
                                        worlds::map::ObjectEdit edit);
Result<std::vector<worlds::map::WorldMapContext>> map_contexts(LauncherService& service, std::string_view id);
Result<std::vector<worlds::map::annotations::Annotation>> map_annotations(LauncherService& service, std::string_view id,
                                                                          const worlds::map::WorldId& world,
                                                                          const worlds::map::Dimension& dimension);
Result<std::int64_t> put_map_annotation(LauncherService& service, std::string_view id,
                                        const worlds::map::annotations::Annotation& annotation);
Result<void> clear_map_cache(LauncherService& service);
// Whether the game's operation lease is free now: taken and dropped at once, never waited for.
// The answer may be stale as soon as it is given.
bool map_can_edit(LauncherService& service, std::string_view id);

}  // namespace tervane_core::launcher_service
