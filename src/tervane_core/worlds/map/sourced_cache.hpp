// The per-game cache of tiles drawn from the game's files (save regions, Xaero map files). An
// entry keeps the files the tile was drawn from with their sizes and modification times; it is
// used again only while every one of them is unchanged, so no source file is opened to decide.
//
//   SourcedCache cache{layout.map_tiles(id), sourced_cache_budget};
//   if (auto hit = cache.get(key, sources); hit && *hit) return **hit;
//   ... draw ...; (void)cache.put(key, std::move(sources), reply);
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tervane_core/plugins/map.hpp"
#include "tervane_core/worlds/map/cache.hpp"

namespace tervane_core::worlds::map {

using tervane_core::plugins::map::MapSource;
using tervane_plugin_api::map::TileKey;

inline constexpr std::uint64_t sourced_cache_budget = 536'870'912;
inline constexpr std::uint64_t sourced_entry_limit = 8'388'608;
// The entry format; a new one leaves the old entries to the trimming.
inline constexpr std::string_view sourced_format = "sourced-1-0.2.4";

struct SourcedCache {
  std::filesystem::path dir;
  std::uint64_t budget = sourced_cache_budget;

  CacheResult<std::filesystem::path> path(const TileKey& key) const;
  // The stored reply while its sources are the given ones with the same sizes and times.
  CacheResult<std::optional<TileReply>> get(const TileKey& key, const std::vector<MapSource>& sources) const;
  CacheResult<void> put(const TileKey& key, std::vector<MapSource> sources, TileReply reply) const;
};

}  // namespace tervane_core::worlds::map
