#include "tervane_core/minecraft/versions.hpp"

#include <optional>

#include "tervane_core/minecraft/forge_meta.hpp"
#include "tervane_core/network/fetch_decoded.hpp"

namespace tervane_core::minecraft::versions {

namespace tt = tervane_transfer;

namespace {

std::string_view text_of(const tt::Bytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

ServiceError unreachable(const auto& error) { return ServiceError::unreachable(error.message()); }

// The first candidate whose bytes `accepts` takes; the bytes themselves are kept, since the list
// computed while checking may need a second document to be complete.
template <class Accepts>
std::expected<tt::Bytes, network::FetchError> fetch_checked(const network::Network& network,
                                                            const tt::SourceChain& chain, const std::string& url,
                                                            Accepts accepts) {
  return network::fetch_decoded(network.fetcher(), chain.candidates(url),
                                [&](const tt::Bytes& bytes) -> std::expected<tt::Bytes, LoaderError> {
                                  if (auto checked = accepts(text_of(bytes)); !checked) {
                                    return std::unexpected(std::move(checked.error()));
                                  }
                                  return bytes;
                                });
}

Result<std::vector<LoaderVersion>> forge(std::string_view game, const network::Network& network,
                                         const tt::SourceChain& chain, const Endpoints& endpoints) {
  auto metadata = fetch_checked(network, chain, forge_metadata_url(endpoints), [&](std::string_view bytes) {
    return forge_meta::forge_versions(bytes, std::nullopt, game);
  });
  if (!metadata) return std::unexpected(unreachable(metadata.error()));
  // Promotions only mark the recommended version; the list stands without them.
  auto promotions = fetch_checked(network, chain, forge_promotions_url(endpoints), [&](std::string_view bytes) {
    return forge_meta::forge_versions(text_of(*metadata), bytes, game);
  });
  std::optional<std::string_view> promoted;
  if (promotions) promoted = text_of(*promotions);
  auto versions = forge_meta::forge_versions(text_of(*metadata), promoted, game);
  if (!versions) return std::unexpected(unreachable(versions.error()));
  return std::move(*versions);
}

Result<std::vector<LoaderVersion>> neoforge(std::string_view game, const network::Network& network,
                                            const tt::SourceChain& chain, const Endpoints& endpoints) {
  auto list = fetch_checked(network, chain, neoforge_versions_url(endpoints), [&](std::string_view bytes) {
    return forge_meta::neoforge_versions(bytes, std::nullopt, game);
  });
  if (!list) return std::unexpected(unreachable(list.error()));
  std::optional<tt::Bytes> older;
  if (game == "1.20.1") {
    // 1.20.1 was published under the older "forge" artifact too; without that half the list
    // would be misleading, so its failure fails the call.
    auto fetched = fetch_checked(network, chain, neoforge_legacy_versions_url(endpoints), [&](std::string_view bytes) {
      return forge_meta::neoforge_versions(text_of(*list), bytes, game);
    });
    if (!fetched) return std::unexpected(unreachable(fetched.error()));
    older = std::move(*fetched);
  }
  auto versions = forge_meta::neoforge_versions(
      text_of(*list), older ? std::optional<std::string_view>(text_of(*older)) : std::nullopt, game);
  if (!versions) return std::unexpected(unreachable(versions.error()));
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

Result<std::vector<LoaderVersion>> loader_versions(std::string_view game_version, const network::Network& network,
                                                   Loader loader, const Endpoints& endpoints) {
  auto chain = network.chain();
  if (!chain) return std::unexpected(std::move(chain.error()));
  switch (loader) {
    case Loader::Vanilla: return std::vector<LoaderVersion>{};
    case Loader::Fabric:
    case Loader::Quilt: {
      // Both are in the table, so there is always an address.
      const std::string url = *loader::versions_url(loader, game_version, endpoints);
      auto versions = loader::fetch_versions(network.fetcher(), chain->candidates(url));
      if (!versions) return std::unexpected(unreachable(versions.error()));
      return std::move(*versions);
    }
    case Loader::Forge: return forge(game_version, network, *chain, endpoints);
    case Loader::NeoForge: return neoforge(game_version, network, *chain, endpoints);
  }
  return std::vector<LoaderVersion>{};
}

}  // namespace tervane_core::minecraft::versions
