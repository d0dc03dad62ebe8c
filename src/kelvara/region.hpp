#pragma once
// A region: one named box of the world as a dense grid of palette indices, with its palette, its
// block entities and its entities. Every position is a world position. Cells run x fastest, then
// z, then y: the cell of (x, y, z) is (x - position.x) + (z - position.z) * size.x
// + (y - position.y) * size.x * size.z.
//
// A cell is air exactly when it holds `air_index`, the first palette entry named "minecraft:air"
// (or `kNone` when the palette has none; such cells name no entry and read as air). Fields are
// public; operations keep `palette_index`, `air_index`, `non_air_count` and `tight_bounds` in step.
//
//   auto region = Region::try_new("Main", {0, 0, 0}, {16, 16, 16});
//   region->set_block(1, 2, 3, BlockState("minecraft:stone"));  // grows the box when outside
//   Region compact = region->to_compact();                      // cropped to its content

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kelvara/block_entity_store.hpp"
#include "kelvara/block_state.hpp"
#include "kelvara/bounding_box.hpp"
#include "kelvara/entity.hpp"

namespace kelvara::region {

// The block a new or emptied cell holds.
inline constexpr std::string_view kAir = "minecraft:air";

using block_entity::generic::BlockEntity;
using block_state::BlockState;
using bounding_box::BoundingBox;
using bounding_box::IVec3;

class Region {
 public:
  static constexpr std::uint64_t kNone = UINT64_MAX;

  // A region of air (palette [air]) over the box from `position` and `size` (a negative size
  // reaches below the position). Fails with the box's overflow text, "Region {} dimension {}
  // exceeds i32 limits", "Region volume exceeds addressable memory" or "Cannot allocate region
  // with {} blocks: {}".
  static std::expected<Region, std::string> try_new(std::string name, IVec3 position, IVec3 size);

  // Writes `block`, growing the box first when the position lies outside. Answers false only when
  // the grown box cannot be made (beyond the 32-bit range or out of memory); nothing changes then.
  bool set_block(std::int32_t x, std::int32_t y, std::int32_t z, const BlockState& block);
  // Writes a palette index (grown like `set_block`), keeping the count and the tight bounds.
  bool set_block_index(std::int32_t x, std::int32_t y, std::int32_t z, std::uint64_t value);
  std::vector<BlockState> get_palette() const { return palette; }
  std::uint64_t get_or_insert_in_palette(const BlockState& block);
  // The first property-less entry named `name`, appended when there is none.
  std::uint64_t get_or_insert_palette_by_name(std::string_view name);
  const BlockEntity* get_block_entity(IVec3 position) const { return block_entities.get(position); }
  std::optional<BlockEntity> remove_block_entity(IVec3 position) { return block_entities.remove(position); }
  // The Litematica packing: values of max(2, ceil(log2(palette size))) bits from the low bit of
  // word 0 upward. The caller checks that `words` holds enough bits for every cell.
  std::vector<std::uint64_t> unpack_block_states(std::span<const std::int64_t> words) const;
  void rebuild_palette_index();
  void rebuild_tight_bounds();
  // Sets `air_index` from the palette and recounts `non_air_count`.
  void recount_air();
  // Tight bounds, block-entity positions and floored entity positions together; none when the
  // region holds none of them.
  std::optional<BoundingBox> get_content_bounds() const;

  // Growth, merging and compaction (region_reshape.cpp).
  // Grows the box to hold the position with a margin (64 cells, half the extent, or 128 cells per
  // side by current volume). False when that box cannot be made; the region is then unchanged.
  bool expand_to_fit(std::int32_t x, std::int32_t y, std::int32_t z);
  // Re-lays the cells onto `box`, which contains the current box; new cells are air.
  bool expand_to_bounding_box(const BoundingBox& box);
  // Lays `other`'s non-air cells, block entities and entities over this region inside the union
  // of both boxes. False when the union cannot be made; the region is then unchanged.
  bool merge(const Region& other);
  // As `merge`, and `other`'s air inside its tight bounds clears this region's cells too.
  bool merge_with_precedence(const Region& other);
  // A copy cropped to the content bounds, cells copied layer by layer in parallel.
  Region to_compact() const;

  std::uint64_t cell_index(std::int32_t x, std::int32_t y, std::int32_t z) const {
    return static_cast<std::uint64_t>(std::int64_t{x} - position.x) +
           static_cast<std::uint64_t>(std::int64_t{z} - position.z) * size_x_ +
           static_cast<std::uint64_t>(std::int64_t{y} - position.y) * layer_size_;
  }
  IVec3 cell_position(std::uint64_t i) const {
    return {static_cast<std::int32_t>(position.x + static_cast<std::int64_t>(i % size_x_)),
            static_cast<std::int32_t>(position.y + static_cast<std::int64_t>(i / layer_size_)),
            static_cast<std::int32_t>(position.z + static_cast<std::int64_t>((i / size_x_) % size_z_))};
  }
  std::uint64_t layer_size() const { return layer_size_; }
  std::uint64_t volume() const { return blocks.size(); }
  // The palette entry a cell names, or null for air without an entry and out-of-range values.
  const BlockState* block_at_cell(std::uint64_t i) const {
    return blocks[i] < palette.size() ? &palette[blocks[i]] : nullptr;
  }

  std::string name;
  IVec3 position;
  IVec3 size;
  BoundingBox bounding_box;
  std::vector<std::uint64_t> blocks;
  std::vector<BlockState> palette;
  std::unordered_map<BlockState, std::uint64_t, block_state::BlockStateHash> palette_index;
  std::uint64_t air_index = kNone;
  std::uint64_t non_air_count = 0;
  std::optional<BoundingBox> tight_bounds;
  block_entity_store::BlockEntityStore block_entities;
  std::vector<entity::Entity> entities;

 private:
  // Sets position, size, box and the cached factors from `box`.
  void set_box(const BoundingBox& box);
  void widen_tight_bounds(std::int32_t x, std::int32_t y, std::int32_t z);

  std::uint64_t size_x_ = 1;
  std::uint64_t size_z_ = 1;
  std::uint64_t layer_size_ = 1;
};

// The index of the first entry named "minecraft:air", or `Region::kNone`.
std::uint64_t find_air_index(const std::vector<BlockState>& palette);
// Bits per packed value for a palette of `length` entries: max(2, ceil(log2(length))).
unsigned bits_per_value(std::uint64_t length);

}  // namespace kelvara::region
