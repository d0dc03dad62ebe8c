// Growth, merging and compaction of regions. Cells move as whole x rows; a value that names no
// palette entry is treated as air wherever cells are re-laid, and new cells take the region's air
// index (a plain air entry is appended to the palette when it has none), never a bare 0.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "kelvara/region.hpp"

namespace kelvara::region {
namespace {

[[noreturn]] void fatal(const char* message) {
  std::fputs(message, stderr);
  std::fputc('\n', stderr);
  std::abort();
}

// The cell count of `box`, or none when an extent leaves the 32-bit range or the product the
// 64-bit range.
std::optional<std::uint64_t> volume_of(const BoundingBox& box) {
  const std::int64_t e[] = {box.extent_x(), box.extent_y(), box.extent_z()};
  std::uint64_t v = 1;
  for (std::int64_t extent : e) {
    if (extent > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    if (__builtin_mul_overflow(v, static_cast<std::uint64_t>(extent), &v)) return std::nullopt;
  }
  return v;
}

std::optional<std::vector<std::uint64_t>> filled(std::uint64_t count, std::uint64_t value) {
  if (count > std::numeric_limits<std::size_t>::max() / sizeof(std::uint64_t)) return std::nullopt;
  try {
    return std::vector<std::uint64_t>(static_cast<std::size_t>(count), value);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  } catch (const std::length_error&) {
    return std::nullopt;
  }
}

// Index of (x, y, z) in the cell order of a box with min corner `min` and extents sx, sz.
std::uint64_t index_in(const IVec3& min, std::uint64_t sx, std::uint64_t sz, std::int32_t x, std::int32_t y,
                       std::int32_t z) {
  return static_cast<std::uint64_t>(std::int64_t{x} - min.x) +
         static_cast<std::uint64_t>(std::int64_t{z} - min.z) * sx +
         static_cast<std::uint64_t>(std::int64_t{y} - min.y) * sx * sz;
}

// The air index of `palette`, appending a plain air entry when there is none.
std::uint64_t ensure_air(std::vector<BlockState>& palette) {
  std::uint64_t air = find_air_index(palette);
  if (air == Region::kNone) {
    air = palette.size();
    palette.emplace_back(std::string(kAir));
  }
  return air;
}

// Copies the rows of `area` (inside `source`'s box) to the same world positions of a cell list
// laid out over `target_box`; values naming no entry of `source` become `air`.
void copy_rows(const Region& source, const BoundingBox& area, std::vector<std::uint64_t>& target,
               const BoundingBox& target_box, std::uint64_t air, std::int32_t y) {
  const std::uint64_t tx = static_cast<std::uint64_t>(target_box.extent_x());
  const std::uint64_t tz = static_cast<std::uint64_t>(target_box.extent_z());
  const std::uint64_t run = static_cast<std::uint64_t>(area.extent_x());
  const std::uint64_t limit = source.palette.size();
  for (std::int32_t z = area.min.z; z <= area.max.z; ++z) {
    const std::uint64_t* from = source.blocks.data() + source.cell_index(area.min.x, y, z);
    std::uint64_t* to = target.data() + index_in(target_box.min, tx, tz, area.min.x, y, z);
    for (std::uint64_t i = 0; i < run; ++i) to[i] = from[i] < limit ? from[i] : air;
  }
}

// Writes the whole layer `y` of a cell list laid out over `target_box`: the rows of `area` (inside
// `source`'s box) as in `copy_rows`, every other cell `air`. Answers the layer's non-air cells.
std::uint64_t lay_out_layer(const Region& source, const std::optional<BoundingBox>& area,
                            std::vector<std::uint64_t>& target, const BoundingBox& target_box, std::uint64_t air,
                            std::int32_t y) {
  const std::uint64_t tx = static_cast<std::uint64_t>(target_box.extent_x());
  const std::uint64_t tz = static_cast<std::uint64_t>(target_box.extent_z());
  std::uint64_t* layer = target.data() + index_in(target_box.min, tx, tz, target_box.min.x, y, target_box.min.z);
  if (!area || y < area->min.y || y > area->max.y) {
    std::fill(layer, layer + tx * tz, air);
    return 0;
  }
  const std::uint64_t before = static_cast<std::uint64_t>(std::int64_t{area->min.x} - target_box.min.x);
  const std::uint64_t run = static_cast<std::uint64_t>(area->extent_x());
  const std::uint64_t limit = source.palette.size();
  std::uint64_t non_air = 0;
  for (std::int32_t z = target_box.min.z; z <= target_box.max.z; ++z) {
    std::uint64_t* row = layer + static_cast<std::uint64_t>(std::int64_t{z} - target_box.min.z) * tx;
    if (z < area->min.z || z > area->max.z) {
      std::fill(row, row + tx, air);
      continue;
    }
    const std::uint64_t* from = source.blocks.data() + source.cell_index(area->min.x, y, z);
    std::fill(row, row + before, air);
    for (std::uint64_t i = 0; i < run; ++i) {
      const std::uint64_t value = from[i] < limit ? from[i] : air;
      row[before + i] = value;
      non_air += value != air ? 1 : 0;
    }
    std::fill(row + before + run, row + tx, air);
  }
  return non_air;
}

}  // namespace

bool Region::expand_to_fit(std::int32_t x, std::int32_t y, std::int32_t z) {
  if (bounding_box.contains(x, y, z)) return true;
  const std::int64_t ex = bounding_box.extent_x(), ey = bounding_box.extent_y(), ez = bounding_box.extent_z();
  const std::uint64_t volume =
      static_cast<std::uint64_t>(ey) * static_cast<std::uint64_t>(ex) * static_cast<std::uint64_t>(ez);
  std::int64_t mx = 64, my = 64, mz = 64;
  if (volume >= 100000) {
    mx = my = mz = 128;
  } else if (volume >= 1000) {
    mx = ex / 2;
    my = ey / 2;
    mz = ez / 2;
  }
  constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
  auto clamp = [=](std::int64_t v) { return static_cast<std::int32_t>(std::clamp(v, lo, hi)); };
  BoundingBox box = bounding_box;
  if (x < box.min.x) box.min.x = clamp(std::int64_t{x} - mx);
  if (x > box.max.x) box.max.x = clamp(std::int64_t{x} + mx);
  if (y < box.min.y) box.min.y = clamp(std::int64_t{y} - my);
  if (y > box.max.y) box.max.y = clamp(std::int64_t{y} + my);
  if (z < box.min.z) box.min.z = clamp(std::int64_t{z} - mz);
  if (z > box.max.z) box.max.z = clamp(std::int64_t{z} + mz);
  return expand_to_bounding_box(box);
}

bool Region::expand_to_bounding_box(const BoundingBox& box) {
  if (box == bounding_box) return true;
  auto volume = volume_of(box);
  if (!volume) return false;
  // Cells that were air without a palette entry stay so: the new ones hold the same value.
  auto cells = filled(*volume, air_index);
  if (!cells) return false;
  const std::uint64_t tx = static_cast<std::uint64_t>(box.extent_x()), tz = static_cast<std::uint64_t>(box.extent_z());
  for (std::int32_t y = bounding_box.min.y; y <= bounding_box.max.y; ++y) {
    for (std::int32_t z = bounding_box.min.z; z <= bounding_box.max.z; ++z) {
      const std::uint64_t* from = blocks.data() + cell_index(bounding_box.min.x, y, z);
      std::copy(from, from + size_x_, cells->data() + index_in(box.min, tx, tz, bounding_box.min.x, y, z));
    }
  }
  blocks = std::move(*cells);
  set_box(box);
  return true;
}

bool Region::merge(const Region& other) {
  const BoundingBox u = BoundingBox::union_of(bounding_box, other.bounding_box);
  auto volume = volume_of(u);
  if (!volume) return false;
  std::vector<BlockState> merged_palette = palette;
  const std::uint64_t air = ensure_air(merged_palette);
  auto cells = filled(*volume, air);
  if (!cells) return false;
  std::unordered_map<BlockState, std::uint64_t, block_state::BlockStateHash> lookup;
  for (std::size_t i = 0; i < merged_palette.size(); ++i) lookup.try_emplace(merged_palette[i], i);

  for (std::int32_t y = bounding_box.min.y; y <= bounding_box.max.y; ++y) {
    copy_rows(*this, bounding_box, *cells, u, air, y);
  }
  std::vector<std::uint64_t> remap(other.palette.size());
  for (std::size_t i = 0; i < other.palette.size(); ++i) {
    auto [it, fresh] = lookup.try_emplace(other.palette[i], merged_palette.size());
    if (fresh) merged_palette.push_back(other.palette[i]);
    remap[i] = it->second;
  }
  const std::uint64_t ux = static_cast<std::uint64_t>(u.extent_x()), uz = static_cast<std::uint64_t>(u.extent_z());
  const std::uint64_t ox = static_cast<std::uint64_t>(other.size.x);
  for (std::int32_t y = other.bounding_box.min.y; y <= other.bounding_box.max.y; ++y) {
    for (std::int32_t z = other.bounding_box.min.z; z <= other.bounding_box.max.z; ++z) {
      const std::uint64_t* from = other.blocks.data() + other.cell_index(other.bounding_box.min.x, y, z);
      std::uint64_t* to = cells->data() + index_in(u.min, ux, uz, other.bounding_box.min.x, y, z);
      for (std::uint64_t i = 0; i < ox; ++i) {
        const std::uint64_t v = from[i];
        if (v != other.air_index && v < remap.size()) to[i] = remap[v];
      }
    }
  }
  blocks = std::move(*cells);
  palette = std::move(merged_palette);
  set_box(u);
  rebuild_palette_index();
  recount_air();
  rebuild_tight_bounds();
  entities.insert(entities.end(), other.entities.begin(), other.entities.end());
  std::vector<std::pair<IVec3, BlockEntity>> pairs;
  for (const auto& [position, entity] : other.block_entities.iter()) pairs.emplace_back(position, *entity);
  block_entities.extend(pairs);
  return true;
}

bool Region::merge_with_precedence(const Region& other) {
  if (!other.tight_bounds) return merge(other);
  const BoundingBox t = *other.tight_bounds;
  if (!merge(other)) return false;
  const BlockState air{std::string(kAir)};
  for (std::int32_t y = t.min.y; y <= t.max.y; ++y) {
    for (std::int32_t z = t.min.z; z <= t.max.z; ++z) {
      for (std::int32_t x = t.min.x; x <= t.max.x; ++x) {
        if (!other.bounding_box.contains(x, y, z)) continue;
        const BlockState* block = other.block_at_cell(other.cell_index(x, y, z));
        if (block != nullptr && block->name == kAir) set_block(x, y, z, air);
      }
    }
  }
  rebuild_tight_bounds();
  return true;
}

Region Region::to_compact() const {
  const std::optional<BoundingBox> content = get_content_bounds();
  auto fresh =
      content ? try_new(name, content->min,
                        {static_cast<std::int32_t>(content->extent_x()), static_cast<std::int32_t>(content->extent_y()),
                         static_cast<std::int32_t>(content->extent_z())})
              : try_new(name, {0, 0, 0}, {1, 1, 1});
  if (!fresh) fatal("region bounds or allocation exceed supported limits");
  Region c = std::move(*fresh);
  c.palette = palette;
  const std::uint64_t air = ensure_air(c.palette);
  c.rebuild_palette_index();
  c.air_index = air;

  if (!content) {
    c.blocks.front() = air;
  } else {
    // Each task lays out whole layers of the new cell list (disjoint slices) and counts them: the
    // content rows are copied and everything around them is air, so every cell is written once.
    // Filling the list with air first and counting it afterwards took two more passes over
    // memory, which for large regions no longer fits the cache.
    const std::optional<BoundingBox> area = tight_bounds;
    const BoundingBox target = c.bounding_box;
    const std::uint64_t layers = static_cast<std::uint64_t>(target.extent_y());
    if (c.layer_size() == 0) fatal("chunk_size must not be zero");
    std::vector<std::uint64_t> counts(static_cast<std::size_t>(layers), 0);
    tbb::parallel_for(tbb::blocked_range<std::uint64_t>(0, layers),
                      [&](const tbb::blocked_range<std::uint64_t>& range) {
                        for (std::uint64_t k = range.begin(); k != range.end(); ++k) {
                          const auto y = static_cast<std::int32_t>(target.min.y + static_cast<std::int64_t>(k));
                          counts[k] = lay_out_layer(*this, area, c.blocks, target, air, y);
                        }
                      });
    for (std::uint64_t count : counts) c.non_air_count += count;
  }
  c.tight_bounds = content ? tight_bounds : std::nullopt;
  for (const auto& [position, entity] : block_entities.iter()) c.block_entities.insert(position, *entity);
  c.entities = entities;
  return c;
}

}  // namespace kelvara::region
