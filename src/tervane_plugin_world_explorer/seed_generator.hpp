// What the world explorer asks of a seed generator, behind one interface so tests can script
// the answers. `cubiomes()` is this build's generator, on the cubiomes kit; a feature the version
// or dimension does not have comes back as `GeneratorError::Unsupported`, which the map shows as
// a notice or an empty layer.
//
//   auto generator = seed_generator::cubiomes();
//   auto slime = generator->slime_chunks(seed, -1, -1, 2, 2);
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "tervane_cubiomes/decorations.hpp"
#include "tervane_cubiomes/finders.hpp"
#include "tervane_cubiomes/generator.hpp"
#include "tervane_cubiomes/loot.hpp"
#include "tervane_cubiomes/ravines.hpp"
#include "tervane_cubiomes/veins.hpp"

namespace tervane_plugin_world_explorer::seed_generator {

using tervane_cubiomes::decorations::DecorationHit;
using tervane_cubiomes::finders::Spawn;
using tervane_cubiomes::finders::StructureKind;
using tervane_cubiomes::finders::Variant;
using tervane_cubiomes::generator::BiomeArea;
using tervane_cubiomes::generator::Bounds;
using tervane_cubiomes::generator::Cancel;
using tervane_cubiomes::generator::GeneratorError;
using tervane_cubiomes::generator::Position;
using tervane_cubiomes::generator::Result;
using tervane_cubiomes::generator::Version;
using tervane_cubiomes::loot::PyramidChest;
using tervane_cubiomes::ravines::Ravine;
using tervane_cubiomes::veins::VeinKind;

// The questions the explorer can ask about a seed, answered without holding a current world: seed
// and version are passed in with the calls that need them. All methods are const and callers get a
// pointer to const, so an implementation that caches answers has to do its own locking. A new
// method must be added to each implementation, as all of them are pure virtual.
class SeedGenerator {
 public:
  virtual ~SeedGenerator() = default;

  virtual Result<std::vector<std::int32_t>> biomes(Version version, std::uint64_t seed, std::int32_t dimension,
                                                   const BiomeArea& area, const Cancel& cancel) const = 0;
  // A view and not a copy: the implementation must keep the 768 bytes alive after returning.
  virtual std::span<const std::uint8_t, 768> biome_colors() const = 0;

  // A plain yes or no with no room for an error, unlike the searches that return a Result.
  virtual bool structure_available(StructureKind kind, Version version, std::int32_t dimension) const = 0;
  virtual bool structure_estimated(StructureKind kind, Version version) const = 0;
  // An empty optional means there is no variant to show; it does not say why.
  virtual std::optional<Variant> variant(StructureKind kind, Version version, std::uint64_t seed,
                                         Position at) const = 0;
  virtual Result<std::vector<Position>> structures(Version version, std::uint64_t seed, std::int32_t dimension,
                                                   StructureKind kind, const Bounds& bounds,
                                                   const Cancel& cancel) const = 0;
  // Takes how many to find instead of an area.
  virtual Result<std::vector<Position>> strongholds(Version version, std::uint64_t seed, std::uint32_t count,
                                                    const Cancel& cancel) const = 0;

  virtual bool decoration_available(std::int32_t kind, Version version, std::int32_t dimension) const = 0;
  // Here dimension comes before kind, while decoration_available takes kind first. Both are 32-bit
  // integers, so swapping them compiles without complaint.
  virtual Result<std::vector<DecorationHit>> decorations(Version version, std::uint64_t seed, std::int32_t dimension,
                                                         std::int32_t kind, const Bounds& bounds,
                                                         const Cancel& cancel) const = 0;
  virtual bool pyramid_loot_available(Version version) const = 0;
  // Answers for one pyramid at a time, at a position the caller already has.
  virtual Result<std::vector<PyramidChest>> pyramid_chests(Version version, std::uint64_t seed,
                                                           Position pyramid) const = 0;

  virtual Result<Spawn> spawn(Version version, std::uint64_t seed) const = 0;
  // Width and height count chunks from the given corner: -1, -1, 2, 2 covers chunks -1 and 0 both
  // ways, four answers.
  virtual Result<std::vector<bool>> slime_chunks(std::uint64_t seed, std::int32_t chunk_x, std::int32_t chunk_z,
                                                 std::int32_t width, std::int32_t height) const = 0;

  // Ore veins and ravines exist from the same version on.
  virtual bool veins_available(Version version) const = 0;
  // An entry without a value differs from one holding 0.0, so test for a value before reading the
  // number.
  virtual Result<std::vector<std::optional<float>>> vein_zones(Version version, std::uint64_t seed, VeinKind kind,
                                                               std::int32_t origin_x, std::int32_t origin_z,
                                                               std::int32_t step, std::int32_t width,
                                                               std::int32_t height, const Cancel& cancel) const = 0;
  // Has no dimension argument, unlike structures and decorations, so callers must decide
  // themselves where ravines are shown.
  virtual Result<std::vector<Ravine>> ravines(Version version, std::uint64_t seed, const Bounds& bounds,
                                              const Cancel& cancel) const = 0;
};

// This build's own generator.
std::shared_ptr<const SeedGenerator> cubiomes();

}  // namespace tervane_plugin_world_explorer::seed_generator
