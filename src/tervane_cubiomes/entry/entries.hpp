#pragma once
// The seed generator's C entries: plain numbers in, caller-owned arrays out, an integer
// result. Each entry builds its state in its own frame, frees what it allocated on every path
// and keeps nothing between calls, so any number may run at once on different threads.
// Nothing throws across them.
//
// Results: 0 success, 1 invalid request (unknown kind, unavailable feature, wrong buffer
// length, failed allocation), 2 cancelled, 3 output full; the biome entry also passes on an
// error of the kit's biome generation. Lists set the caller's count to 0 first and never pass the
// capacity. A cancel callback returns non-zero to stop; it may be null and is called only on
// the entry's own thread, between units of work.

#include <cstddef>
#include <cstdint>

#include "tervane_cubiomes/features/placement.hpp"

extern "C" {

typedef int (*tervane_cubiomes_cancel)(void* context);  // NOLINT(modernize-use-using): C signature

enum : int {
  TERVANE_CUBIOMES_OK = 0,
  TERVANE_CUBIOMES_INVALID = 1,
  TERVANE_CUBIOMES_CANCELLED = 2,
  TERVANE_CUBIOMES_FULL = 3,
};

// Biome ids of a rectangle, row by row; the output holds width × height ids.
int tervane_cubiomes_generate(int version, std::uint64_t seed, int dimension, int scale, std::int32_t x, std::int32_t z,
                              std::int32_t width, std::int32_t height, std::int32_t* output, std::size_t output_length,
                              tervane_cubiomes_cancel cancel, void* context) noexcept;

int tervane_cubiomes_structure_available(int version, int dimension, int index) noexcept;

// The side of the kind's placement region in blocks; 0 when unavailable.
int tervane_cubiomes_region_blocks(int version, int dimension, int index) noexcept;

// Structure positions (x, z pairs) inside [min x, max x) × [min z, max z).
int tervane_cubiomes_structures(int version, std::uint64_t seed, int dimension, int index, std::int32_t min_x,
                                std::int32_t min_z, std::int32_t max_x, std::int32_t max_z, std::int32_t* positions,
                                std::size_t capacity, std::size_t* count, tervane_cubiomes_cancel cancel,
                                void* context) noexcept;

// 0, 1 or a bastion type 0 to 3; -1 when there is no answer.
int tervane_cubiomes_variant(int version, std::uint64_t seed, int index, std::int32_t x, std::int32_t z) noexcept;

// Ore-vein strength over an nx × nz grid of cells of step blocks from block (x, z), row by
// row into values (nx × nz); -1 where no vein of the kind runs.
int tervane_cubiomes_vein_zones(int version, std::uint64_t seed, int kind, std::int32_t x, std::int32_t z,
                                std::int32_t step, std::int32_t nx, std::int32_t nz, float* values,
                                tervane_cubiomes_cancel cancel, void* context) noexcept;

// One decoration position, 16 bytes: x, y, z, then the flag word (bit 0 surface: y is not
// computed; bit 1 unchecked: a placement condition was not evaluated; bit 2 uncertain: a later
// candidate of its chunk, moved by the draws of the feature placed before it). The
// interpreter's own record, so that whole chunks are written straight into the caller's list.
using tervane_cubiomes_decoration_hit = tervane_cubiomes::features::Hit;
static_assert(sizeof(tervane_cubiomes_decoration_hit) == 16);

int tervane_cubiomes_decoration_available(int version, int dimension, int kind) noexcept;

// Decoration hits of a kind inside [min x, max x) × [min z, max z), each checked against the
// kind's biomes.
int tervane_cubiomes_decorations(int version, std::uint64_t seed, int dimension, int kind, std::int32_t min_x,
                                 std::int32_t min_z, std::int32_t max_x, std::int32_t max_z,
                                 tervane_cubiomes_decoration_hit* hits, std::size_t capacity, std::size_t* count,
                                 tervane_cubiomes_cancel cancel, void* context) noexcept;

// The ravines starting in the chunks of [min x, max x) × [min z, max z), as one list of values:
// per ravine x, y, z, underwater (the biome near the start is an ocean), n, then n
// pairs x, z of the path, steps that do not carve included.
int tervane_cubiomes_ravines(int version, std::uint64_t seed, std::int32_t min_x, std::int32_t min_z,
                             std::int32_t max_x, std::int32_t max_z, std::int32_t* values, std::size_t capacity,
                             std::size_t* count, tervane_cubiomes_cancel cancel, void* context) noexcept;

int tervane_cubiomes_pyramid_loot_available(int version) noexcept;

// The four chests of the desert pyramid in the chunk of block (x, z): positions (x, z pairs),
// loot seeds and enchanted golden apples, each array with room for four. Returns the number
// written, 0 or 4.
int tervane_cubiomes_pyramid_chests(int version, std::uint64_t seed, std::int32_t x, std::int32_t z,
                                    std::int32_t* positions, std::uint64_t* loot_seeds,
                                    std::int32_t* apple_counts) noexcept;

int tervane_cubiomes_strongholds(int version, std::uint64_t seed, std::int32_t* positions, std::size_t capacity,
                                 std::size_t* count, tervane_cubiomes_cancel cancel, void* context) noexcept;

int tervane_cubiomes_spawn(int version, std::uint64_t seed, int dimension, std::int32_t* position) noexcept;

// 1 for each slime chunk of the width × height chunks from (chunk x, chunk z), row by row.
void tervane_cubiomes_slime(std::uint64_t seed, std::int32_t chunk_x, std::int32_t chunk_z, std::int32_t width,
                            std::int32_t height, std::uint8_t* flags) noexcept;

// Red, green and blue of biome ids 0 to 255 (768 bytes).
void tervane_cubiomes_colors(std::uint8_t* output) noexcept;

}  // extern "C"
