#pragma once
// The ore-vein toggle of 1.18.2 on: where the large copper (y 0 to 50) and iron (y -60 to -8)
// veins can run. Built on the kit's double-Perlin noise, interpolated over the game's 4 × 8 × 4
// cells.
//
//   terrain::OreVeinNoise noise;
//   if (terrain::init_ore_vein_noise(noise, version, seed)) {
//     float strength = 0;
//     const int kind = terrain::ore_vein_zone(noise, x, y, z, &strength);   // 0, 1 copper, 2 iron
//   }

#include <array>
#include <cstdint>

#include "tervane_cubiomes/kit/perlin.hpp"

namespace tervane_cubiomes::terrain {

inline constexpr int kNoVein = 0;
inline constexpr int kCopperVein = 1;
inline constexpr int kIronVein = 2;

enum OreVeinNoiseIndex : std::uint8_t { kVeinToggle = 0, kVeinA = 1, kVeinB = 2, kVeinGap = 3 };

struct OreVeinNoise {
  int version = 0;
  std::array<std::uint64_t, 2> position_seeds{};
  std::array<kit::DoublePerlin, 4> noises;
};

// False (and nothing else prepared) for versions before 1.18.2.
bool init_ore_vein_noise(OreVeinNoise& noise, int version, std::uint64_t seed);

// The noise's value trilinearly interpolated between the corners of the cell holding the block.
double interpolated(const OreVeinNoise& noise, int index, std::int32_t x, std::int32_t y, std::int32_t z);

// 0 when no vein runs at the block, else the vein kind; the strength (how far the toggle is
// past the threshold) is written only when a vein is found.
int ore_vein_zone(const OreVeinNoise& noise, std::int32_t x, std::int32_t y, std::int32_t z, float* strength);

struct VeinRange {
  int min_y = 0;
  int max_y = 0;
};
VeinRange vein_range(int version, int kind);

}  // namespace tervane_cubiomes::terrain
