// The game maker's version catalogue and the release documents it points to, fetched through the
// download source chain. A candidate source counts only when its answer is usable: the catalogue
// must read as one, and a release document must have the SHA-1 the catalogue gives for it and
// read as a release, so a mirror serving a stale or damaged copy is passed over.
//
//   auto catalog = catalog::fetch_catalog(network.fetcher(), *chain, endpoints, token);
//   if (!catalog) return std::unexpected(ServiceError::unreachable(catalog.error().message()));
//   const CatalogEntry* entry = catalog->get("1.21.4");
//   auto release = catalog::fetch_release(network.fetcher(), *chain, *entry);   // text + manifest
//
// Both block while they fetch, one candidate after another (32 MiB limit, `document_retry()`);
// the chain's local mirrors may answer from `file` addresses, and a cancelled token ends them as
// `FetchError::cancelled()`.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "tervane_core/endpoints.hpp"
#include "tervane_core/network/fetch_error.hpp"
#include "tervane_minecraft/catalog.hpp"
#include "tervane_minecraft/release/release_manifest.hpp"
#include "tervane_transfer/cancel.hpp"
#include "tervane_transfer/engine.hpp"
#include "tervane_transfer/sources.hpp"

namespace tervane_core::minecraft::catalog {

// "{version_meta}/mc/game/version_manifest_v2.json".
std::string catalog_url(const Endpoints& endpoints);

// The catalogue from the first of the chain's candidates whose answer is UTF-8 text that reads
// as a catalogue.
std::expected<tervane_minecraft::VersionCatalog, network::FetchError> fetch_catalog(
    const tervane_transfer::TransferEngine& engine, const tervane_transfer::SourceChain& chain,
    const Endpoints& endpoints, const tervane_transfer::CancellationToken& token = {});

// A release document as published, and what it reads as.
struct ReleaseDocument {
  std::string text;
  tervane_minecraft::release::ReleaseManifest manifest;
};

// The entry's release document from the first candidate of its address whose answer has the
// entry's SHA-1 (when the catalogue gives one) and reads as a release. A mismatch is recorded for
// that candidate as "SHA-1 mismatch: expected {}, got {}".
std::expected<ReleaseDocument, network::FetchError> fetch_release(
    const tervane_transfer::TransferEngine& engine, const tervane_transfer::SourceChain& chain,
    const tervane_minecraft::CatalogEntry& entry, const tervane_transfer::CancellationToken& token = {});

// The UTF-8 text of fetched bytes, or where the first byte that is not UTF-8 lies.
std::expected<std::string_view, std::string> utf8_text(const tervane_transfer::Bytes& bytes);

}  // namespace tervane_core::minecraft::catalog
