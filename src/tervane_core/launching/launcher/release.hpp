// The merged release document a launch runs: the one an earlier installation stored under the
// versions folder, else the base release document (read from disk, or fetched and checked
// against the catalogue's SHA-1) with the loader's launch profile merged over it.
//
//   ReleaseSources sources{layout.versions(), catalog_entry, loader_url};
//   auto release = load_release(network.fetcher(), chain, record, sources, token);
//
// Game versions and release ids come from imported packs and other launchers: each must be one
// plain path component before any path is made of it. Nothing is written; the installation
// that follows stores the merged document, so the next launch reads it without the network.
// Every call blocks while it reads or fetches; a cancelled token ends it as "launch cancelled".
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "tervane_core/endpoints.hpp"
#include "tervane_core/instances/instance_record.hpp"
#include "tervane_core/launching/launcher/types.hpp"
#include "tervane_minecraft/catalog.hpp"
#include "tervane_minecraft/release/release_manifest.hpp"
#include "tervane_transfer/cancel.hpp"
#include "tervane_transfer/engine.hpp"
#include "tervane_transfer/sources.hpp"

namespace tervane_core::launching::launcher {

struct ReleaseSources {
  std::filesystem::path versions;  // meta/versions
  // The catalogue's entry for the game version (address and SHA-1); absent when the game was
  // present or the catalogue could not be read.
  std::optional<tervane_minecraft::CatalogEntry> release{};
  // Fabric and Quilt: the launch profile's address. Forge and NeoForge: the installer's.
  std::optional<std::string> loader_url{};
  // Where a Forge or NeoForge installer's published digest is fetched from.
  Endpoints endpoints{};
};

// The record's release id ("fabric-loader-0.16.9-1.21.4", the game version for a plain game),
// its game version checked too. Fails with "the instance has no loader version", or with
// "the game version {:?} cannot be used as a folder name" (or "release id") for a text that is
// not one plain path component.
std::expected<std::string, LaunchServiceError> checked_release_id(const instances::InstanceRecord& record);

// `<versions>/<name>/<name>.json`; `name` must be a plain path component.
std::filesystem::path release_document_path(const std::filesystem::path& versions, std::string_view name);

// Whether the game can start without reading the catalogue: its merged release document is
// stored (for a plain game that is its release document). A loader game's installation stores
// only the merged document, never the base one, so the base is not asked for.
bool release_present(const std::filesystem::path& versions, const instances::InstanceRecord& record);

std::expected<tervane_minecraft::release::ReleaseManifest, LaunchServiceError> load_release(
    const tervane_transfer::TransferEngine& fetcher, const tervane_transfer::SourceChain& chain,
    const instances::InstanceRecord& record, const ReleaseSources& sources,
    const tervane_transfer::CancellationToken& token = {});

// The Forge or NeoForge installer of the record's release id at `<versions>/<id>/<id>-installer.jar`:
// downloaded from `loader_url` when missing and checked against the digest its repository
// publishes, or re-checked against the digest kept beside it. Returns the jar's path.
std::expected<std::filesystem::path, LaunchServiceError> ensure_installer(
    const tervane_transfer::TransferEngine& engine, const tervane_transfer::SourceChain& chain,
    const instances::InstanceRecord& record, const ReleaseSources& sources,
    const tervane_transfer::CancellationToken& token = {});

// A release document's text from `path`, else fetched from the entry's address and accepted only
// with the entry's SHA-1 (when it gives one). Without an entry: "{name} is not installed and no
// download address is known". The fetched text is not written.
std::expected<std::string, LaunchServiceError> read_or_fetch(
    const tervane_transfer::TransferEngine& fetcher, const tervane_transfer::SourceChain& chain,
    const std::filesystem::path& path, std::string_view name,
    const std::optional<tervane_minecraft::CatalogEntry>& entry, const tervane_transfer::CancellationToken& token = {});

}  // namespace tervane_core::launching::launcher
