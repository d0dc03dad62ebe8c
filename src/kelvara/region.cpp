/*
 * Stores a box of blocks as palette indexes, one per cell, and keeps the figures derived from them
 * up to date. `try_new` builds a region full of air; `set_block` turns a state into a palette
 * index and passes it to `set_block_index`, which grows the box if needed and adjusts the non-air
 * count and tight bounds. These figures rest on `air_index`, so code that changes `blocks` or
 * `palette` directly has to follow with the rebuild and recount methods.
 */
#include "kelvara/region.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <new>

namespace kelvara::region {
namespace {

// Rounds down rather than toward zero, so -0.5 lands in block -1. NaN gives 0, and values beyond
// the range are clamped first, because casting them would be undefined.
std::int32_t floor_to_i32(double v) {
  if (std::isnan(v)) return 0;
  const double f = std::floor(v);
  if (f <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  if (f >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(f);
}

// Empty bounds become the single point; otherwise the box grows just enough to include it.
void widen(std::optional<BoundingBox>& bounds, IVec3 p) {
  BoundingBox point{p, p};
  bounds = bounds ? BoundingBox::union_of(*bounds, point) : point;
}

}  // namespace

std::uint64_t find_air_index(const std::vector<BlockState>& palette) {
  for (std::size_t i = 0; i < palette.size(); ++i) {
    if (palette[i].name == kAir) return i;
  }
  return Region::kNone;
}

// The width holds the highest index, `length - 1`, with a minimum of 2 bits: 4 entries need 2
// bits, 5 need 3, and 17 need 5. The early return also keeps an empty palette from wrapping below
// zero.
unsigned bits_per_value(std::uint64_t length) {
  if (length <= 2) return 2;
  return std::max(2u, static_cast<unsigned>(std::bit_width(length - 1)));
}

std::expected<Region, std::string> Region::try_new(std::string name, IVec3 position, IVec3 size) {
  auto box = BoundingBox::try_from_position_and_size(position, size);
  if (!box) return std::unexpected(box.error());
  const std::int64_t extents[] = {box->extent_x(), box->extent_y(), box->extent_z()};
  const char* axes[] = {"X", "Y", "Z"};
  // `set_box` narrows the extents to 32 bits, so oversized ones are refused here.
  for (int i = 0; i < 3; ++i) {
    if (extents[i] > std::numeric_limits<std::int32_t>::max()) {
      return std::unexpected("Region " + std::string(axes[i]) + " dimension " + std::to_string(extents[i]) +
                             " exceeds i32 limits");
    }
  }
  std::uint64_t cells = 0;
  // Two extents below 2^31 always fit in 64 bits when multiplied, but the third factor can
  // overflow.
  if (__builtin_mul_overflow(static_cast<std::uint64_t>(extents[0]), static_cast<std::uint64_t>(extents[1]), &cells) ||
      __builtin_mul_overflow(cells, static_cast<std::uint64_t>(extents[2]), &cells)) {
    return std::unexpected(std::string("Region volume exceeds addressable memory"));
  }
  Region region;
  try {
    // Zero is the index of the air entry added to the palette below, so the new region starts out
    // as all air.
    region.blocks.assign(static_cast<std::size_t>(cells), 0);
  } catch (const std::exception& e) {
    return std::unexpected("Cannot allocate region with " + std::to_string(cells) + " blocks: " + e.what());
  }
  region.name = std::move(name);
  region.palette.emplace_back(std::string(kAir));
  region.palette_index.emplace(region.palette.front(), 0);
  region.set_box(*box);
  region.air_index = find_air_index(region.palette);
  return region;
}

// Sets the box and everything computed from it, including the row and layer sizes. It leaves
// `blocks` alone, so the cells must be laid out to match by the caller.
void Region::set_box(const BoundingBox& box) {
  bounding_box = box;
  position = box.min;
  size = {static_cast<std::int32_t>(box.extent_x()), static_cast<std::int32_t>(box.extent_y()),
          static_cast<std::int32_t>(box.extent_z())};
  size_x_ = static_cast<std::uint64_t>(size.x);
  size_z_ = static_cast<std::uint64_t>(size.z);
  layer_size_ = size_x_ * size_z_;
}

void Region::widen_tight_bounds(std::int32_t x, std::int32_t y, std::int32_t z) { widen(tight_bounds, {x, y, z}); }

bool Region::set_block(std::int32_t x, std::int32_t y, std::int32_t z, const BlockState& block) {
  // Growing comes before the palette lookup, so a failed expansion adds no palette entry.
  if (!bounding_box.contains(x, y, z) && !expand_to_fit(x, y, z)) return false;
  return set_block_index(x, y, z, get_or_insert_in_palette(block));
}

bool Region::set_block_index(std::int32_t x, std::int32_t y, std::int32_t z, std::uint64_t value) {
  if (!bounding_box.contains(x, y, z) && !expand_to_fit(x, y, z)) return false;
  std::uint64_t& cell = blocks[cell_index(x, y, z)];
  const std::uint64_t old = cell;
  cell = value;
  const bool was_air = old == air_index;
  const bool is_air = value == air_index;
  if (was_air && is_air) return true;
  if (was_air) {
    ++non_air_count;
    widen_tight_bounds(x, y, z);
  } else if (!is_air) {
    // One solid block replaces another, so the count stays as it is.
    widen_tight_bounds(x, y, z);
  } else {
    --non_air_count;
    if (non_air_count == 0) {
      tight_bounds.reset();
    } else if (tight_bounds) {
      const BoundingBox& t = *tight_bounds;
      // Clearing a cell can shrink the bounds only if it lay on one of their faces; the full
      // rescan is skipped for cells inside.
      if (x == t.min.x || x == t.max.x || y == t.min.y || y == t.max.y || z == t.min.z || z == t.max.z) {
        rebuild_tight_bounds();
      }
    }
  }
  return true;
}

std::uint64_t Region::get_or_insert_in_palette(const BlockState& block) {
  if (!palette_index.empty()) {
    auto found = palette_index.find(block);
    if (found != palette_index.end()) return found->second;
  }
  const std::uint64_t index = palette.size();
  palette.push_back(block);
  palette_index.insert_or_assign(block, index);
  return index;
}

// Matches only an entry without properties; a state of the same name that has properties is passed
// over and a plain one appended.
std::uint64_t Region::get_or_insert_palette_by_name(std::string_view name) {
  for (std::size_t i = 0; i < palette.size(); ++i) {
    if (palette[i].name == name && palette[i].properties.empty()) return i;
  }
  const std::uint64_t index = palette.size();
  palette.emplace_back(std::string(name));
  palette_index.insert_or_assign(palette.back(), index);
  return index;
}

// Values lie back to back from the lowest bit up and may straddle two words. At width 5, value 12
// starts at bit 60: four bits come from the first word and one from the next.
std::vector<std::uint64_t> Region::unpack_block_states(std::span<const std::int64_t> words) const {
  const std::uint64_t count = volume();
  const unsigned width = bits_per_value(palette.size());
  const std::uint64_t mask = (std::uint64_t{1} << width) - 1;
  std::vector<std::uint64_t> values(static_cast<std::size_t>(count));
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t bit = i * width;
    const std::uint64_t word = bit / 64;
    const unsigned offset = static_cast<unsigned>(bit % 64);
    std::uint64_t value = static_cast<std::uint64_t>(words[word]) >> offset;
    // The shift stays below 64: at offset 0 a value fits in its word and this branch is not taken.
    if (offset + width > 64) value |= static_cast<std::uint64_t>(words[word + 1]) << (64 - offset);
    values[i] = value & mask;
  }
  return values;
}

void Region::rebuild_palette_index() {
  palette_index.clear();
  palette_index.reserve(palette.size());
  for (std::size_t i = 0; i < palette.size(); ++i) palette_index.insert_or_assign(palette[i], i);
}

void Region::rebuild_tight_bounds() {
  tight_bounds.reset();
  // Row by row, so each row widens the bounds at most twice (its first and last non-air cell).
  const std::uint64_t rows = size_z_ * static_cast<std::uint64_t>(size.y);
  for (std::uint64_t row = 0; row < rows; ++row) {
    const std::uint64_t start = row * size_x_;
    std::uint64_t first = kNone, last = kNone;
    for (std::uint64_t i = 0; i < size_x_; ++i) {
      if (blocks[start + i] != air_index) {
        if (first == kNone) first = i;
        last = i;
      }
    }
    // A row of nothing but air leaves both marks at `kNone` and the bounds untouched, so a region
    // without blocks ends with no bounds.
    if (first != kNone) {
      IVec3 p = cell_position(start + first);
      widen(tight_bounds, p);
      p.x = static_cast<std::int32_t>(position.x + static_cast<std::int64_t>(last));
      widen(tight_bounds, p);
    }
  }
}

// The air index is refreshed first because the count compares against it. A palette without air
// gives `kNone`, which matches no palette position, so such cells all count as solid. The tight
// bounds are not recomputed here.
void Region::recount_air() {
  air_index = find_air_index(palette);
  non_air_count = static_cast<std::uint64_t>(
      std::count_if(blocks.begin(), blocks.end(), [this](std::uint64_t v) { return v != air_index; }));
}

// Starts from a copy of the block bounds and adds block entities and entities, so the result can
// reach beyond the solid blocks. It is empty only when there are none of the three.
std::optional<BoundingBox> Region::get_content_bounds() const {
  std::optional<BoundingBox> bounds = tight_bounds;
  for (const auto& [position, entity] : block_entities.iter()) widen(bounds, position);
  for (const auto& entity : entities) {
    widen(bounds,
          {floor_to_i32(entity.position[0]), floor_to_i32(entity.position[1]), floor_to_i32(entity.position[2])});
  }
  return bounds;
}

}  // namespace kelvara::region
