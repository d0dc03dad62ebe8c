// How the id suggestion grows with the number of games that share its base: every name in a
// script other than Latin becomes "instance", so a library of such games holds instance,
// instance-2, ... and each new one must find the first free number.
#include <benchmark/benchmark.h>

#include "tervane_core/instances/instance_store.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::instances {
namespace {

void SuggestIdAmongManyGamesOfOneBase(benchmark::State& state) {
  tervane_testkit::TempDir dir;
  auto store = InstanceStore::open(dir.path() / "data");
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    (void)store->create({.name = "Сборка", .game_version = "1.21"}, 1);
  }
  for (auto _ : state) benchmark::DoNotOptimize(store->suggest_id("Сборка"));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(SuggestIdAmongManyGamesOfOneBase)->RangeMultiplier(4)->Range(16, 1024)->Complexity();

}  // namespace
}  // namespace tervane_core::instances
