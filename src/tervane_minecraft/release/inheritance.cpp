// ReleaseManifest::inherit_from: merging a child release over its resolved parent.
#include <algorithm>

#include "tervane_minecraft/release/release_manifest.hpp"

namespace tervane_minecraft::release {
namespace {

// Presence alone decides: a child value that is present but empty still hides the parent's.
template <class T>
std::optional<T> child_or_parent(const std::optional<T>& child, const std::optional<T>& parent) {
  return child ? child : parent;
}

// Keeps duplicates and the order within each list; which list goes first is the caller's choice
// and matters below.
template <class T>
std::vector<T> concatenated(const std::vector<T>& first, const std::vector<T>& second) {
  std::vector<T> joined;
  joined.reserve(first.size() + second.size());
  joined.insert(joined.end(), first.begin(), first.end());
  joined.insert(joined.end(), second.begin(), second.end());
  return joined;
}

}  // namespace

// Builds a new manifest and changes neither input. The parent's own `inherits_from` is not
// followed, so a chain has to be merged from its topmost ancestor downwards.
ReleaseManifest ReleaseManifest::inherit_from(const ReleaseManifest& parent) const {
  ReleaseManifest merged;
  merged.id = id;
  // The parent's content is now part of the result, so no link to it remains.
  merged.inherits_from.reset();
  merged.root = true;
  // The child's libraries come first so that the launch plan keeps a loader's newer library
  // over the vanilla one of the same artifact.
  merged.libraries = concatenated(libraries, parent.libraries);
  // Here the parent comes first, the reverse of the libraries.
  merged.compatibility_rules = concatenated(parent.compatibility_rules, compatibility_rules);
  merged.patches = concatenated(parent.patches, patches);
  // With "p" in the parent and "c" in the child, the merged list is "p", "c".
  merged.arguments = ArgumentGroups::merge(parent.arguments, arguments);
  // The stricter demand wins: 18 and 21 give 21. With only one value present, that one is kept.
  if (minimum_launcher_version && parent.minimum_launcher_version) {
    merged.minimum_launcher_version = std::max(*minimum_launcher_version, *parent.minimum_launcher_version);
  } else {
    merged.minimum_launcher_version = child_or_parent(minimum_launcher_version, parent.minimum_launcher_version);
  }
  // The parent's keys form the base and the child overwrites by key, whole values at a time: {a:
  // 1, b: 2} under {b: 3} gives {a: 1, b: 3}.
  merged.extra = parent.extra;
  for (const auto& [key, value] : extra) merged.extra.insert_or_assign(key, value);

  merged.minecraft_arguments = child_or_parent(minecraft_arguments, parent.minecraft_arguments);
  merged.main_class = child_or_parent(main_class, parent.main_class);
  merged.jar = child_or_parent(jar, parent.jar);
  merged.asset_index = child_or_parent(asset_index, parent.asset_index);
  merged.assets = child_or_parent(assets, parent.assets);
  merged.compliance_level = child_or_parent(compliance_level, parent.compliance_level);
  merged.java_version = child_or_parent(java_version, parent.java_version);
  // Taken as a whole: a child that has any `downloads` value hides all of the parent's entries.
  merged.downloads = child_or_parent(downloads, parent.downloads);
  merged.logging = child_or_parent(logging, parent.logging);
  merged.type = child_or_parent(type, parent.type);
  merged.time = child_or_parent(time, parent.time);
  merged.release_time = child_or_parent(release_time, parent.release_time);
  merged.hidden = child_or_parent(hidden, parent.hidden);
  return merged;
}

}  // namespace tervane_minecraft::release
