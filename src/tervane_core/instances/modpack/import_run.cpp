/*
 * Turns a checked pack index into an instance by filling a staging folder, creating the record and
 * then publishing the folder. import_index owns the order of steps and the undoing, while
 * stage_pack does the extraction and the downloads. Before the staging claim an error is simply
 * returned; after it, errors go through fail, which discards the folder. The record takes the id
 * of the staging claim, which ties the two together.
 */
#include "tervane_core/instances/modpack/import_run.hpp"

#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "tervane_core/display.hpp"
#include "tervane_core/instances/instance_store.hpp"
#include "tervane_core/instances/staged.hpp"
#include "tervane_transfer/batch.hpp"

namespace tervane_core::instances::modpack {

namespace fs = std::filesystem;

namespace {

// Fills the staged game folder: overrides first, so that a downloaded file replaces an
// override of the same path.
std::expected<void, ModpackError> stage_pack(const ImportRun& run, const PackIndex& index, const fs::path& game) {
  // Planning comes before any disk work, so an index whose downloads cannot be planned, such as
  // one with an untrusted address, fails before extraction or a request.
  auto requests = plan(index, game, run.chain, run.trusted);
  if (!requests) return std::unexpected(std::move(requests.error()));
  std::error_code ec;
  fs::create_directories(game, ec);
  if (ec) return std::unexpected(ModpackError::io(fmt::format("{}: {}", display(game), ec.message()), ec));
  if (auto extracted = extract_folders(run.archive, game, index.folders); !extracted)
    return std::unexpected(std::move(extracted.error()));
  if (run.cancel.is_cancelled()) return std::unexpected(ModpackError::cancelled());

  const auto report = tervane_transfer::transfer_batch(run.engine, std::move(*requests), run.cancel);
  if (report.failed() == 0) return {};
  const tervane_transfer::TransferError* first = nullptr;
  for (const auto& [id, result] : report.results) {  // ordered by id
    if (result) continue;
    // A cancellation outranks ordinary failures, even one already remembered in first, so a user
    // who cancels is not shown a transfer error.
    if (result.error().kind() == tervane_transfer::TransferError::Kind::Cancelled)
      return std::unexpected(ModpackError::cancelled());
    // Results are ordered by id, so keeping the first error gives the same message whichever
    // download failed earliest in time.
    if (first == nullptr) first = &result.error();
  }
  return std::unexpected(ModpackError::transfer(*first));
}

}  // namespace

std::expected<InstanceRecord, ModpackError> import_index(const ImportRun& run, const PackIndex& index) {
  if (run.cancel.is_cancelled()) return std::unexpected(ModpackError::cancelled());
  // The record refuses versions that cannot name a folder; a pack carrying one must not have
  // every file downloaded first.
  if (auto named = check_version_names(index.minecraft, index.loader_version); !named)
    return std::unexpected(ModpackError::store(named.error().message()));
  // The lambda ends the lock's scope at its return; the long extraction and downloads below then
  // run with the store unlocked.
  auto staged = [&] {
    auto store = run.instances.lock();
    return Staged::claim(*store, "import", index.name);
  }();
  if (!staged) return std::unexpected(ModpackError::store(staged.error().message()));

  // Valid only once staged holds a value, and to be used once, since it consumes the claim.
  const auto fail = [&](ModpackError error) {
    std::move(*staged).discard();
    return std::unexpected(std::move(error));
  };
  if (auto filled = stage_pack(run, index, staged->game_dir()); !filled) return fail(std::move(filled.error()));
  if (auto ready = staged->mark_ready(); !ready) return fail(ModpackError::io(ready.error().message()));

  const NewInstance request{.name = index.name,
                            .game_version = index.minecraft,
                            .loader_version = index.loader_version,
                            .loader = index.loader};
  auto created = [&] {
    auto store = run.instances.lock();
    return store->create_as(staged->id(), request, InstanceSettings{}, false, run.created);
  }();
  if (!created) return fail(ModpackError::store(created.error().message()));
  // The record exists from here on, so a failed publish has to remove it as well as the folder.
  // The temporary lock is released at the end of the remove statement, before fail runs.
  if (auto published = staged->publish(run.layout); !published) {
    (void)run.instances.lock()->remove(created->id);
    return fail(ModpackError::io(published.error().message()));
  }
  return std::move(*created);
}

}  // namespace tervane_core::instances::modpack
