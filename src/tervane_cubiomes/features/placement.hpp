#pragma once
// Runs a decoration entry's placement program for one chunk: the candidates a feature of the
// kind would try there, drawn from the chunk's feature random in the game's order (a copy made
// by a count runs the rest of the program before the next copy starts).
//
//   std::array<features::Hit, 256> hits;
//   const int n = features::decorations_in_chunk(*entry, nullptr, seed, chunk_x, chunk_z, hits);
//
// Without a biome lookup the biome filter keeps every candidate and marks it unchecked. Every
// hit after the first of a chunk is marked uncertain: the feature placed at the one before
// draws from the same random, and how many draws it takes is not simulated.

#include <cstdint>
#include <span>

#include "tervane_cubiomes/features/decoration_table.hpp"

namespace tervane_cubiomes::features {

struct Hit {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t z = 0;
  std::uint32_t flags = 0;
};

// The biome id at a block, for the biome filter.
struct BiomeLookup {
  int (*biome_at)(void* context, std::int32_t x, std::int32_t y, std::int32_t z) = nullptr;
  void* context = nullptr;
};

// The most candidates a program may have waiting, and the most copies one count may make.
inline constexpr int kMaxPending = 256;

// The number of hits written (at most output.size()), or -1 for a malformed program or one
// that would keep more than 256 candidates waiting.
int decorations_in_chunk(const DecorationEntry& entry, const BiomeLookup* biomes, std::uint64_t world_seed,
                         std::int32_t chunk_x, std::int32_t chunk_z, std::span<Hit> output);

}  // namespace tervane_cubiomes::features
