/*
 * Turns a viewport into tile keys and tracks which tile requests still matter. `visible` is a pure
 * calculation, while the schedule keeps two linked collections: the wanted keys, replaced whole by
 * `update`, and the running requests, whose keys are always a subset of them. A key has to pass
 * through `update` before `begin` will start it, and `accept` closes what `begin` opened.
 */
#include "tervane_core/worlds/map/schedule.hpp"

#include <algorithm>
#include <cmath>
#include <compare>

namespace tervane_core::worlds::map {

namespace {

// NaN and infinity are refused too, since `floor_tile` could not convert them to an integer.
bool within(double coordinate) {
  return std::isfinite(coordinate) && std::abs(coordinate) <= viewport_coordinate_limit;
}

// Rounds down rather than towards zero, so block -1 of a 256-block tile falls in tile -1, not 0.
std::int64_t floor_tile(double block, double size) { return static_cast<std::int64_t>(std::floor(block / size)); }

}  // namespace

// A level quadruples the side: 256, 1,024, 4,096, 16,384, then 65,536 at level 4.
std::int64_t tile_blocks(std::uint8_t level) { return std::int64_t{256} << (2 * level); }

std::vector<TileKey> Viewport::visible(const TileKey& tile) const {
  if (!within(x) || !within(z)) return {};
  if (!std::isfinite(scale) || scale <= 0 || scale > viewport_scale_limit) return {};
  if (width > viewport_pixel_limit || height > viewport_pixel_limit || tile.level > map_top_level) return {};
  const auto size = static_cast<double>(tile_blocks(tile.level));
  const double half_width = scale * width * 0.5;
  const double half_height = scale * height * 0.5;
  // The outer 1 is the margin. At x = 0, scale 1, width 512 and level 0 the edges fall in tiles -1
  // and 1, giving columns -2 to 2.
  const auto c0 = floor_tile(x - half_width, size) - 1;
  const auto c1 = floor_tile(x + half_width, size) + 1;
  const auto r0 = floor_tile(z - half_height, size) - 1;
  const auto r1 = floor_tile(z + half_height, size) + 1;
  // The span is one less than the number of columns, so 64 still allows 65. This also bounds the
  // reservation below to 65 * 65 keys.
  if (c1 - c0 > viewport_span_limit || r1 - r0 > viewport_span_limit) return {};

  struct Placed {
    double distance;
    TileKey key;
  };
  std::vector<Placed> placed;
  placed.reserve(static_cast<std::size_t>((c1 - c0 + 1) * (r1 - r0 + 1)));
  for (auto tx = c0; tx <= c1; ++tx) {
    for (auto tz = r0; tz <= r1; ++tz) {
      // Distances run from tile centre to view centre, measured in tiles and left squared because
      // just their order matters.
      const double dx = static_cast<double>(tx) + 0.5 - x / size;
      const double dz = static_cast<double>(tz) + 0.5 - z / size;
      auto key = tile;
      // The narrowing cannot overflow: the limits above keep tile numbers below 200,000 in size
      // even at level 0.
      key.x = static_cast<std::int32_t>(tx);
      key.z = static_cast<std::int32_t>(tz);
      placed.push_back({dx * dx + dz * dz, std::move(key)});
    }
  }
  // Equal distances are common around a centred view, so column and then row decide and the order
  // stays the same from run to run.
  std::ranges::stable_sort(placed, [](const Placed& a, const Placed& b) {
    if (const auto order = std::strong_order(a.distance, b.distance); order != 0) return order < 0;
    return std::tie(a.key.x, a.key.z) < std::tie(b.key.x, b.key.z);
  });
  std::vector<TileKey> keys;
  keys.reserve(placed.size());
  for (auto& entry : placed) keys.push_back(std::move(entry.key));
  return keys;
}

MapSchedule::~MapSchedule() {
  for (auto& [key, request] : in_flight_) request.token.cancel();
}

// The generation advances even when the keys are unchanged, and duplicate keys collapse in the
// set.
std::uint64_t MapSchedule::update(const std::vector<TileKey>& keys) {
  ++generation_;
  wanted_ = std::set<TileKey>(keys.begin(), keys.end());
  for (auto it = in_flight_.begin(); it != in_flight_.end();) {
    // A request that stays keeps the generation it began with, so its answer is still accepted
    // after later updates.
    if (wanted_.contains(it->first)) {
      ++it;
      continue;
    }
    it->second.token.cancel();
    it = in_flight_.erase(it);
  }
  return generation_;
}

std::optional<MapSchedule::Started> MapSchedule::begin(const TileKey& key) {
  if (!wanted_.contains(key) || in_flight_.contains(key)) return std::nullopt;
  CancellationToken token;
  // The stored token and the returned one share their cancelled state, which is how `update` and
  // the destructor reach the caller's request.
  in_flight_.emplace(key, Request{generation_, token});
  return Started{generation_, token};
}

bool MapSchedule::accept(std::uint64_t generation, const TileKey& key) {
  if (!wanted_.contains(key)) return false;
  const auto it = in_flight_.find(key);
  // Comparing generations turns away a late answer from a cancelled request when the same tile was
  // started again after a later `update`.
  if (it == in_flight_.end() || it->second.generation != generation) return false;
  in_flight_.erase(it);
  return true;
}

}  // namespace tervane_core::worlds::map
