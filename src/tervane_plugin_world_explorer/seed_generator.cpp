/*
 * Connects the explorer's SeedGenerator interface to the cubiomes kit. Each method hands its
 * arguments to one kit call and returns the answer unchanged, so errors and limits are those of
 * the kit. The adapter has no fields: seed and version arrive as arguments where they are needed,
 * which lets a single const object serve all users through cubiomes().
 */
#include "tervane_plugin_world_explorer/seed_generator.hpp"

#include "tervane_cubiomes/ffi.hpp"

namespace tervane_plugin_world_explorer::seed_generator {
namespace {

namespace cubiomes_front = tervane_cubiomes;

class Cubiomes final : public SeedGenerator {
 public:
  // The kit call takes the cancel object along, so a long biome scan can be stopped from inside.
  // The adapter itself never checks it.
  Result<std::vector<std::int32_t>> biomes(Version version, std::uint64_t seed, std::int32_t dimension,
                                           const BiomeArea& area, const Cancel& cancel) const override {
    return cubiomes_front::generator::biomes_until(version, seed, dimension, area, cancel);
  }
  std::span<const std::uint8_t, 768> biome_colors() const override { return cubiomes_front::generator::biome_colors(); }
  // The kind is wrapped in a temporary Structure for the length of the call; nothing is kept for
  // the next one.
  bool structure_available(StructureKind kind, Version version, std::int32_t dimension) const override {
    return cubiomes_front::finders::Structure{kind}.available(version, dimension);
  }
  bool structure_estimated(StructureKind kind, Version version) const override {
    return cubiomes_front::finders::Structure{kind}.estimated(version);
  }
  std::optional<Variant> variant(StructureKind kind, Version version, std::uint64_t seed, Position at) const override {
    return cubiomes_front::finders::Structure{kind}.variant(version, seed, at.x, at.z);
  }
  // The braces turn the kind into the wrapper type that the kit function expects.
  Result<std::vector<Position>> structures(Version version, std::uint64_t seed, std::int32_t dimension,
                                           StructureKind kind, const Bounds& bounds,
                                           const Cancel& cancel) const override {
    return cubiomes_front::finders::structures(version, seed, dimension, {kind}, bounds, cancel);
  }
  // The search is limited by a count and not by bounds, and it takes no dimension.
  Result<std::vector<Position>> strongholds(Version version, std::uint64_t seed, std::uint32_t count,
                                            const Cancel& cancel) const override {
    return cubiomes_front::ffi::strongholds(version, seed, count, cancel);
  }
  bool decoration_available(std::int32_t kind, Version version, std::int32_t dimension) const override {
    return cubiomes_front::decorations::Decoration{kind}.available(version, dimension);
  }
  Result<std::vector<DecorationHit>> decorations(Version version, std::uint64_t seed, std::int32_t dimension,
                                                 std::int32_t kind, const Bounds& bounds,
                                                 const Cancel& cancel) const override {
    return cubiomes_front::decorations::decorations(version, seed, dimension, {kind}, bounds, cancel);
  }
  bool pyramid_loot_available(Version version) const override {
    return cubiomes_front::loot::desert_pyramid_loot_available(version);
  }
  Result<std::vector<PyramidChest>> pyramid_chests(Version version, std::uint64_t seed,
                                                   Position pyramid) const override {
    return cubiomes_front::loot::desert_pyramid_chests(version, seed, pyramid.x, pyramid.z);
  }
  // There is no cancel argument here, so a caller cannot stop the search once it has started.
  Result<Spawn> spawn(Version version, std::uint64_t seed) const override {
    return cubiomes_front::finders::spawn(version, seed);
  }
  // Slime chunks depend on the seed and position alone, so no version is passed on.
  Result<std::vector<bool>> slime_chunks(std::uint64_t seed, std::int32_t chunk_x, std::int32_t chunk_z,
                                         std::int32_t width, std::int32_t height) const override {
    return cubiomes_front::finders::slime_chunks(seed, chunk_x, chunk_z, width, height);
  }
  // Veins have no check of their own: the ravine check answers for both. If the two ever start at
  // different versions, this line has to change.
  bool veins_available(Version version) const override { return cubiomes_front::ravines::ravines_available(version); }
  Result<std::vector<std::optional<float>>> vein_zones(Version version, std::uint64_t seed, VeinKind kind,
                                                       std::int32_t origin_x, std::int32_t origin_z, std::int32_t step,
                                                       std::int32_t width, std::int32_t height,
                                                       const Cancel& cancel) const override {
    return cubiomes_front::veins::vein_zones(version, seed, {kind}, origin_x, origin_z, step, width, height, cancel);
  }
  Result<std::vector<Ravine>> ravines(Version version, std::uint64_t seed, const Bounds& bounds,
                                      const Cancel& cancel) const override {
    return cubiomes_front::ravines::ravines(version, seed, bounds, cancel);
  }
};

}  // namespace

// The object is made on the first call, and the language guarantees that this happens once even
// when threads race. Later calls return another owner of the same object.
std::shared_ptr<const SeedGenerator> cubiomes() {
  static const auto generator = std::make_shared<const Cubiomes>();
  return generator;
}

}  // namespace tervane_plugin_world_explorer::seed_generator
