// Importing a modpack archive as a new game.
#include "tervane_core/instances/packs.hpp"

#include <unistd.h>

#include <optional>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "tervane_core/display.hpp"
#include "tervane_core/instances/backup.hpp"
#include "tervane_core/instances/import_game/detection.hpp"
#include "tervane_core/instances/import_game/profile.hpp"
#include "tervane_core/instances/modpack/import_run.hpp"
#include "tervane_core/instances/staged.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_io/publish.hpp"
#include "tervane_json/json.hpp"

namespace tervane_core::library {

namespace modpack = instances::modpack;
using activity::TaskAction;
using activity::TaskCategory;
using activity::TaskLabel;

namespace {

// Cancelling shows up in two ways: as the pack error's own kind, or inside a transfer error it
// carries. Without the second test, a download stopped by the user would be reported as a failed
// import.
ServiceError pack_failure(const modpack::ModpackError& error) {
  const bool cancelled =
      error.kind() == modpack::ModpackError::Kind::Cancelled ||
      (error.transfer_error() && error.transfer_error()->kind() == tervane_transfer::TransferError::Kind::Cancelled);
  return ServiceError::from_install_step(cancelled, error.message());
}

// The files of a new game that the user must download by hand, for the game's page.
bool save_pending(const std::filesystem::path& file, const std::vector<modpack::PendingDownload>& pending) {
  // False means the list could not be turned into text or could not be written; the caller ignores
  // either.
  auto text = tervane_json::write_pretty(pending);
  if (!text) return false;
  // The bytes are only a view into the text, so text has to outlive the write below.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text->data());
  // The content goes to a side file first and is then published under the real name. concat()
  // changes the path it is called on, hence the temporary copy: list.json gives list.json.part and
  // the path in file stays intact.
  return tervane_io::write_and_publish(file, {bytes, text->size()}, std::filesystem::path(file).concat(".part"),
                                       tervane_io::durable)
      .has_value();
}

}  // namespace

// Finds out what kind of archive this is and hands it to the matching import. The helpers called
// here open no task and do not settle, so both are done once, at the end of this method.
Result<InstanceRecord> InstanceLibrary::import_file(const std::filesystem::path& file,
                                                    const tervane_transfer::CancellationToken& token) {
  // One task for the whole import, opened before anything is read, so even a missing file
  // leaves a failed task the activity page can retry.
  auto task = parts_.tasks
                  .begin(TaskCategory::Install, TaskLabel::typed(TaskAction::ImportModpack, display(file.filename())),
                         std::nullopt, token)
                  .retrying(activity::RetryAction{activity::RetryAction::ImportPack{file.string()}});
  auto result = [&]() -> Result<InstanceRecord> {
    std::error_code code;
    const auto status = std::filesystem::status(file, code);
    // A missing file is reported through the code, so it ends here as an I/O error.
    if (code) return std::unexpected(ServiceError::io(fmt::format("{}: {}", display(file), code.message()), code));
    // A directory has a readable status and passes the check above, so it is turned away here.
    if (!std::filesystem::is_regular_file(status))
      return std::unexpected(ServiceError::install_failed(fmt::format("{} is not a file", quoted(display(file)))));
    auto kind = on_blocking_pool([&] { return instances::packs::sniff_pack(file); });
    if (!kind) return std::unexpected(std::move(kind.error()));
    // Backup leaves the switch and is restored below, while the other kinds return from their own
    // case.
    switch (*kind) {
      case instances::packs::PackKind::Modrinth:
      case instances::packs::PackKind::CurseForge:
        // The pack's name is ignored because the task is already open under the file's name. Only
        // its id is passed on, so that download progress lands on it.
        return import_pack_under(file, token, [&](std::string_view) { return task.id(); });
      case instances::packs::PackKind::Instance: return import_prism_under(file, token);
      case instances::packs::PackKind::Backup: break;
    }
    return restore_backup_inner(file, token);
  }();
  if (result) {
    // The task began without a game, as there was none yet. It learns the id here, before
    // tasks.end() takes the lease away.
    task.about(result->id);
    settle();
  }
  parts_.tasks.end(std::move(task), result);
  return result;
}

// Makes a folder that no other import uses. With pid 42 and time 1000 it tries
// prism-import-42-1000, then prism-import-42-1000-2, and so on up to the suffix -1000. The folder
// belongs to the caller, who has to remove it.
Result<std::filesystem::path> claim_import_folder(const std::filesystem::path& cache, long pid, std::uint64_t now) {
  std::error_code error;
  // The cache folder must exist first, because create_directory below makes only the last level of
  // a path.
  std::filesystem::create_directories(cache, error);
  if (error) return std::unexpected(ServiceError::io("could not create " + display(cache), error));
  const std::string base = fmt::format("prism-import-{}-{}", pid, now);
  for (unsigned attempt = 1; attempt <= 1000; ++attempt) {
    auto folder = cache / (attempt == 1 ? base : fmt::format("{}-{}", base, attempt));
    // `create_directory` says false for a folder that already exists: someone else's.
    if (std::filesystem::create_directory(folder, error)) return folder;
    // False with an error set is a real failure, and another name would not help. False without
    // one means the name is taken, so the loop goes on.
    if (error) return std::unexpected(ServiceError::io("could not create " + display(folder), error));
  }
  return std::unexpected(ServiceError::io("no free import folder under " + display(cache)));
}

// The variant with a task of its own, for callers that have none open.
Result<InstanceRecord> InstanceLibrary::import_prism_zip(const std::filesystem::path& file,
                                                         const tervane_transfer::CancellationToken& token) {
  auto task = parts_.tasks.begin(
      TaskCategory::Install, TaskLabel::typed(TaskAction::ImportGame, display(file.filename())), std::nullopt, token);
  auto result = import_prism_under(file, token);
  if (result) settle();
  parts_.tasks.end(std::move(task), result);
  return result;
}

// Unpacks into a temporary folder, looks for games there and imports the first one found. It opens
// no task and does not settle: both callers do that themselves.
Result<InstanceRecord> InstanceLibrary::import_prism_under(const std::filesystem::path& file,
                                                           const tervane_transfer::CancellationToken& token) {
  namespace detection = instances::import_game::detection;
  auto claimed = claim_import_folder(parts_.layout.cache(), static_cast<long>(::getpid()), parts_.clock->now());
  if (!claimed) return std::unexpected(std::move(claimed.error()));
  const std::filesystem::path temporary = std::move(*claimed);
  // The steps sit in a lambda so that their early returns still pass the clean-up below.
  auto run = [&]() -> Result<InstanceRecord> {
    auto folder = on_blocking_pool([&] { return instances::packs::unpack_instance_zip(file, temporary, token); });
    if (!folder) return std::unexpected(std::move(folder.error()));
    if (!*folder) {
      if (folder->error().kind() == instances::packs::UnpackError::Kind::Cancelled)
        return std::unexpected(ServiceError::cancelled());
      return std::unexpected(ServiceError::install_failed(folder->error().message()));
    }
    auto games = on_blocking_pool([&] { return detection::detect(**folder, instances::import_game::profile::read); });
    if (!games) return std::unexpected(std::move(games.error()));
    if (!*games) return std::unexpected(ServiceError::install_failed((*games).error().message()));
    // This check must come before front(), which is undefined on an empty list.
    if ((*games)->empty()) return std::unexpected(ServiceError::install_failed("the zip holds no game"));
    // The import has to be done with the files when it returns, because the unpacked folder is
    // deleted right after.
    return import_game_inner((*games)->front(), token);
  };
  auto result = run();
  std::error_code ignored;
  // A folder that cannot be removed does not change the result of the import.
  std::filesystem::remove_all(temporary, ignored);
  return result;
}

Result<InstanceRecord> InstanceLibrary::import_pack_from(const std::filesystem::path& archive,
                                                         const tervane_transfer::CancellationToken& token) {
  // The task is named after the pack, so it opens once the index is read.
  std::optional<activity::TaskLease> task;
  // The callback runs once the index has been read. The lease is kept in the optional outside, so
  // the task stays open after the callback returns.
  auto result = import_pack_under(archive, token, [&](std::string_view pack_name) {
    task.emplace(parts_.tasks.begin(TaskCategory::Install, TaskLabel::typed(TaskAction::ImportModpack, std::string(pack_name)),
                                    std::nullopt, token));
    return task->id();
  });
  if (result) settle();
  // An import that fails before its name is known, for example on an unreadable index, opened no
  // task and so has none to end.
  if (task) parts_.tasks.end(std::move(*task), result);
  return result;
}

// For a task the caller already holds: progress goes to the given id, and ending that task stays
// with the caller.
Result<InstanceRecord> InstanceLibrary::import_pack_from(const std::filesystem::path& archive,
                                                         const tervane_transfer::CancellationToken& token,
                                                         std::uint64_t task) {
  auto result = import_pack_under(archive, token, [task](std::string_view) { return task; });
  if (result) settle();
  return result;
}

// The shared core of the pack imports: read the index, ask task_for for a task id, then import
// under it. Settling and ending the task are left to the callers.
Result<InstanceRecord> InstanceLibrary::import_pack_under(
    const std::filesystem::path& archive, const tervane_transfer::CancellationToken& token,
    const std::function<std::uint64_t(std::string_view pack_name)>& task_for) {
  auto kind = on_blocking_pool([&] { return instances::packs::sniff_pack(archive); });
  if (!kind) return std::unexpected(std::move(kind.error()));

  // The rule for download sources goes with the kind of pack, so it is switched together with the
  // index reader below.
  modpack::TrustRule trusted = modpack::is_trusted_source;
  std::optional<modpack::PackIndex> index;
  if (*kind == instances::packs::PackKind::CurseForge) {
    // The CurseForge reader is optional. Without one such a pack is refused here, before a task is
    // asked for.
    if (!parts_.curseforge_index) return std::unexpected(ServiceError::unreadable_ids(Catalogue::CurseForge));
    auto read = parts_.curseforge_index(archive, token);
    if (!read) return std::unexpected(std::move(read.error()));
    index = std::move(*read);
    trusted = modpack::curseforge::is_trusted_source;
  } else {
    auto read = on_blocking_pool([&] { return modpack::read_index(archive); });
    // The outer result is the pool's and the inner one the reader's, so they are checked in that
    // order before the double dereference.
    if (!read) return std::unexpected(std::move(read.error()));
    if (!*read) return std::unexpected(pack_failure(read->error()));
    index = std::move(**read);
  }

  auto chain = parts_.network.chain();
  if (!chain) return std::unexpected(chain.error());
  const auto engine = parts_.network.transfer_engine();
  // Asked for only after the last early return, so a callback that opens a task does so only when
  // the import really starts.
  const std::uint64_t task = task_for(index->name);
  const modpack::ImportRun run{.archive = archive,
                               .cancel = token,
                               .created = parts_.clock->now(),
                               .instances = parts_.instances,
                               .layout = parts_.layout,
                               .engine = engine,
                               .chain = *chain,
                               .trusted = trusted};
  // The meter subscribes to the same engine that the run downloads with; with another engine the
  // task would show no progress.
  auto imported =
      parts_.tasks.metered(task, engine.subscribe(), [&] { return modpack::import_index(run, *index); });
  Result<InstanceRecord> result = imported ? Result<InstanceRecord>(std::move(*imported))
                                           : Result<InstanceRecord>(std::unexpected(pack_failure(imported.error())));
  // The game is whole without them; a list that cannot be kept does not undo the import.
  if (result && !index->pending.empty())
    (void)save_pending(parts_.layout.pending_downloads(result->id), index->pending);
  return result;
}

}  // namespace tervane_core::library
