/*
 * Turns a region's blocks and entities into cells that index a shared palette, and widens the
 * caller's float box around them. Blocks go through two parallel passes over the same fixed-size
 * scan blocks: the first counts cells and finds their extremes, a serial running total gives each
 * scan block its place in the output, and the second writes the cells there. Both passes use one
 * visitor, because a cell kept in one and not in the other would break the places. Entities are
 * appended one by one. Results are appended, so calls for several regions can share the vectors
 * and the box.
 */
#include "kelvara/meshing/region_cells.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "kelvara/meshing/input_blocks.hpp"
#include "kelvara/meshing/mesh_profile.hpp"
#include "meshwright/mesher/parallel.hpp"

namespace kelvara::meshing {
namespace {

using meshwright::types::BlockPosition;
using meshwright::types::InputBlock;

// Cells per block of the parallel scan: large enough that a block's own list pays for itself.
constexpr std::uint64_t kScanBlock = 1 << 16;
// Positions are computed in 64 bits and held to this limit, so that narrowing them to int32 cannot
// wrap.
constexpr std::int64_t kMaxCoordinate = std::numeric_limits<std::int32_t>::max();

// What one block of the scan found: how many cells, and the lowest and highest of their positions.
struct ScanBlock {
  std::size_t count = 0;
  // The extremes start inverted, so the first cell replaces both. A scan block with a count of 0
  // keeps them inverted.
  std::array<std::int32_t, 3> min{std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max(),
                                  std::numeric_limits<std::int32_t>::max()};
  std::array<std::int32_t, 3> max{std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::min(),
                                  std::numeric_limits<std::int32_t>::min()};
};

// Widens the box to the cell at `p`: its low corner and its low corner + 1, in f32.
void widen(const std::array<std::int32_t, 3>& p, std::array<float, 3>& min, std::array<float, 3>& max) {
  const std::array<float, 3> corner{static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
  for (std::size_t a = 0; a < 3; ++a) {
    min[a] = std::min(min[a], corner[a]);
    // The 1 is added after the conversion to float, since adding it to an int32 coordinate at its
    // maximum would overflow.
    max[a] = std::max(max[a], corner[a] + 1.0f);
  }
}

// Rounds towards negative infinity, so -0.5 gives -1, and clamps before the cast because
// converting NaN or an out-of-range double to int32 is undefined. NaN gives 0 and 1e12 gives
// 2147483647.
std::int32_t saturated_floor(double value) {
  if (std::isnan(value)) return 0;
  double floored = std::floor(value);
  if (floored <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  if (floored >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(floored);
}

}  // namespace

void collect_region_cells(const region::Region& region, std::vector<Cell>& cells, std::vector<InputBlock>& palette,
                          std::array<float, 3>& min, std::array<float, 3>& max) {
  // Must be read before the loop below grows the palette, as it is the offset added to the
  // region's own indices.
  const auto base = static_cast<std::uint32_t>(palette.size());
  // One flag per palette entry spares both passes a string comparison for each cell.
  std::vector<char> air;
  air.reserve(region.palette.size());
  for (const auto& state : region.palette) {
    air.push_back(state.name == "minecraft:air" ? 1 : 0);
    palette.push_back(block_state_to_input_block(state));
  }

  auto started = std::chrono::steady_clock::now();
  // A negative size counts as zero, and the total is capped by the number of stored blocks so that
  // no read passes their end. A zero size gives no scan blocks at all, so the divisions by width
  // and length in the scan are not reached.
  const auto width = static_cast<std::uint64_t>(std::max(region.size.x, 0));
  const auto length = static_cast<std::uint64_t>(std::max(region.size.z, 0));
  const std::uint64_t count = std::min<std::uint64_t>(
      width * length * static_cast<std::uint64_t>(std::max(region.size.y, 0)), region.blocks.size());
  const std::array<std::int64_t, 3> low{region.bounding_box.min.x, region.bounding_box.min.y,
                                        region.bounding_box.min.z};
  const std::array<std::int64_t, 3> high{std::min<std::int64_t>(region.bounding_box.max.x, kMaxCoordinate),
                                         std::min<std::int64_t>(region.bounding_box.max.y, kMaxCoordinate),
                                         std::min<std::int64_t>(region.bounding_box.max.z, kMaxCoordinate)};
  // Rounds up: a region of 64 x 24 x 70 has 107520 cells and gets two scan blocks, the second with
  // 41984 cells.
  const std::uint64_t blocks = (count + kScanBlock - 1) / kScanBlock;
  // Visits the kept cells of one block of the scan in order.
  const auto scan = [&](std::size_t block, auto&& visit) {
    const std::uint64_t begin = block * kScanBlock;
    const std::uint64_t end = std::min(count, begin + kScanBlock);
    // The offsets of cell `begin`, then stepped along with i: x fastest, then z, then y.
    std::uint64_t x = begin % width;
    // With width 64 and length 70, scan block 1 begins at cell 65536: x is 0, z is 1024 % 70 = 44
    // and y is 65536 / 4480 = 14.
    std::uint64_t z = (begin / width) % length;
    std::uint64_t y = begin / (width * length);
    for (std::uint64_t i = begin; i < end; ++i) {
      const std::uint64_t entry = region.blocks[i];
      const std::array<std::int64_t, 3> p{low[0] + static_cast<std::int64_t>(x), low[1] + static_cast<std::int64_t>(y),
                                          low[2] + static_cast<std::int64_t>(z)};
      // The offsets step before the filter, because its `continue` would otherwise leave them
      // behind i.
      if (++x == width) {
        x = 0;
        if (++z == length) {
          z = 0;
          ++y;
        }
      }
      // The range test on `entry` comes first because it guards the lookup in `air`. Cells beyond
      // the bounding box or the int32 limit are dropped too.
      if (entry >= air.size() || air[entry] || p[0] > high[0] || p[1] > high[1] || p[2] > high[2]) continue;
      visit(BlockPosition{static_cast<std::int32_t>(p[0]), static_cast<std::int32_t>(p[1]), static_cast<std::int32_t>(p[2])},
            entry);
    }
  };
  // Counted first, then written in place: the pool's threads allocate nothing, so their malloc
  // arenas keep no copy of the cells once the scan is over.
  std::vector<ScanBlock> found(blocks);
  // Each call writes its own element of `found`, so the calls need no lock.
  meshwright::mesher::parallel_each(blocks, [&](std::size_t block) {
    ScanBlock& out = found[block];
    scan(block, [&](const BlockPosition& position, std::uint64_t) {
      ++out.count;
      out.min = {std::min(out.min[0], position.x), std::min(out.min[1], position.y), std::min(out.min[2], position.z)};
      out.max = {std::max(out.max[0], position.x), std::max(out.max[1], position.y), std::max(out.max[2], position.z)};
    });
  });
  profile_line("  scan", started);

  started = std::chrono::steady_clock::now();
  std::vector<std::size_t> first(blocks);
  std::size_t total = cells.size();
  // With 3 cells already present and counts of 5 and 2, the scan blocks start at 3 and 8 and the
  // total is 10.
  for (std::size_t block = 0; block < blocks; ++block) {
    first[block] = total;
    total += found[block].count;
  }
  cells.reserve(total);
  // The slots must exist before the second pass, which writes through raw pointers into disjoint
  // ranges and must not make the vector grow.
  cells.resize(total);
  meshwright::mesher::parallel_each(blocks, [&](std::size_t block) {
    Cell* into = cells.data() + first[block];
    scan(block, [&](const BlockPosition& position, std::uint64_t entry) {
      *into++ = {position, base + static_cast<std::uint32_t>(entry)};
    });
  });
  for (const auto& part : found) {
    // The inverted extremes of an empty scan block would stretch the box over the whole int32
    // range.
    if (part.count == 0) continue;
    widen(part.min, min, max);
    widen(part.max, min, max);
  }
  profile_line("  vec_push", started);
}

void collect_region_entities(const region::Region& region, std::vector<Cell>& cells, std::vector<InputBlock>& palette,
                             std::array<float, 3>& min, std::array<float, 3>& max) {
  for (const auto& entity : region.entities) {
    // Taken before the push, so it names the entry about to be added.
    const auto index = static_cast<std::uint32_t>(palette.size());
    palette.push_back(entity_to_input_block(entity));
    const BlockPosition position{saturated_floor(entity.position[0]), saturated_floor(entity.position[1]),
                                 saturated_floor(entity.position[2])};
    cells.push_back({position, index});
    widen({position.x, position.y, position.z}, min, max);
  }
}

}  // namespace kelvara::meshing
