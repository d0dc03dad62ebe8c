// Structure positions of 16 kinds over a 16,384-block square through the typed front against the
// kit's own loop (getStructurePos and isViableStructurePos over the same regions). The front
// should cost at most 1.1 times the kit's loop.
#include <array>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "tervane_cubiomes/entry/kit.hpp"
#include "tervane_cubiomes/finders.hpp"

namespace structures_bench {

using tervane_cubiomes::finders::StructureKind;

constexpr std::uint64_t kSeed = 12345;
// The high sides are exclusive: x and z run from -8192 to 8191, which is why the kit's loop takes
// max - 1 to find its last region.
constexpr tervane_cubiomes::generator::Bounds kSquare{-8192, -8192, 8192, 8192};
// The kinds of 1.21.4 placed by regions of many chunks: the overworld's fourteen and two of the
// nether. (A kind of one-chunk regions would need more than the front's million regions here.)
constexpr std::array<StructureKind, 16> kKinds = {
    StructureKind::DesertPyramid, StructureKind::JungleTemple,  StructureKind::SwampHut,     StructureKind::Igloo,
    StructureKind::Village,       StructureKind::OceanRuin,     StructureKind::Shipwreck,    StructureKind::Monument,
    StructureKind::Mansion,       StructureKind::Outpost,       StructureKind::RuinedPortal, StructureKind::AncientCity,
    StructureKind::TrailRuins,    StructureKind::TrialChambers, StructureKind::Fortress,     StructureKind::Bastion,
};
// The same sixteen kinds in the order of kKinds. The two lists have to change together, or the
// timings and the found counters no longer compare the same work.
constexpr std::array<int, 16> kKitIds = {
    Desert_Pyramid, Jungle_Temple, Swamp_Hut,     Igloo,        Village,     Ocean_Ruin,     Shipwreck, Monument,
    Mansion,        Outpost,       Ruined_Portal, Ancient_City, Trail_Ruins, Trial_Chambers, Fortress,  Bastion};

// Dereferenced unchecked at program start, so the name has to be one that from_name accepts.
const tervane_cubiomes::generator::Version kVersion = *tervane_cubiomes::generator::Version::from_name("1.21.4");

void sixteen_kinds_through_the_front(benchmark::State& state) {
  std::size_t found = 0;
  for (auto _ : state) {
    // Starting again from zero makes the counter report one iteration's total, not a sum that
    // grows with the number of iterations.
    found = 0;
    for (const StructureKind kind : kKinds) {
      const int dimension = kind == StructureKind::Fortress || kind == StructureKind::Bastion ? DIM_NETHER : 0;
      const auto positions = tervane_cubiomes::finders::structures(kVersion, kSeed, dimension, {kind}, kSquare, {});
      // SkipWithError marks the run as failed but does not leave the loop body, so the next line
      // still has to guard its access to the result.
      if (!positions) state.SkipWithError("the search failed");
      found += positions ? positions->size() : 0;
    }
    benchmark::DoNotOptimize(found);
  }
  state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(sixteen_kinds_through_the_front)->Unit(benchmark::kMillisecond);

// Builds one generator per dimension before the timed loop, so their setup and seeding are not
// measured. The region walk, the bounds test and the viability check are.
void sixteen_kinds_through_the_kits_loop(benchmark::State& state) {
  const auto overworld = std::make_unique<Generator>();
  setupGenerator(overworld.get(), MC_1_21_WD, 0);
  applySeed(overworld.get(), DIM_OVERWORLD, kSeed);
  const auto nether = std::make_unique<Generator>();
  setupGenerator(nether.get(), MC_1_21_WD, 0);
  applySeed(nether.get(), DIM_NETHER, kSeed);
  std::vector<Pos> positions;
  for (auto _ : state) {
    positions.clear();
    for (const int id : kKitIds) {
      Generator* generator = id == Fortress || id == Bastion ? nether.get() : overworld.get();
      StructureConfig config{};
      getStructureConfig(id, MC_1_21_WD, &config);
      const int region = config.regionSize * 16;
      // Rounds down for a positive d. With 544-block regions, -8192 / 544 truncates to -15 with
      // remainder -32, and the correction gives -16. Without it the regions along the low edges
      // would be skipped.
      const auto floor_div = [](int a, int d) { return a / d - ((a % d != 0 && a < 0) ? 1 : 0); };
      for (int rz = floor_div(kSquare.min_z, region); rz <= floor_div(kSquare.max_z - 1, region); ++rz) {
        for (int rx = floor_div(kSquare.min_x, region); rx <= floor_div(kSquare.max_x - 1, region); ++rx) {
          Pos p{};
          if (getStructurePos(id, MC_1_21_WD, kSeed, rx, rz, &p) == 0) continue;
          // Regions on the edge reach outside the square, so an attempt may fall beyond it.
          // Testing this first spares such attempts the viability check.
          if (p.x < kSquare.min_x || p.x >= kSquare.max_x || p.z < kSquare.min_z || p.z >= kSquare.max_z) continue;
          if (isViableStructurePos(id, generator, p.x, p.z, 0) != 0) positions.push_back(p);
        }
      }
    }
    benchmark::DoNotOptimize(positions.data());
  }
  state.counters["found"] = static_cast<double>(positions.size());
}
BENCHMARK(sixteen_kinds_through_the_kits_loop)->Unit(benchmark::kMillisecond);

}  // namespace structures_bench
