#include "tervane_core/settings/memory.hpp"

#include <algorithm>

#include "tervane_core/platform/memory.hpp"

namespace tervane_core::settings {

std::optional<std::uint64_t> total_memory_mb() {
  const auto bytes = platform::physical_memory_bytes();
  if (!bytes) return std::nullopt;
  return *bytes >> 20;
}

std::uint64_t recommended_memory_mb(std::uint64_t total_mb) noexcept {
  const std::uint64_t half = std::min<std::uint64_t>(total_mb / 2, 8192);
  const std::uint64_t cut = half - half % 512;
  const std::uint64_t floor = std::min<std::uint64_t>(total_mb, 2048);
  return std::max(cut, floor);
}

}  // namespace tervane_core::settings
