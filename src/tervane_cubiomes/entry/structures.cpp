// Structure availability and search. Every structure's viability at an attempt position
// depends on the biomes there (and the nether fossil also on the soul sand valley), which
// this build cannot generate: a search that has any region to look at answers "cannot
// answer", and no attempt position is ever given out as if it were a structure.
#include <optional>

#include "tervane_cubiomes/entry/entries.hpp"
#include "tervane_cubiomes/kit/structure_config.hpp"
#include "tervane_cubiomes/kit/versions.hpp"

namespace tervane_cubiomes::entry {

namespace {

constexpr int kKinds[24] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 23, 24, 18, 19, 20, 25, 14, 15, 16, 17, 21, 26};
constexpr int kRuinedPortalIndex = 10;
constexpr int kNetherRuinedPortal = 12;
constexpr int kNether = -1;

std::optional<int> structure_id(int index, int dimension) {
  if (index < 0 || index > 23) return std::nullopt;
  if (index == kRuinedPortalIndex && dimension == kNether) return kNetherRuinedPortal;
  return kKinds[index];
}

std::optional<kit::StructureConfig> config_in(int version, int dimension, int index) {
  const auto id = structure_id(index, dimension);
  if (!id) return std::nullopt;
  const auto config = kit::structure_config(*id, version);
  if (!config || config->dimension != dimension) return std::nullopt;
  return config;
}

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

bool asks_to_stop(tervane_cubiomes_cancel cancel, void* context) { return cancel != nullptr && cancel(context) != 0; }

}  // namespace

}  // namespace tervane_cubiomes::entry

extern "C" int tervane_cubiomes_structure_available(int version, int dimension, int index) noexcept {
  return tervane_cubiomes::entry::config_in(version, dimension, index) ? 1 : 0;
}

extern "C" int tervane_cubiomes_region_blocks(int version, int dimension, int index) noexcept {
  const auto config = tervane_cubiomes::entry::config_in(version, dimension, index);
  return config ? config->region_chunks * 16 : 0;
}

extern "C" int tervane_cubiomes_structures(int version, std::uint64_t /*seed*/, int dimension, int index,
                                           std::int32_t min_x, std::int32_t min_z, std::int32_t max_x,
                                           std::int32_t max_z, std::int32_t* /*positions*/, std::size_t /*capacity*/,
                                           std::size_t* count, tervane_cubiomes_cancel cancel, void* context) noexcept {
  using namespace tervane_cubiomes::entry;
  if (count != nullptr) *count = 0;
  const auto config = config_in(version, dimension, index);
  if (!config) return TERVANE_CUBIOMES_INVALID;
  const std::int64_t region = std::int64_t{config->region_chunks} * 16;
  const std::int64_t first_x = floor_div(min_x, region);
  const std::int64_t last_x = floor_div(std::int64_t{max_x} - 1, region);
  const std::int64_t first_z = floor_div(min_z, region);
  const std::int64_t last_z = floor_div(std::int64_t{max_z} - 1, region);
  if (first_z > last_z) return TERVANE_CUBIOMES_OK;
  if (first_x > last_x || min_x >= max_x || min_z >= max_z) {
    // No position can lie inside; the rows are still walked so that a cancel is seen.
    for (std::int64_t z = first_z; z <= last_z; ++z) {
      if (asks_to_stop(cancel, context)) return TERVANE_CUBIOMES_CANCELLED;
    }
    return TERVANE_CUBIOMES_OK;
  }
  return TERVANE_CUBIOMES_CANNOT_ANSWER;
}

extern "C" int tervane_cubiomes_variant(int /*version*/, std::uint64_t /*seed*/, int /*index*/, std::int32_t /*x*/,
                                        std::int32_t /*z*/) noexcept {
  // Igloo basements, end ships and bastion types belong to structures whose existence this
  // build cannot tell, so none is answered.
  return -1;
}
