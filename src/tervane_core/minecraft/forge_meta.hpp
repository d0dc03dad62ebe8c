// Forge and NeoForge version metadata: the Maven-style documents of the two loaders turned into
// the loader versions offered for one game version. Pure; fetching is `versions::loader_versions`.
//
//   auto list = forge_meta::forge_versions(metadata, promotions, "1.20.1");   // newest first
//   auto neo = forge_meta::neoforge_versions(neoforge_list, std::nullopt, "1.21");
//   forge_meta::neoforge_game_version("20.4.237");                           // "1.20.4"
//
// Documents are byte texts as downloaded; every unreadable one is `LoaderError::Unexpected`
// with the JSON reader's text.
#pragma once

#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/minecraft/loader.hpp"
#include "tervane_json/json.hpp"

namespace tervane_core::minecraft::forge_meta {

// Forge's promotions: "{game}-recommended" names the recommended Forge version of a game.
struct Promotions {
  std::map<std::string, std::string> promos;
};
// A NeoForge Maven API version list, in the service's order.
struct MavenVersions {
  std::vector<std::string> versions;
};
tervane_json::Record<Promotions> json_record(tervane_json::Tag<Promotions>);
tervane_json::Record<MavenVersions> json_record(tervane_json::Tag<MavenVersions>);

// Reads one JSON document of type T.
template <class T>
std::expected<T, LoaderError> decode(std::string_view bytes) {
  auto value = tervane_json::read<T>(bytes);
  if (!value) return std::unexpected(LoaderError::unexpected(value.error().message()));
  return std::move(*value);
}

// The versions listed under exactly `game_version` in Forge's version list (game version to
// full version texts), last listed first, without the "{game}-" prefix; the promotions'
// recommended version is the stable one.
std::expected<std::vector<LoaderVersion>, LoaderError> forge_versions(std::string_view metadata,
                                                                      std::optional<std::string_view> promotions,
                                                                      std::string_view game_version);

// The NeoForge versions that belong to `game_version`; for "1.20.1" the older artifact's list
// (Forge-style texts) joins them. Newest first: the whole list reversed.
std::expected<std::vector<LoaderVersion>, LoaderError> neoforge_versions(std::string_view versions,
                                                                         std::optional<std::string_view> older,
                                                                         std::string_view game_version);

// The game version a NeoForge version belongs to: 20.4.237 to 1.20.4, 21.0.167 to 1.21,
// 0.25w14craftmine.3-beta to 25w14craftmine, 26.1.0.0-alpha.1+snapshot-1 to 26.1-snapshot-1.
std::optional<std::string> neoforge_game_version(std::string_view version);

}  // namespace tervane_core::minecraft::forge_meta
