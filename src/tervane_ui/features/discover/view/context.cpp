/*
 * Answers two lookups for the Discover views: a remembered view value by key, where no memory at
 * all counts as no entry, and a source's display name, with its id as the fallback.
 */
#include "tervane_ui/features/discover/view/context.hpp"

#include <algorithm>

namespace tervane_ui::features::discover::view {

std::optional<std::uint32_t> DiscoverCtx::recalled(std::uint8_t key) const {
  if (memory == nullptr) return std::nullopt;
  auto at = memory->find(key);
  if (at == memory->end()) return std::nullopt;
  return at->second;
}

std::string source_name(const DiscoverState& state, std::string_view id) {
  auto at = std::ranges::find(state.sources, id, &tervane_core::content::installed::ContentSourceInfo::id);
  return at == state.sources.end() ? std::string(id) : at->name;
}

}  // namespace tervane_ui::features::discover::view
