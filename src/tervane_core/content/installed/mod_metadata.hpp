// What a mod jar says about itself, read from its loader manifest without any catalogue:
// "fabric.mod.json", "quilt.mod.json", "META-INF/neoforge.mods.toml", then "META-INF/mods.toml";
// the first that names an id wins. Manifests are outside input: each is read only up to 1 MiB,
// and a damaged, oversized or mistyped one is passed over.
//
//   if (auto meta = items::read_mod_metadata(game / "mods" / "sodium.jar")) show(meta->name, meta->version);
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tervane_core::content::installed {

struct ModMetadata {
  std::string id{};  // as written; may be empty
  std::optional<std::string> name{};
  // Absent when blank or an unexpanded build placeholder ("${...}").
  std::optional<std::string> version{};
  std::string loader{};  // "fabric", "quilt", "neoforge" or "forge"
  bool operator==(const ModMetadata&) const = default;
};

namespace items {

// Nothing when the file is no readable zip or no manifest yields an id.
std::optional<ModMetadata> read_mod_metadata(const std::filesystem::path& path);

}  // namespace items
}  // namespace tervane_core::content::installed
