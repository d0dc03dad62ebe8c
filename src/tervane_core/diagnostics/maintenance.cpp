// The storage and clean-up operations of the Diagnostics service.
#include "tervane_core/diagnostics/reports.hpp"

namespace tervane_core::diagnostics::reports {

namespace {

ServiceError reclaim_failure(const reclaim::ReclaimError& error) {
  return ServiceError::install_failed(error.message());
}

}  // namespace

disk::StorageUsage Diagnostics::storage_usage() const {
  auto usage = on_blocking_pool([&] { return disk::measure(parts_.layout.root()); });
  return usage ? *usage : disk::StorageUsage{};
}

Result<std::uint64_t> Diagnostics::clear_cache() const {
  auto cleared = on_blocking_pool([&] { return disk::clear_cache(parts_.layout.root()); });
  if (!cleared) return std::unexpected(std::move(cleared.error()));
  if (!*cleared) return std::unexpected(io_failure(cleared->error()));
  return **cleared;
}

Result<std::uint64_t> Diagnostics::instance_size(std::string_view id) const {
  auto game = game_folder(id);
  if (!game) return std::unexpected(std::move(game.error()));
  return on_blocking_pool([&] { return disk::directory_size(*game); });
}

Result<reclaim::Reclaimable> Diagnostics::reclaimable() const {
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
  auto found = reclaimable();
  if (!found) return std::unexpected(std::move(found.error()));
  auto removed = on_blocking_pool([&] { return reclaim::remove(parts_.layout.root(), *found); });
  if (!removed) return std::unexpected(std::move(removed.error()));
  if (!*removed) return std::unexpected(reclaim_failure(removed->error()));
  return **removed;
}

}  // namespace tervane_core::diagnostics::reports
