// The versions the new-game dialog offers: the game maker's catalogue (`game_versions`) and the
// loader versions for a game version (`loader_versions`), listed whenever a game version and a
// loader are picked. Reads the current source chain once, fetches the
// loader's metadata documents one after another from the chain's candidates (a candidate whose
// document does not read is passed over), and builds the list, newest or most relevant first.
//
//   auto versions = versions::loader_versions("1.20.1", network, Loader::Forge, endpoints);
//   if (!versions) show(versions.error().message());   // "could not reach the service: ..."
//   else preselect(loader::recommended(*versions));
//
// Vanilla gives an empty list (after the chain was read). Forge's promotions are optional: when
// they cannot be had, no version is marked. NeoForge for 1.20.1 also needs the older "forge"
// artifact's list, and fails without it. Blocks while it fetches.
#pragma once

#include <string_view>
#include <vector>

#include "tervane_core/endpoints.hpp"
#include "tervane_core/error.hpp"
#include "tervane_core/minecraft/loader.hpp"
#include "tervane_core/network/network.hpp"
#include "tervane_minecraft/catalog.hpp"
#include "tervane_transfer/cancel.hpp"

namespace tervane_core::minecraft::versions {

// Forge's and NeoForge's metadata addresses.
std::string forge_metadata_url(const Endpoints& endpoints);
std::string forge_promotions_url(const Endpoints& endpoints);
std::string neoforge_versions_url(const Endpoints& endpoints);
std::string neoforge_legacy_versions_url(const Endpoints& endpoints);

// Every entry of the catalogue, newest first, each with its channel. A chain failure comes back
// unchanged, a cancelled token as `ServiceError::Cancelled`, a fetch failure as
// `ServiceError::Unreachable` ("could not reach the service: ...").
Result<std::vector<tervane_minecraft::CatalogEntry>> game_versions(const network::Network& network,
                                                                  const Endpoints& endpoints,
                                                                  const tervane_transfer::CancellationToken& token = {});

// A chain failure comes back unchanged, a cancelled token as `ServiceError::Cancelled`; every
// other failure is `ServiceError::Unreachable`. The chain's local mirrors may answer from `file`
// addresses.
Result<std::vector<LoaderVersion>> loader_versions(std::string_view game_version, const network::Network& network,
                                                   Loader loader, const Endpoints& endpoints,
                                                   const tervane_transfer::CancellationToken& token = {});

}  // namespace tervane_core::minecraft::versions
