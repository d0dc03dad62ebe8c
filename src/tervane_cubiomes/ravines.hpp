#pragma once
// Ravine paths from 1.18.2 on, listed by the chunk each ravine starts in; `underwater` when the
// biome near the start (block height 60) is an ocean.

#include <cstdint>
#include <vector>

#include "tervane_cubiomes/generator.hpp"

namespace tervane_cubiomes::ravines {

struct Ravine {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t z = 0;
  bool underwater = false;
  std::vector<generator::Position> path;  // every step, carving or not
};

bool ravines_available(generator::Version version);

// Overworld ravines starting in the rectangle's chunks; sides of at most 16,384 blocks.
generator::Result<std::vector<Ravine>> ravines(generator::Version version, std::uint64_t seed,
                                               const generator::Bounds& bounds, const generator::Cancel& cancel);

}  // namespace tervane_cubiomes::ravines
