// The known release documents, resolving a release id with its `inheritsFrom` chain into
// one self-contained document.
//
//   ReleaseSet set;
//   set.insert(vanilla);
//   set.insert(fabric_profile);
//   auto merged = set.resolve(fabric_profile_id);   // NotFound or InheritanceCycle on failure
#pragma once

#include <expected>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_minecraft/release/release_manifest.hpp"

namespace tervane_minecraft::release {

class ReleaseSet {
 public:
  // Stores the manifest under its id and hands back the one it replaced, if any.
  std::optional<ReleaseManifest> insert(ReleaseManifest manifest);
  // A new merged document; the stored ones stay unchanged.
  [[nodiscard]] std::expected<ReleaseManifest, ReleaseError> resolve(std::string_view id) const;

  const ReleaseManifest* find(std::string_view id) const;
  std::size_t size() const { return releases_.size(); }

 private:
  std::map<std::string, ReleaseManifest, std::less<>> releases_;
};

}  // namespace tervane_minecraft::release
