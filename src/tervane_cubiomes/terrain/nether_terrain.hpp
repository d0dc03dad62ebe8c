#pragma once
// The nether's terrain density of 1.18.2 on (the game's blended noise with the nether's
// top and bottom slides), and the height at which a nether fossil comes to rest.
//
//   terrain::NetherTerrain nether;
//   if (terrain::init_nether_terrain(nether, version, seed)) {
//     const int y = terrain::nether_fossil_y(nether, x, z, start_y);   // 0: no resting place
//   }

#include <cstdint>

#include "tervane_cubiomes/kit/perlin.hpp"

namespace tervane_cubiomes::terrain {

struct NetherTerrain {
  int version = 0;
  double xz_multiplier = 171.103;
  double y_multiplier = 256.6545;
  double xz_factor = 80.0;
  double y_factor = 60.0;
  double smear = 8.0;
  kit::Octaves lower_limit;
  kit::Octaves upper_limit;
  kit::Octaves main;
};

// False for versions before 1.18.2.
bool init_nether_terrain(NetherTerrain& terrain, int version, std::uint64_t seed);

// The blended terrain noise at integer sample coordinates.
double sample_blended_noise(const NetherTerrain& terrain, std::int32_t x, std::int32_t y, std::int32_t z);

// The final density at a block; above 0 is solid.
double nether_density(const NetherTerrain& terrain, std::int32_t x, std::int32_t y, std::int32_t z);

// Walking down from the start height: the first solid block under air, or 0 when the walk
// reaches y 32 first.
std::int32_t nether_fossil_y(const NetherTerrain& terrain, std::int32_t x, std::int32_t z, std::int32_t start_y);

}  // namespace tervane_cubiomes::terrain
