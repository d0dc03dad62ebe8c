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

void widen(const BlockPosition& p, std::array<float, 3>& min, std::array<float, 3>& max) {
  const std::array<float, 3> corner{static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
  for (std::size_t a = 0; a < 3; ++a) {
    min[a] = std::min(min[a], corner[a]);
    max[a] = std::max(max[a], corner[a] + 1.0f);
  }
}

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
  const auto base = static_cast<std::uint32_t>(palette.size());
  std::vector<char> air;
  air.reserve(region.palette.size());
  for (const auto& state : region.palette) {
    air.push_back(state.name == "minecraft:air" ? 1 : 0);
    palette.push_back(block_state_to_input_block(state));
  }

  auto started = std::chrono::steady_clock::now();
  const auto width = static_cast<std::uint64_t>(std::max(region.size.x, 0));
  const auto length = static_cast<std::uint64_t>(std::max(region.size.z, 0));
  const std::uint64_t count =
      std::min<std::uint64_t>(width * length * static_cast<std::uint64_t>(std::max(region.size.y, 0)),
                              region.blocks.size());
  const std::array<std::int64_t, 3> low{region.bounding_box.min.x, region.bounding_box.min.y,
                                        region.bounding_box.min.z};
  const std::array<std::int64_t, 3> high{region.bounding_box.max.x, region.bounding_box.max.y,
                                         region.bounding_box.max.z};
  const std::uint64_t blocks = (count + kScanBlock - 1) / kScanBlock;
  std::vector<std::vector<Cell>> found(blocks);
  meshwright::mesher::parallel_each(blocks, [&](std::size_t block) {
    std::vector<Cell>& out = found[block];
    const std::uint64_t end = std::min(count, (block + 1) * kScanBlock);
    for (std::uint64_t i = block * kScanBlock; i < end; ++i) {
      const std::uint64_t entry = region.blocks[i];
      if (entry >= air.size() || air[entry]) continue;
      const std::array<std::int64_t, 3> p{low[0] + static_cast<std::int64_t>(i % width),
                                          low[1] + static_cast<std::int64_t>(i / (width * length)),
                                          low[2] + static_cast<std::int64_t>((i / width) % length)};
      bool inside = true;
      for (std::size_t a = 0; a < 3; ++a)
        inside = inside && p[a] <= high[a] && p[a] <= std::numeric_limits<std::int32_t>::max();
      if (!inside) continue;
      out.push_back({{static_cast<std::int32_t>(p[0]), static_cast<std::int32_t>(p[1]), static_cast<std::int32_t>(p[2])},
                     base + static_cast<std::uint32_t>(entry)});
    }
  });
  profile_line("  scan", started);

  started = std::chrono::steady_clock::now();
  std::size_t total = 0;
  for (const auto& part : found) total += part.size();
  cells.reserve(cells.size() + total);
  for (const auto& part : found)
    for (const Cell& cell : part) {
      cells.push_back(cell);
      widen(cell.position, min, max);
    }
  profile_line("  vec_push", started);
}

void collect_region_entities(const region::Region& region, std::vector<Cell>& cells, std::vector<InputBlock>& palette,
                             std::array<float, 3>& min, std::array<float, 3>& max) {
  for (const auto& entity : region.entities) {
    const auto index = static_cast<std::uint32_t>(palette.size());
    palette.push_back(entity_to_input_block(entity));
    const BlockPosition position{saturated_floor(entity.position[0]), saturated_floor(entity.position[1]),
                                 saturated_floor(entity.position[2])};
    cells.push_back({position, index});
    widen(position, min, max);
  }
}

}  // namespace kelvara::meshing
