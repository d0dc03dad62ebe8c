// Map tiles of plug-in base maps. A tile drawn from files of the game (a save's regions, Xaero
// maps) is cached per game with those files' sizes and times; at levels 1 to 4 it is composed
// from its sixteen finer tiles, so only level 0 is ever drawn by the plug-in. A tile that reads no
// file (predicted from a seed) is cached once for every game in the seed cache.
//
//   HostTileProvider provider(host, layout.game(id));
//   TileRoads roads{provider, layout.map_cache(), layout.map_tiles(id)};
//   auto tile = map_tile(roads, request, token);   // TileReply or MapFailure; blocks
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "tervane_core/plugins/map.hpp"
#include "tervane_core/worlds/map/sourced_cache.hpp"
#include "tervane_plugin_api/map.hpp"
#include "tervane_transfer/cancel.hpp"

namespace tervane_core::plugins {
class PluginHost;
}

namespace tervane_core::worlds::map {

using tervane_core::plugins::map::MapFailure;
using tervane_plugin_api::map::MapObject;
using tervane_plugin_api::map::ObjectEdit;
using tervane_plugin_api::map::OverlayRequest;
using tervane_transfer::CancellationToken;

template <class T>
using TileResult = std::expected<T, MapFailure>;

// What the tile roads ask of a map plug-in; the plug-in host in the application.
class TileProvider {
 public:
  virtual ~TileProvider() = default;
  // Whether the plug-in is registered and switched on.
  virtual bool usable(std::string_view provider) const = 0;
  // The files the tile is drawn from with their sizes and times; none for a tile of no files.
  virtual TileResult<std::optional<std::vector<MapSource>>> sources(const TileRequest& request,
                                                                    CancellationToken token) const = 0;
  virtual TileResult<TileReply> draw(const TileRequest& request, CancellationToken token) const = 0;
};

// The plug-in host's map calls for one game: its folder is the one the plug-in may read under.
class HostTileProvider final : public TileProvider {
 public:
  HostTileProvider(const plugins::PluginHost& host, std::filesystem::path game_folder)
      : host_(host), game_folder_(std::move(game_folder)) {}
  bool usable(std::string_view provider) const override;
  TileResult<std::optional<std::vector<MapSource>>> sources(const TileRequest& request,
                                                            CancellationToken token) const override;
  TileResult<TileReply> draw(const TileRequest& request, CancellationToken token) const override;

 private:
  const plugins::PluginHost& host_;
  std::filesystem::path game_folder_;
};

// Runs one cache read or write elsewhere (the blocking pool) and waits for it; false when the
// job did not run. Without one the cache work runs on the calling thread.
using CacheRunner = std::function<bool(const std::function<void()>& job)>;

struct TileRoads {
  const TileProvider& provider;
  std::filesystem::path seed_cache;  // shared by every game
  std::filesystem::path file_cache;  // the game's own
  CacheRunner blocking{};
};

// One tile of a plug-in base map, by the file road or the seed road. Blocks.
TileResult<TileReply> map_tile(const TileRoads& roads, const TileRequest& request, CancellationToken token);
// A tile drawn from the listed files: empty when none exists, cached while they are unchanged.
TileResult<TileReply> file_tile(const TileRoads& roads, const TileRequest& request, std::vector<MapSource> sources,
                                CancellationToken token);

// Whether every level-0 tile below the key has a column and row of 32 bits.
bool within_grid(const TileKey& key);
// The sixteen children of a tile of level 1 to 4, child i at column i mod 4 and row i div 4;
// none when a child's column or row would not fit 32 bits.
std::optional<std::vector<TileRequest>> child_requests(const TileRequest& parent);
// Sixteen tiles shrunk into one by a 4 × 4 box average; uncovered pixels stay out of the average.
TileReply compose(std::span<const TileReply> pieces);

}  // namespace tervane_core::worlds::map
