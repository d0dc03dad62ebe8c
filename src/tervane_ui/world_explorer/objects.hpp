// The map's store of overlay objects: which overlay cells of 4,096 x 4,096 blocks the view
// wants, which are asked for, answered or failed, and the objects that lie in view. It sends
// nothing itself: `next` hands out requests, the view sends them and feeds the answers back
// through `accept` and `store`.
//
//   Objects store(initial_layers());
//   store.overlays = offered;                  // from the back end
//   store.update(world, area, scale);          // the cells in view, nearest first
//   for (auto& d : store.next(world)) send(d);
//   if (store.accept(generation, key)) store.store(key, answer);
//
// UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tervane_core/worlds/map/schedule.hpp"
#include "tervane_plugin_api/map.hpp"
#include "tervane_ui/world_explorer/object_key.hpp"

namespace tervane_ui::world_explorer {

inline constexpr std::int32_t object_cell_blocks = 4096;
inline constexpr std::size_t objects_in_flight = 4;
inline constexpr std::size_t stored_cell_limit = 512;
inline constexpr std::uint32_t default_largest_scale = 16;
// Cells a side the view may want; a wider area keeps the ones around its centre.
inline constexpr std::int32_t wanted_cells_a_side = 64;

// A rectangle in blocks, bounds inclusive where a test says so.
struct BlockArea {
  double min_x = 0;
  double min_z = 0;
  double max_x = 0;
  double max_z = 0;
};

// One objects request handed out by `next`.
struct Dispatch {
  tervane_plugin_api::map::OverlayRequest request;
  ObjectKey key;
  std::string plugin;
  tervane_core::worlds::map::CancellationToken token;
  std::uint64_t generation = 0;
};

class Objects {
 public:
  struct Pending {
    std::uint64_t generation = 0;
    tervane_core::worlds::map::CancellationToken token;
  };

  explicit Objects(const std::set<std::string>& enabled = {}) : layers(enabled) {}

  // Recomputes the wanted cells for the view and cancels what is no longer wanted.
  void update(const tervane_plugin_api::map::WorldContext& world, const BlockArea& area, double scale);
  // Starts the next requests, nearest cells first, at most four in flight.
  std::vector<Dispatch> next(const tervane_plugin_api::map::WorldContext& world);
  // Whether an answer is current; a current one's pending entry is removed.
  bool accept(std::uint64_t generation, const ObjectKey& key);
  void store(const ObjectKey& key, std::vector<tervane_plugin_api::map::MapObject> objects);
  // Records that a request failed; the key is not asked for again until the failure is cleared.
  void fail(const ObjectKey& key, std::string message);
  // The objects touching `area` in drawing order (later ones on top), each listed once.
  std::vector<const tervane_plugin_api::map::MapObject*> visible(const BlockArea& area) const;
  bool failed_with(std::string_view message) const;
  // Whether the object an annotation was made from is known to be gone; false when unsure.
  bool link_missing(std::string_view source, std::string_view raw_id) const;
  // Forgets every object, failure and request; the overlays and the layers stay.
  void clear();

  std::vector<std::pair<std::string, tervane_plugin_api::map::OverlayInfo>> overlays;
  std::deque<ObjectKey> recent;
  std::vector<ObjectKey> wanted;
  std::set<std::string> layers;
  std::map<ObjectKey, std::vector<tervane_plugin_api::map::MapObject>> stored;
  std::map<ObjectKey, std::string> failed;
  std::map<ObjectKey, Pending> pending;
  std::uint64_t generation = 0;

 private:
  // The wanted cells' objects in walk order, each with the index of the first object of the same
  // (source, id), and the walk order sorted stably by drawing order; rebuilt when `wanted` or
  // `stored` changed through the methods above.
  struct Merged {
    std::vector<const tervane_plugin_api::map::MapObject*> walk;
    std::vector<std::uint32_t> first;
    std::vector<std::uint32_t> drawn;
  };
  void evict();
  const Merged& merged() const;

  std::map<ObjectKey, std::vector<std::uint64_t>> hashes_;  // per stored cell, its objects' (source, id)
  std::uint64_t version_ = 0;
  mutable std::uint64_t merged_version_ = ~std::uint64_t{0};
  mutable Merged merged_;
  mutable std::uint64_t shown_version_ = ~std::uint64_t{0};
  mutable BlockArea shown_area_;
  mutable std::vector<const tervane_plugin_api::map::MapObject*> shown_;
};

}  // namespace tervane_ui::world_explorer
