/*
 * Turns one fluid cell into quads. A block's properties become a FluidState, cell_height gives a
 * map cell a height or a negative mark, corner_height blends these into the four corners, and
 * generate_fluid_geometry spans the top and sides between them. The functions keep no state
 * between calls and only read the map, so a cell's neighbours have to be in it before the cell is
 * drawn.
 */
#include "meshwright/mesher/liquid.hpp"

#include <charconv>
#include <cstdint>

namespace meshwright::mesher::liquid {
namespace {

using types::BlockPosition;
using Vec3 = std::array<float, 3>;

// The neighbouring cell, or nothing past the edge of the coordinate range (where nothing stands).
std::optional<BlockPosition> shifted(BlockPosition p, int dx, int dy, int dz) {
  // Added in 64 bits, since one step beyond INT32_MAX would overflow a signed 32-bit sum.
  std::array<std::int64_t, 3> q{std::int64_t{p.x} + dx, std::int64_t{p.y} + dy, std::int64_t{p.z} + dz};
  for (auto c : q)
    if (c < INT32_MIN || c > INT32_MAX) return std::nullopt;
  return BlockPosition{static_cast<std::int32_t>(q[0]), static_cast<std::int32_t>(q[1]),
                       static_cast<std::int32_t>(q[2])};
}

bool same_fluid_near(BlockPosition p, int dx, int dy, int dz, FluidKind kind, const FluidMap* map) {
  auto q = shifted(p, dx, dy, dz);
  return q && is_same_fluid(*q, kind, map);
}

// Past the edge the height is 0, the same as for a cell absent from the map, so it still pulls a
// corner down.
float height_near(BlockPosition p, int dx, int dz, FluidKind kind, const FluidMap* map) {
  auto q = shifted(p, dx, 0, dz);
  return q ? cell_height(*q, kind, map) : 0;
}

// Adds four vertices, six indices and one face entry together, so face i owns vertices 4i to 4i +
// 3. The points go clockwise as seen from the side the normal points to; the index order 0, 3, 2
// and 0, 2, 1 then makes both triangles counterclockwise from there.
void add_quad(FluidGeometry& g, const std::array<Vec3, 4>& points, const std::array<std::array<float, 2>, 4>& uvs,
              const Vec3& normal, const std::array<float, 4>& color, const std::string& texture, bool blended) {
  auto v = static_cast<std::uint32_t>(g.vertices.size());
  for (int i = 0; i < 4; ++i) g.vertices.push_back({points[i], normal, uvs[i], color});
  g.indices.insert(g.indices.end(), {v, v + 3, v + 2, v, v + 2, v + 1});
  g.faces.push_back({texture, blended});
}

// Alpha is passed through, so a darkened side stays as translucent as the top.
std::array<float, 4> shade(const std::array<float, 4>& tint, float factor) {
  return {tint[0] * factor, tint[1] * factor, tint[2] * factor, tint[3]};
}

}  // namespace

std::optional<FluidState> FluidState::from_block(const types::InputBlock& block) {
  std::string_view id = block.block_id();
  FluidState state;
  if (id == "water") {
    state.kind = FluidKind::Water;
  } else if (id == "lava") {
    state.kind = FluidKind::Lava;
  } else {
    return std::nullopt;
  }
  auto level = block.properties.find("level");
  if (level == block.properties.end()) return state;
  std::string_view text = level->second;
  if (text.starts_with('+')) text.remove_prefix(1);
  std::uint8_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Text that is not wholly a number from 1 to 255 leaves the default source in place: "300"
  // overflows the byte, "abc" has no digits, and "0" is the source level itself.
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value == 0) return state;
  state.is_source = false;
  // A falling cell keeps the default amount of 8; cell_height goes by the flag and not the amount.
  if (value >= 8) {
    state.falling = true;
  } else {
    // Levels 1 to 7 count away from the source: level 3 leaves an amount of 5, level 7 leaves 1.
    state.amount = static_cast<std::uint8_t>(8 - value);
  }
  return state;
}

bool is_waterlogged(const types::InputBlock& block) {
  auto found = block.properties.find("waterlogged");
  return found != block.properties.end() && found->second == "true";
}

