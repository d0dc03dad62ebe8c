#include "tervane_minecraft/release/release_set.hpp"

namespace tervane_minecraft::release {

std::optional<ReleaseManifest> ReleaseSet::insert(ReleaseManifest manifest) {
  std::string id = manifest.id;
  auto found = releases_.find(id);
  if (found == releases_.end()) {
    releases_.emplace(std::move(id), std::move(manifest));
    return std::nullopt;
  }
  return std::exchange(found->second, std::move(manifest));
}

const ReleaseManifest* ReleaseSet::find(std::string_view id) const {
  const auto found = releases_.find(id);
  return found == releases_.end() ? nullptr : &found->second;
}

std::expected<ReleaseManifest, ReleaseError> ReleaseSet::resolve(std::string_view id) const {
  std::set<std::string> resolving;
  return resolve_inner(std::string(id), resolving);
}

std::expected<ReleaseManifest, ReleaseError> ReleaseSet::resolve_inner(const std::string& id,
                                                                       std::set<std::string>& resolving) const {
  if (!resolving.insert(id).second) return std::unexpected(ReleaseError::inheritance_cycle(id));
  const ReleaseManifest* stored = find(id);
  if (stored == nullptr) return std::unexpected(ReleaseError::not_found(id));
  if (!stored->inherits_from) {
    resolving.erase(id);
    return *stored;
  }
  auto parent = resolve_inner(*stored->inherits_from, resolving);
  if (!parent) return std::unexpected(std::move(parent.error()));
  resolving.erase(id);
  return stored->inherit_from(*parent);
}

}  // namespace tervane_minecraft::release
