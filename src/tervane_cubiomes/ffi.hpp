#pragma once
// The calls into the C entries, one function per entry, and the trampoline that lets them poll
// a typed cancel callback. The typed modules check their limits before they come here; these
// functions only keep buffers and their lengths together.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "tervane_cubiomes/entry/entries.hpp"
#include "tervane_cubiomes/generator.hpp"

namespace tervane_cubiomes::ffi {

// C-callable: the context is the address of a `generator::Cancel`. Non-zero asks to stop; an
// empty callback never does, and one that throws is kept here and taken as a stop.
int poll(void* context) noexcept;

// The error of a non-zero entry result. Output full is Invalid where the request sized the
// buffer from its own limits (decorations, ravines) and Failed elsewhere.
generator::GeneratorError error_of(int result, bool full_is_invalid);

int generate(int version, std::uint64_t seed, std::int32_t dimension, const generator::BiomeArea& area,
             std::span<std::int32_t> output, const generator::Cancel& cancel);
bool structure_available(int version, std::int32_t dimension, int index);
int region_blocks(int version, std::int32_t dimension, int index);
// Positions are x, z pairs; the count is in positions.
int structures(int version, std::uint64_t seed, std::int32_t dimension, int index, const generator::Bounds& bounds,
               std::span<std::int32_t> positions, std::size_t& count, const generator::Cancel& cancel);
std::uint32_t variant(int version, std::uint64_t seed, int index, std::int32_t x, std::int32_t z);
bool decoration_available(int version, std::int32_t dimension, std::int32_t kind);
int decorations(int version, std::uint64_t seed, std::int32_t dimension, std::int32_t kind,
                const generator::Bounds& bounds, std::span<tervane_cubiomes_decoration_hit> hits, std::size_t& count,
                const generator::Cancel& cancel);
// `values` must hold exactly nx × nz cells.
int vein_zones(int version, std::uint64_t seed, int kind, std::int32_t x, std::int32_t z, std::int32_t step,
               std::int32_t nx, std::int32_t nz, std::span<float> values, const generator::Cancel& cancel);
bool pyramid_loot_available(int version);
int pyramid_chests(int version, std::uint64_t seed, std::int32_t x, std::int32_t z,
                   std::array<std::int32_t, 8>& positions, std::array<std::uint64_t, 4>& loot_seeds,
                   std::array<std::int32_t, 4>& apple_counts);
int ravines(int version, std::uint64_t seed, const generator::Bounds& bounds, std::span<std::int32_t> values,
            std::size_t& count, const generator::Cancel& cancel);
int spawn(int version, std::uint64_t seed, std::int32_t dimension, std::array<std::int32_t, 2>& position);
// `flags` must hold exactly width × height bytes.
void slime(std::uint64_t seed, std::int32_t chunk_x, std::int32_t chunk_z, std::int32_t width, std::int32_t height,
           std::span<std::uint8_t> flags);
std::array<std::uint8_t, 768> colors();

// Up to `count` stronghold positions. A world has 128, so no more are asked for; a count of 0
// answers an empty list without polling.
generator::Result<std::vector<generator::Position>> strongholds(generator::Version version, std::uint64_t seed,
                                                                std::uint32_t count, const generator::Cancel& cancel);

}  // namespace tervane_cubiomes::ffi