// A waterlogged block counts as water and never as lava. Without a map no cell matches, so no face
// is dropped for a neighbour.
bool is_same_fluid(BlockPosition p, FluidKind kind, const FluidMap* map) {
  if (!map) return false;
  auto found = map->find(p);
  if (found == map->end()) return false;
  if (auto state = FluidState::from_block(found->second)) return state->kind == kind;
  return kind == FluidKind::Water && is_waterlogged(found->second);
}

float cell_height(BlockPosition p, FluidKind kind, const FluidMap* map) {
  if (!map) return 0;
  auto found = map->find(p);
  if (found == map->end()) return 0;
  std::optional<FluidState> state = FluidState::from_block(found->second);
  // A waterlogged block holds a full source, whatever its own shape.
  if (!state && kind == FluidKind::Water && is_waterlogged(found->second)) state = FluidState::water_source();
  if (state && state->kind == kind) {
    // Fluid underneath more of the same fills its cell, so the column has no gap. Otherwise even a
    // source stays below the top, at 8/9.
    if (state->falling || same_fluid_near(p, 0, 1, 0, kind, map)) return 1.0f;
    return static_cast<float>(state->amount) / 9.0f;
  }
  // Air counts as height 0 and lowers the surface; a solid block or another fluid gives -1, which
  // corner_height leaves out of its average.
  return face_culler::is_air(found->second.name) ? 0.0f : -1.0f;
}

// The corner is named by dx and dz, each -1 or 1. A lone water source has 8/9 with weight 10 and
// two absent sides at 0 with weight 1 each: 8.889 / 12 = 0.7407.
float corner_height(BlockPosition p, FluidKind kind, int dx, int dz, const FluidMap* map) {
  float own = cell_height(p, kind, map);
  if (own >= 1) return 1;
  float side_z = height_near(p, 0, dz, kind, map);
  float side_x = height_near(p, dx, 0, kind, map);
  if (side_z >= 1 || side_x >= 1) return 1;
  std::optional<float> diagonal;
  // The diagonal cell counts only when fluid in a side cell links it to this one. Unset differs
  // from 0: a height of 0 would still add 1 to the weight.
  if (side_z > 0 || side_x > 0) {
    diagonal = height_near(p, dx, dz, kind, map);
    if (*diagonal >= 1) return 1;
  }
  float sum = 0, weight = 0;
  auto add = [&](float h) {
    // Cells at 0.8 or more weigh ten times as much, so a nearly full cell keeps its corner high
    // beside empty ones.
    if (h >= 0.8f) {
      sum += 10 * h;
      weight += 10;
    } else if (h >= 0) {
      sum += h;
      weight += 1;
    }
  };
  add(own);
  add(side_x);
  add(side_z);
  if (diagonal) add(*diagonal);
  // The weight is 0 when the counted cells are all negative, and dividing would give NaN.
  return weight == 0 ? 0 : sum / weight;
}

std::array<std::string, 2> textures_of(FluidKind kind) {
  if (kind == FluidKind::Water) return {"block/water_still", "block/water_flow"};
  return {"block/lava_still", "block/lava_flow"};
}

