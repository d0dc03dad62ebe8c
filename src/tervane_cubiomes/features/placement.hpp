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

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "tervane_cubiomes/features/decoration_table.hpp"
#include "tervane_cubiomes/kit/feature_random.hpp"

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

// The longest program the interpreter takes.
inline constexpr std::size_t kMaxProgram = 32;

// One operation with what it needs worked out once: bounds of draws, thresholds, anchors.
struct Step {
  OperationCode code = OperationCode::End;
  std::int32_t base = 0;   // count, weighted first count, height low, offset value
  bool draws = false;      // whether `bound` is drawn from
  kit::Bound bound;
  std::int32_t cut = 0;    // weighted count: draws below it give `base`, the others `other`
  std::int32_t other = 0;  // weighted second count; offset axis
  float threshold = 0;     // rarity
  std::uint32_t then_flags = 0;  // flags set after the step: the flag steps that follow it, folded in
  bool spread_first = false;     // a spread before the step, folded in with the flags that followed it
  std::uint32_t spread_flags = 0;
};

// An entry's program checked and decoded once, for the chunks of a whole request. Steps that
// only set flags (and the biome filter, without biomes to look at) take no turn of their own,
// and a spread runs as part of the step after it.
struct PreparedProgram {
  const DecorationEntry* entry = nullptr;
  bool looks_up_biomes = false;
  bool stays_in_chunk = false;    // no hit can leave the chunk (one spread at most, no sideways offset)
  std::uint32_t first_flags = 0;  // flag steps before any other
  // When every step that makes copies comes first, and all of them but the last are rarities,
  // each copy can run the rest of the program in turn without the stack: the same draws in the
  // same order, with no waiting candidates to keep.
  bool straight = false;
  std::size_t copies_end = 0;      // the first step after those that make copies
  bool spread_then_height = false;  // the rest is one spread and a height (most programs)
  std::array<Step, kMaxProgram> steps{};
};

// False for a malformed program: an unknown code, an operand that cannot be drawn from, a
// height outside 32 bits, no end, or more than 32 operations before it.
bool prepare(PreparedProgram& prepared, const DecorationEntry& entry, const BiomeLookup* biomes);

// The number of hits written (at most output.size()), or -1 for a malformed program or one
// that would keep more than 256 candidates waiting.
int decorations_in_chunk(const DecorationEntry& entry, const BiomeLookup* biomes, std::uint64_t world_seed,
                         std::int32_t chunk_x, std::int32_t chunk_z, std::span<Hit> output);
// The program must have been prepared for the same lookup (or none).
int decorations_in_chunk(const PreparedProgram& program, const BiomeLookup* biomes, std::uint64_t world_seed,
                         std::int32_t chunk_x, std::int32_t chunk_z, std::span<Hit> output);

// The chunks from first_x to last_x of row chunk_z, their hits written one chunk after another
// while `output` has room for a whole chunk's (256) left: a whole row per call, for requests of
// many chunks.
struct RowRun {
  std::int64_t chunks = 0;  // the chunks that ran, from first_x on
  std::size_t written = 0;
  bool malformed = false;  // as -1 from a chunk; what the row wrote before stands
};
RowRun decorations_in_row(const PreparedProgram& program, const BiomeLookup* biomes, std::uint64_t world_seed,
                          std::int32_t chunk_z, std::int32_t first_x, std::int32_t last_x, std::span<Hit> output);

}  // namespace tervane_cubiomes::features
