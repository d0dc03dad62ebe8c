#pragma once
// The path of a ravine (the game's canyon carver) from 1.18.2 on. At most one ravine starts in
// a chunk; its path is a walk of up to 112 steps whose turns come from the carver random.
//
//   features::Ravine ravine;
//   if (features::ravine_in_chunk(ravine, version, seed, chunk_x, chunk_z)) {
//     for (int i = 0; i < ravine.steps; ++i) use(ravine.path[i].x, ravine.path[i].z);
//   }
//
// The game turns angles into sines through a 65,536-step table, and the rule that picks the
// table step changed in 1.21.11; both rules are computed here, not stored.

#include <array>
#include <cstdint>

namespace tervane_cubiomes::features {

inline constexpr int kMaxRavineSteps = 112;
inline constexpr int kRavineLevels = 384;

struct RavineStep {
  double x = 0;
  double y = 0;
  double z = 0;
  double horizontal_radius = 0;
  double vertical_radius = 0;
  bool carves = false;  // steps that do not carve still move the path
};

struct Ravine {
  int version = 0;
  std::int32_t chunk_x = 0;
  std::int32_t chunk_z = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t z = 0;
  float thickness = 0;
  int steps = 0;
  std::array<RavineStep, kMaxRavineSteps> path{};
  std::array<float, kRavineLevels> width_factors{};
};

// True (and the ravine filled) when a ravine starts in the chunk; always false before 1.18.2.
bool ravine_in_chunk(Ravine& ravine, int version, std::uint64_t world_seed, std::int32_t chunk_x,
                     std::int32_t chunk_z);

// The table sine and cosine of the version's rule.
float table_sin(int version, float angle);
float table_cos(int version, float angle);

}  // namespace tervane_cubiomes::features
