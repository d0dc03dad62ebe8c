// Creating, copying, deleting and backing up games.
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "tervane_core/activity/retry_action.hpp"
#include "tervane_core/instances/backup.hpp"
#include "tervane_core/instances/copy.hpp"
#include "tervane_core/instances/deletion.hpp"
#include "tervane_core/instances/staged.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_core/minecraft/catalog.hpp"
#include "tervane_core/minecraft/loader.hpp"

namespace tervane_core::library {

// Forge and NeoForge offer no list a default could be taken from: the player picks the version.
struct LoaderVersionNeeded {
  Loader loader;
  // Forge gives "a Forge version must be chosen", a sentence the tests compare word for word.
  std::string message() const { return fmt::format("a {} version must be chosen", instances::display_name(loader)); }
};

}  // namespace tervane_core::library

// An explicit specialization has to stand in an enclosing namespace and before the first use that
// would instantiate it. That is why the library namespace closes here and reopens below, ahead of
// default_loader_version.
template <>
struct tervane_core::WrappedErrorKind<tervane_core::library::LoaderVersionNeeded> {
  // Store keeps this apart from Unreachable: no request failed, and trying again without a version
  // gives the same answer.
  static constexpr auto value = tervane_core::ServiceError::Kind::Store;
};

namespace tervane_core::library {

namespace {

using activity::RetryAction;
using activity::TaskAction;
using activity::TaskCategory;
using activity::TaskLabel;
using instances::IoError;

ServiceError io_failure(const IoError& error) { return ServiceError::io(error.message(), error.code()); }

// A folder that already exists counts as success, because create_directories then returns false
// but leaves the code clear. Only the code is tested, not the return value.
Result<void> make_game_folder(const std::filesystem::path& game) {
  std::error_code code;
  std::filesystem::create_directories(game, code);
  if (code) return std::unexpected(io_failure(IoError::at(game, code)));
  return {};
}

}  // namespace

// Cancelling keeps its own error kind, so the backup task ends as cancelled and not as failed.
ServiceError backup_failure(const instances::backup::BackupError& error) {
  if (error.kind() == instances::backup::BackupError::Kind::Cancelled) return ServiceError::cancelled();
  return ServiceError::install_failed(error.message());
}

Result<std::string> InstanceLibrary::default_game_version(const tervane_transfer::SourceChain& chain,
                                                          const tervane_transfer::CancellationToken& token) const {
  auto catalog = minecraft::catalog::fetch_catalog(parts_.network.fetcher(), chain, parts_.endpoints, token);
  // The token is asked before the result. A fetch stopped by cancelling would otherwise be
  // reported as an unreachable catalog, and one that finished anyway is dropped too.
  if (token.is_cancelled()) return std::unexpected(ServiceError::cancelled());
  if (!catalog) return std::unexpected(ServiceError::unreachable(catalog.error().message()));
  // An empty release name is refused like an absent one, or it would end up as the game version of
  // the new record.
  if (!catalog->latest_release || catalog->latest_release->empty()) {
    return std::unexpected(ServiceError::unreachable("the catalog lists no release"));
  }
  return *catalog->latest_release;
}

Result<std::string> InstanceLibrary::default_loader_version(const tervane_transfer::SourceChain& chain, Loader loader,
                                                            std::string_view game_version,
                                                            const tervane_transfer::CancellationToken& token) const {
  auto url = minecraft::loader::versions_url(loader, game_version, parts_.endpoints);
  // No list address means nothing is fetched: the caller has to supply the version.
  if (!url) return std::unexpected(ServiceError(LoaderVersionNeeded{loader}));
  auto versions = minecraft::loader::fetch_versions(parts_.network.fetcher(), chain.candidates(*url), token,
                                                    chain.local_candidates(*url));
  if (token.is_cancelled()) return std::unexpected(ServiceError::cancelled());
  if (!versions) return std::unexpected(ServiceError::unreachable(versions.error().message()));
  auto pick = minecraft::loader::recommended(*versions);
  // A list can arrive and still hold nothing to recommend. For 1.21.4 and Fabric the message is
  // then "1.21.4 has no Fabric version".
  if (!pick) {
    return std::unexpected(
        ServiceError::unreachable(fmt::format("{} has no {} version", game_version, instances::display_name(loader))));
  }
  return pick->version;
}

// Both versions are settled before the store is touched, so a failed lookup leaves no record
// behind. Unlike copying, this opens no task, and settle() runs only on success.
Result<InstanceRecord> InstanceLibrary::create_instance(std::string name, std::optional<std::string> game_version,
                                                        Loader loader, std::optional<std::string> loader_version,
                                                        const tervane_transfer::CancellationToken& token) {
  // The chain is fetched even when both versions were passed, so a failure here stops those calls
  // as well.
  auto chain = parts_.network.chain();
  if (!chain) return std::unexpected(chain.error());
  if (!game_version) {
    auto latest = default_game_version(*chain, token);
    if (!latest) return std::unexpected(latest.error());
    game_version = std::move(*latest);
  }
  // The loader list depends on the game version, so this step must follow the one above. Vanilla
  // starts no lookup, and a loader version that was passed in is kept as it is.
  if (loader != Loader::Vanilla && !loader_version) {
    auto picked = default_loader_version(*chain, loader, *game_version, token);
    if (!picked) return std::unexpected(picked.error());
    loader_version = std::move(*picked);
  }

  const instances::NewInstance request{.name = std::move(name),
                                       .game_version = std::move(*game_version),
                                       .loader_version = std::move(loader_version),
                                       .loader = loader};
  // The lambda limits how long the store is locked: the handle is gone before the folder is made
  // and before remove() below locks the store again.
  auto created = [&] {
    auto store = parts_.instances.lock();
    return store->create(request, parts_.clock->now());
  }();
  if (!created) return std::unexpected(ServiceError(created.error()));

  // The folder comes second because its path is built from the id that the store has just given
  // out.
  if (auto folder = make_game_folder(parts_.layout.game(created->id)); !folder) {
    // A game without its folder is of no use; the failure to take it back is not the news.
    (void)parts_.instances.lock()->remove(created->id);
    return std::unexpected(folder.error());
  }
  settle();
  return created;
}

// The copy grows in a staging folder and reaches its final place last: claim, copy, mark ready,
// create the record, publish. Each failing step undoes what the earlier ones left, so neither a
// record nor a half-filled folder remains.
Result<InstanceRecord> InstanceLibrary::copy_instance(std::string_view source_id, std::string name, bool include_worlds,
                                                      const tervane_transfer::CancellationToken& token) {
  // The lease is a local, so the source stays reserved until this method returns, whichever way it
  // ends. A busy source is refused here, before a staging folder or a task exists.
  auto lease = parts_.instances.reserve(source_id);
  if (!lease) return std::unexpected(lease.error());
  auto source = parts_.instances.record(source_id);
  if (!source) return std::unexpected(source.error());

  // The claim is made under the store lock and settles the id of the copy, which create_as() uses
  // later through staged->id().
  auto staged = [&] {
    auto store = parts_.instances.lock();
    return instances::Staged::claim(*store, "copy", name);
  }();
  if (!staged) return std::unexpected(ServiceError(staged.error()));

  // The retry action holds the source id, the name and the worlds flag, which is what a repeat of
  // this call needs.
  auto task =
      parts_.tasks.begin(TaskCategory::Install, TaskLabel::typed(TaskAction::CopyGame, source->name), source->id, token)
          .retrying(RetryAction{RetryAction::CopyInstance{source->id, name, include_worlds}});

  // A return inside this lambda leaves only the lambda, so success and failure both reach the
  // single tasks.end() below.
  auto run = [&]() -> Result<InstanceRecord> {
    // The probe runs before the token is read, so a cancel made from the probe takes effect in the
    // same check.
    const instances::CancelCheck cancelled = [&] {
      if (parts_.probe.at) parts_.probe.at("copy entry");
      return token.is_cancelled();
    };
    // Bytes, as the activity shows downloads: a copy of a game with its worlds can take minutes.
    const instances::CopyProgress progress = [&](std::uint64_t done, std::uint64_t total) {
      parts_.tasks.board()->progress_bytes(task.id(), done, total);
    };
    auto copied = on_blocking_pool([&] {
      return instances::copy_game(parts_.layout.game(source->id), staged->game_dir(), include_worlds, cancelled,
                                  progress);
    });
    // Two results are nested: the outer one tells whether the pool ran the job, the inner one
    // whether the copy worked. The outer must be tested first, since the inner exists only if it
    // succeeded.
    if (!copied || !*copied) {
      std::move(*staged).discard();
      if (!copied) return std::unexpected(std::move(copied.error()));
      if (copied->error().is_cancelled()) return std::unexpected(ServiceError::cancelled());
      // Past the cancelled case the error is taken to carry an IoError. A further kind of copy
      // error would need its own branch before this line.
      return std::unexpected(io_failure(*copied->error().io_error()));
    }
    if (auto ready = staged->mark_ready(); !ready) {
      std::move(*staged).discard();
      return std::unexpected(io_failure(ready.error()));
    }
    const instances::NewInstance request{.name = name,
                                         .game_version = source->game_version,
                                         .loader_version = source->loader_version,
                                         .loader = source->loader};
    // Settings and the installed flag come from the source. The favourite mark is not passed on,
    // so a copy starts without it.
    auto created = [&] {
      auto store = parts_.instances.lock();
      return store->create_as(staged->id(), request, source->settings, source->installed, parts_.clock->now());
    }();
    if (!created) {
      std::move(*staged).discard();
      return std::unexpected(ServiceError(created.error()));
    }
    // The record already exists at this point, so a failed publish has to take back both the
    // record and the staged files.
    if (auto published = staged->publish(parts_.layout); !published) {
      (void)parts_.instances.lock()->remove(created->id);
      std::move(*staged).discard();
      return std::unexpected(io_failure(published.error()));
    }
    settle();
    return created;
  };
  auto result = run();
  parts_.tasks.end(std::move(task), result);
  return result;
}

// Files are moved aside first, then the record goes, then the files are dropped for good. In this
// order a refused store write can still be undone by putting the files back.
Result<void> InstanceLibrary::delete_instance(std::string_view id) {
  auto lease = parts_.instances.reserve(id);
  if (!lease) return std::unexpected(lease.error());
  auto record = parts_.instances.record(id);
  if (!record) return std::unexpected(record.error());

  auto deletion = instances::Deletion::begin(parts_.layout, *record, parts_.clock->now());
  if (!deletion) return std::unexpected(io_failure(deletion.error()));
  // A failed quarantine ends in discard(), while rollback() is kept for the case below, where the
  // files had already been moved.
  if (auto moved = deletion->quarantine(); !moved) {
    std::move(*deletion).discard();
    return std::unexpected(io_failure(moved.error()));
  }
  auto removed = [&] {
    auto store = parts_.instances.lock();
    return store->remove(id);
  }();
  // The record is still in the store, so its files go back under it. The caller gets the store
  // error, not the outcome of the rollback.
  if (!removed) {
    (void)std::move(*deletion).rollback();
    return std::unexpected(ServiceError(removed.error()));
  }
  // A deletion left unfinished is completed at the next start.
  (void)std::move(*deletion).finish();
  // The session is reported gone only now, because the failures above leave the game in place.
  parts_.context.session(id, context::SessionState::Gone);
  settle();
  return {};
}

// The record is looked up first so that an unknown id yields an error and not a stray folder.
Result<void> InstanceLibrary::new_game_folder(std::string_view id) {
  auto record = parts_.instances.record(id);
  if (!record) return std::unexpected(record.error());
  return make_game_folder(parts_.layout.game(record->id));
}

Result<void> InstanceLibrary::backup_instance(std::string_view id, const std::filesystem::path& destination,
                                              const tervane_transfer::CancellationToken& token) {
  // The reservation lasts until the method returns, so other operations that reserve this game are
  // refused while its files are read.
  auto lease = parts_.instances.reserve(id);
  if (!lease) return std::unexpected(lease.error());
  auto record = parts_.instances.record(id);
  if (!record) return std::unexpected(record.error());

  auto task =
      parts_.tasks
          .begin(TaskCategory::Install, TaskLabel::typed(TaskAction::BackupGame, record->name), record->id, token)
          .retrying(RetryAction{RetryAction::BackupInstance{record->id, destination.string()}});
  const instances::backup::BackupMeta meta{.name = record->name,
                                           .game_version = record->game_version,
                                           .loader = record->loader,
                                           .loader_version = record->loader_version,
                                           .created = parts_.clock->now(),
                                           .settings = record->settings};
  auto written = on_blocking_pool(
      [&] { return instances::backup::write(parts_.layout.game(record->id), meta, destination, token); });
  // A default Result<void> is a success, so only the two failures below need to assign it.
  Result<void> result;
  if (!written) {
    result = std::unexpected(std::move(written.error()));
  } else if (!*written) {
    result = std::unexpected(backup_failure(written->error()));
  }
  parts_.tasks.end(std::move(task), result);
  return result;
}

}  // namespace tervane_core::library
