#pragma once
// Structures, slime chunks and the world spawn. Structures are the kit's attempt positions that
// its biome check lets stand (terrain is not built: `estimated` tells the kinds it decides);
// the spawn is the kit's search. Slime chunks need no biomes and are exact.

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "tervane_cubiomes/generator.hpp"

namespace tervane_cubiomes::finders {

enum class StructureKind : std::uint8_t {
  DesertPyramid = 0,
  JungleTemple = 1,
  SwampHut = 2,
  Igloo = 3,
  Village = 4,
  OceanRuin = 5,
  Shipwreck = 6,
  Monument = 7,
  Mansion = 8,
  Outpost = 9,
  RuinedPortal = 10,
  AncientCity = 11,
  TrailRuins = 12,
  TrialChambers = 13,
  Fortress = 14,
  Bastion = 15,
  EndCity = 16,
  AbandonedCamp = 17,
  BuriedTreasure = 18,
  Mineshaft = 19,
  DesertWell = 20,
  Geode = 21,
  EndGateway = 22,
  NetherFossil = 23,
};

struct Bastion {
  std::uint8_t type = 0;  // housing, hoglin stable, treasure, bridge
  friend bool operator==(const Bastion&, const Bastion&) = default;
};
struct Igloo {
  bool basement = false;
  friend bool operator==(const Igloo&, const Igloo&) = default;
};
struct EndCity {
  bool ship = false;
  friend bool operator==(const EndCity&, const EndCity&) = default;
};
using Variant = std::variant<Bastion, Igloo, EndCity>;

struct Structure {
  StructureKind kind = StructureKind::DesertPyramid;

  bool available(generator::Version version, std::int32_t dimension) const;
  // Whether positions of the kind would be estimates, for the game places it by terrain the
  // generator does not build.
  bool estimated(generator::Version version) const;
  std::optional<Variant> variant(generator::Version version, std::uint64_t seed, std::int32_t x, std::int32_t z) const;
};

generator::Result<std::vector<generator::Position>> structures(generator::Version version, std::uint64_t seed,
                                                               std::int32_t dimension, Structure structure,
                                                               const generator::Bounds& bounds,
                                                               const generator::Cancel& cancel);

// width × height flags for the chunks from (chunk x, chunk z), row by row.
generator::Result<std::vector<bool>> slime_chunks(std::uint64_t seed, std::int32_t chunk_x, std::int32_t chunk_z,
                                                  std::int32_t width, std::int32_t height);

struct Spawn {
  std::int32_t x = 0;
  std::int32_t z = 0;
  bool found = false;
};

generator::Result<Spawn> spawn(generator::Version version, std::uint64_t seed);

}  // namespace tervane_cubiomes::finders
