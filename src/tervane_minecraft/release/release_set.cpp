/*
 * Stores release documents by id and flattens an inheritance chain into one manifest. resolve
 * first collects pointers from the requested release up to the one without a parent, then merges
 * back down, so that each child is laid over a parent that is already merged.
 */
#include "tervane_minecraft/release/release_set.hpp"

namespace tervane_minecraft::release {

std::optional<ReleaseManifest> ReleaseSet::insert(ReleaseManifest manifest) {
  // Copied first, because the manifest is moved away while the id is still needed as the key.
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
  // The chain is walked in a loop, not by recursion: a document may name thousands of parents.
  std::vector<const ReleaseManifest*> chain;  // child first
  std::set<std::string, std::less<>> seen;
  std::string next(id);
  for (;;) {
    if (!seen.insert(next).second) return std::unexpected(ReleaseError::inheritance_cycle(next));
    const ReleaseManifest* stored = find(next);
    if (stored == nullptr) return std::unexpected(ReleaseError::not_found(next));
    chain.push_back(stored);
    if (!stored->inherits_from) break;
    next = *stored->inherits_from;
  }
  ReleaseManifest merged = *chain.back();
  // inherit_from returns a new document, so merged can be the parent and the target at once. A
  // chain of one skips the loop and stays a plain copy.
  for (auto child = chain.rbegin() + 1; child != chain.rend(); ++child) merged = (*child)->inherit_from(merged);
  return merged;
}

}  // namespace tervane_minecraft::release
