/*
 * Marks which chunks of a rectangle are slime chunks, one byte each. The exported function walks
 * the rectangle row by row, and a chunk's answer comes from a fresh random seeded by the world
 * seed and that chunk's coordinates, so no state passes between chunks.
 */
#include "tervane_cubiomes/entry/entries.hpp"
#include "tervane_cubiomes/kit/java_random.hpp"

namespace tervane_cubiomes::entry {

namespace {

// A product in the game's wrapping 32-bit int arithmetic, widened to a long.
std::uint64_t wrapped(std::uint32_t product) {
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(product)));
}

bool is_slime_chunk(std::uint64_t seed, std::int32_t chunk_x, std::int32_t chunk_z) {
  const auto x = static_cast<std::uint32_t>(chunk_x);
  const auto z = static_cast<std::uint32_t>(chunk_z);
  // The factor 4392871 stays outside the wrap, so z * z wraps at 32 bits but its product does not.
  // Moving it inside would change answers from z = 23 on, where 529 * 4392871 passes the int
  // limit.
  const std::uint64_t s =
      seed + wrapped(x * x * 4987142U) + wrapped(x * 5947611U) + wrapped(z * z) * 4392871U + wrapped(z * 389711U);
  kit::JavaRandom random(s ^ 987234911U);
  return random.next_int(10) == 0;
}

}  // namespace

}  // namespace tervane_cubiomes::entry

extern "C" void tervane_cubiomes_slime(std::uint64_t seed, std::int32_t chunk_x, std::int32_t chunk_z,
                                       std::int32_t width, std::int32_t height, std::uint8_t* flags) noexcept {
  if (width < 1 || height < 1 || flags == nullptr) return;
  for (std::int32_t i = 0; i < height; ++i) {
    for (std::int32_t j = 0; j < width; ++j) {
      // Chunk coordinates wrap as the game's ints do.
      const auto x = static_cast<std::int32_t>(static_cast<std::uint32_t>(chunk_x) + static_cast<std::uint32_t>(j));
      const auto z = static_cast<std::int32_t>(static_cast<std::uint32_t>(chunk_z) + static_cast<std::uint32_t>(i));
      // Rows run along z: with width 3, i = 2 and j = 1 land in flags[7].
      const auto at = static_cast<std::size_t>(i) * static_cast<std::size_t>(width) + static_cast<std::size_t>(j);
      flags[at] = tervane_cubiomes::entry::is_slime_chunk(seed, x, z) ? 1 : 0;
    }
  }
}
