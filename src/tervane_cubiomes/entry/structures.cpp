// Structure availability, search and variants, on the kit's structure configurations, attempt
// positions and biome viability. The kit at its revision has no nether fossil: that one is ours
// on the kit's placement and biomes, at the block its chunk's random picks, kept where the
// nether's terrain gives it ground to rest on (from 1.18.2) in a soul sand valley.
#include <memory>
#include <optional>

#include "tervane_cubiomes/entry/chunk_range.hpp"
#include "tervane_cubiomes/entry/entries.hpp"
#include "tervane_cubiomes/entry/kit.hpp"
#include "tervane_cubiomes/terrain/nether_terrain.hpp"

namespace tervane_cubiomes::entry {

namespace {

constexpr int kKinds[24] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 23, 24, 18, 19, 20, 25, 14, 15, 16, 17, 21, 26};
constexpr int kRuinedPortalIndex = 10;
constexpr int kNether = -1;
constexpr int kEndShipPiece = 12;
constexpr int kEndCityPieces = 421;
constexpr int kNetherFossil = 26;

std::optional<int> structure_id(int index, int dimension) {
  if (index < 0 || index > 23) return std::nullopt;
  if (index == kRuinedPortalIndex && dimension == kNether) return Ruined_Portal_N;
  return kKinds[index];
}

bool known(int version) { return version >= MC_1_0_0 && version <= 40; }

// Random spread over regions of 2 chunks, one attempt each, from 1.16.1.
constexpr StructureConfig kNetherFossilConfig = {14357921, 2, 1, kNetherFossil, DIM_NETHER, 0};

std::optional<StructureConfig> config_in(int version, int dimension, int index) {
  const auto id = structure_id(index, dimension);
  if (!id || !known(version)) return std::nullopt;
  if (*id == kNetherFossil) {
    if (version < MC_1_16_1 || dimension != DIM_NETHER) return std::nullopt;
    return kNetherFossilConfig;
  }
  StructureConfig config{};
  if (getStructureConfig(*id, kit_version(version), &config) == 0 || config.dim != dimension) return std::nullopt;
  return config;
}

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Where in its chunk a nether fossil starts, from the carver-style random of the world seed:
// block x and z in the chunk, then the start height.
Pos3 fossil_start(std::uint64_t seed, std::int32_t x, std::int32_t z) {
  std::uint64_t random = 0;
  setSeed(&random, seed);
  const std::uint64_t a = nextLong(&random);
  const std::uint64_t b = nextLong(&random);
  const auto chunk_x = static_cast<std::uint64_t>(static_cast<std::int64_t>(x >> 4));
  const auto chunk_z = static_cast<std::uint64_t>(static_cast<std::int64_t>(z >> 4));
  setSeed(&random, (chunk_x * a) ^ (chunk_z * b) ^ seed);
  const int dx = nextInt(&random, 16);
  const int dz = nextInt(&random, 16);
  return {(x & ~15) + dx, 32 + nextInt(&random, 94), (z & ~15) + dz};
}

// The fossil of the attempt at a chunk's origin, or none: it needs a soul sand valley where it
// comes to rest, and from 1.18.2 ground under air there.
std::optional<Pos> nether_fossil(const Generator& generator, const terrain::NetherTerrain* nether, std::uint64_t seed,
                                 Pos attempt) {
  Pos3 at = fossil_start(seed, attempt.x, attempt.z);
  if (nether != nullptr) {
    at.y = terrain::nether_fossil_y(*nether, at.x, at.z, at.y);
    if (at.y == 0) return std::nullopt;
  }
  if (getBiomeAt(&generator, 4, at.x >> 2, at.y >> 2, at.z >> 2) != soul_sand_valley) return std::nullopt;
  return Pos{at.x, at.z};
}

}  // namespace

}  // namespace tervane_cubiomes::entry

extern "C" int tervane_cubiomes_structure_available(int version, int dimension, int index) noexcept {
  return tervane_cubiomes::entry::config_in(version, dimension, index) ? 1 : 0;
}

extern "C" int tervane_cubiomes_region_blocks(int version, int dimension, int index) noexcept {
  const auto config = tervane_cubiomes::entry::config_in(version, dimension, index);
  return config ? config->regionSize * 16 : 0;
}

