// The entries whose answers come from the game's biome generation. This build has no biome
// generator, so after checking the request they answer "cannot answer" rather than guess; the
// biome colours need no generation and are answered.
#include <algorithm>

#include "tervane_cubiomes/entry/entries.hpp"
#include "tervane_cubiomes/generator.hpp"
#include "tervane_cubiomes/kit/versions.hpp"

extern "C" int tervane_cubiomes_generate(int version, std::uint64_t /*seed*/, int /*dimension*/, int /*scale*/,
                                         std::int32_t /*x*/, std::int32_t /*z*/, std::int32_t width,
                                         std::int32_t height, std::int32_t* output, std::size_t output_length,
                                         tervane_cubiomes_cancel /*cancel*/, void* /*context*/) noexcept {
  const auto cells = static_cast<std::int64_t>(width) * static_cast<std::int64_t>(height);
  if (width < 0 || height < 0 || static_cast<std::uint64_t>(cells) != output_length) return TERVANE_CUBIOMES_INVALID;
  if (output == nullptr && output_length > 0) return TERVANE_CUBIOMES_INVALID;
  if (!tervane_cubiomes::kit::known_version(version)) return TERVANE_CUBIOMES_INVALID;
  return TERVANE_CUBIOMES_CANNOT_ANSWER;
}

extern "C" int tervane_cubiomes_strongholds(int version, std::uint64_t /*seed*/, std::int32_t* /*positions*/,
                                            std::size_t capacity, std::size_t* count,
                                            tervane_cubiomes_cancel /*cancel*/, void* /*context*/) noexcept {
  if (count != nullptr) *count = 0;
  if (capacity == 0) return TERVANE_CUBIOMES_OK;
  if (!tervane_cubiomes::kit::known_version(version)) return TERVANE_CUBIOMES_INVALID;
  // Each ring position is moved to a biome the game's generator chooses.
  return TERVANE_CUBIOMES_CANNOT_ANSWER;
}

extern "C" int tervane_cubiomes_spawn(int version, std::uint64_t /*seed*/, int /*dimension*/,
                                      std::int32_t* /*position*/) noexcept {
  if (!tervane_cubiomes::kit::known_version(version)) return TERVANE_CUBIOMES_INVALID;
  return TERVANE_CUBIOMES_CANNOT_ANSWER;
}

extern "C" void tervane_cubiomes_colors(std::uint8_t* output) noexcept {
  if (output == nullptr) return;
  const auto table = tervane_cubiomes::generator::biome_colors();
  std::copy(table.begin(), table.end(), output);
}
