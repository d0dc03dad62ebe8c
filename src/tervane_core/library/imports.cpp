// Games brought over from another launcher's folder, and backups restored as new games.
#include <system_error>
#include <utility>

#include "tervane_core/activity/retry_action.hpp"
#include "tervane_core/display.hpp"
#include "tervane_core/instances/backup.hpp"
#include "tervane_core/instances/import_game/detection.hpp"
#include "tervane_core/instances/import_game/profile.hpp"
#include "tervane_core/instances/staged.hpp"
#include "tervane_core/library/library.hpp"

namespace tervane_core::library {

namespace detection = instances::import_game::detection;
using activity::RetryAction;
using activity::TaskAction;
using activity::TaskCategory;
using activity::TaskLabel;
using instances::import_game::FoundGame;

// Two results are nested here: the outer one tells whether the job ran, the inner one whether the
// detection worked. They are checked in that order, because the inner one exists only when the
// outer one holds a value.
Result<std::vector<FoundGame>> InstanceLibrary::detect_games(const std::filesystem::path& folder) {
  // The job may capture folder by reference because the blocking runner waits for it to finish.
  auto games = on_blocking_pool([&] { return detection::detect(folder, instances::import_game::profile::read); });
  if (!games) return std::unexpected(std::move(games.error()));
  if (!*games) return std::unexpected(ServiceError::install_failed(games->error().message()));
  // The detector gives at least one game or an error; an empty list would leave the page nothing.
  if ((*games)->empty()) return std::unexpected(ServiceError::install_failed("this folder is not a game from a known launcher"));
  return std::move(**games);
}

// Opens the task before any work, so a refusal in import_game_inner is logged too. The task is
// tied to a game only on success, since a failed import has no record to name.
Result<InstanceRecord> InstanceLibrary::import_game(const FoundGame& game,
                                                    const tervane_transfer::CancellationToken& token) {
  auto task =
      parts_.tasks.begin(TaskCategory::Install, TaskLabel::typed(TaskAction::ImportGame, game.name), std::nullopt, token);
  auto result = import_game_inner(game, token);
  if (result) {
    task.about(result->id);
    settle();
  }
  // Reached on success and failure alike, and after settle(), so the current game is settled
  // before the task shows as finished.
  parts_.tasks.end(std::move(task), result);
  return result;
}

// Claims a staging folder, copies into it, marks it ready, adds the record and then publishes the
// folder. The store lock is taken for the claim, for the record and for taking a record back, but
// not during the copy.
Result<InstanceRecord> InstanceLibrary::import_game_inner(const FoundGame& game,
                                                          const tervane_transfer::CancellationToken& token) {
  // Checked before the claim, so this refusal has nothing to clean up. A Vanilla game passes
  // without a loader version.
  if (game.loader != Loader::Vanilla && (!game.loader_version || game.loader_version->empty()))
    return std::unexpected(ServiceError::install_failed("the game's loader version could not be told"));

  // The lambda is called at once so that its store lock ends with it; a lock in the function's own
  // scope would be held through the whole copy.
  auto staged = [&] {
    auto store = parts_.instances.lock();
    return instances::Staged::claim(*store, "import", game.name);
  }();
  if (!staged) return std::unexpected(ServiceError(staged.error()));
  // Uses up the staged folder, so each caller must return right away and not touch staged again.
  const auto fail = [&](const ServiceError& error) {
    std::move(*staged).discard();
    return std::unexpected(error);
  };
  auto copied = on_blocking_pool([&] { return detection::copy_game_files(game, staged->game_dir(), token); });
  if (!copied) return fail(copied.error());
  // A cancelled copy comes back as the error code interrupted. It is turned into a cancel here, so
  // that the task ends as cancelled and not as a failed install.
  if (!*copied) {
    if (copied->error().code() == std::errc::interrupted) return fail(ServiceError::cancelled());
    return fail(ServiceError::install_failed(copied->error().message()));
  }
  if (auto ready = staged->mark_ready(); !ready)
    return fail(ServiceError::io(ready.error().message(), ready.error().code()));
  const instances::NewInstance request{
      .name = game.name, .game_version = game.game_version, .loader_version = game.loader_version, .loader = game.loader};
  // The record takes the id already claimed for the staging folder, so the folder and the record
  // belong to the same game.
  auto created = [&] {
    auto store = parts_.instances.lock();
    return store->create_as(staged->id(), request, {}, false, parts_.clock->now());
  }();
  if (!created) return fail(ServiceError(created.error()));
  // The record is already in the store at this point, so a failed publish must take it back as
  // well as discard the staging folder; otherwise the library would list a game without its
  // folder. The result of the removal is dropped and the caller gets the publish error.
  if (auto published = staged->publish(parts_.layout); !published) {
    (void)parts_.instances.lock()->remove(created->id);
    return fail(ServiceError::io(published.error().message(), published.error().code()));
  }
  return std::move(*created);
}

Result<InstanceRecord> InstanceLibrary::restore_backup(const std::filesystem::path& archive,
                                                       const tervane_transfer::CancellationToken& token) {
  // The label shows only the file name, while the retry keeps the path as it was given, because it
  // has to open the archive again.
  auto task = parts_.tasks
                  .begin(TaskCategory::Install, TaskLabel::typed(TaskAction::RestoreBackup, display(archive.filename())),
                         std::nullopt, token)
                  .retrying(RetryAction{RetryAction::RestoreBackup{archive.string()}});
  // Runs after the task is on the board and before any file work, so a test can cancel the restore
  // through the board at this point.
  if (parts_.probe.at) parts_.probe.at("restore begun");
  auto result = restore_backup_inner(archive, token);
  if (result) {
    task.about(result->id);
    settle();
  }
  parts_.tasks.end(std::move(task), result);
  return result;
}

Result<InstanceRecord> InstanceLibrary::restore_backup_inner(const std::filesystem::path& archive,
                                                             const tervane_transfer::CancellationToken& token) {
  // Names, claims, unpacks and publishes; a failure leaves no staging folder and no record.
  auto restored = on_blocking_pool(
      [&] { return instances::backup::restore_as_new_game(parts_.instances, archive, token, parts_.clock->now()); });
  // An error of the job itself is passed on as it is; an error of the restore goes through
  // backup_failure, which keeps a cancel apart from other failures.
  if (!restored) return std::unexpected(std::move(restored.error()));
  if (!*restored) return std::unexpected(backup_failure(restored->error()));
  return std::move((*restored)->record);
}

}  // namespace tervane_core::library
