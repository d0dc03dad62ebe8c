// The launcher's cost on the way to a running game: the time from a launch request of an
// installed game to its "Setting user:" line, against the bare `java` command line the launcher
// built, run the same way in the same iteration. The `ratio` counter is launch over bare java;
// the target is at most 1.1.
#include <chrono>
#include <cstdio>
#include <thread>

#include <benchmark/benchmark.h>

#include "tervane_core/launching/command_line.hpp"
#include "tervane_core/launching/launch_test_support.hpp"
#include "tervane_core/launching/process.hpp"

namespace tervane_core::launching {
namespace {

using Clock = std::chrono::steady_clock;
using testing::LaunchFixture;

// Seconds from `begin` until a line holding "Setting user:" arrives on `updates`.
double until_start_line(tervane_runtime::Channel<launcher::LaunchUpdate>& updates, Clock::time_point begin) {
  while (auto update = updates.recv()) {
    const auto* line = std::get_if<launcher::LaunchUpdate::Line>(&update->value);
    if (line != nullptr && line->text.find(start_marker) != std::string::npos) {
      return std::chrono::duration<double>(Clock::now() - begin).count();
    }
  }
  return 0;
}

void launch_to_start_line(benchmark::State& state) {
  LaunchFixture f;
  f.add("vanilla");
  {
    tervane_runtime::Channel<launcher::LaunchUpdate> updates;
    if (!f.parts->launch("vanilla", std::nullopt, updates, {})) {
      state.SkipWithError("the first launch failed");
      return;
    }
  }
  // The same command line the launcher builds, for the bare run.
  auto prepared = f.parts->request("vanilla", std::nullopt);
  if (!prepared) {
    state.SkipWithError("no request");
    return;
  }
  launcher::Launcher launcher(*f.network, prepared->chain, f.endpoints.asset_objects);
  tervane_runtime::Channel<launcher::LaunchUpdate> ignored;
  auto plan = launcher.prepare(prepared->request, ignored, {});
  if (!plan) {
    state.SkipWithError("no plan");
    return;
  }
  const auto& record = prepared->request.record;
  const auto command =
      command_line(*plan, GameOptions(*record.settings.java_path)
                              .with_memory(record.settings.min_memory_mb, record.settings.max_memory_mb));
  const auto folder = prepared->request.directories.game;

  double launch_total = 0;
  double bare_total = 0;
  for (auto _ : state) {
    tervane_runtime::Channel<launcher::LaunchUpdate> updates;
    const auto begin = Clock::now();
    std::jthread run([&] {
      (void)f.parts->launch("vanilla", std::nullopt, updates, {});
      updates.close();
    });
    const double launched = until_start_line(updates, begin);
    while (updates.recv()) {
    }
    run.join();

    tervane_runtime::Channel<GameEvent> events;
    const auto bare_begin = Clock::now();
    double bare = 0;
    std::jthread game([&] {
      (void)run_with_environment(start_grace, command, folder, {}, events, {});
      events.close();
    });
    while (auto event = events.recv()) {
      const auto* output = std::get_if<GameEvent::Output>(&event->value);
      if (bare == 0 && output != nullptr && output->line.find(start_marker) != std::string::npos) {
        bare = std::chrono::duration<double>(Clock::now() - bare_begin).count();
      }
    }
    game.join();

    state.SetIterationTime(launched);
    launch_total += launched;
    bare_total += bare;
  }
  state.counters["bare_java_s"] = bare_total / static_cast<double>(state.iterations());
  state.counters["ratio"] = bare_total > 0 ? launch_total / bare_total : 0;
  std::printf("launch to \"Setting user:\" %.3f s, bare java %.3f s, ratio %.2f\n",
              launch_total / static_cast<double>(state.iterations()),
              bare_total / static_cast<double>(state.iterations()), bare_total > 0 ? launch_total / bare_total : 0.0);
}
BENCHMARK(launch_to_start_line)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace tervane_core::launching
