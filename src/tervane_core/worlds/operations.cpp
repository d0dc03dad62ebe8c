/*
 * Carries out the facade's world operations: list, delete, copy, import and export. Those other
 * than listing take the lease first and hold it in a local until they return, so it covers the
 * folder lookup, the file job and the history entry. File work goes through the pool. A history
 * entry is written last, once the job has succeeded.
 */
#include "tervane_core/worlds/operations.hpp"

#include "tervane_core/instances/history.hpp"
#include "tervane_core/lifted.hpp"
#include "tervane_core/worlds/in_use.hpp"

namespace tervane_core::worlds {

namespace fs = std::filesystem;
using instances::ChangeKind;

// Builds the path from the id in the registry's record, not from the caller's text, so an unknown
// id never becomes a path.
Result<fs::path> Worlds::game_folder(std::string_view id) {
  auto record = parts_.instances.record(id);
  if (!record) return std::unexpected(std::move(record.error()));
  return parts_.layout.game(record->id);
}

Result<instances::InstanceLease> Worlds::beside_games(std::string_view id, std::optional<std::string_view> world) {
  auto lease = parts_.instances.reserve_beside_games(id);
  if (!lease) return lease;
  // Import passes no world, since it has no existing folder that a game could have open.
  if (world) {
    const auto started = parts_.instances.games_started(id);
    // A running game means a known id, so its game folder can be named.
    if (!started.empty() && storage::is_plain_component(id)) {
      // Returning from here destroys the local lease, so a refusal does not leave the game busy.
      if (auto open = in_use::refuse_if_open(parts_.layout.game(id), *world, started); !open) {
        return std::unexpected(std::move(open.error()));
      }
    }
  }
  return lease;
}

Result<std::vector<WorldInfo>> Worlds::worlds(std::string_view id) {
  auto game = game_folder(id);
  if (!game) return std::unexpected(std::move(game.error()));
  // The pool wraps the scan's own Result in a second one, and flattening lets a failed job and a
  // failed scan reach the caller alike. Capturing by reference works because the runner waits for
  // the job.
  return flattened(on_blocking_pool([&] { return saves::scan(*game); }));
}

Result<void> Worlds::delete_world(std::string_view id, std::string_view folder) {
  auto lease = beside_games(id, folder);
  if (!lease) return std::unexpected(std::move(lease.error()));
  auto game = game_folder(id);
  if (!game) return std::unexpected(std::move(game.error()));
  auto removed = flattened(on_blocking_pool([&] { return saves::remove(*game, folder); }));
  if (!removed) return removed;
  instances::history::record_change(parts_.layout.root(), id, ChangeKind::WorldDeleted, std::string(folder));
  return {};
}

Result<std::string> Worlds::copy_world(std::string_view id, std::string_view folder,
                                       std::optional<std::string> new_name) {
  auto lease = beside_games(id, folder);
  if (!lease) return std::unexpected(std::move(lease.error()));
  auto game = game_folder(id);
  if (!game) return std::unexpected(std::move(game.error()));
  auto copied = flattened(on_blocking_pool([&] {
    // Sweeping has to happen under the lease, when no other leased operation of this game can be
    // halfway through its own files.
    saves::sweep_temporary(*game);
    const std::string name = new_name ? *new_name : saves::copy_name(*game, folder);
    return saves::duplicate(*game, folder, name);
  }));
  if (!copied) return copied;
  // The entry names the new folder, not the source: copying "B" records "B copy".
  instances::history::record_change(parts_.layout.root(), id, ChangeKind::WorldCopied, *copied);
  return copied;
}

Result<std::string> Worlds::import_world(std::string_view id, const fs::path& archive) {
  auto lease = beside_games(id, std::nullopt);
  if (!lease) return std::unexpected(std::move(lease.error()));
  auto game = game_folder(id);
  if (!game) return std::unexpected(std::move(game.error()));
  auto imported = flattened(on_blocking_pool([&] {
    saves::sweep_temporary(*game);
    return saves::import_zip(*game, archive);
  }));
  if (!imported) return imported;
  // Uses the name the import settled on, which can differ from the archived one when that is
  // taken.
  instances::history::record_change(parts_.layout.root(), id, ChangeKind::WorldImported, *imported);
  return imported;
}

Result<void> Worlds::export_world(std::string_view id, std::string_view folder, const fs::path& destination) {
  auto lease = beside_games(id, folder);
  if (!lease) return std::unexpected(std::move(lease.error()));
  auto game = game_folder(id);
  if (!game) return std::unexpected(std::move(game.error()));
  // Exporting leaves the saves as they were, so no history entry follows.
  auto exported = flattened(on_blocking_pool([&] { return saves::export_zip(*game, folder, destination); }));
  if (!exported) return std::unexpected(std::move(exported.error()));
  return {};
}

}  // namespace tervane_core::worlds
