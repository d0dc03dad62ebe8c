// What the neighbourhood of a block hides: faces covered by the neighbour in front
// (`should_cull`), how dark each corner of a face is (`calculate_ao`), and whether a block is
// hidden on all six sides (`is_fully_occluded`). Built once per meshing run from all its blocks,
// then only read, by any number of threads at once.
//
// Each distinct block state is classified once: see-through families (glass, ice, water, ...)
// hide only their own kind, a full opaque cube hides everything, a full cube with see-through
// texture pixels hides nothing but darkens corners, anything else is empty.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "meshwright/mesher/grid_box.hpp"
#include "meshwright/resource_pack/resource_pack.hpp"
#include "meshwright/types/direction.hpp"
#include "meshwright/types/input_block.hpp"

namespace meshwright::mesher::face_culler {

struct BlockCullType {
  enum class Kind : std::uint8_t { Empty, Opaque, Group, Translucent };
  Kind kind = Kind::Empty;
  std::string group{};  // the family of a Group

  bool operator==(const BlockCullType&) const = default;
};

inline constexpr std::uint8_t kOpaqueCell = 1;

class FaceCuller {
 public:
  FaceCuller(const resource_pack::ResourcePack& pack,
             const std::vector<std::pair<types::BlockPosition, const types::InputBlock*>>& blocks);

  bool should_cull(types::BlockPosition p, types::Direction d) const;
  // Corner levels 0..3 (3 unoccluded), corner i belonging to vertex i of the face.
  std::array<std::uint8_t, 4> calculate_ao(types::BlockPosition p, types::Direction d) const;
  bool is_fully_occluded(types::BlockPosition p) const;
  // The grid byte of a cell: 0 empty (also outside the box), kOpaqueCell, or 2 for see-through.
  std::uint8_t occupancy(types::BlockPosition p) const { return cell(p.x, p.y, p.z); }

  static BlockCullType resolve_and_classify(const resource_pack::ResourcePack& pack, const types::InputBlock& block);
  static std::string cache_key(const types::InputBlock& block);

  std::uint8_t exempt_axis = 255;

 private:
  // 0 empty, 1 opaque, 2 group or translucent; 0 outside the box.
  std::uint8_t cell(std::int64_t x, std::int64_t y, std::int64_t z) const;
  void set_cell(types::BlockPosition p, std::uint8_t value);

  GridBox box_;
  // Dense over the box with a one-cell margin; blocks spread too far apart for that fall back to
  // a sparse map of their cells.
  std::vector<std::uint8_t> grid_;
  std::unordered_map<types::BlockPosition, std::uint8_t, types::BlockPositionHash> sparse_;
  bool dense_ = true;
  std::unordered_map<types::BlockPosition, std::string, types::BlockPositionHash> groups_;
  std::unordered_map<std::string, BlockCullType> cache_;
};

bool is_air(std::string_view name);

}  // namespace meshwright::mesher::face_culler
