// What a mod jar says about itself, read from its loader manifest without any catalogue:
// "fabric.mod.json", "quilt.mod.json", "META-INF/neoforge.mods.toml", then "META-INF/mods.toml";
// the first that names an id wins. Manifests are outside input: each is read only up to 1 MiB,
// and a damaged, oversized or mistyped one is passed over.
//
//   if (auto meta = items::read_mod_metadata(game / "mods" / "sodium.jar")) show(meta->name, meta->version);
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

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

// The manifests a jar is asked for, in this order.
inline constexpr std::array<std::string_view, 4> manifest_entries = {
    "fabric.mod.json", "quilt.mod.json", "META-INF/neoforge.mods.toml", "META-INF/mods.toml"};

// Nothing when the file is no readable zip or no manifest yields an id.
std::optional<ModMetadata> read_mod_metadata(const std::filesystem::path& path);

// What the manifest `text`, the jar's entry `entry` (one of `manifest_entries`), says; nothing for
// another entry or a manifest that names no id.
std::optional<ModMetadata> metadata_of_manifest(std::string_view entry, std::string_view text);

}  // namespace items
}  // namespace tervane_core::content::installed
