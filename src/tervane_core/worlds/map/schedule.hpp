// Which tiles the map view asks for, and which answers it may still use. The view turns its
// viewport into keys nearest the centre first, hands them to the schedule on every change (which
// cancels requests whose tiles left the view), starts a request for each key `begin` allows and
// uses an answer only when `accept` takes it. Both live on the view's thread and do no I/O.
//
//   auto keys = viewport.visible(template_key);
//   schedule.update(keys);
//   for (const auto& key : keys)
//     if (auto started = schedule.begin(key)) send(key, started->generation, started->token);
//   ... on an answer: if (schedule.accept(generation, key)) show(answer);
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "tervane_plugin_api/map.hpp"
#include "tervane_transfer/cancel.hpp"

namespace tervane_core::worlds::map {

using tervane_plugin_api::map::TileKey;
using tervane_transfer::CancellationToken;

inline constexpr double viewport_coordinate_limit = 30'000'000;
inline constexpr double viewport_scale_limit = 4'096;
inline constexpr std::uint32_t viewport_pixel_limit = 8'192;
inline constexpr std::uint8_t map_top_level = 4;
inline constexpr std::int64_t viewport_span_limit = 64;

struct Viewport {
  double x = 0;  // block at the centre
  double z = 0;
  double scale = 1;  // blocks per screen pixel
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  // Copies of `tile` covering the view with one tile of margin, nearest the centre first; none
  // for a view out of bounds or one that would need more than 65 tiles on an axis.
  std::vector<TileKey> visible(const TileKey& tile) const;
};

// Blocks a side of a tile of the level (0 to 4).
std::int64_t tile_blocks(std::uint8_t level);

class MapSchedule {
 public:
  struct Started {
    std::uint64_t generation = 0;
    CancellationToken token;
  };

  MapSchedule() = default;
  MapSchedule(const MapSchedule&) = delete;
  MapSchedule& operator=(const MapSchedule&) = delete;
  // Cancels every request still in flight.
  ~MapSchedule();

  // Makes `keys` the wanted set and cancels the requests no longer wanted; the new generation.
  std::uint64_t update(const std::vector<TileKey>& keys);
  // A new request for a wanted key that has none running.
  std::optional<Started> begin(const TileKey& key);
  // Whether the answer of the request started in `generation` is the one still wanted; a taken
  // answer ends its request.
  bool accept(std::uint64_t generation, const TileKey& key);

  std::uint64_t generation() const { return generation_; }
  std::size_t in_flight() const { return in_flight_.size(); }

 private:
  struct Request {
    std::uint64_t generation = 0;
    CancellationToken token;
  };
  std::uint64_t generation_ = 0;
  std::set<TileKey> wanted_;
  std::map<TileKey, Request> in_flight_;
};

}  // namespace tervane_core::worlds::map
