// Water and lava: their surface follows the fluid level and the neighbouring fluid cells, and
// faces between cells of the same fluid disappear. Neighbours are looked up in the run's fluid
// map, which holds exactly the fluid and waterlogged blocks.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "meshwright/mesher/face_culler.hpp"
#include "meshwright/mesher/geometry.hpp"
#include "meshwright/types/input_block.hpp"

namespace meshwright::mesher::liquid {

enum class FluidKind : std::uint8_t { Water, Lava };

struct FluidState {
  FluidKind kind = FluidKind::Water;
  bool is_source = true;
  bool falling = false;
  std::uint8_t amount = 8;  // 1..8

  static std::optional<FluidState> from_block(const types::InputBlock& block);
  static FluidState water_source() { return {}; }
  bool operator==(const FluidState&) const = default;
};

using FluidMap = std::unordered_map<types::BlockPosition, types::InputBlock, types::BlockPositionHash>;

bool is_waterlogged(const types::InputBlock& block);
bool is_same_fluid(types::BlockPosition p, FluidKind kind, const FluidMap* map);
float cell_height(types::BlockPosition p, FluidKind kind, const FluidMap* map);
float corner_height(types::BlockPosition p, FluidKind kind, int dx, int dz, const FluidMap* map);

struct FluidFace {
  std::string texture;
  bool blended = false;
};

struct FluidGeometry {
  std::vector<geometry::Vertex> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<FluidFace> faces;
};

FluidGeometry generate_fluid_geometry(types::BlockPosition p, const FluidState& state, const FluidMap* map,
                                      const face_culler::FaceCuller* culler, const std::array<float, 4>& tint);

// The still and flowing texture names of a fluid.
std::array<std::string, 2> textures_of(FluidKind kind);

}  // namespace meshwright::mesher::liquid
