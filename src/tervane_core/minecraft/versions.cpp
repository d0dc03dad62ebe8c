/*
 * Fetches version lists for the game and its mod loaders, trying the sources of the chain in turn.
 * Both public calls read the chain first, so a settings problem surfaces before any request is
 * made. Forge and NeoForge keep the raw bytes of each accepted document and parse them again at
 * the end, because their lists may combine two documents. Fabric and Quilt need a single document
 * and leave fetching and parsing to the loader module. On the way out, cancellation is kept apart
 * from other fetch and parse failures, which become unreachable.
 */
#include "tervane_core/minecraft/versions.hpp"

#include <optional>

#include "tervane_core/minecraft/catalog.hpp"
#include "tervane_core/minecraft/forge_meta.hpp"
#include "tervane_core/network/fetch_decoded.hpp"

namespace tervane_core::minecraft::versions {

namespace tt = tervane_transfer;

namespace {

// The view borrows the bytes without copying, so they must outlive it.
std::string_view text_of(const tt::Bytes& bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

ServiceError failure(const network::FetchError& error) {
  if (error.kind() == network::FetchError::Kind::Cancelled) return ServiceError::cancelled();
  return ServiceError::unreachable(error.message());
}
// A loader error may wrap a fetch error. Looking inside keeps a cancellation from being reported
// as an unreachable service; a null pointer means there is no fetch error to look at.
ServiceError failure(const LoaderError& error) {
  if (const auto* fetch = error.fetch_error(); fetch && fetch->kind() == network::FetchError::Kind::Cancelled) {
    return ServiceError::cancelled();
  }
  return ServiceError::unreachable(error.message());
}

// What one call shares: the handle, the chain read once, and the task's token.
struct Fetch {
  // These are references: a Fetch must not outlive the call that owns the chain.
  const network::Network& network;
  const tt::SourceChain& chain;
  const tt::CancellationToken& token;

  // The first candidate whose bytes `accepts` takes; the bytes themselves are kept, since the
  // list computed while checking may need a second document to be complete.
  template <class Accepts>
  std::expected<tt::Bytes, network::FetchError> checked(const std::string& url, Accepts accepts) const {
    return network::fetch_decoded(
        network.fetcher(), chain.candidates(url),
        [&](const tt::Bytes& bytes) -> std::expected<tt::Bytes, LoaderError> {
          // Only success or failure of the parse counts here, and the parsed list is dropped.
          // Returning the error rejects this candidate, so the fetch can move on to the next one.
          if (auto checked = accepts(text_of(bytes)); !checked) return std::unexpected(std::move(checked.error()));
          return bytes;
        },
        token, chain.local_candidates(url));
  }
};

// Metadata is required and promotions are optional, so their failures are handled differently.
Result<std::vector<LoaderVersion>> forge(std::string_view game, const Fetch& fetch, const Endpoints& endpoints) {
  auto metadata = fetch.checked(forge_metadata_url(endpoints), [&](std::string_view bytes) {
    return forge_meta::forge_versions(bytes, std::nullopt, game);
  });
  if (!metadata) return std::unexpected(failure(metadata.error()));
  // Promotions only mark the recommended version; the list stands without them.
  auto promotions = fetch.checked(forge_promotions_url(endpoints), [&](std::string_view bytes) {
    // Promotions are checked together with the metadata already held, since the parser takes both.
    // An unreadable promotions document thus sends the fetch to the next candidate.
    return forge_meta::forge_versions(text_of(*metadata), bytes, game);
  });
  // Cancellation is the one promotions failure that ends the call; otherwise a cancelled call
  // would return an unmarked list as if it had succeeded.
  if (!promotions && promotions.error().kind() == network::FetchError::Kind::Cancelled) {
    return std::unexpected(ServiceError::cancelled());
  }
  std::optional<std::string_view> promoted;
  if (promotions) promoted = text_of(*promotions);
  // Parses once more, now with whichever documents were obtained; without promotions the second
  // argument is empty.
  auto versions = forge_meta::forge_versions(text_of(*metadata), promoted, game);
  if (!versions) return std::unexpected(failure(versions.error()));
  return std::move(*versions);
}

Result<std::vector<LoaderVersion>> neoforge(std::string_view game, const Fetch& fetch, const Endpoints& endpoints) {
  auto list = fetch.checked(neoforge_versions_url(endpoints), [&](std::string_view bytes) {
    return forge_meta::neoforge_versions(bytes, std::nullopt, game);
  });
  if (!list) return std::unexpected(failure(list.error()));
  // Declared outside the branch so that the bytes stay alive while the final parse views them.
  std::optional<tt::Bytes> older;
  if (game == "1.20.1") {
    // 1.20.1 was published under the older "forge" artifact too; without that half the list
    // would be misleading, so its failure fails the call.
    auto fetched = fetch.checked(neoforge_legacy_versions_url(endpoints), [&](std::string_view bytes) {
      // The main list is passed along, so the older document is accepted only if both parse
      // together.
      return forge_meta::neoforge_versions(text_of(*list), bytes, game);
    });
    if (!fetched) return std::unexpected(failure(fetched.error()));
    older = std::move(*fetched);
  }
  // For any game version but 1.20.1 the second document is absent and the main list stands alone.
  auto versions = forge_meta::neoforge_versions(
      text_of(*list), older ? std::optional<std::string_view>(text_of(*older)) : std::nullopt, game);
  if (!versions) return std::unexpected(failure(versions.error()));
  return std::move(*versions);
}

}  // namespace

std::string forge_metadata_url(const Endpoints& endpoints) {
  return join_origin(endpoints.forge_files, "/net/minecraftforge/forge/maven-metadata.json");
}
std::string forge_promotions_url(const Endpoints& endpoints) {
  return join_origin(endpoints.forge_files, "/net/minecraftforge/forge/promotions_slim.json");
}
std::string neoforge_versions_url(const Endpoints& endpoints) {
  return join_origin(endpoints.neoforge_maven, "/api/maven/versions/releases/net/neoforged/neoforge");
}
std::string neoforge_legacy_versions_url(const Endpoints& endpoints) {
  return join_origin(endpoints.neoforge_maven, "/api/maven/versions/releases/net/neoforged/forge");
}

Result<std::vector<tervane_minecraft::CatalogEntry>> game_versions(const network::Network& network,
                                                                  const Endpoints& endpoints,
                                                                  const tt::CancellationToken& token) {
  auto chain = network.chain();
  if (!chain) return std::unexpected(std::move(chain.error()));
  auto catalog = catalog::fetch_catalog(network.fetcher(), *chain, endpoints, token);
  if (!catalog) return std::unexpected(failure(catalog.error()));
  // Only the entries are moved out; the rest of the fetched catalogue is discarded.
  return std::move(catalog->entries);
}

Result<std::vector<LoaderVersion>> loader_versions(std::string_view game_version, const network::Network& network,
                                                   Loader loader, const Endpoints& endpoints,
                                                   const tt::CancellationToken& token) {
  // Read before the loader is looked at, so a broken chain fails the call even for Vanilla, which
  // fetches nothing.
  auto chain = network.chain();
  if (!chain) return std::unexpected(std::move(chain.error()));
  const Fetch fetch{network, *chain, token};
  switch (loader) {
    case Loader::Vanilla: return std::vector<LoaderVersion>{};
    case Loader::Fabric:
    case Loader::Quilt: {
      // Both are in the table, so there is always an address.
      const std::string url = *loader::versions_url(loader, game_version, endpoints);
      // The local candidates are passed separately as well, because a file address is accepted
      // only when a local mirror supplied it.
      auto versions =
          loader::fetch_versions(network.fetcher(), chain->candidates(url), token, chain->local_candidates(url));
      if (!versions) return std::unexpected(failure(versions.error()));
      return std::move(*versions);
    }
    case Loader::Forge: return forge(game_version, fetch, endpoints);
    case Loader::NeoForge: return neoforge(game_version, fetch, endpoints);
  }
  // Reached only by a loader value with no case above; it gets an empty list, as Vanilla does.
  return std::vector<LoaderVersion>{};
}

}  // namespace tervane_core::minecraft::versions
