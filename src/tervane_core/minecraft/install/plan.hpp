// The installation plan: every file a release needs on disk (client jar, libraries, native
// archives, logging configuration, asset catalogue, later its objects) as ready download
// requests, plus the native archives to unpack and the release manifest to publish. Building it
// touches neither disk nor network.
//
//   auto plan = InstallationPlan::build(release, launch_plan, directories, chain, std::nullopt,
//                                       endpoints.asset_objects);
//   if (!plan) return plan.error();                               // InstallError
//   ... Installer(engine).execute(*plan, token) ...
//
// Loader libraries reach the launch plan without the release model's own checks, so every
// path and address is checked here again: each file must be one plain relative path inside its
// folder, and an address must be https, or plain http with a SHA-1 to check what arrives. A
// plain-http address without a SHA-1 is asked for over https at the same host and path, so
// unverified plain-http code never reaches the class path.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/minecraft/install/assets.hpp"
#include "tervane_core/minecraft/install/errors.hpp"
#include "tervane_minecraft/launch.hpp"
#include "tervane_minecraft/launch_plan.hpp"
#include "tervane_minecraft/release/release_manifest.hpp"
#include "tervane_transfer/request.hpp"
#include "tervane_transfer/sources.hpp"

namespace tervane_core::minecraft::install {

// The game maker's asset object service.
inline constexpr std::string_view default_asset_base = "https://resources.download.minecraft.net/";

enum class ArtifactKind : std::uint8_t { Client, Library, Native, Logging, AssetCatalog, AssetObject };

struct PlannedArtifact {
  tervane_transfer::TransferRequest request;
  ArtifactKind kind = ArtifactKind::Library;

  friend bool operator==(const PlannedArtifact&, const PlannedArtifact&) = default;
};

struct NativeBundle {
  std::filesystem::path path;           // inside the libraries folder
  std::vector<std::string> exclusions;  // entry name prefixes left packed

  template <class Names>
  NativeBundle excluding(const Names& names) && {
    exclusions.assign(std::begin(names), std::end(names));
    return std::move(*this);
  }

  friend bool operator==(const NativeBundle&, const NativeBundle&) = default;
};

struct InstallationPlan {
  std::string release_id;
  std::string manifest_json;
  std::filesystem::path manifest_path;  // versions/<id>/<id>.json
  tervane_minecraft::LaunchDirectories directories;
  std::vector<PlannedArtifact> artifacts;
  std::vector<NativeBundle> native_bundles;
  tervane_transfer::SourceChain sources;
  std::optional<std::string> asset_index_id;
  std::optional<std::filesystem::path> cache_root;
  std::string asset_base{default_asset_base};  // ends with a slash

  // `asset_base` is the asset object service's address (a missing final slash is added).
  static std::expected<InstallationPlan, InstallError> build(const tervane_minecraft::release::ReleaseManifest& release,
                                                             const tervane_minecraft::LaunchPlan& launch,
                                                             tervane_minecraft::LaunchDirectories directories,
                                                             tervane_transfer::SourceChain sources,
                                                             std::optional<std::filesystem::path> cache_root,
                                                             std::string_view asset_base = default_asset_base);

  const PlannedArtifact* asset_catalog_artifact() const;
  // One download per distinct object of the catalogue.
  std::expected<std::vector<PlannedArtifact>, InstallError> asset_artifacts(const AssetIndex& index) const;
  // assets/virtual/<id> when the downloaded catalogue asks for per-name copies; none when it
  // does not, or cannot be read.
  std::optional<std::filesystem::path> virtual_assets_directory() const;
};

std::expected<tervane_transfer::TransferRequest, InstallError> request_from_descriptor(
    std::string transfer_id, const tervane_minecraft::release::DownloadDescriptor& download,
    std::filesystem::path destination, const tervane_transfer::SourceChain& sources,
    std::optional<std::filesystem::path> cache_candidate);

std::optional<std::filesystem::path> cache_candidate_for(
    const std::optional<std::filesystem::path>& cache_root, ArtifactKind kind, const std::filesystem::path& destination,
    const std::filesystem::path& libraries, const tervane_minecraft::release::DownloadDescriptor& download);

// `path` relative to `root` when it lies inside it, component by component.
std::optional<std::filesystem::path> relative_inside(const std::filesystem::path& root,
                                                     const std::filesystem::path& path);

}  // namespace tervane_core::minecraft::install