// Only the kind is taken from the state; the heights come from the map, so the cell at p has to be
// in it too. The cell is centred on p, reaching half a unit each way.
FluidGeometry generate_fluid_geometry(BlockPosition p, const FluidState& state, const FluidMap* map,
                                      const face_culler::FaceCuller* culler, const std::array<float, 4>& tint) {
  FluidKind kind = state.kind;
  bool blended = kind == FluidKind::Water;
  auto [still, flow] = textures_of(kind);
  // Without a culler nothing is opaque, and faces against solid blocks are kept.
  auto opaque = [&](int dx, int dy, int dz) {
    auto q = shifted(p, dx, dy, dz);
    return culler && q && culler->occupancy(*q) == face_culler::kOpaqueCell;
  };
  auto side_visible = [&](int dx, int dz) { return !same_fluid_near(p, dx, 0, dz, kind, map) && !opaque(dx, 0, dz); };
  float x0 = static_cast<float>(p.x) - 0.5f, x1 = static_cast<float>(p.x) + 0.5f;
  float y0 = static_cast<float>(p.y) - 0.5f;
  float z0 = static_cast<float>(p.z) - 0.5f, z1 = static_cast<float>(p.z) + 0.5f;
  float nw = corner_height(p, kind, -1, -1, map), ne = corner_height(p, kind, 1, -1, map);
  float se = corner_height(p, kind, 1, 1, map), sw = corner_height(p, kind, -1, 1, map);

  // The game also draws the surface's underside, seen from within the fluid, unless every
  // cell of the layer above around this one is the same fluid or opaque.
  auto open_above = [&] {
    for (int dx = -1; dx <= 1; ++dx) {
      for (int dz = -1; dz <= 1; ++dz) {
        if (!same_fluid_near(p, dx, 1, dz, kind, map) && !opaque(dx, 1, dz)) return true;
      }
    }
    return false;
  };

  FluidGeometry g;
  // An opaque block above does not remove the top, since the surface usually lies below the cell's
  // upper edge and can be seen from the side.
  if (!same_fluid_near(p, 0, 1, 0, kind, map)) {
    add_quad(g, {{{x0, y0 + nw, z0}, {x1, y0 + ne, z0}, {x1, y0 + se, z1}, {x0, y0 + sw, z1}}},
             {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, {0, 1, 0}, tint, still, blended);
    if (open_above())
      add_quad(g, {{{x0, y0 + nw, z0}, {x0, y0 + sw, z1}, {x1, y0 + se, z1}, {x1, y0 + ne, z0}}},
               {{{0, 0}, {0, 1}, {1, 1}, {1, 0}}}, {0, -1, 0}, tint, still, blended);
  }
  if (!same_fluid_near(p, 0, -1, 0, kind, map) && !opaque(0, -1, 0)) {
    // Raised slightly so that it does not share a plane with the top of the block below.
    float yb = y0 + 0.001f;
    add_quad(g, {{{x0, yb, z1}, {x1, yb, z1}, {x1, yb, z0}, {x0, yb, z0}}}, {{{0, 1}, {1, 1}, {1, 0}, {0, 0}}},
             {0, -1, 0}, shade(tint, 0.5f), still, blended);
  }
  // p0 and p1 are the lower corners, left and right as seen from outside; swapping them would turn
  // the winding against the normal. The texture's v starts at 1 - h, so a lower side shows less of
  // the image instead of squeezing it.
  auto side = [&](const Vec3& p0, float h0, const Vec3& p1, float h1, const Vec3& normal, float factor) {
    auto color = shade(tint, factor);
    Vec3 top0{p0[0], p0[1] + h0, p0[2]}, top1{p1[0], p1[1] + h1, p1[2]};
    add_quad(g, {{top0, top1, p1, p0}}, {{{0, 1 - h0}, {1, 1 - h1}, {1, 1}, {0, 1}}}, normal, color, flow, blended);
    // The same quad wound the other way, so the side is also seen from within the fluid.
    add_quad(g, {{top1, top0, p0, p1}}, {{{1, 1 - h1}, {0, 1 - h0}, {0, 1}, {1, 1}}},
             {-normal[0], -normal[1], -normal[2]}, color, flow, blended);
  };
  // Each side takes the two corner heights the top uses there, so their edges meet, and is moved
  // inward by 0.001 to stay off the neighbour's face.
  if (side_visible(0, -1)) side({x1, y0, z0 + 0.001f}, ne, {x0, y0, z0 + 0.001f}, nw, {0, 0, -1}, 0.8f);
  if (side_visible(0, 1)) side({x0, y0, z1 - 0.001f}, sw, {x1, y0, z1 - 0.001f}, se, {0, 0, 1}, 0.8f);
  if (side_visible(-1, 0)) side({x0 + 0.001f, y0, z0}, nw, {x0 + 0.001f, y0, z1}, sw, {-1, 0, 0}, 0.6f);
  if (side_visible(1, 0)) side({x1 - 0.001f, y0, z1}, se, {x1 - 0.001f, y0, z0}, ne, {1, 0, 0}, 0.6f);
  return g;
}

}  // namespace meshwright::mesher::liquid
