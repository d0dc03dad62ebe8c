// Ravines over a rectangle, listed by the chunk they start in; a ravine starts under water when
// the kit's biome near its start (block height 60) is an ocean.
#include <cmath>
#include <limits>
#include <memory>
#include <new>

#include "tervane_cubiomes/entry/chunk_range.hpp"
#include "tervane_cubiomes/entry/entries.hpp"
#include "tervane_cubiomes/entry/kit.hpp"
#include "tervane_cubiomes/features/ravine.hpp"
#include "tervane_cubiomes/kit/versions.hpp"

namespace tervane_cubiomes::entry {

namespace {

// Path points near the edge of the 32-bit block range are held to it rather than wrapped.
std::int32_t block_of(double v) {
  const double floored = std::floor(v);
  if (floored <= std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  if (floored >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(floored);
}

}  // namespace

}  // namespace tervane_cubiomes::entry

extern "C" int tervane_cubiomes_ravines(int version, std::uint64_t seed, std::int32_t min_x, std::int32_t min_z,
                                        std::int32_t max_x, std::int32_t max_z, std::int32_t* values,
                                        std::size_t capacity, std::size_t* count, tervane_cubiomes_cancel cancel,
                                        void* context) noexcept {
  using namespace tervane_cubiomes;
  using namespace tervane_cubiomes::entry;
  if (count == nullptr) return TERVANE_CUBIOMES_INVALID;
  *count = 0;
  if (version < kit::kV1_18_2 || version > kit::kNewestVersion) return TERVANE_CUBIOMES_INVALID;
  if (values == nullptr && capacity > 0) return TERVANE_CUBIOMES_INVALID;
  // One work record for the whole call; it is too large for a caller's thread stack to take lightly.
  const std::unique_ptr<features::Ravine> ravine(new (std::nothrow) features::Ravine);
  const std::unique_ptr<Generator> generator(new (std::nothrow) Generator);
  if (!ravine || !generator) return TERVANE_CUBIOMES_INVALID;
  prepare_generator(*generator, version, DIM_OVERWORLD, seed);

  const ChunkRange range = chunk_range(min_x, min_z, max_x, max_z);
  if (range.empty_z()) return TERVANE_CUBIOMES_OK;
  if (range.empty_x()) return poll_rows(range, cancel, context);
  for (std::int64_t cz = range.first_z; cz <= range.last_z; ++cz) {
    if (asks_to_stop(cancel, context)) return TERVANE_CUBIOMES_CANCELLED;
    for (std::int64_t cx = range.first_x; cx <= range.last_x; ++cx) {
      if (!features::ravine_in_chunk(*ravine, version, seed, static_cast<std::int32_t>(cx),
                                     static_cast<std::int32_t>(cz))) {
        continue;
      }
      const auto steps = static_cast<std::size_t>(ravine->steps);
      const std::size_t needed = 5 + 2 * steps;
      if (capacity - *count < needed) return TERVANE_CUBIOMES_FULL;
      std::int32_t* out = values + *count;
      *out++ = ravine->x;
      *out++ = ravine->y;
      *out++ = ravine->z;
      *out++ = isOceanic(getBiomeAt(generator.get(), 4, ravine->x >> 2, 15, ravine->z >> 2)) != 0 ? 1 : 0;
      *out++ = ravine->steps;
      for (std::size_t i = 0; i < steps; ++i) {
        *out++ = block_of(ravine->path[i].x);
        *out++ = block_of(ravine->path[i].z);
      }
      *count += needed;
    }
  }
  return TERVANE_CUBIOMES_OK;
}
