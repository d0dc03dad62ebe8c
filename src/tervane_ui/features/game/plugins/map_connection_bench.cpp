// 1,000 cached seed tiles asked through the map back end (commands in, answers out) against
// `Worlds::map_tile` for the same keys, called the way the back end spreads its commands: one job
// each on the service's own worker pool, all in flight at once (counter `vs_direct`, at most 1.3).
// Beside it, one command's latency: a tile asked and its answer awaited before the next, against
// the same call made directly on a pool job and awaited (counter `latency_vs_direct`, at most 1.5).
// Both run over a real launcher service on a temporary data folder with a map plug-in of the
// test's own; every tile is in the seed cache before the first round. Above a target, the
// benchmark fails.
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_core/worlds/operations.hpp"
#include "tervane_transfer/file_transport.hpp"
#include "tervane_ui/features/game/plugins/map_connection.hpp"
#include "tervane_ui/features/game/plugins/map_test_support.hpp"

namespace tervane_ui::features::game::plugins::map_connection_bench {
namespace {

using Clock = std::chrono::steady_clock;
namespace core = tervane_core::launcher_service;
constexpr int tile_count = 1000;

struct Setup {
  std::filesystem::path root;
  std::shared_ptr<core::LauncherService> service;
  std::string id;

  Setup() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tervane-map-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    root = pattern;
    core::LauncherServiceOptions options;
    options.root = root / "data";
    options.transport = std::make_shared<tervane_transfer::FileTransport>();
    options.plugins = {std::make_shared<map_testing::FakeMap>()};
    auto opened = core::LauncherService::open(std::move(options));
    if (!opened) return;
    service = std::move(*opened);
    auto created =
        service->instance_library().create_instance("Game", "1.21", tervane_core::instances::Loader::Vanilla, {});
    if (!created) {
      service.reset();
      return;
    }
    id = created->id;
    for (int x = 0; x < tile_count; ++x) (void)service->world_operations().map_tile(id, map_testing::seed_tile(x), {});
  }
  ~Setup() {
    service.reset();
    std::error_code ignored;
    if (!root.empty()) std::filesystem::remove_all(root, ignored);
  }
  Setup(const Setup&) = delete;
  Setup& operator=(const Setup&) = delete;
};

std::shared_ptr<tervane_runtime::WorkerPool> pool_of(Setup& setup) {
  // The service's own pool, as the program hands it to the map.
  return {setup.service, &setup.service->workers()};
}

double direct_round(Setup& setup) {
  auto pool = pool_of(setup);
  const auto start = Clock::now();
  std::vector<std::future<void>> jobs;
  jobs.reserve(tile_count);
  for (int x = 0; x < tile_count; ++x) {
    jobs.push_back(pool->spawn([&setup, x] {
      auto tile = setup.service->world_operations().map_tile(setup.id, map_testing::seed_tile(x), {});
      benchmark::DoNotOptimize(tile);
    }));
  }
  for (auto& job : jobs) job.get();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One tile at a time, each awaited: what a single pan step waits for.
constexpr int latency_count = 200;

double direct_latency_round(Setup& setup) {
  auto pool = pool_of(setup);
  const auto start = Clock::now();
  for (int x = 0; x < latency_count; ++x) {
    pool->spawn([&setup, x] {
          auto tile = setup.service->world_operations().map_tile(setup.id, map_testing::seed_tile(x), {});
          benchmark::DoNotOptimize(tile);
        })
        .get();
  }
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double back_end_latency_round(Setup& setup) {
  auto connection = map_connection(pool_of(setup), setup.service, setup.id);
  const auto start = Clock::now();
  for (int x = 0; x < latency_count; ++x) {
    (void)connection.commands.send(world_explorer::command::Tile{map_testing::seed_tile(x), {}, 0});
    auto event = connection.events->recv();
    benchmark::DoNotOptimize(event);
  }
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double back_end_round(Setup& setup) {
  auto connection = map_connection(pool_of(setup), setup.service, setup.id);
  const auto start = Clock::now();
  std::thread sender([&] {
    for (int x = 0; x < tile_count; ++x) {
      (void)connection.commands.send(world_explorer::command::Tile{map_testing::seed_tile(x), {}, 0});
    }
  });
  for (int i = 0; i < tile_count; ++i) {
    auto event = connection.events->recv();
    benchmark::DoNotOptimize(event);
  }
  const auto took = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  sender.join();
  return took;
}

void map_back_end_cached_tiles(benchmark::State& state) {
  Setup setup;
  if (!setup.service) {
    state.SkipWithError("the service could not be opened");
    return;
  }
  double direct = 0;
  double through = 0;
  double direct_latency = 0;
  double through_latency = 0;
  for (auto _ : state) {
    // In turn, so both sides see the same machine.
    direct += direct_round(setup);
    through += back_end_round(setup);
    direct_latency += direct_latency_round(setup);
    through_latency += back_end_latency_round(setup);
  }
  const auto rounds = static_cast<double>(state.iterations());
  const double ratio = through / direct;
  const double latency_ratio = through_latency / direct_latency;
  state.counters["direct_ms"] = direct / rounds;
  state.counters["back_end_ms"] = through / rounds;
  state.counters["vs_direct"] = ratio;
  state.counters["latency_vs_direct"] = latency_ratio;
  std::printf("map back end, 1000 cached tiles on the pool: %.2f ms direct, %.2f ms through the back end, ratio %.3f "
              "(at most 1.3); one at a time: %.3f ms direct, %.3f ms through, ratio %.3f (at most 1.5)\n",
              direct / rounds, through / rounds, ratio, direct_latency / rounds / latency_count,
              through_latency / rounds / latency_count, latency_ratio);
  if (ratio > 1.3) state.SkipWithError("above its target: the back end's tiles cost more than 1.3 direct calls");
  if (latency_ratio > 1.5) state.SkipWithError("above its target: one tile's wait costs more than 1.5 direct calls");
}
BENCHMARK(map_back_end_cached_tiles)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace tervane_ui::features::game::plugins::map_connection_bench
