/*
 * Carries out the map requests of one game by resolving its id and handing the work to a plug-in
 * or to the map stores. Calls to a plug-in answer with a MapFailure, and report Off when the game
 * has no record or there is no plug-in host. Calls to the stores first check that the game's
 * folder resolves, then run on the blocking pool, and their failures become service errors.
 * Clearing the cache takes no id, as it covers the shared cache and the profiles together.
 */
#include <memory>

#include "tervane_core/plugins/plugin_host.hpp"
#include "tervane_core/worlds/map/cache.hpp"
#include "tervane_core/worlds/map/xaero.hpp"
#include "tervane_core/worlds/operations.hpp"

namespace tervane_core::worlds {

namespace fs = std::filesystem;
using map::MapFailure;
using map::annotations::Annotation;

namespace {

// A store's failure as the facade's: its text stands as the I/O error's text.
template <class T, class E>
Result<T> as_io(Result<std::expected<T, E>> ran) {
  // Two failures are nested here: the outer one means the pool did not deliver a result and passes
  // through unchanged, the inner one is the store's own.
  if (!ran) return std::unexpected(std::move(ran.error()));
  if (!*ran) {
    // Must be decided at compile time: a plain string has no message(), so the other branch would
    // not compile for it.
    if constexpr (std::is_same_v<E, std::string>) {
      return std::unexpected(ServiceError::io(std::move(ran->error())));
    } else {
      return std::unexpected(ServiceError::io(std::string(ran->error().message())));
    }
  }
  if constexpr (std::is_void_v<T>) {
    return {};
  } else {
    return std::move(**ran);
  }
}

// A cache's own refusal reads in its own words ("linked map cache"); a system failure names the
// operation and the path.
ServiceError cache_failure(const tervane_io::Error& error) {
  // An empty code means that no system call failed, so only the reason is shown.
  if (!error.code) return ServiceError::io(error.reason());
  return ServiceError::io(error.message(), error.code);
}

}  // namespace

map::TileResult<map::TileReply> Worlds::map_tile(std::string_view id, const map::TileRequest& request,
                                                 map::CancellationToken token) {
  const auto off = std::unexpected(MapFailure{MapFailure::Kind::Off, {}});
  auto record = parts_.instances.record(id);
  // An id without a record stops here, before any path is built from it.
  if (!record || !parts_.plugins) return off;
  const map::HostTileProvider provider(*parts_.plugins, parts_.layout.game(record->id));
  // The roads refer to the provider on this stack frame, which works because map_tile blocks until
  // the tile is done.
  const map::TileRoads roads{.provider = provider,
                             .seed_cache = parts_.layout.map_cache(),
                             .file_cache = parts_.layout.map_tiles(record->id),
                             .blocking = [this](const std::function<void()>& job) {
                               // Without a pool the job runs right here and counts as run. With
                               // one, an error from the pool becomes false, which tells the tile
                               // code that the cache was not read or written.
                               if (!parts_.blocking) {
                                 job();
                                 return true;
                               }
                               return parts_.blocking(job).has_value();
                             }};
  return map::map_tile(roads, request, std::move(token));
}

// Objects are neither cached nor sent through the blocking pool here; the call goes straight to
// the plug-in host with the game's folder.
map::TileResult<std::vector<map::MapObject>> Worlds::map_objects(std::string_view id, std::string_view plugin,
                                                                 const map::OverlayRequest& request,
                                                                 map::CancellationToken token) {
  auto record = parts_.instances.record(id);
  if (!record || !parts_.plugins) return std::unexpected(MapFailure{MapFailure::Kind::Off, {}});
  const std::string overlay = request.layer;
  return parts_.plugins->map_objects(plugin, overlay, request, std::move(token), parts_.layout.game(record->id));
}

map::TileResult<void> Worlds::map_apply(std::string_view id, std::string_view plugin, const map::ObjectEdit& edit) {
  auto record = parts_.instances.record(id);
  if (!record || !parts_.plugins) return std::unexpected(MapFailure{MapFailure::Kind::Off, {}});
  // Reserved only after the Off checks, so a request that cannot run never holds the game. Any
  // refusal of the lease is reported with the same text.
  auto lease = parts_.instances.reserve(id);
  if (!lease) return std::unexpected(MapFailure{MapFailure::Kind::Failed, "map-edit-running"});
  // Shared with the plug-in's worker: a call abandoned at its deadline may still be writing, so
  // the game must not start (nor another edit begin) until its code has returned.
  auto held = std::make_shared<instances::InstanceLease>(std::move(*lease));
  const std::string overlay = edit.layer;
  // The token is made here and given to no caller, so an edit cannot be cancelled from outside.
  // The last copy of the lease to go releases the game, which may be after this call has returned.
  return parts_.plugins->map_apply(plugin, overlay, edit, map::CancellationToken(), parts_.layout.game(record->id),
                                   parts_.layout.profile(record->id) / "xaero-backups", held);
}

Result<std::vector<map::WorldMapContext>> Worlds::map_contexts(std::string_view id) {
  auto game = game_folder(id);
  if (!game) return std::unexpected(std::move(game.error()));
  // The game folder is passed on because the saves and Xaero folders are read from it; the
  // database supplies the links and seeds.
  return as_io(on_blocking_pool([&] { return map::xaero::mappable_worlds(parts_.database, *game, id); }));
}

Result<void> Worlds::save_map_seed(std::string_view id, std::int64_t seed, std::string_view version) {
  // The path itself is not needed; the lookup is there so that nothing is stored for a game that
  // does not resolve.
  if (auto game = game_folder(id); !game) return std::unexpected(std::move(game.error()));
  // The length is counted in bytes and a version of exactly the limit is accepted. An empty one is
  // refused before the store is reached.
  if (version.empty() || version.size() > map_version_limit)
    return std::unexpected(ServiceError(plugins::HostError{"invalid map version"}));
  return as_io(on_blocking_pool([&] { return map::seeds::save(parts_.database, id, seed, version); }));
}

Result<std::vector<Annotation>> Worlds::map_annotations(std::string_view id, const map::WorldId& world,
                                                        const map::Dimension& dimension) {
  if (auto game = game_folder(id); !game) return std::unexpected(std::move(game.error()));
  return as_io(on_blocking_pool([&] { return map::annotations::list(parts_.database, id, world, dimension); }));
}

Result<std::int64_t> Worlds::put_map_annotation(std::string_view id, const Annotation& annotation) {
  if (auto game = game_folder(id); !game) return std::unexpected(std::move(game.error()));
  return as_io(on_blocking_pool([&] { return map::annotations::put(parts_.database, id, annotation); }));
}

// A false from the store is passed on as a value and not turned into an error.
Result<bool> Worlds::remove_map_annotation(std::string_view id, std::int64_t annotation) {
  if (auto game = game_folder(id); !game) return std::unexpected(std::move(game.error()));
  return as_io(on_blocking_pool([&] { return map::annotations::remove(parts_.database, id, annotation); }));
}

Result<void> Worlds::link_map_xaero(std::string_view id, std::string_view folder, std::string_view xaero_dir) {
  auto game = game_folder(id);
  if (!game) return std::unexpected(std::move(game.error()));
  // A folder name that is not listed comes back as an I/O error with the text "unknown Minimap
  // directory".
  return as_io(on_blocking_pool([&] { return map::xaero::link(parts_.database, *game, id, folder, xaero_dir); }));
}

Result<void> Worlds::clear_map_cache() {
  auto cleared =
      on_blocking_pool([&] { return map::clear_map_caches(parts_.layout.map_cache(), parts_.layout.profiles()); });
  if (!cleared) return std::unexpected(std::move(cleared.error()));
  // Does not use as_io, which would keep only the message: cache_failure also keeps the system's
  // error code and the cache's own wording.
  if (!*cleared) return std::unexpected(cache_failure(cleared->error()));
  return {};
}

}  // namespace tervane_core::worlds
