#include "tervane_cubiomes/kit/structure_config.hpp"

#include "tervane_cubiomes/kit/versions.hpp"

namespace tervane_cubiomes::kit {

namespace {

constexpr std::int8_t kOverworld = 0;
constexpr std::int8_t kNether = -1;
constexpr std::int8_t kEnd = 1;

constexpr int kV1_2 = 5;

struct Entry {
  int id;
  int since;
  std::int8_t dimension;
  std::int8_t region_chunks;
  // The version from which the region changed, and its side from then on (0: never changed).
  int changed_in;
  std::int8_t changed_region_chunks;
};

// Id 22 is not used, and id 25 (the abandoned camp) is not known to this build.
constexpr Entry kEntries[] = {
    {1, kV1_3, kOverworld, 32, 0, 0},                   // desert pyramid
    {2, kV1_3, kOverworld, 32, 0, 0},                   // jungle temple
    {3, kV1_4, kOverworld, 32, 0, 0},                   // swamp hut
    {4, kV1_9, kOverworld, 32, 0, 0},                   // igloo
    {5, kOldestVersion, kOverworld, 32, kV1_18_2, 34},  // village
    {6, kV1_13, kOverworld, 16, kV1_16_1, 20},          // ocean ruin
    {7, kV1_13, kOverworld, 16, kV1_16_1, 24},          // shipwreck
    {8, kV1_8, kOverworld, 32, 0, 0},                   // monument
    {9, kV1_11, kOverworld, 80, 0, 0},                  // mansion
    {10, kV1_14, kOverworld, 32, 0, 0},                 // outpost
    {11, kV1_16_1, kOverworld, 40, 0, 0},               // ruined portal
    {12, kV1_16_1, kNether, 25, 0, 0},                  // ruined portal in the nether
    {13, kV1_19_2, kOverworld, 24, 0, 0},               // ancient city
    {14, kV1_13, kOverworld, 1, 0, 0},                  // buried treasure
    {15, kOldestVersion, kOverworld, 1, 0, 0},          // mineshaft
    {16, kV1_2, kOverworld, 1, 0, 0},                   // desert well
    {17, kV1_17, kOverworld, 1, 0, 0},                  // geode
    {18, kOldestVersion, kNether, 16, kV1_16_1, 27},    // fortress
    {19, kV1_16_1, kNether, 27, 0, 0},                  // bastion
    {20, kV1_9, kEnd, 20, 0, 0},                        // end city
    {21, kV1_9, kEnd, 1, 0, 0},                         // end gateway
    {23, kV1_20, kOverworld, 34, 0, 0},                 // trail ruins
    {24, kV1_21_1, kOverworld, 34, 0, 0},               // trial chambers
    {26, kV1_16_1, kNether, 2, 0, 0},                   // nether fossil
};

}  // namespace

std::optional<StructureConfig> structure_config(int structure_id, int version) {
  if (!known_version(version)) return std::nullopt;
  for (const Entry& entry : kEntries) {
    if (entry.id != structure_id) continue;
    if (version < entry.since) return std::nullopt;
    const bool changed = entry.changed_in != 0 && version >= entry.changed_in;
    return StructureConfig{changed ? entry.changed_region_chunks : entry.region_chunks, entry.dimension};
  }
  return std::nullopt;
}

}  // namespace tervane_cubiomes::kit
