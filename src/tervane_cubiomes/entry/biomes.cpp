// Biome rectangles, strongholds, the spawn and the biome colours, all straight from the kit.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "tervane_cubiomes/entry/chunk_range.hpp"
#include "tervane_cubiomes/entry/entries.hpp"
#include "tervane_cubiomes/entry/kit.hpp"

namespace {

// Lets a unique_ptr own the cache, so each return after the allocation frees it.
struct FreeCache {
  void operator()(int* cache) const { std::free(cache); }  // NOLINT(cppcoreguidelines-no-malloc): the kit's allocation
};

// Rows a biome strip holds at most.
constexpr std::int32_t kStrip = 16;

// The entries here that take a version check it with this before they prepare a generator.
bool known(int version) { return version >= MC_1_0_0 && version <= 40; }

}  // namespace

// Checks the request, then generates and copies one strip at a time. An empty rectangle succeeds
// even with a null output. After a cancel or a kit error, the strips already finished stay in the
// output.
extern "C" int tervane_cubiomes_generate(int version, std::uint64_t seed, int dimension, int scale, std::int32_t x,
                                         std::int32_t z, std::int32_t width, std::int32_t height, std::int32_t* output,
                                         std::size_t output_length, tervane_cubiomes_cancel cancel,
                                         void* context) noexcept {
  using namespace tervane_cubiomes::entry;
  const auto cells = static_cast<std::int64_t>(width) * static_cast<std::int64_t>(height);
  // The signs are tested separately because -2 × -3 would match a length of 6. The product is
  // taken in 64 bits, so 65,536 × 65,536 does not wrap to 0.
  if (width < 0 || height < 0 || static_cast<std::uint64_t>(cells) != output_length) return TERVANE_CUBIOMES_INVALID;
  if (output == nullptr && output_length > 0) return TERVANE_CUBIOMES_INVALID;
  if (!known(version)) return TERVANE_CUBIOMES_INVALID;
  if (cells == 0) return TERVANE_CUBIOMES_OK;
  Generator generator;
  prepare_generator(generator, version, dimension, seed);
  // Strips of at most 16 rows through one cache: memory stays at one strip whatever the height.
  // Both vertical positions sample block height 64 (above scale 1 the kit counts cells of 4).
  const std::int32_t strip = std::min(height, kStrip);
  const int y = scale == 1 ? 64 : 16;
  Range range{scale, x, z, width, strip, y, 1};
  // Sized for the first strip, which is the tallest, so the same cache serves the later ones.
  const std::unique_ptr<int, FreeCache> cache(allocCache(&generator, range));
  if (!cache) return TERVANE_CUBIOMES_INVALID;
  for (std::int32_t row = 0; row < height; row += kStrip) {
    if (asks_to_stop(cancel, context)) return TERVANE_CUBIOMES_CANCELLED;
    // A height of 40 gives strips of 16, 16 and 8 rows, starting at z, z + 16 and z + 32.
    range.z = z + row;
    range.sz = std::min(kStrip, height - row);
    if (const int failed = genBiomes(&generator, cache.get(), range); failed != 0) return failed;
    // Only the first width × sz values of the cache are this strip's answer; they land after the
    // rows already written.
    std::memcpy(output + static_cast<std::size_t>(row) * static_cast<std::size_t>(width), cache.get(),
                sizeof(std::int32_t) * static_cast<std::size_t>(width) * static_cast<std::size_t>(range.sz));
  }
  return TERVANE_CUBIOMES_OK;
}

extern "C" int tervane_cubiomes_strongholds(int version, std::uint64_t seed, std::int32_t* positions,
                                            std::size_t capacity, std::size_t* count, tervane_cubiomes_cancel cancel,
                                            void* context) noexcept {
  using namespace tervane_cubiomes::entry;
  // Zeroed before the other checks, so a refused request also leaves an empty list.
  if (count != nullptr) *count = 0;
  if (count == nullptr || (positions == nullptr && capacity > 0) || !known(version)) return TERVANE_CUBIOMES_INVALID;
  Generator generator;
  prepare_generator(generator, version, DIM_OVERWORLD, seed);
  StrongholdIter iterator;
  initFirstStronghold(&iterator, kit_version(version), seed);
  if (capacity == 0) return TERVANE_CUBIOMES_OK;
  while (*count < capacity) {
    if (asks_to_stop(cancel, context)) return TERVANE_CUBIOMES_CANCELLED;
    if (nextStronghold(&iterator, &generator) < 1) break;
    // Positions are x, z pairs: with a count of 2, the next goes to indexes 4 and 5. The count
    // rises only after both are stored, so after a cancel it still matches what was written.
    positions[2 * *count] = iterator.pos.x;
    positions[2 * *count + 1] = iterator.pos.z;
    ++*count;
  }
  return TERVANE_CUBIOMES_OK;
}

// Writes x and then z, so `position` needs room for two values. There is no cancel callback: once
// started, the search runs to its end.
extern "C" int tervane_cubiomes_spawn(int version, std::uint64_t seed, int dimension, std::int32_t* position) noexcept {
  using namespace tervane_cubiomes::entry;
  if (position == nullptr || !known(version)) return TERVANE_CUBIOMES_INVALID;
  Generator generator;
  prepare_generator(generator, version, dimension, seed);
  const Pos spawn = getSpawn(&generator);
  position[0] = spawn.x;
  position[1] = spawn.z;
  return TERVANE_CUBIOMES_OK;
}

// The kit fills a [256][3] table while the caller passes flat bytes. Id n starts at byte 3n, so id
// 4 has its red at byte 12.
extern "C" void tervane_cubiomes_colors(std::uint8_t* output) noexcept {
  if (output == nullptr) return;
  unsigned char colors[256][3];
  initBiomeColors(colors);
  std::memcpy(output, colors, sizeof colors);
}
