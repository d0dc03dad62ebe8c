// How long the installation benchmark waits for its mirror: building 4,000 asset objects.
#include <benchmark/benchmark.h>

#include "tervane_testkit/game_mirror.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace {

void BuildLargeMirror(benchmark::State& state) {
  const tervane_testkit::GameMirrorSizes sizes{.asset_objects = static_cast<std::size_t>(state.range(0)),
                                               .asset_bytes = 2048};
  for (auto _ : state) {
    // A new folder for each iteration means every build writes all its files from nothing. Setting
    // up and dropping that folder falls inside the timed loop too. Nothing listens at the address;
    // it only becomes text in the documents.
    tervane_testkit::TempDir dir("tervane-mirror-bench");
    auto content = tervane_testkit::build_game_mirror(dir.path(), "https://127.0.0.1:1", sizes);
    benchmark::DoNotOptimize(content);
  }
}
BENCHMARK(BuildLargeMirror)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace
