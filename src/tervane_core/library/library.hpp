// InstanceLibrary: the service the pages call to create, copy, delete, back up and snapshot
// games, and to read and edit the library.
//
// It decides, for each operation, which lease is taken, which staging folder or deletion
// journal carries the file work, in which order the store changes, which history entry and
// activity task are written, and what is undone when a step fails. The store lock is taken
// only around single store steps, never across a copy, a zip or a fetch.
//
//   InstanceLibrary library({.layout = layout, .network = network, .endpoints = endpoints,
//                            .instances = instances, .tasks = tasks, .context = hub,
//                            .settle = [&] { settle_current(instances, settings, hub); }});
//   auto record = library.create_instance("My game", std::nullopt, Loader::Fabric, std::nullopt);
//   auto copy = library.copy_instance(record->id, "My game again", true, token);
//   auto name = library.create_snapshot(copy->id, "before the end", "World");
//
// Every operation blocks; callers run it on a worker thread. A lease is released on every
// path; a task opened by a copy or a backup always ends with the operation's result.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "tervane_core/activity/tasks.hpp"
#include "tervane_core/clock.hpp"
#include "tervane_core/context/context_hub.hpp"
#include "tervane_core/endpoints.hpp"
#include "tervane_core/error.hpp"
#include "tervane_core/instances/access.hpp"
#include "tervane_core/instances/import_game/instance_folder.hpp"
#include "tervane_core/instances/instance_record.hpp"
#include "tervane_core/instances/modpack/curseforge.hpp"
#include "tervane_core/instances/snapshot_files.hpp"
#include "tervane_core/network/network.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_transfer/cancel.hpp"

namespace tervane_core::instances::backup {
class BackupError;
}

namespace tervane_core::library {

using instances::Collection;
using instances::InstanceRecord;
using instances::Loader;
using instances::snapshot_files::SnapshotInfo;

// Everything in the library, copied under one store lock.
struct LibraryView {
  std::vector<InstanceRecord> instances;
  std::vector<Collection> collections;
};

// Points where a test may act while an operation runs: "copy entry" before each entry of a
// game copy is copied.
struct LibraryProbe {
  std::function<void(std::string_view point)> at{};
};

// Runs a job of file work and waits for it; a job that fails as a job (it threw, or the pool
// refused or dropped it) gives `Io` with the failure's description. The launcher service hands
// jobs to its blocking pool; without a runner they run on the calling thread.
using BlockingRunner = std::function<Result<void>(const std::function<void()>& job)>;

// A cancelled backup or restore is reported as cancelled; every other failure, the file
// system's included, as a failed install step with the backup's sentence.
ServiceError backup_failure(const instances::backup::BackupError& error);

// A folder of its own for one instance-zip import: "prism-import-{pid}-{now}" under `cache`, or
// that name with "-2", "-3", ... when taken. Made exclusively, so two imports started in the
// same second never share (or remove) each other's folder.
Result<std::filesystem::path> claim_import_folder(const std::filesystem::path& cache, long pid, std::uint64_t now);

struct LibraryParts {
  storage::Layout layout;
  network::Network network;
  Endpoints endpoints;
  instances::Instances& instances;
  activity::Tasks tasks;
  context::ContextHub context;
  // Settles the current game after the game list changed.
  std::function<void()> settle{};
  const Clock* clock = &Clock::system();
  LibraryProbe probe{};
  BlockingRunner blocking{};
  // The plan of a CurseForge pack, resolved through the content source that reads CurseForge
  // ids; without it such packs are refused as unreadable.
  std::function<Result<instances::modpack::PackIndex>(const std::filesystem::path& archive,
                                                      const tervane_transfer::CancellationToken& token)>
      curseforge_index{};
};

class InstanceLibrary {
 public:
  explicit InstanceLibrary(LibraryParts parts);

  // --- lifecycle ---
  // Without a game version the catalogue's latest release is taken; without a loader version
  // Fabric and Quilt take the recommended one of their list, Forge and NeoForge fail with
  // "a Forge version must be chosen" (the store's kind).
  Result<InstanceRecord> create_instance(std::string name, std::optional<std::string> game_version, Loader loader,
                                         std::optional<std::string> loader_version,
                                         const tervane_transfer::CancellationToken& token = {});
  Result<InstanceRecord> copy_instance(std::string_view source, std::string name, bool include_worlds,
                                       const tervane_transfer::CancellationToken& token = {});
  Result<void> delete_instance(std::string_view id);
  Result<void> new_game_folder(std::string_view id);
  // A chosen archive as a new game, by what it holds: a Modrinth or CurseForge pack, another
  // launcher's instance zip, or a backup of this launcher. "{} is not a file" for anything but a
  // regular file. One task from the start, which a failed import's retry (`import_pack`) runs again.
  Result<InstanceRecord> import_file(const std::filesystem::path& file,
                                     const tervane_transfer::CancellationToken& token = {});
  // A Modrinth or CurseForge pack archive as a new game; nothing remains of a failed import.
  Result<InstanceRecord> import_pack_from(const std::filesystem::path& archive,
                                          const tervane_transfer::CancellationToken& token = {});
  // The same under a task the caller opened and ends (a catalogue modpack's install).
  Result<InstanceRecord> import_pack_from(const std::filesystem::path& archive,
                                          const tervane_transfer::CancellationToken& token, std::uint64_t task);
  // Another launcher's instance zip as a new game: unpacked into a temporary folder under the
  // cache, its instance folder read and its game folder copied; the temporary folder always goes.
  Result<InstanceRecord> import_prism_zip(const std::filesystem::path& file,
                                          const tervane_transfer::CancellationToken& token = {});
  Result<void> backup_instance(std::string_view id, const std::filesystem::path& destination,
                               const tervane_transfer::CancellationToken& token = {});

  // --- games of other launchers and backups ---
  // The games another launcher keeps in `folder`: one for an instance folder, one per readable
  // version of a plain game folder. Never an empty list: a folder of neither kind fails.
  Result<std::vector<instances::import_game::FoundGame>> detect_games(const std::filesystem::path& folder);
  // One found game copied into a new game as its own task (no retry); the other launcher's
  // folder is only read.
  Result<InstanceRecord> import_game(const instances::import_game::FoundGame& game,
                                     const tervane_transfer::CancellationToken& token = {});
  // A backup archive as a new game, named after the backup or "{name} (2)", "{name} (3)", ...
  // when taken; its task keeps the retry `restore_backup`.
  Result<InstanceRecord> restore_backup(const std::filesystem::path& archive,
                                        const tervane_transfer::CancellationToken& token = {});

  // --- snapshots ---
  Result<std::vector<SnapshotInfo>> snapshots(std::string_view id);
  // `world`: one world under "saves", which may be snapshotted beside the running game unless
  // that game has it open; none: the whole game state, refused while the game runs.
  Result<std::string> create_snapshot(std::string_view id, std::string_view label, std::optional<std::string> world);
  Result<std::vector<std::string>> restore_snapshot(std::string_view id, std::string_view snapshot);
  Result<void> delete_snapshot(std::string_view id, std::string_view snapshot);

  // --- plain reads and edits, one store step each ---
  LibraryView library();
  Result<InstanceRecord> instance(std::string_view id);
  // The new flag.
  Result<bool> toggle_favorite(std::string_view id);
  Result<void> rename_instance(std::string_view id, std::string_view name);
  Result<void> create_collection(std::string_view name);
  Result<void> rename_collection(std::string_view old_name, std::string_view new_name);
  Result<void> delete_collection(std::string_view name);
  Result<void> set_collections_of(std::string_view id, const std::vector<std::string>& names);

 private:
  Result<std::string> default_game_version(const tervane_transfer::SourceChain& chain,
                                           const tervane_transfer::CancellationToken& token) const;
  Result<std::string> default_loader_version(const tervane_transfer::SourceChain& chain, Loader loader,
                                             std::string_view game_version,
                                             const tervane_transfer::CancellationToken& token) const;
  void settle() const;
  // The imports' steps without a task of their own; `task_for` opens (or names) the task a
  // pack's downloads are counted under, once the pack's name is known.
  Result<InstanceRecord> import_pack_under(const std::filesystem::path& archive,
                                           const tervane_transfer::CancellationToken& token,
                                           const std::function<std::uint64_t(std::string_view pack_name)>& task_for);
  Result<InstanceRecord> import_prism_under(const std::filesystem::path& file,
                                            const tervane_transfer::CancellationToken& token);
  Result<InstanceRecord> import_game_inner(const instances::import_game::FoundGame& game,
                                           const tervane_transfer::CancellationToken& token);
  Result<InstanceRecord> restore_backup_inner(const std::filesystem::path& archive,
                                              const tervane_transfer::CancellationToken& token);
  // `job()` through the blocking runner.
  template <class F>
  auto on_blocking_pool(F&& job) const -> Result<std::invoke_result_t<F&>>;

  LibraryParts parts_;
};

template <class F>
auto InstanceLibrary::on_blocking_pool(F&& job) const -> Result<std::invoke_result_t<F&>> {
  using Value = std::invoke_result_t<F&>;
  if (!parts_.blocking) return Result<Value>(std::in_place, job());
  std::optional<Value> out;
  if (auto ran = parts_.blocking([&] { out.emplace(job()); }); !ran) return std::unexpected(std::move(ran.error()));
  if (!out) return std::unexpected(ServiceError::io("the blocking job gave no result"));
  return Result<Value>(std::in_place, std::move(*out));
}

}  // namespace tervane_core::library
