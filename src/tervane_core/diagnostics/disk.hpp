// Disk use of the data folder by part, and clearing what can be downloaded or rebuilt again.
//
//   auto usage = disk::measure(root);          // games, shared, java, cache
//   auto freed = disk::clear_cache(root, {});  // removes `cache` and `meta/natives` whole
//
// Sizes are the sum of file lengths; links count their own length and are never followed, so
// a link to a large folder elsewhere adds nothing of it and a link cycle cannot form.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>

#include "tervane_core/instances/io_error.hpp"

namespace tervane_core::diagnostics::disk {

struct StorageUsage {
  std::uint64_t games = 0;   // profiles
  std::uint64_t shared = 0;  // meta without meta/natives
  std::uint64_t java = 0;    // runtimes
  std::uint64_t cache = 0;   // cache and meta/natives
  bool operator==(const StorageUsage&) const = default;
};

// Never fails: what cannot be read counts 0.
std::uint64_t directory_size(const std::filesystem::path& path);

StorageUsage measure(const std::filesystem::path& root);

// The bytes the removed entries held; stops at the first failure other than a missing folder.
// Everything in `cache` goes except the `kept` files (databases a service holds open, which
// it empties itself) and SQLite's files beside them; then `meta/natives` goes whole.
[[nodiscard]] std::expected<std::uint64_t, instances::IoError> clear_cache(const std::filesystem::path& root,
                                                                           std::span<const std::filesystem::path> kept);

}  // namespace tervane_core::diagnostics::disk
