/*
 * Turns the view's area into a list of wanted overlay cells, hands out requests for those not yet
 * answered, and lists the stored objects that touch an area. update sets `wanted` and
 * `generation`, next fills `pending`, and an answer passes accept before store or fail records it.
 * merged joins the wanted cells' objects into one ranked list, and visible filters that by area.
 * Both keep their last result under version_, so a change to `wanted` or `stored` has to raise
 * version_, or they go on returning pointers to objects that may be gone.
 */
#include "tervane_ui/world_explorer/objects.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <variant>

namespace tervane_ui::world_explorer {

namespace objects_detail {

using tervane_plugin_api::map::MapObject;
using tervane_plugin_api::map::MapObjectKind;
using tervane_plugin_api::map::MapPoint;

// Cells past the world border (±30,000,000 blocks) hold nothing; clamping keeps the cell numbers
// and the loops small for any finite area.
constexpr double cell_bound = 8192;

// The floor puts negative blocks in the right cell: -1 gives -1, and 4096 gives 1. The clamp works
// on the double, so a huge coordinate cannot overflow a later integer cast.
double cell_of(double blocks) { return std::clamp(std::floor(blocks / object_cell_blocks), -cell_bound, cell_bound); }

// Point bounds are inclusive. A route is tested by the bounding box of each segment, so a diagonal
// one may count although its line misses the area, and a route of fewer than two points has no
// segment and never counts. Cells always count; a kind not handled here does not.
bool touches(const MapObject& object, const BlockArea& area) {
  if (const auto* point = std::get_if<MapObjectKind::Point>(&object.kind.value)) {
    const auto& p = point->position;
    return area.min_x <= p.x && p.x <= area.max_x && area.min_z <= p.z && p.z <= area.max_z;
  }
  if (const auto* route = std::get_if<MapObjectKind::Route>(&object.kind.value)) {
    const auto& points = route->points;
    for (std::size_t i = 1; i < points.size(); ++i) {
      const MapPoint& a = points[i - 1];
      const MapPoint& b = points[i];
      if (std::min(a.x, b.x) <= area.max_x && std::min(a.z, b.z) <= area.max_z && std::max(a.x, b.x) >= area.min_x &&
          std::max(a.z, b.z) >= area.min_z) {
        return true;
      }
    }
    return false;
  }
  return std::holds_alternative<MapObjectKind::Cells>(object.kind.value);
}

// Mixes the source into the id's hash. Equal hashes do not prove equal objects, so merged compares
// the strings as well.
std::uint64_t identity_hash(const MapObject& object) {
  const std::uint64_t h = std::hash<std::string_view>{}(object.id);
  return h ^ (std::hash<std::string_view>{}(object.source) + 0x9e3779b97f4a7c15ULL + (h << 6U) + (h >> 2U));
}

std::vector<std::uint64_t> identity_hashes(const std::vector<MapObject>& objects) {
  std::vector<std::uint64_t> out;
  out.reserve(objects.size());
  for (const auto& object : objects) out.push_back(identity_hash(object));
  return out;
}

}  // namespace objects_detail

void Objects::update(const tervane_plugin_api::map::WorldContext& world, const BlockArea& area, double scale) {
  using objects_detail::cell_of;
  // A pending request keeps the number it was sent with, so a pan does not void an answer whose
  // cell stays wanted. A cell that left and came back is asked for under a higher number, and the
  // first request's late answer no longer matches.
  ++generation;
  std::vector<ObjectKey> keys;
  const bool finite =
      std::isfinite(area.min_x) && std::isfinite(area.min_z) && std::isfinite(area.max_x) && std::isfinite(area.max_z);
  const double cx = (area.min_x + area.max_x) / 2;
  const double cz = (area.min_z + area.max_z) / 2;
  if (finite) {
    double x0 = cell_of(area.min_x);
    double x1 = cell_of(area.max_x);
    double z0 = cell_of(area.min_z);
    double z1 = cell_of(area.max_z);
    const double half = wanted_cells_a_side / 2.0;
    // With cells 0 to 99 and the centre in cell 50, x0 becomes 18 and x1 becomes 81: exactly 64
    // cells.
    if (x1 - x0 + 1 > wanted_cells_a_side) {
      x0 = std::max(x0, cell_of(cx) - half);
      x1 = std::min(x1, cell_of(cx) + half - 1);
    }
    if (z1 - z0 + 1 > wanted_cells_a_side) {
      z0 = std::max(z0, cell_of(cz) - half);
      z1 = std::min(z1, cell_of(cz) + half - 1);
    }
    for (const auto& [plugin, info] : overlays) {
      if (!layers.contains(info.id)) continue;
      if (!(scale <= static_cast<double>(info.largest_scale.value_or(default_largest_scale)))) continue;
      for (auto x = static_cast<std::int32_t>(x0); x <= static_cast<std::int32_t>(x1); ++x) {
        for (auto z = static_cast<std::int32_t>(z0); z <= static_cast<std::int32_t>(z1); ++z) {
          keys.push_back(ObjectKey{.overlay = info.id, .world = world.world, .dimension = world.dimension, .x = x, .z = z});
        }
      }
    }
    const auto distance = [&](const ObjectKey& key) {
      const double dx = static_cast<double>(key.x) * object_cell_blocks + object_cell_blocks / 2.0 - cx;
      const double dz = static_cast<double>(key.z) * object_cell_blocks + object_cell_blocks / 2.0 - cz;
      return dx * dx + dz * dz;
    };
    std::ranges::stable_sort(keys, [&](const ObjectKey& a, const ObjectKey& b) {
      // strong_order gives doubles the total order a sort needs; cells equally far from the centre
      // fall back to the key's order, so the same view gives the same list.
      const auto order = std::strong_order(distance(a), distance(b));
      return order != 0 ? order < 0 : a < b;
    });
  }
  const std::set<ObjectKey> keep(keys.begin(), keys.end());
  for (auto it = pending.begin(); it != pending.end();) {
    if (keep.contains(it->first)) {
      ++it;
      continue;
    }
    // The request handed out shares this token's state, so it has to be cancelled before the entry
    // is erased.
    it->second.token.cancel();
    it = pending.erase(it);
  }
  // A pan within the same cells keeps the merged list of their objects.
  if (keys != wanted) {
    // The comparison covers the order too, so a move of the centre that merely reorders the cells
    // also counts as a change.
    wanted = std::move(keys);
    ++version_;
  }
}

std::vector<Dispatch> Objects::next(const tervane_plugin_api::map::WorldContext& world) {
  std::vector<Dispatch> out;
  const auto walk = wanted;
  for (const auto& key : walk) {
    if (pending.size() >= objects_in_flight) break;
    if (stored.contains(key) || failed.contains(key) || pending.contains(key)) continue;
    const auto offered = std::ranges::find_if(overlays, [&](const auto& entry) { return entry.second.id == key.overlay; });
    if (offered == overlays.end()) continue;
    tervane_core::worlds::map::CancellationToken token;
    // Entered at once, so a key that stands twice in `wanted` is sent once; two plug-ins offering
    // the same overlay id cause that.
    pending.insert_or_assign(key, Pending{.generation = generation, .token = token});
    const double min_x = static_cast<double>(key.x) * object_cell_blocks;
    const double min_z = static_cast<double>(key.z) * object_cell_blocks;
    out.push_back(Dispatch{.request = {.context = world,
                                       .layer = key.overlay,
                                       .min_x = min_x,
                                       .min_z = min_z,
                                       .max_x = min_x + object_cell_blocks,
                                       .max_z = min_z + object_cell_blocks,
                                       .flag = false},
                           .key = key,
                           .plugin = offered->first,
                           .token = std::move(token),
                           .generation = generation});
  }
  return out;
}

bool Objects::accept(std::uint64_t answer_generation, const ObjectKey& key) {
  const auto found = pending.find(key);
  if (found == pending.end() || found->second.generation != answer_generation) return false;
  // Removing the entry frees a slot for next even when the cell is no longer wanted and the answer
  // is turned down.
  pending.erase(found);
  return std::ranges::find(wanted, key) != wanted.end();
}

void Objects::store(const ObjectKey& key, std::vector<tervane_plugin_api::map::MapObject> objects) {
  failed.erase(key);
  const bool fresh = !stored.contains(key);
  hashes_.insert_or_assign(key, objects_detail::identity_hashes(objects));
  stored.insert_or_assign(key, std::move(objects));
  // A cell stored again keeps its old place, so `recent` is ordered by first arrival, not by last
  // use.
  if (fresh) recent.push_back(key);
  evict();
  ++version_;
}

// Leaves `pending` alone, so accept has to run first or the request goes on holding a slot.
// version_ stays as it is because the stored objects do not change.
void Objects::fail(const ObjectKey& key, std::string message) { failed.insert_or_assign(key, std::move(message)); }

void Objects::evict() {
  if (recent.size() <= stored_cell_limit) return;
  const std::set<ObjectKey> in_view(wanted.begin(), wanted.end());
  while (recent.size() > stored_cell_limit) {
    const auto gone = std::ranges::find_if(recent, [&](const ObjectKey& key) { return !in_view.contains(key); });
    // When all remaining cells are wanted the store stays above the limit, since next would ask
    // again for a dropped one.
    if (gone == recent.end()) return;
    stored.erase(*gone);
    hashes_.erase(*gone);
    recent.erase(gone);
  }
}

const Objects::Merged& Objects::merged() const {
  if (merged_version_ == version_) return merged_;
  merged_.walk.clear();
  std::size_t total = 0;
  for (const auto& key : wanted) {
    if (const auto found = stored.find(key); found != stored.end()) total += found->second.size();
  }
  merged_.walk.reserve(total);
  // The objects' hashes were taken when their cell was stored.
  std::vector<std::uint64_t> hashes;
  hashes.reserve(total);
  for (const auto& key : wanted) {
    const auto found = stored.find(key);
    if (found == stored.end()) continue;
    const auto known = hashes_.find(key);
    // `stored` is public and can change without the hashes; if the counts differ, the hashes are
    // computed afresh.
    const bool fresh = known != hashes_.end() && known->second.size() == found->second.size();
    for (std::size_t i = 0; i < found->second.size(); ++i) {
      const auto& object = found->second[i];
      merged_.walk.push_back(&object);
      hashes.push_back(fresh ? known->second[i] : objects_detail::identity_hash(object));
    }
  }
  const auto count = static_cast<std::uint32_t>(merged_.walk.size());
  // The first object of each (source, id) through an open-addressed table of indices: this runs
  // on every pan that changes the cells, over thousands of objects.
  std::size_t capacity = 16;
  while (capacity < static_cast<std::size_t>(count) * 2) capacity *= 2;
  constexpr std::uint32_t empty = ~std::uint32_t{0};
  // The capacity is a power of two, so a mask replaces the modulo, and at least twice the count,
  // so a probe always meets an empty slot: 100 objects get 256.
  std::vector<std::uint32_t> buckets(capacity, empty);
  merged_.first.resize(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const auto* object = merged_.walk[i];
    std::size_t at = hashes[i] & (capacity - 1);
    merged_.first[i] = i;
    while (buckets[at] != empty) {
      const auto j = buckets[at];
      const auto* other = merged_.walk[j];
      if (hashes[j] == hashes[i] && other->id == object->id && other->source == object->source) {
        merged_.first[i] = j;
        break;
      }
      at = (at + 1) & (capacity - 1);
    }
    // Just first copies enter the table, so a match yields the earliest index; without a match,
    // `at` is the empty slot where the probe stopped.
    if (merged_.first[i] == i) buckets[at] = i;
  }
  // Drawing order, ties in walk order: the order's bits above the index, sorted as numbers.
  std::vector<std::uint64_t> ranked(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    // Adding 2^31 makes signed orders sort correctly as unsigned: -1 becomes 0x7fffffff, just
    // below 0 at 0x80000000.
    const auto order = static_cast<std::uint32_t>(static_cast<std::int64_t>(merged_.walk[i]->order) + 0x80000000LL);
    ranked[i] = (std::uint64_t{order} << 32U) | i;
  }
  std::ranges::sort(ranked);
  merged_.drawn.resize(count);
  for (std::uint32_t i = 0; i < count; ++i) merged_.drawn[i] = static_cast<std::uint32_t>(ranked[i]);
  merged_version_ = version_;
  return merged_;
}

std::vector<const tervane_plugin_api::map::MapObject*> Objects::visible(const BlockArea& area) const {
  // A frame asks twice for the same area, for its sprites and for its routes.
  if (shown_version_ == version_ && shown_area_.min_x == area.min_x && shown_area_.min_z == area.min_z &&
      shown_area_.max_x == area.max_x && shown_area_.max_z == area.max_z) {
    return shown_;
  }
  const auto& all = merged();
  const auto count = all.walk.size();
  // An object on a cell border comes from both cells: only its first copy in view is kept.
  std::vector<std::uint8_t> kept(count, 0);
  std::vector<std::uint8_t> taken(count, 0);
  std::size_t shown = 0;
  for (std::size_t i = 0; i < count; ++i) {
    // Copies share the slot of their first index. A copy outside the area does not claim it, so a
    // later copy that does touch the area is still shown.
    if (taken[all.first[i]] != 0 || !objects_detail::touches(*all.walk[i], area)) continue;
    taken[all.first[i]] = 1;
    kept[i] = 1;
    ++shown;
  }
  std::vector<const tervane_plugin_api::map::MapObject*> out;
  out.reserve(shown);
  for (const auto i : all.drawn) {
    if (kept[i] != 0) out.push_back(all.walk[i]);
  }
  shown_version_ = version_;
  shown_area_ = area;
  // The pointers lead into `stored` and hold until their cell is stored again, evicted or cleared.
  shown_ = out;
  return out;
}

bool Objects::failed_with(std::string_view message) const {
  return std::ranges::any_of(failed, [&](const auto& entry) { return entry.second == message; });
}

bool Objects::link_missing(std::string_view source, std::string_view raw_id) const {
  std::set<std::string_view> offered;
  for (const auto& [plugin, info] : overlays) {
    if (plugin == source) offered.insert(info.id);
  }
  // A source that offers no overlay cannot supply the object. Below, a layer that is off or a cell
  // not yet answered leaves the matter open and gives false.
  if (offered.empty()) return true;
  std::erase_if(offered, [&](std::string_view id) { return !layers.contains(std::string(id)); });
  if (offered.empty()) return false;
  std::vector<const ObjectKey*> keys;
  for (const auto& key : wanted) {
    if (offered.contains(key.overlay)) keys.push_back(&key);
  }
  if (keys.empty()) return false;
  for (const auto* key : keys) {
    if (pending.contains(*key) || failed.contains(*key) || !stored.contains(*key)) return false;
  }
  for (const auto* key : keys) {
    const auto& list = stored.at(*key);
    if (std::ranges::any_of(list, [&](const auto& object) { return object.raw_id == raw_id; })) return false;
  }
  return true;
}

void Objects::clear() {
  ++generation;
  for (auto& [key, entry] : pending) entry.token.cancel();
  pending.clear();
  stored.clear();
  hashes_.clear();
  recent.clear();
  failed.clear();
  wanted.clear();
  // Both cached lists hold pointers into the emptied `stored`; the new version makes them be
  // rebuilt before use.
  ++version_;
}

}  // namespace tervane_ui::world_explorer
