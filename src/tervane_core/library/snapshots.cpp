/*
 * Lists, creates, restores and deletes a game's snapshots, leaving the file work to
 * `snapshot_files` and wrapping its errors as ServiceError. The three changing operations share
 * one order: reserve the game, look up its record, change the files, then write history, so a
 * failed step leaves no history entry. The lease is held until the method returns, which covers
 * the history entry too. A world snapshot and a deletion may run beside a running game; a whole
 * snapshot and a restore may not.
 */
#include "tervane_core/library/snapshots.hpp"

#include <chrono>
#include <system_error>
#include <utility>

#include "tervane_core/instances/history.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_core/worlds/in_use.hpp"

namespace tervane_core::library {

namespace files = instances::snapshot_files;

Result<void> refuse_if_open(const std::filesystem::path& game, std::string_view world,
                            std::span<const std::int64_t> started) {
  // One decision for every world operation beside a running game.
  return worlds::in_use::refuse_if_open(game, world, started);
}

// Takes no lease and looks up no record, so listing does not wait for or refuse because of another
// operation on the game.
Result<std::vector<SnapshotInfo>> InstanceLibrary::snapshots(std::string_view id) {
  auto listed = files::list(parts_.layout.root(), id);
  if (!listed) return std::unexpected(ServiceError(listed.error()));
  return std::move(*listed);
}

Result<std::string> InstanceLibrary::create_snapshot(std::string_view id, std::string_view label,
                                                     std::optional<std::string> world) {
  // A world can be copied while the game runs with another world open, so the weaker lease is
  // enough. A whole snapshot covers files a running game may write and needs the game to itself.
  auto lease = world ? parts_.instances.reserve_beside_games(id) : parts_.instances.reserve(id);
  if (!lease) return std::unexpected(lease.error());
  // The record first: only a known game's id may become a folder name.
  auto record = parts_.instances.record(id);
  if (!record) return std::unexpected(record.error());
  if (world) {
    const auto started = parts_.instances.games_started(id);
    // Needed for a world snapshot alone, since the other lease already shuts out a running game.
    // It reads `world`, so it has to come before the move into the scope below.
    if (auto open = refuse_if_open(parts_.layout.game(record->id), *world, started); !open) {
      return std::unexpected(open.error());
    }
  }
  const auto scope = world ? files::SnapshotScope::of_world(std::move(*world)) : files::SnapshotScope::full();
  auto created = on_blocking_pool([&] {
    return files::create(parts_.layout.root(), record->id, parts_.layout.game(record->id), scope, label,
                         parts_.clock->now());
  });
  // Two results are nested: the outer error is the pool's and already a ServiceError, the inner
  // one comes from `files::create` and still has to be wrapped.
  if (!created) return std::unexpected(std::move(created.error()));
  if (!*created) return std::unexpected(ServiceError(created->error()));
  instances::history::record_change(parts_.layout.root(), record->id, instances::ChangeKind::SnapshotCreated,
                                    **created);
  return std::move(**created);
}

Result<std::vector<std::string>> InstanceLibrary::restore_snapshot(std::string_view id, std::string_view snapshot) {
  // Restoring replaces files of the game, so a running game makes this fail as busy.
  auto lease = parts_.instances.reserve(id);
  if (!lease) return std::unexpected(lease.error());
  auto record = parts_.instances.record(id);
  if (!record) return std::unexpected(record.error());
  auto restored = files::restore(parts_.layout.root(), record->id, snapshot, parts_.layout.game(record->id));
  if (!restored) return std::unexpected(ServiceError(restored.error()));
  instances::history::record_change(parts_.layout.root(), record->id, instances::ChangeKind::SnapshotRestored,
                                    std::string(snapshot));
  return std::move(*restored);
}

Result<void> InstanceLibrary::delete_snapshot(std::string_view id, std::string_view snapshot) {
  auto lease = parts_.instances.reserve_beside_games(id);
  if (!lease) return std::unexpected(lease.error());
  auto record = parts_.instances.record(id);
  if (!record) return std::unexpected(record.error());
  if (auto deleted = files::delete_snapshot(parts_.layout.root(), record->id, snapshot); !deleted) {
    return std::unexpected(ServiceError(deleted.error()));
  }
  instances::history::record_change(parts_.layout.root(), record->id, instances::ChangeKind::SnapshotDeleted,
                                    std::string(snapshot));
  return {};
}

}  // namespace tervane_core::library
