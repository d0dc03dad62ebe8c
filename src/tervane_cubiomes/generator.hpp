#pragma once
// The seed generator's front: for now the colours of the legacy numeric biome ids that the
// seed-based base map paints.

#include <cstdint>
#include <span>

namespace tervane_cubiomes::generator {

// Red, green and blue of biome ids 0 to 255, three bytes per id.
std::span<const std::uint8_t, 768> biome_colors();

}  // namespace tervane_cubiomes::generator
