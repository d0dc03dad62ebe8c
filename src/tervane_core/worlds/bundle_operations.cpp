// The worlds facade's block-asset operations: the stored index first, the service only while
// automatic block-asset downloads are on and an address is set.
#include <algorithm>
#include <cstdlib>

#include "tervane_block_assets/catalog.hpp"
#include "tervane_core/activity/tasks.hpp"
#include "tervane_core/network/network.hpp"
#include "tervane_core/settings/settings_store.hpp"
#include "tervane_core/worlds/operations.hpp"
#include "tervane_core/worlds/schematic_assets/bundle.hpp"

namespace tervane_core::worlds {

using schematic_assets::BundleFile;
using schematic_assets::BundleIndex;
using schematic_assets::BundleStore;
using schematic_assets::BundleUnreachable;

// The settings are locked just for this one read. Without a settings store, downloads count as
// off.
bool Worlds::downloads_on() const {
  if (!parts_.settings) return false;
  return parts_.settings->lock()->settings().auto_download_block_assets;
}

// Tries the stored index, then the service. The checks run in a fixed order, and the first that
// fails names the reason: with no address the answer is `IndexUnreachable` even when downloads are
// off as well.
std::expected<BundleIndex, BundleUnreachable> Worlds::bundle_index(const BundleStore& store) {
  auto stored = on_blocking_pool([&] { return store.cached_index(); });
  // Both a failed read and an empty result go on to the service, so a damaged stored index can be
  // replaced by a fetched one.
  if (stored && *stored) return std::move(**stored);
  // Without an address there is nowhere to ask: no request is made.
  if (!store.base()) return std::unexpected(BundleUnreachable::IndexUnreachable);
  if (!downloads_on()) return std::unexpected(BundleUnreachable::DownloadOff);
  if (!parts_.network) return std::unexpected(BundleUnreachable::IndexUnreachable);
  auto chain = parts_.network->chain();
  if (!chain) return std::unexpected(BundleUnreachable::IndexUnreachable);
  auto fetched = store.fetch_index(parts_.network->fetcher(), *chain);
  if (fetched) return std::move(*fetched);
  // Only an index the server does not have gets its own reason; other failures all become
  // `IndexUnreachable`.
  if (fetched.error().kind() == schematic_assets::SchematicAssetsError::Kind::NotOnServer)
    return std::unexpected(BundleUnreachable::IndexNotOnServer);
  return std::unexpected(BundleUnreachable::IndexUnreachable);
}

// Makes sure `file` is in the store, downloading it as a task on the board if need be. A file
// already there needs neither an address nor the setting, and opens no task.
std::expected<void, BundleUnreachable> Worlds::bundle_file(std::string_view label, const BundleStore& store,
                                                           const BundleFile& file) {
  if (store.has(file)) return {};
  if (!store.base()) return std::unexpected(BundleUnreachable::IndexUnreachable);
  if (!downloads_on()) return std::unexpected(BundleUnreachable::DownloadOff);
  if (!parts_.network || !parts_.tasks) return std::unexpected(BundleUnreachable::IndexUnreachable);
  auto chain = parts_.network->chain();
  if (!chain) return std::unexpected(BundleUnreachable::IndexUnreachable);

  // The task and the download share this token, so cancelling the task stops the transfer.
  tervane_transfer::CancellationToken token;
  // The task begins after the checks above, so a refusal leaves nothing on the board. From here on
  // the code must reach `end`, whatever the outcome.
  auto lease = parts_.tasks->begin(activity::TaskCategory::Download,
                                   activity::TaskLabel::typed(activity::TaskAction::PrepareBlockAssets,
                                                              std::string(label)),
                                   std::nullopt, token);
  auto engine = parts_.network->transfer_engine();
  // The subscription is an argument of this call, so it exists before the download starts.
  auto downloaded = parts_.tasks->metered(lease.id(), engine.subscribe(),
                                          [&] { return store.download(engine, *chain, file, token); });
  Result<void> result;
  if (!downloaded) {
    // A cancelled download also comes back as an error; the token tells it from a real failure.
    result = std::unexpected(token.is_cancelled() ? ServiceError::cancelled()
                                                  : ServiceError::install_failed(downloaded.error().message()));
  }
  // The exact reason is handed to the task here. The caller gets just `IndexUnreachable`, for a
  // cancel as for a failure.
  parts_.tasks->end(std::move(lease), result);
  if (!result) return std::unexpected(BundleUnreachable::IndexUnreachable);
  return {};
}

// Like `bundle_file` it looks in the store first and then asks the service, but it opens no task
// and folds each reason for failure into false.
bool Worlds::names_file(const BundleStore& store, const BundleFile& file) {
  if (store.has(file)) return true;
  if (!store.base() || !downloads_on() || !parts_.network) return false;
  auto chain = parts_.network->chain();
  if (!chain) return false;
  return store.fetch_small(parts_.network->fetcher(), *chain, file).has_value();
}

Result<std::vector<std::pair<std::string, std::uint32_t>>> Worlds::schematic_versions() {
  auto index = bundle_index(BundleStore::from_environment(parts_.layout.model_cache()));
  if (!index) return std::unexpected(schematic_assets::unreachable_error(index.error()));
  std::vector<std::pair<std::string, std::uint32_t>> versions;
  versions.reserve(index->versions.size());
  for (const auto& version : index->versions) versions.emplace_back(version.id, version.data_version);
  // Newest data version first. The sort is stable, so equal ones keep the index order: a 3700, b
  // 3955, c 3700 becomes b, a, c.
  std::ranges::stable_sort(versions, [](const auto& a, const auto& b) { return a.second > b.second; });
  return versions;
}

// Loads the catalog of `version` and, where possible, that of the version whose data version is
// closest to `target`. The first is required and its failure is returned; the second is optional,
// and a failure there leaves `nearest` null.
Result<SchematicCatalogs> Worlds::schematic_catalogs(std::string_view version, std::uint32_t target) {
  BundleStore store = BundleStore::from_environment(parts_.layout.model_cache());
  auto index = bundle_index(store);
  if (!index) return std::unexpected(schematic_assets::unreachable_error(index.error()));
  // `requested`, and `nearest` below, point into `index`, which therefore has to stay alive and
  // unchanged to the end of the function.
  const schematic_assets::BundleVersion* requested = index->version(version);
  if (!requested) return std::unexpected(ServiceError::install_failed("no block assets for " + std::string(version)));

  const schematic_assets::BundleVersion* nearest = &index->versions.front();
  // The values are unsigned, so the smaller is taken from the larger; a plain difference would
  // wrap. For target 3500, data version 3465 is 35 away and 4189 is 689 away.
  auto distance = [target](std::uint32_t data) { return data > target ? data - target : target - data; };
  // The strict comparison keeps the version listed first when two are equally far away.
  for (const auto& candidate : index->versions) {
    if (distance(candidate.data_version) < distance(nearest->data_version)) nearest = &candidate;
  }
  // The requested version may itself be the nearest; its catalog is then not loaded a second time.
  if (nearest->id == requested->id) nearest = nullptr;

  BundleFile requested_file = index->file_of(*requested);
  if (auto present = bundle_file(requested->id, store, requested_file); !present)
    return std::unexpected(schematic_assets::unreachable_error(present.error()));
  std::optional<BundleFile> nearest_file;
  // When both versions share one bundle file, the store already has it by now and no second
  // download starts.
  if (nearest && bundle_file(nearest->id, store, index->file_of(*nearest))) nearest_file = index->file_of(*nearest);

  // Reading the catalogs is blocking work, so it runs on the pool. The lambda refers to locals,
  // which are still alive because the result is awaited here.
  auto built = on_blocking_pool([&]() -> Result<SchematicCatalogs> {
    std::vector<std::string> names{requested->id};
    auto catalogs = store.catalogs(requested_file, names);
    if (!catalogs) return std::unexpected(ServiceError::install_failed(catalogs.error().message()));
    SchematicCatalogs out;
    out.requested = std::make_shared<const tervane_block_assets::BlockCatalog>(std::move(catalogs->front()));
    if (nearest_file) {
      std::vector<std::string> nearest_names{nearest->id};
      if (auto second = store.catalogs(*nearest_file, nearest_names))
        out.nearest = std::make_shared<const tervane_block_assets::BlockCatalog>(std::move(second->front()));
    }
    return out;
  });
  if (!built) return std::unexpected(std::move(built.error()));
  return std::move(*built);
}

}  // namespace tervane_core::worlds
