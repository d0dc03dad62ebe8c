// The typed front against the kit itself: the same questions asked of the kit's own functions,
// called directly, must give the same answers, seed for seed and version for version.
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_cubiomes/entry/kit.hpp"
#include "tervane_cubiomes/ffi.hpp"
#include "tervane_cubiomes/finders.hpp"
#include "tervane_cubiomes/generator.hpp"

namespace tervane_cubiomes {
namespace {

using generator::Position;
using generator::Version;

constexpr std::array<std::uint64_t, 20> kOracleSeeds = {
    0,
    1,
    static_cast<std::uint64_t>(-1),
    12345,
    std::uint64_t{1} << 63,
    static_cast<std::uint64_t>(-4172144997902289642),
    static_cast<std::uint64_t>(-2),
    42,
    8675309,
    3257840388504953787ULL,
    static_cast<std::uint64_t>(-6943647412301318374),
    1234567890123456789ULL,
    0xFFFFFFFFULL,
    0x100000000ULL,
    (std::uint64_t{1} << 48) - 1,
    static_cast<std::uint64_t>(-100),
    777,
    2151901553968352745ULL,
    static_cast<std::uint64_t>(-8278617335102593347),
    64,
};

// Under ThreadSanitizer the kit runs some twenty times slower: there the worlds of the first five
// seeds (zero, one, -1, an ordinary one and 2^63) stand for all twenty, which the ordinary suite
// checks, so the test still ends within ctest's limit.
#if defined(__SANITIZE_THREAD__)
constexpr std::size_t kSeedsChecked = 5;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr std::size_t kSeedsChecked = 5;
#else
constexpr std::size_t kSeedsChecked = kOracleSeeds.size();
#endif
#else
constexpr std::size_t kSeedsChecked = kOracleSeeds.size();
#endif

constexpr std::array<const char*, 6> kOracleVersions = {"1.0.0", "1.8.9", "1.12.2", "1.16.1", "1.18.2", "1.21.4"};
constexpr std::array<std::int32_t, 3> kOracleDimensions = {generator::kOverworld, generator::kNether, generator::kEnd};

struct KitGenerator {
  KitGenerator(int mc, int dimension, std::uint64_t seed) : g(std::make_unique<Generator>()) {
    setupGenerator(g.get(), mc, 0);
    applySeed(g.get(), dimension, seed);
  }
  std::unique_ptr<Generator> g;
};

std::vector<std::int32_t> kit_biomes(const Generator& g, const generator::BiomeArea& area) {
  const Range range{area.scale, area.x, area.z, area.width, area.height, area.scale == 1 ? 64 : 16, 1};
  int* cache = allocCache(&g, range);
  EXPECT_EQ(genBiomes(&g, cache, range), 0);
  std::vector<std::int32_t> out(cache, cache + static_cast<std::ptrdiff_t>(area.width) * area.height);
  std::free(cache);  // NOLINT(cppcoreguidelines-no-malloc): the kit's allocation
  return out;
}

constexpr std::array<int, 24> kKitIds = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 13,
                                         23, 24, 18, 19, 20, 25, 14, 15, 16, 17, 21, 26};

std::vector<Position> kit_structures(Generator& g, int id, int mc, std::uint64_t seed, const generator::Bounds& b) {
  StructureConfig config{};
  if (getStructureConfig(id, mc, &config) == 0) return {};
  const int region = config.regionSize * 16;
  const auto floor_div = [](int a, int d) { return a / d - ((a % d != 0 && a < 0) ? 1 : 0); };
  std::vector<Position> out;
  for (int rz = floor_div(b.min_z, region); rz <= floor_div(b.max_z - 1, region); ++rz) {
    for (int rx = floor_div(b.min_x, region); rx <= floor_div(b.max_x - 1, region); ++rx) {
      Pos p{};
      if (getStructurePos(id, mc, seed, rx, rz, &p) == 0) continue;
      if (p.x < b.min_x || p.x >= b.max_x || p.z < b.min_z || p.z >= b.max_z) continue;
      if (isViableStructurePos(id, &g, p.x, p.z, 0) != 0) out.push_back({p.x, p.z});
    }
  }
  return out;
}

std::optional<finders::Variant> kit_variant(int id, int mc, std::uint64_t seed, Position at) {
  StructureVariant sv{};
  if (id == Igloo && mc >= MC_1_9 && getVariant(&sv, id, mc, seed, at.x, at.z, -1) != 0)
    return finders::Igloo{sv.basement != 0};
  if (id == Bastion && mc >= MC_1_16_1 && getVariant(&sv, id, mc, seed, at.x, at.z, -1) != 0)
    return finders::Bastion{sv.start};
  if (id == End_City && mc >= MC_1_9) {
    std::vector<Piece> pieces(421);
    const int n = getEndCityPieces(pieces.data(), seed, at.x >> 4, at.z >> 4);
    bool ship = false;
    for (int i = 0; i < n; ++i) ship = ship || pieces[static_cast<std::size_t>(i)].type == 12;
    return finders::EndCity{ship};
  }
  return std::nullopt;
}

// One world of the table, all three dimensions.
void check_world(const char* name, std::uint64_t seed, std::atomic<int>& structures_seen,
                 std::atomic<int>& variants_seen) {
  const generator::Cancel never;
  const generator::Bounds square{-2500, -2500, 2500, 2500};
  const generator::Bounds small{-300, -200, 340, 260};
  const Version version = *Version::from_name(name);
  const int mc = version.number();
  {
    {
      for (const std::int32_t dimension : kOracleDimensions) {
        SCOPED_TRACE(testing::Message() << name << " seed " << seed << " dimension " << dimension);
        KitGenerator kit(mc, dimension, seed);
        // At block scale the kit's layered answers of 1.15 to 1.17 hang on the range asked (a
        // few cells in a hundred differ between a strip and a taller range holding it), so
        // those versions compare at scale 4 only.
        for (const generator::BiomeArea area : {generator::BiomeArea{4, -40, 24, 48, 40}, {1, 300, -70, 20, 32}}) {
          if (area.scale == 1 && mc >= MC_1_15 && mc <= MC_1_17) continue;
          const auto ours = generator::biomes_until(version, seed, dimension, area, never);
          ASSERT_TRUE(ours);
          EXPECT_EQ(*ours, kit_biomes(*kit.g, area));
        }
        for (int index = 0; index < 24; ++index) {
          const finders::Structure structure{static_cast<finders::StructureKind>(index)};
          if (index == 23) continue;  // the nether fossil is ours: the kit has none
          const int id = index == 10 && dimension == generator::kNether ? Ruined_Portal_N : kKitIds[index];
          StructureConfig config{};
          const bool kit_has = getStructureConfig(id, mc, &config) != 0 && config.dim == dimension;
          ASSERT_EQ(structure.available(version, dimension), kit_has) << index;
          if (!kit_has) continue;
          // Kinds placed chunk by chunk over a smaller square: the viability tests dominate.
          const generator::Bounds& area = config.regionSize == 1 ? small : square;
          const auto ours = finders::structures(version, seed, dimension, structure, area, never);
          ASSERT_TRUE(ours) << index;
          const auto theirs = kit_structures(*kit.g, id, mc, seed, area);
          EXPECT_EQ(*ours, theirs) << index;
          structures_seen += static_cast<int>(ours->size());
          for (const Position at : *ours) {
            const auto variant = structure.variant(version, seed, at.x, at.z);
            EXPECT_EQ(variant, kit_variant(id, mc, seed, at)) << index << " at " << at.x << ", " << at.z;
            variants_seen += variant ? 1 : 0;
          }
        }
        if (dimension != generator::kOverworld) continue;
        StrongholdIter iterator;
        initFirstStronghold(&iterator, mc, seed);
        std::vector<Position> strongholds;
        while (strongholds.size() < 128 && nextStronghold(&iterator, kit.g.get()) > 0)
          strongholds.push_back({iterator.pos.x, iterator.pos.z});
        const auto ours = ffi::strongholds(version, seed, 128, never);
        ASSERT_TRUE(ours);
        EXPECT_EQ(*ours, strongholds);
        const Pos spawn = getSpawn(kit.g.get());
        const auto our_spawn = finders::spawn(version, seed);
        ASSERT_TRUE(our_spawn);
        EXPECT_EQ((Position{our_spawn->x, our_spawn->z}), (Position{spawn.x, spawn.z}));
      }
    }
  }
}

TEST(KitOracle, BiomesStructuresVariantsStrongholdsAndSpawnAreTheKitsOwn) {
  // 120 worlds (30 under ThreadSanitizer); the newer versions' strongholds and spawns search biomes for seconds each,
  // so the worlds share four threads (the generator holds no state between calls).
  std::atomic<int> structures_seen = 0;
  std::atomic<int> variants_seen = 0;
  std::atomic<std::size_t> next = 0;
  const auto work = [&] {
    for (std::size_t i = next++; i < kOracleVersions.size() * kSeedsChecked; i = next++)
      check_world(kOracleVersions[i / kSeedsChecked], kOracleSeeds[i % kSeedsChecked], structures_seen, variants_seen);
  };
  std::vector<std::thread> threads;
  threads.reserve(4);
  for (int i = 0; i < 4; ++i) threads.emplace_back(work);
  for (auto& thread : threads) thread.join();
  // The table reaches real answers, not only empty lists.
  EXPECT_GT(structures_seen, static_cast<int>(1000 * kSeedsChecked / kOracleSeeds.size()));
  EXPECT_GT(variants_seen, static_cast<int>(20 * kSeedsChecked / kOracleSeeds.size()));
}

// Our own kind: a fossil per attempt at most, in a soul sand valley where it rests.
TEST(NetherFossils, RestInSoulSandValleysOnePerAttempt) {
  const finders::Structure fossil{finders::StructureKind::NetherFossil};
  EXPECT_FALSE(fossil.available(*Version::from_name("1.15.2"), generator::kNether));
  EXPECT_FALSE(fossil.available(*Version::from_name("1.21.4"), generator::kOverworld));
  for (const char* name : {"1.16.1", "1.21.4"}) {
    const Version version = *Version::from_name(name);
    ASSERT_TRUE(fossil.available(version, generator::kNether));
    const auto found = finders::structures(version, 12345, generator::kNether, fossil, {-1000, -1000, 1000, 1000}, {});
    ASSERT_TRUE(found) << name;
    EXPECT_GT(found->size(), 10U) << name;
    KitGenerator kit(version.number(), DIM_NETHER, 12345);
    std::set<std::pair<int, int>> regions;
    for (const Position at : *found) {
      EXPECT_TRUE(regions.insert({at.x >> 5, at.z >> 5}).second) << name << " two in one region";
      // The valley is checked where the fossil rests; a column near it is in the valley too.
      bool valley = false;
      for (int y = 8; y <= 31 && !valley; ++y)
        valley = getBiomeAt(kit.g.get(), 4, at.x >> 2, y, at.z >> 2) == soul_sand_valley;
      EXPECT_TRUE(valley) << name << " at " << at.x << ", " << at.z;
    }
  }
}

TEST(KitOracle, VersionsAfterTheKitsNewestAreGeneratedAsIt) {
  const generator::Cancel never;
  const generator::BiomeArea area{4, -32, -32, 64, 64};
  const generator::Bounds square{-3000, -3000, 3000, 3000};
  for (const char* name : {"1.21.5", "26.3"}) {
    const Version later = *Version::from_name(name);
    const Version newest = generator::generated_as(later);
    EXPECT_EQ(newest.name(), "1.21.4");
    for (const std::int32_t dimension : kOracleDimensions) {
      EXPECT_EQ(generator::biomes_until(later, 99, dimension, area, never),
                generator::biomes_until(newest, 99, dimension, area, never));
    }
    const finders::Structure village{finders::StructureKind::Village};
    EXPECT_EQ(finders::structures(later, 99, 0, village, square, never),
              finders::structures(newest, 99, 0, village, square, never));
    EXPECT_EQ(ffi::strongholds(later, 99, 8, never), ffi::strongholds(newest, 99, 8, never));
  }
}

}  // namespace
}  // namespace tervane_cubiomes
