// The storage and clean-up operations of the Diagnostics service.
#include <filesystem>
#include <vector>

#include "tervane_core/diagnostics/reports.hpp"

namespace tervane_core::diagnostics::reports {

namespace {

// A database with the files SQLite keeps beside it.
std::uint64_t database_size(const std::filesystem::path& file) {
  // SQLite can hold recent changes in the -wal file until they are merged, so the main file alone
  // could give too small a size.
  std::uint64_t total = 0;
  for (const char* suffix : {"", "-wal", "-journal"}) total += disk::directory_size(file.string() + suffix);
  return total;
}

ServiceError reclaim_failure(const reclaim::ReclaimError& error) {
  return ServiceError::install_failed(error.message());
}

}  // namespace

disk::StorageUsage Diagnostics::storage_usage() const {
  auto usage = on_blocking_pool([&] { return disk::measure(parts_.layout.root()); });
  // This method has no way to return an error, so a failed run on the pool shows as a default
  // usage.
  return usage ? *usage : disk::StorageUsage{};
}

Result<std::uint64_t> Diagnostics::clear_cache() const {
  // A busy game is refused first, with an error that names it.
  if (auto busy = parts_.instances.any_busy()) return std::unexpected(ServiceError::instance_busy(*busy));
  // No launch can start and unpack natives while they are deleted.
  auto lease = parts_.instances.reserve(instances::shared_files_lease);
  if (!lease) return std::unexpected(std::move(lease.error()));
  std::vector<std::filesystem::path> kept;
  // The databases stay in place, so the space they give up is found by measuring them before and
  // after they are emptied.
  std::uint64_t before = 0;
  for (const auto& database : parts_.cache_databases) {
    kept.push_back(database.file);
    before += database_size(database.file);
  }
  for (const auto& database : parts_.cache_databases) {
    auto emptied = on_blocking_pool([&] { return database.empty(); });
    // The outer result fails when the pool could not run the work, the inner one when the emptying
    // itself failed. Either way the cache files are still there, but databases earlier in the list
    // have already been emptied.
    if (!emptied) return std::unexpected(std::move(emptied.error()));
    if (!*emptied) return std::unexpected(std::move(emptied->error()));
  }
  std::uint64_t after = 0;
  for (const auto& file : kept) after += database_size(file);
  auto cleared = on_blocking_pool([&] { return disk::clear_cache(parts_.layout.root(), kept); });
  if (!cleared) return std::unexpected(std::move(cleared.error()));
  if (!*cleared) return std::unexpected(io_failure(cleared->error()));
  // Databases that went from 100 to 30 bytes add 70 to the bytes of the cleared files. Had they
  // grown, the unsigned subtraction would wrap, so 0 is added instead.
  return **cleared + (before > after ? before - after : 0);
}

Result<std::uint64_t> Diagnostics::instance_size(std::string_view id) const {
  auto game = game_folder(id);
  if (!game) return std::unexpected(std::move(game.error()));
  return on_blocking_pool([&] { return disk::directory_size(*game); });
}

Result<reclaim::Reclaimable> Diagnostics::reclaimable() const {
  // Taken before the pool work starts, so the scan works on one fixed list.
  const auto copies = records();
  auto found = on_blocking_pool([&] { return reclaim::scan(parts_.layout.root(), copies); });
  if (!found) return std::unexpected(std::move(found.error()));
  if (!*found) return std::unexpected(reclaim_failure(found->error()));
  return std::move(**found);
}

Result<std::uint64_t> Diagnostics::reclaim() const {
  if (auto busy = parts_.instances.any_busy()) return std::unexpected(ServiceError::instance_busy(*busy));
  // No installation, launch or other leased work can start while files are deleted; the list
  // the user confirmed is not trusted, it is made again under the lease.
  auto lease = parts_.instances.reserve(instances::shared_files_lease);
  if (!lease) return std::unexpected(std::move(lease.error()));
  // `reclaimable` takes no lease of its own, so it can be called while this one is held.
  auto found = reclaimable();
  if (!found) return std::unexpected(std::move(found.error()));
  auto removed = on_blocking_pool([&] { return reclaim::remove(parts_.layout.root(), *found); });
  if (!removed) return std::unexpected(std::move(removed.error()));
  if (!*removed) return std::unexpected(reclaim_failure(removed->error()));
  return **removed;
}

}  // namespace tervane_core::diagnostics::reports
