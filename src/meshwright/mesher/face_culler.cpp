/*
 * Turns the blocks of a run into one byte per cell and answers questions about a block by reading
 * the cells around it. The constructor sizes the storage, classifies the blocks and records them;
 * after that the queries go through `cell`, which hides whether the dense grid or the sparse map
 * is in use. Byte 2 covers both families and translucent cubes, and the names in `groups_` tell
 * them apart. `exempt_axis` is read by the culling queries, so it has to be set before they are
 * asked.
 */
#include "meshwright/mesher/face_culler.hpp"

#include <algorithm>
#include <cmath>

#include "meshwright/mesher/parallel.hpp"
#include "meshwright/resolver/resolver.hpp"

namespace meshwright::mesher::face_culler {
namespace {

using types::Direction;

// Cells of the dense grid at most; beyond, the sparse map serves.
constexpr std::int64_t kDenseLimit = std::int64_t{1} << 28;
// The same threshold as the meshing driver's chunking.
constexpr std::size_t kParallelFrom = 50'000;

BlockCullType group(std::string name) { return {BlockCullType::Kind::Group, std::move(name)}; }

// Decides by name alone, without looking at models. All stained glass shares one family, so red
// hides the faces of blue, while each kind of ice or copper grate is a family of its own and hides
// just its exact name. No family means the model decides.
std::optional<BlockCullType> family_of(std::string_view id) {
  if (id == "lava" || id == "water" || id == "glass") return group(std::string(id));
  if (id.size() > 5 && id.ends_with("_glass")) {
    if (id.find("stained") != std::string_view::npos) return group("stained_glass");
    if (id == "tinted_glass") return group("tinted_glass");
    return group("glass");
  }
  if (id == "glass_pane" || id.ends_with("_glass_pane"))
    return group(id.find("stained") != std::string_view::npos ? "stained_glass_pane" : "glass_pane");
  if (id == "packed_ice" || id == "blue_ice" || id == "ice" || (id.size() >= 12 && id.ends_with("copper_grate")) ||
      id == "frosted_ice" || id == "slime_block" || id == "honey_block")
    return group(std::string(id));
  return std::nullopt;
}

// Model coordinates run from 0 to 16 per block. An element that is rotated, lacks a face or stops
// short of the cell's border would leave gaps, so it may not hide a neighbour.
bool full_cube(const resource_pack::ModelElement& e) {
  if (e.rotation || e.faces.size() != 6) return false;
  for (int axis = 0; axis < 3; ++axis)
    if (std::abs(e.from[axis]) > 0.001f || std::abs(e.to[axis] - 16) > 0.001f) return false;
  return true;
}

// 0 is x, 1 is y and 2 is z, the numbering `exempt_axis` uses; west and east take the default.
int axis_of(Direction d) {
  switch (d) {
    case Direction::Down:
    case Direction::Up: return 1;
    case Direction::North:
    case Direction::South: return 2;
    default: return 0;
  }
}

using Offset = std::array<int, 3>;
constexpr Offset PX{1, 0, 0}, NX{-1, 0, 0}, PY{0, 1, 0}, NY{0, -1, 0}, PZ{0, 0, 1}, NZ{0, 0, -1};
// The two in-plane offsets of each corner, in vertex order of the emitted face.
constexpr std::array<std::array<std::pair<Offset, Offset>, 4>, 6> kCorners{{
    {{{PZ, NX}, {PZ, PX}, {NZ, PX}, {NZ, NX}}},  // down
    {{{NZ, NX}, {NZ, PX}, {PZ, PX}, {PZ, NX}}},  // up
    {{{PX, PY}, {NX, PY}, {NX, NY}, {PX, NY}}},  // north
    {{{NX, PY}, {PX, PY}, {PX, NY}, {NX, NY}}},  // south
    {{{NZ, PY}, {PZ, PY}, {PZ, NY}, {NZ, NY}}},  // west
    {{{PZ, PY}, {NZ, PY}, {NZ, NY}, {PZ, NY}}},  // east
}};

}  // namespace

bool is_air(std::string_view name) {
  return name == "air" || name == "minecraft:air" || name == "minecraft:cave_air" || name == "minecraft:void_air";
}

// Properties belong in the key because two states of one block may have different models and so
// different classes.
std::string FaceCuller::cache_key(const types::InputBlock& block) {
  if (block.properties.empty()) return block.name;
  return block.name + "|" + resource_pack::build_property_string(block.properties);
}

// A full cube is required in each variant: the first one without it, or without a model, makes the
// block empty at once, since its neighbours might then be seen. One see-through face in one
// variant is enough for translucent.
BlockCullType FaceCuller::resolve_and_classify(const resource_pack::ResourcePack& pack,
                                               const types::InputBlock& block) {
  if (auto family = family_of(block.block_id())) return *family;
  auto variants = resolver::StateResolver(pack).resolve(block);
  if (!variants || variants->empty()) return {};
  bool see_through = false;
  for (const auto& variant : *variants) {
    resolver::ModelResolver models(pack);
    auto model = models.resolve(variant.model);
    if (!model) return {};
    auto cube = std::ranges::find_if(model->elements, full_cube);
    if (cube == model->elements.end()) return {};
    auto textures = models.resolve_textures({*model, {}});
    for (const auto& [direction, face] : cube->faces) {
      std::string name = face.texture;
      // A name with # refers to the model's texture table. A reference or texture that cannot be
      // found does not count as see-through.
      if (name.starts_with('#')) {
        auto found = textures.find(name.substr(1));
        if (found == textures.end()) continue;
        name = found->second;
      }
      const auto* texture = pack.get_texture(name);
      if (texture && texture->has_transparency()) {
        see_through = true;
        // Leaves the loop over faces but not the one over variants, as a later variant without a
        // full cube still turns the result into empty.
        break;
      }
    }
  }
  return {see_through ? BlockCullType::Kind::Translucent : BlockCullType::Kind::Opaque, {}};
}

FaceCuller::FaceCuller(const resource_pack::ResourcePack& pack,
                       const std::vector<std::pair<types::BlockPosition, const types::InputBlock*>>& blocks) {
  box_ = GridBox::around(blocks);
  std::int64_t cells = box_.volume(kDenseLimit);
  // Settled before the first `set_cell`, which picks its storage by this flag.
  dense_ = cells <= kDenseLimit;
  if (dense_) grid_.assign(static_cast<std::size_t>(cells), 0);
  auto byte_of = [](const BlockCullType& type) -> std::uint8_t {
    return type.kind == BlockCullType::Kind::Empty ? 0 : type.kind == BlockCullType::Kind::Opaque ? kOpaqueCell : 2;
  };
  // The cache is passed in because pool ranges run at the same time and cannot share one map.
  auto classify = [&](const types::InputBlock& block, std::unordered_map<std::string, BlockCullType>& cache) {
    if (is_air(block.name)) return BlockCullType{};
    std::string key = cache_key(block);
    auto cached = cache.find(key);
    if (cached == cache.end()) cached = cache.emplace(std::move(key), resolve_and_classify(pack, block)).first;
    return cached->second;
  };
  // Only a family leaves a name behind. A translucent cube has byte 2 and no name, so it matches
  // nothing in `should_cull`.
  auto record = [&](types::BlockPosition p, const BlockCullType& type) {
    set_cell(p, byte_of(type));
    if (type.kind == BlockCullType::Kind::Group) groups_.insert_or_assign(p, type.group);
  };
  if (blocks.size() < kParallelFrom) {
    for (const auto& [p, block] : blocks) record(p, classify(*block, cache_));
    return;
  }
  // Large runs classify on the pool, each range with its own cache and a shortcut for runs of
  // the same block object; the grid is then written in list order on this thread.
  std::vector<BlockCullType> types(blocks.size());
  parallel_ranges(blocks.size(), [&](std::size_t begin, std::size_t end) {
    std::unordered_map<std::string, BlockCullType> cache;
    const types::InputBlock* last = nullptr;
    for (std::size_t i = begin; i < end; ++i) {
      const types::InputBlock* block = blocks[i].second;
      // Reads the entry before it only within its own range: `last` starts as null and the block
      // pointers must not be null, so the first block of a range is classified.
      types[i] = last == block ? types[i - 1] : classify(*block, cache);
      last = block;
    }
  });
  // Stays on one thread because the maps cannot take concurrent inserts, and because the later
  // entry has to win when a position occurs twice.
  for (std::size_t i = 0; i < blocks.size(); ++i) record(blocks[i].first, types[i]);
}

void FaceCuller::set_cell(types::BlockPosition p, std::uint8_t value) {
  if (!dense_) {
    sparse_.insert_or_assign(p, value);
    return;
  }
  // The position must lie in the box, which holds for the blocks the box was built around; the
  // index is not checked here.
  grid_[*box_.index(p.x, p.y, p.z)] = value;
}

// Takes 64-bit coordinates so that callers can step past the 32-bit limits without overflow.
std::uint8_t FaceCuller::cell(std::int64_t x, std::int64_t y, std::int64_t z) const {
  auto at = box_.index(x, y, z);
  if (!at) return 0;
  if (dense_) return grid_[*at];
  auto found = sparse_.find({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), static_cast<std::int32_t>(z)});
  return found == sparse_.end() ? 0 : found->second;
}

