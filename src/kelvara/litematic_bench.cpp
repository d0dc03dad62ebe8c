// Saving and loading a filled region, and compacting it: the paths whose cost grows with the
// schematic's volume. Each reports its cell count as `n`, so that bench/fit_exponent can fit how
// the time grows over the four sides (it should stay close to n^1).

#include <benchmark/benchmark.h>

#include "kelvara/formats/litematic.hpp"

namespace {

using kelvara::block_state::BlockState;
using kelvara::universal_schematic::UniversalSchematic;

UniversalSchematic filled(int side) {
  UniversalSchematic schematic("bench");
  auto region = kelvara::region::Region::try_new("Main", {0, 0, 0}, {side, side, side});
  const BlockState blocks[] = {BlockState("minecraft:stone"), BlockState("minecraft:dirt"), BlockState("minecraft:air"),
                               BlockState("minecraft:oak_log").with_property("axis", "y")};
  for (int y = 0; y < side; ++y) {
    for (int z = 0; z < side; ++z) {
      for (int x = 0; x < side; ++x) region->set_block(x, y, z, blocks[(x * 7 + y * 3 + z) % 4]);
    }
  }
  schematic.add_region(std::move(*region));
  return schematic;
}

void report_cells(benchmark::State& state, std::uint64_t cells) {
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(cells));
  state.counters["n"] = static_cast<double>(cells);
}

void Compact(benchmark::State& state) {
  const UniversalSchematic schematic = filled(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(schematic.default_region.to_compact());
  report_cells(state, schematic.default_region.volume());
}
BENCHMARK(Compact)->Arg(48)->Arg(64)->Arg(96)->Arg(128)->UseRealTime();

void Save(benchmark::State& state) {
  const UniversalSchematic schematic = filled(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(kelvara::formats::litematic::to_litematic(schematic));
  report_cells(state, schematic.default_region.volume());
}
BENCHMARK(Save)->Arg(48)->Arg(64)->Arg(96)->Arg(128)->UseRealTime();

void Load(benchmark::State& state) {
  const auto bytes = *kelvara::formats::litematic::to_litematic(filled(static_cast<int>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(kelvara::formats::litematic::from_litematic(bytes));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(Load)->Arg(64)->Arg(128);

}  // namespace
