// What one game has to draw schematics with: its own client archive and the other installed
// clients (for block names), and its resource sources (mods, enabled resource packs and packs
// the user added) in the user's order.
//
//   InstanceAssets assets = instance_assets(layout, record);
//   assets.arranged;   // [mods/a.jar, resourcepacks/x.zip, /home/me/y] as the user placed them
//
// Nothing here fails: an unreadable file or folder counts as absent or empty. Blocking.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/instances/instance_record.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_minecraft/release/release_manifest.hpp"

namespace tervane_core::worlds::schematic_assets {

// Release documents, language files and asset indexes are read only up to this size.
inline constexpr std::size_t max_document_bytes = 32u << 20;

struct InstalledClient {
  std::string version;
  std::filesystem::path jar;
  bool operator==(const InstalledClient&) const = default;
};

struct InstanceAssets {
  std::string game_version;
  std::optional<InstalledClient> own_client;
  std::vector<InstalledClient> clients;  // newest first, never the own client
  std::vector<std::filesystem::path> arranged;
  std::vector<std::filesystem::path> added;  // as stored, missing ones too
  std::vector<std::filesystem::path> switched_on;
  bool operator==(const InstanceAssets&) const = default;
};

InstanceAssets instance_assets(const storage::Layout& layout, const instances::InstanceRecord& record);

namespace instance {

// <versions>/<name>/<name>.json decoded, or nothing.
std::optional<tervane_minecraft::release::ReleaseManifest> manifest(const std::filesystem::path& versions,
                                                                    std::string_view name);
// The client archive a release document names: its `jar`, else its `id`, when that is one plain
// path component; nothing otherwise.
std::optional<std::string> client_name(const tervane_minecraft::release::ReleaseManifest& manifest);
// The enabled packs' file names from the first "resourcePacks:" line of an options text.
std::vector<std::string> enabled_pack_names(std::string_view options);

}  // namespace instance

}  // namespace tervane_core::worlds::schematic_assets