bool FaceCuller::should_cull(types::BlockPosition p, Direction d) const {
  if (exempt_axis == axis_of(d)) return false;
  auto o = types::offset(d);
  std::uint8_t neighbour = cell(std::int64_t{p.x} + o[0], std::int64_t{p.y} + o[1], std::int64_t{p.z} + o[2]);
  // An opaque neighbour hides the face and an empty one does not; only byte 2 needs the family
  // names. Water next to water is hidden, water next to glass is drawn.
  if (neighbour != 2) return neighbour == 1;
  types::BlockPosition q{p.x + o[0], p.y + o[1], p.z + o[2]};
  auto mine = groups_.find(p);
  auto theirs = groups_.find(q);
  return mine != groups_.end() && theirs != groups_.end() && mine->second == theirs->second;
}

// Looks at the layer of cells in front of the face, where each corner touches two side cells and a
// diagonal one. Whatever is not empty darkens, glass included. The order of `kCorners` must match
// both `types::index` and the emitted vertices, or the shade lands on the wrong corner.
std::array<std::uint8_t, 4> FaceCuller::calculate_ao(types::BlockPosition p, Direction d) const {
  auto n = types::offset(d);
  auto occupied = [&](const Offset& a, const Offset& b) -> int {
    return cell(std::int64_t{p.x} + n[0] + a[0] + b[0], std::int64_t{p.y} + n[1] + a[1] + b[1],
                std::int64_t{p.z} + n[2] + a[2] + b[2]) != 0;
  };
  constexpr Offset zero{0, 0, 0};
  std::array<std::uint8_t, 4> levels{};
  for (int i = 0; i < 4; ++i) {
    const auto& [a, b] = kCorners[types::index(d)][i];
    int side1 = occupied(a, zero), side2 = occupied(b, zero), diagonal = occupied(a, b);
    // One side and the diagonal give 3 - 2 = 1. Two sides close the corner off, so it gets 0 even
    // when the diagonal is free, where counting alone would give 1.
    levels[i] = static_cast<std::uint8_t>(side1 && side2 ? 0 : 3 - (side1 + side2 + diagonal));
  }
  return levels;
}

bool FaceCuller::is_fully_occluded(types::BlockPosition p) const {
  // With an axis exempt, the two faces along it are drawn whatever stands in front, so the block
  // cannot be skipped. 255 means no axis.
  if (exempt_axis != 255) return false;
  for (Direction d : types::kDirections) {
    auto o = types::offset(d);
    // Only opaque neighbours count, so water surrounded by water is not reported here although
    // `should_cull` hides its six faces.
    if (cell(std::int64_t{p.x} + o[0], std::int64_t{p.y} + o[1], std::int64_t{p.z} + o[2]) != 1) return false;
  }
  return true;
}

}  // namespace meshwright::mesher::face_culler
