// The seed tile cache and the entry files every map tile cache is made of.
//
// Tiles drawn from a seed depend on nothing but the seed, the game version and the tile's place,
// so one folder serves every game. An entry is "<sha256 of the key text>.tile" holding the
// reply's JSON; writers publish through a hidden ".<pid>-<n>.part" and trim the folder's ".tile"
// files to a byte budget, least recently read first (a read refreshes the file's time).
//
//   TileCache seeds{layout.map_cache(), seed_cache_budget};
//   if (auto hit = seeds.get(request); hit && *hit) return **hit;
//   ... draw ...; (void)seeds.put(request, reply);
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "tervane_io/error.hpp"
#include "tervane_plugin_api/map.hpp"

namespace tervane_core::worlds::map {

using tervane_plugin_api::map::TileReply;
using tervane_plugin_api::map::TileRequest;

inline constexpr std::uint64_t seed_cache_budget = 1'073'741'824;
inline constexpr std::uint64_t seed_entry_limit = 2'097'152;
// Names the seed generator (the cubiomes kit at its revision) and how its tiles are drawn, so
// tiles of another generator never share entries; a new tag leaves the old entries to the
// trimming. The tiles of the earlier tag were answers of a generator without biomes.
inline constexpr std::string_view seed_generator_tag = "cubiomes-e61f905-palette-1-y64-default";

template <class T>
using CacheResult = std::expected<T, tervane_io::Error>;

struct TileCache {
  std::filesystem::path dir;
  std::uint64_t budget = seed_cache_budget;

  CacheResult<std::filesystem::path> path(const TileRequest& request) const;
  // A stored valid reply, nothing for a miss (absent, not a plain file, too large, unreadable
  // as a reply), or the error of reading it.
  CacheResult<std::optional<TileReply>> get(const TileRequest& request) const;
  CacheResult<void> put(const TileRequest& request, const TileReply& reply) const;

  // Removes the folder with everything in it; a missing folder is fine, a linked one is refused.
  static CacheResult<void> clear(const std::filesystem::path& folder);
};

// Clears the seed cache and then the "map-cache" folder of every game folder under `profiles`,
// stopping at the first failure; a missing or unlistable profiles folder clears only the seeds.
CacheResult<void> clear_map_caches(const std::filesystem::path& seed_cache, const std::filesystem::path& profiles);

// The file's bytes; nothing when it is absent, not a plain file (links included) or over
// `limit`. A read marks the entry as recently used.
CacheResult<std::optional<std::string>> read_entry(const std::filesystem::path& path, std::uint64_t limit);
// Publishes `bytes` at `path` in one rename, then trims the folder's ".tile" files to `budget`.
CacheResult<void> write_entry(const std::filesystem::path& dir, std::uint64_t budget, const std::filesystem::path& path,
                              std::string_view bytes, std::uint64_t limit);

// "<64 hex digits of SHA-256 of the key>.tile".
std::string entry_name(std::string_view key_text);
// The error of a cache operation that has no system error behind it.
tervane_io::Error cache_error(std::string_view operation, const std::filesystem::path& path, std::string_view text);

}  // namespace tervane_core::worlds::map