extern "C" int tervane_cubiomes_structures(int version, std::uint64_t seed, int dimension, int index,
                                           std::int32_t min_x, std::int32_t min_z, std::int32_t max_x,
                                           std::int32_t max_z, std::int32_t* positions, std::size_t capacity,
                                           std::size_t* count, tervane_cubiomes_cancel cancel, void* context) noexcept {
  using namespace tervane_cubiomes;
  using namespace tervane_cubiomes::entry;
  if (count != nullptr) *count = 0;
  const auto config = config_in(version, dimension, index);
  if (!config || count == nullptr || (positions == nullptr && capacity > 0)) return TERVANE_CUBIOMES_INVALID;
  const int id = structure_id(index, dimension).value_or(0);
  const int mc = kit_version(version);
  const std::int64_t region = std::int64_t{config->regionSize} * 16;
  const std::int64_t first_x = floor_div(min_x, region);
  const std::int64_t last_x = floor_div(std::int64_t{max_x} - 1, region);
  const std::int64_t first_z = floor_div(min_z, region);
  const std::int64_t last_z = floor_div(std::int64_t{max_z} - 1, region);
  if (first_z > last_z) return TERVANE_CUBIOMES_OK;
  if (first_x > last_x) {
    // No position can lie inside; the rows are still walked so that a cancel is seen.
    for (std::int64_t z = first_z; z <= last_z; ++z) {
      if (asks_to_stop(cancel, context)) return TERVANE_CUBIOMES_CANCELLED;
    }
    return TERVANE_CUBIOMES_OK;
  }
  // The generator is tens of kilobytes and the nether sampler more: both on the heap, once a call.
  const std::unique_ptr<Generator> generator(new (std::nothrow) Generator);
  if (!generator) return TERVANE_CUBIOMES_INVALID;
  prepare_generator(*generator, version, dimension, seed);
  std::unique_ptr<terrain::NetherTerrain> nether;
  if (id == kNetherFossil) {
    nether.reset(new (std::nothrow) terrain::NetherTerrain);
    if (nether && !terrain::init_nether_terrain(*nether, version, seed)) nether.reset();
  }
  for (std::int64_t rz = first_z; rz <= last_z; ++rz) {
    if (asks_to_stop(cancel, context)) return TERVANE_CUBIOMES_CANCELLED;
    for (std::int64_t rx = first_x; rx <= last_x; ++rx) {
      Pos at{};
      if (id == kNetherFossil) {
        const auto fossil = nether_fossil(*generator, nether.get(), seed,
                                          getFeaturePos(*config, seed, static_cast<int>(rx), static_cast<int>(rz)));
        if (!fossil) continue;
        at = *fossil;
        if (at.x < min_x || at.x >= max_x || at.z < min_z || at.z >= max_z) continue;
      } else {
        if (getStructurePos(id, mc, seed, static_cast<int>(rx), static_cast<int>(rz), &at) == 0) continue;
        if (at.x < min_x || at.x >= max_x || at.z < min_z || at.z >= max_z) continue;
        if (isViableStructurePos(id, generator.get(), at.x, at.z, 0) == 0) continue;
      }
      if (*count == capacity) return TERVANE_CUBIOMES_FULL;
      positions[2 * *count] = at.x;
      positions[2 * *count + 1] = at.z;
      ++*count;
    }
  }
  return TERVANE_CUBIOMES_OK;
}

extern "C" int tervane_cubiomes_variant(int version, std::uint64_t seed, int index, std::int32_t x,
                                        std::int32_t z) noexcept {
  using namespace tervane_cubiomes::entry;
  if (!known(version) || index < 0 || index > 23) return -1;
  const int id = kKinds[index];
  const int mc = kit_version(version);
  StructureVariant variant{};
  switch (id) {
    case Igloo:
      if (version < MC_1_9_4 || getVariant(&variant, id, mc, seed, x, z, -1) == 0) return -1;
      return variant.basement;
    case End_City: {
      if (version < MC_1_9_4) return -1;
      const std::unique_ptr<Piece[]> pieces(new (std::nothrow) Piece[kEndCityPieces]);
      if (!pieces) return -1;
      const int n = getEndCityPieces(pieces.get(), seed, x >> 4, z >> 4);
      for (int i = 0; i < n; ++i) {
        if (pieces[static_cast<std::size_t>(i)].type == kEndShipPiece) return 1;
      }
      return 0;
    }
    case Bastion:
      if (version < MC_1_16_1 || getVariant(&variant, id, mc, seed, x, z, -1) == 0) return -1;
      return variant.start;
    default: return -1;
  }
}
