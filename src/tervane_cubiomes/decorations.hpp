#pragma once
// Where small placed features of a chunk would be tried: fossils, lava lakes and the other
// decoration kinds, from 1.19.4 on. Each candidate's biome is checked against the kind's biome
// set; conditions of the terrain the generator does not build mark a hit unchecked.

#include <cstdint>
#include <vector>

#include "tervane_cubiomes/generator.hpp"

namespace tervane_cubiomes::decorations {

struct Decoration {
  std::int32_t kind = 0;  // 0 to 10

  static constexpr std::int32_t kFossil = 0;
  static constexpr std::int32_t kDeepFossil = 1;
  static constexpr std::int32_t kLavaLake = 2;

  bool available(generator::Version version, std::int32_t dimension) const;
};

struct DecorationHit {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t z = 0;
  bool surface = false;    // the feature stands on the surface; y is not computed
  bool unchecked = false;  // a placement condition was not evaluated
  bool uncertain = false;  // a later candidate of its chunk, moved by the feature placed before it
};

// Sides of at most 16,384 blocks.
generator::Result<std::vector<DecorationHit>> decorations(generator::Version version, std::uint64_t seed,
                                                          std::int32_t dimension, Decoration decoration,
                                                          const generator::Bounds& bounds,
                                                          const generator::Cancel& cancel);

}  // namespace tervane_cubiomes::decorations
