#pragma once
// Where each generator structure id exists: from which version, in which dimension, and the
// side of its placement region in chunks (the game's structure spacing; 1 for the kinds
// placed chunk by chunk).

#include <cstdint>
#include <optional>

namespace tervane_cubiomes::kit {

struct StructureConfig {
  std::int8_t region_chunks = 0;
  std::int8_t dimension = 0;
};

// None when the structure id does not exist in the version.
std::optional<StructureConfig> structure_config(int structure_id, int version);

}  // namespace tervane_cubiomes::kit
