/*
 * Answers a request for one map tile, from a cache where possible and otherwise through the
 * plug-in that provides the map. `map_tile` first asks the provider for the tile's source files:
 * with an answer the tile goes to `file_tile`, without one it is drawn whole and kept in the seed
 * cache. `file_tile` has the provider draw only level 0; a higher level is built by recursion from
 * its 16 children, which `compose` shrinks into one image. Cancelled tiles are never written to a
 * cache.
 */
#include "tervane_core/worlds/map/tiles.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <set>
#include <utility>

#include "tervane_core/plugins/plugin_host.hpp"

namespace tervane_core::worlds::map {

using tervane_plugin_api::map::ImageData;
using tervane_plugin_api::map::tile_size;

namespace {

// Pixels of a tile. The literal 64 in `compose` stands for a quarter of the side, which fits a
// tile_size of 256.
constexpr std::size_t pixels = std::size_t{tile_size} * tile_size;
// The most unknown names a composed tile passes on.
constexpr std::size_t unknown_limit = 64;

// A source without its second value counts as absent.
bool any_exists(const std::vector<MapSource>& sources) {
  return std::ranges::any_of(sources, [](const MapSource& source) { return source.second.has_value(); });
}

TileResult<TileReply> cancelled() { return std::unexpected(MapFailure{MapFailure::Kind::Cancelled, {}}); }
TileResult<TileReply> refused() {
  return std::unexpected(MapFailure{MapFailure::Kind::Failed, std::string(plugins::map::invalid_request)});
}

// The cache job on the roads' runner; false when it did not run.
bool run_cache_job(const TileRoads& roads, const std::function<void()>& job) {
  // Without a runner the job runs on the calling thread.
  if (!roads.blocking) {
    job();
    return true;
  }
  return roads.blocking(job);
}

// A cache read on the runner; a failed job or an unreadable entry is a miss.
template <class Read>
std::optional<TileReply> cached(const TileRoads& roads, Read read) {
  // The job writes here through a reference, so the runner must be done with the job when
  // `blocking` returns.
  std::optional<TileReply> hit;
  (void)run_cache_job(roads, [&] {
    // Two layers: the read itself may fail, and a read that worked may have found nothing.
    if (auto found = read(); found && *found) hit = std::move(**found);
  });
  return hit;
}

}  // namespace

// A plug-in that is listed but not enabled is as unusable as an unknown one.
bool HostTileProvider::usable(std::string_view provider) const {
  return std::ranges::any_of(host_.list(), [&](const plugins::PluginInfo& info) {
    return info.manifest.id == provider && info.status.kind == plugins::PluginStatus::Kind::Enabled;
  });
}

TileResult<std::optional<std::vector<MapSource>>> HostTileProvider::sources(const TileRequest& request,
                                                                            CancellationToken token) const {
  return host_.map_sources(request.key.plugin, request.key.map, request, std::move(token), game_folder_);
}

TileResult<TileReply> HostTileProvider::draw(const TileRequest& request, CancellationToken token) const {
  return host_.map_tile(request.key.plugin, request.key.map, request, std::move(token), game_folder_);
}

TileResult<TileReply> map_tile(const TileRoads& roads, const TileRequest& request, CancellationToken token) {
  // Comes before the cache lookup, so a plug-in that is off gets no cached tiles shown either.
  if (!roads.provider.usable(request.key.plugin)) return std::unexpected(MapFailure{MapFailure::Kind::Off, {}});
  // A tile whose finest tiles lie off the 32-bit grid could never be composed.
  if (!within_grid(request.key)) return refused();
  auto sources = roads.provider.sources(request, token);
  if (!sources) return std::unexpected(sources.error());
  // An empty list still counts as an answer and ends as an empty tile in `file_tile`; only a
  // missing list leads to the seed cache.
  if (*sources) return file_tile(roads, request, std::move(**sources), token);

  const TileCache seeds{roads.seed_cache, seed_cache_budget};
  // An unreadable cache is a miss: the plug-in draws the tile again.
  if (auto hit = cached(roads, [&] { return seeds.get(request); })) {
    if (token.is_cancelled()) return cancelled();
    return std::move(*hit);
  }
  auto tile = roads.provider.draw(request, token);
  if (!tile) return tile;
  if (token.is_cancelled()) return cancelled();
  // Stored before the answer, so the next request for the key finds it; a failed write is fine.
  (void)run_cache_job(roads, [&] { (void)seeds.put(request, *tile); });
  return tile;
}

TileResult<TileReply> file_tile(const TileRoads& roads, const TileRequest& request, std::vector<MapSource> sources,
                                CancellationToken token) {
  // Ends the recursion early: an area without files is neither looked up, drawn nor stored.
  if (!any_exists(sources)) return TileReply{TileReply::Empty{}};
  const SourcedCache cache{roads.file_cache, sourced_cache_budget};
  if (auto hit = cached(roads, [&] { return cache.get(request.key, sources); })) return std::move(*hit);

  TileReply tile;
  // A level-2 tile with nothing cached can need 16 * 16 = 256 drawings, but each finished child is
  // cached by its own call, so a repeat after a failure finds it.
  if (request.key.level > 0) {
    auto children = child_requests(request);
    if (!children) return refused();
    std::vector<TileReply> pieces;
    pieces.reserve(16);
    // The children run one after another on this thread; the first failure ends the tile.
    for (const auto& child : *children) {
      // Each child has its own source files, so they are asked for again instead of being passed
      // down.
      auto child_sources = roads.provider.sources(child, token);
      if (!child_sources) return std::unexpected(child_sources.error());
      // A child without a source list is treated as one without files and comes back empty.
      auto piece = file_tile(roads, child, child_sources->value_or(std::vector<MapSource>{}), token);
      if (!piece) return piece;
      pieces.push_back(std::move(*piece));
    }
    tile = compose(pieces);
  } else {
    auto drawn = roads.provider.draw(request, token);
    if (!drawn) return drawn;
    tile = std::move(*drawn);
  }
  // Sources are moved into the cache entry below, so nothing after that may read them.
  if (token.is_cancelled()) return cancelled();
  (void)run_cache_job(roads, [&] { (void)cache.put(request.key, std::move(sources), tile); });
  return tile;
}

bool within_grid(const TileKey& key) {
  // 4^16 level-0 tiles a side already leave the 32-bit grid.
  if (key.level >= 16) return false;
  // 4^level, the level-0 tiles along one side. It is at most 2^30 here, so its product with a
  // 32-bit column fits 64 bits.
  const std::int64_t span = std::int64_t{1} << (2 * key.level);
  const auto fits = [&](std::int32_t at) {
    // At level 1, column -1 covers the level-0 columns -4 to -1.
    const std::int64_t first = std::int64_t{at} * span;
    const std::int64_t last = first + span - 1;
    return first >= std::numeric_limits<std::int32_t>::min() && last <= std::numeric_limits<std::int32_t>::max();
  };
  return fits(key.x) && fits(key.z);
}

std::optional<std::vector<TileRequest>> child_requests(const TileRequest& parent) {
  // Level 0 has nothing finer, and level - 1 would wrap to 255 in the 8-bit field.
  if (parent.key.level == 0) return std::nullopt;
  std::vector<TileRequest> children;
  children.reserve(16);
  // Row by row, the order `compose` expects: i = 6 is column 2 of row 1.
  for (int i = 0; i < 16; ++i) {
    // In 64 bits: four times a column past 2^29 leaves the 32-bit range.
    const std::int64_t x = std::int64_t{parent.key.x} * 4 + i % 4;
    const std::int64_t z = std::int64_t{parent.key.z} * 4 + i / 4;
    if (!std::in_range<std::int32_t>(x) || !std::in_range<std::int32_t>(z)) return std::nullopt;
    auto child = parent;
    child.key.level = static_cast<std::uint8_t>(parent.key.level - 1);
    child.key.x = static_cast<std::int32_t>(x);
    child.key.z = static_cast<std::int32_t>(z);
    children.push_back(std::move(child));
  }
  return children;
}

// Shrinks each piece to a quarter of its side by averaging blocks of 4 by 4 pixels. The result is
// an Image only if nothing is missing or unknown, Empty if no pixel was covered, and Partial
// otherwise.
TileReply compose(std::span<const TileReply> pieces) {
  ImageData image{tile_size, tile_size, std::vector<std::uint8_t>(pixels * 4, 0)};
  std::vector<std::uint8_t> coverage(pixels, 0);
  // A set, so a name reported by several pieces is kept once.
  std::set<std::string> unknown;
  bool full = true;
  bool covered = false;
  for (std::size_t m = 0; m < std::min<std::size_t>(pieces.size(), 16); ++m) {
    const ImageData* source = nullptr;
    const std::vector<std::uint8_t>* mask = nullptr;
    if (const auto* whole = std::get_if<TileReply::Image>(&pieces[m].value)) {
      source = &whole->image;
    } else if (const auto* partial = std::get_if<TileReply::Partial>(&pieces[m].value)) {
      source = &partial->image;
      mask = &partial->coverage;
      unknown.insert(partial->unknown.begin(), partial->unknown.end());
    } else {
      // An empty piece leaves its square transparent, which rules out a full image.
      full = false;
      continue;
    }
    // Piece 6 lands at left 128, top 64.
    const std::size_t left = 64 * (m % 4);
    const std::size_t top = 64 * (m / 4);
    for (std::size_t y = 0; y < 64; ++y) {
      for (std::size_t x = 0; x < 64; ++x) {
        std::array<unsigned, 3> sum{};
        unsigned n = 0;
        for (std::size_t dy = 0; dy < 4; ++dy) {
          for (std::size_t dx = 0; dx < 4; ++dx) {
            const std::size_t at = (4 * y + dy) * tile_size + 4 * x + dx;
            // Uncovered pixels stay out of the average, or their colour would bleed into the edge
            // of the known area.
            if (mask != nullptr && (*mask)[at] == 0) continue;
            for (std::size_t c = 0; c < 3; ++c) sum[c] += source->rgba[at * 4 + c];
            ++n;
          }
        }
        // A block covered in part still gives an opaque pixel, but the tile as a whole becomes
        // Partial.
        if (n < 16) full = false;
        if (n == 0) continue;
        const std::size_t out = (top + y) * tile_size + left + x;
        // Divides by the covered pixels only, rounding down: 10, 11 and 11 give 32 / 3 = 10.
        for (std::size_t c = 0; c < 3; ++c) image.rgba[out * 4 + c] = static_cast<std::uint8_t>(sum[c] / n);
        image.rgba[out * 4 + 3] = 255;
        coverage[out] = 255;
        covered = true;
      }
    }
  }
  if (!covered) return {TileReply::Empty{}};
  // Unknown names alone make the tile Partial, even when every pixel is covered.
  if (unknown.empty() && full) return {TileReply::Image{std::move(image)}};
  // Takes the first 64 names in sorted order; the minimum keeps the iterator from passing the end
  // of a smaller set.
  std::vector<std::string> names(
      unknown.begin(),
      std::next(unknown.begin(), static_cast<std::ptrdiff_t>(std::min(unknown.size(), unknown_limit))));
  return {TileReply::Partial{std::move(image), std::move(coverage), std::move(names)}};
}

}  // namespace tervane_core::worlds::map
