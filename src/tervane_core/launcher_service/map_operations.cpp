/*
 * Passes the map window's calls on to the parts of the launcher service that do the work, and
 * returns their results unchanged. Calls about worlds, annotations, seeds and the tile cache go to
 * the worlds facade, while the questions about providers and overlays go to the plug-in host. No
 * state is kept here and no argument is checked. Only `map_can_edit` works out its own answer, by
 * trying the game's lease.
 */
#include "tervane_core/launcher_service/map_operations.hpp"

#include "tervane_core/instances/access.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/plugins/plugin_host.hpp"
#include "tervane_core/worlds/operations.hpp"

namespace tervane_core::launcher_service {

namespace map = worlds::map;

// The token is taken by value and moved on, so it must not be used here after the call.
map::TileResult<map::TileReply> map_tile(LauncherService& service, std::string_view id, const map::TileRequest& request,
                                         map::CancellationToken token) {
  return service.world_operations().map_tile(id, request, std::move(token));
}

map::TileResult<std::vector<map::MapObject>> map_objects(LauncherService& service, std::string_view id,
                                                         std::string_view plugin, const map::OverlayRequest& request,
                                                         map::CancellationToken token) {
  return service.world_operations().map_objects(id, plugin, request, std::move(token));
}

// Takes no token, unlike the tile and object reads, so a caller cannot cancel an edit through this
// call.
map::TileResult<void> map_apply(LauncherService& service, std::string_view id, std::string_view plugin,
                                const map::ObjectEdit& edit) {
  return service.world_operations().map_apply(id, plugin, edit);
}

Result<std::vector<map::WorldMapContext>> map_contexts(LauncherService& service, std::string_view id) {
  return service.world_operations().map_contexts(id);
}

Result<std::vector<map::annotations::Annotation>> map_annotations(LauncherService& service, std::string_view id,
                                                                  const map::WorldId& world,
                                                                  const map::Dimension& dimension) {
  return service.world_operations().map_annotations(id, world, dimension);
}

Result<std::int64_t> put_map_annotation(LauncherService& service, std::string_view id,
                                        const map::annotations::Annotation& annotation) {
  return service.world_operations().put_map_annotation(id, annotation);
}

Result<bool> remove_map_annotation(LauncherService& service, std::string_view id, std::int64_t annotation) {
  return service.world_operations().remove_map_annotation(id, annotation);
}

Result<void> save_map_seed(LauncherService& service, std::string_view id, std::int64_t seed,
                           std::string_view version) {
  return service.world_operations().save_map_seed(id, seed, version);
}

Result<void> link_map_xaero(LauncherService& service, std::string_view id, std::string_view folder,
                            std::string_view xaero_dir) {
  return service.world_operations().link_map_xaero(id, folder, xaero_dir);
}

// Needs no game id, because the plug-in host is asked directly and no world is involved.
plugins::map::MapProviders map_providers(LauncherService& service) { return service.plugins()->map_providers(); }

// The world is described by the context passed in, so no game is looked up here.
std::vector<std::pair<std::string, tervane_plugin_api::map::OverlayInfo>> map_overlays(
    LauncherService& service, const tervane_plugin_api::map::WorldContext& world) {
  return service.plugins()->map_overlays(world);
}

Result<void> clear_map_cache(LauncherService& service) { return service.world_operations().clear_map_cache(); }

// Any failure to reserve reads as false, and its reason is dropped. True reserves nothing for the
// caller: another operation can take the lease before the edit is made.
bool map_can_edit(LauncherService& service, std::string_view id) {
  // The lease goes again at the end of this statement.
  return service.instances().reserve(id).has_value();
}

}  // namespace tervane_core::launcher_service
