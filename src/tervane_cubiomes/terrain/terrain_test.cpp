#include <memory>

#include <gtest/gtest.h>

#include "tervane_cubiomes/terrain/nether_terrain.hpp"
#include "tervane_cubiomes/terrain/ore_veins.hpp"

namespace tervane_cubiomes::terrain {
namespace {

TEST(TerrainInit, BothFieldsAnswerNothingBefore1182) {
  const auto veins = std::make_unique<OreVeinNoise>();
  const auto nether = std::make_unique<NetherTerrain>();
  for (const int version : {3, 15, 21}) {
    EXPECT_FALSE(init_ore_vein_noise(*veins, version, 1)) << version;
    EXPECT_FALSE(init_nether_terrain(*nether, version, 1)) << version;
    EXPECT_EQ(ore_vein_zone(*veins, 0, 0, 0, nullptr), kNoVein);
  }
  EXPECT_TRUE(init_ore_vein_noise(*veins, 22, 1));
  EXPECT_TRUE(init_nether_terrain(*nether, 22, 1));
}

struct ZoneCount {
  int found = 0;
  float weakest = 1;
};

// Veins of the kind at height y over a 4,096-block square of a fixed seed.
ZoneCount count_zones(int version, int kind, int y) {
  const auto noise = std::make_unique<OreVeinNoise>();
  EXPECT_TRUE(init_ore_vein_noise(*noise, version, 20260101));
  ZoneCount count;
  for (int x = -2048; x < 2048; x += 16) {
    for (int z = -2048; z < 2048; z += 16) {
      float strength = -1;
      if (ore_vein_zone(*noise, x, y, z, &strength) == kind) {
        ++count.found;
        count.weakest = std::min(count.weakest, strength);
      }
    }
  }
  return count;
}

TEST(OreVeinZone, TheTopOfTheCopperRangeIsLowerIn263AndIronRunsDownToItsFloor) {
  EXPECT_GT(count_zones(26, kCopperVein, 50).found, 0) << "the toggle should reach 0.6 somewhere";
  EXPECT_EQ(count_zones(40, kCopperVein, 50).found, 0);
  EXPECT_GT(count_zones(40, kCopperVein, 49).found, 0);
  EXPECT_EQ(count_zones(26, kCopperVein, 51).found, 0);
  EXPECT_EQ(count_zones(26, kCopperVein, -1).found, 0);
  // At the floor the edge term is -0.2. Before 26.3 the cell below y -60 lies outside the
  // noise band and halves the toggle there, so iron at -60 is rare; 26.3 widened the band.
  const ZoneCount floor = count_zones(40, kIronVein, -60);
  EXPECT_GT(floor.found, 0);
  EXPECT_GE(floor.weakest, 0.0F);
  for (const int version : {22, 26, 39, 40}) {
    EXPECT_GT(count_zones(version, kIronVein, -56).found, 0) << version;
    EXPECT_EQ(count_zones(version, kIronVein, -61).found, 0) << version;
  }
}

TEST(OreVeinZone, InterpolationMeetsTheCornersAndStaysBetweenThem) {
  const auto noise = std::make_unique<OreVeinNoise>();
  ASSERT_TRUE(init_ore_vein_noise(*noise, 26, 5));
  const double low = interpolated(*noise, kVeinToggle, 100, 16, -40);
  const double high = interpolated(*noise, kVeinToggle, 100, 24, -40);
  const double between = interpolated(*noise, kVeinToggle, 100, 20, -40);
  EXPECT_NEAR(between, (low + high) / 2, 1e-12);
  // Outside the band of the versions before 26.3 the noise is zero.
  EXPECT_EQ(interpolated(*noise, kVeinToggle, 100, 56, -40), 0.0);
}

TEST(NetherFossilY, MatchesAWalkDownTheDensityColumn) {
  const auto nether = std::make_unique<NetherTerrain>();
  ASSERT_TRUE(init_nether_terrain(*nether, 26, 123456789));
  int resting = 0;
  for (const auto& [x, z] : {std::pair{0, 0}, {37, -210}, {-1000, 555}, {4096, 4096}, {-77, 13}}) {
    // The column by hand: the first y below the start whose block is solid under a non-solid one.
    constexpr int start = 120;
    int expected = 0;
    for (int y = start - 1; y >= 32; --y) {
      if (nether_density(*nether, x, y + 1, z) <= 0 && nether_density(*nether, x, y, z) > 0) {
        expected = y;
        break;
      }
    }
    EXPECT_EQ(nether_fossil_y(*nether, x, z, start), expected) << x << "," << z;
    resting += expected != 0 ? 1 : 0;
  }
  EXPECT_GT(resting, 0) << "some column of the sample should have a floor to rest on";
}

TEST(NetherFossilY, AStartAtOrBelow32GivesNothing) {
  const auto nether = std::make_unique<NetherTerrain>();
  ASSERT_TRUE(init_nether_terrain(*nether, 26, 1));
  EXPECT_EQ(nether_fossil_y(*nether, 0, 0, 32), 0);
  EXPECT_EQ(nether_fossil_y(*nether, 0, 0, -5), 0);
}

TEST(NetherDensity, TheFloorIsSolidAndTheRoofSlidesToItsValue) {
  const auto nether = std::make_unique<NetherTerrain>();
  ASSERT_TRUE(init_nether_terrain(*nether, 26, 42));
  for (const int x : {0, 13, -500}) {
    // Below y -8 every corner takes the floor value 2.5: d = clamp(1.6) = 1.
    EXPECT_DOUBLE_EQ(nether_density(*nether, x, -16, x), 0.5 - 1.0 / 24.0);
    // From y 128 every corner takes the roof value 0.9375.
    const double d = 0.64 * 0.9375;
    EXPECT_NEAR(nether_density(*nether, x, 136, x), d / 2 - d * d * d / 24, 1e-12);
  }
}

}  // namespace
}  // namespace tervane_cubiomes::terrain
