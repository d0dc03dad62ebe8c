#pragma once
// Ore-vein strength over a grid, from 1.18.2 on: for each cell the strongest vein of the kind
// anywhere in its square, or none.

#include <cstdint>
#include <optional>
#include <vector>

#include "tervane_cubiomes/generator.hpp"

namespace tervane_cubiomes::veins {

enum class VeinKind : std::uint8_t { Copper = 1, Iron = 2 };

struct Vein {
  VeinKind kind = VeinKind::Copper;

  static bool available(generator::Version version);
};

// A cell of the entry's grid: its strength when it is 0 or more, none for a negative value
// (no vein of the kind) or a NaN.
std::optional<float> vein_cell(float raw);

// nx × nz cells of `step` blocks from the origin, row by row. Step 4 to 4,096 and the origin
// multiples of 4; 1 to 1,024 cells a side. Strength 0 is a vein at its threshold, not none.
generator::Result<std::vector<std::optional<float>>> vein_zones(generator::Version version, std::uint64_t seed,
                                                                Vein vein, std::int32_t origin_x,
                                                                std::int32_t origin_z, std::int32_t step,
                                                                std::int32_t nx, std::int32_t nz,
                                                                const generator::Cancel& cancel);

}  // namespace tervane_cubiomes::veins
