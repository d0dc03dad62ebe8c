// A chatty game must not stall the launcher: forwarding 100,000 lines a second into the output
// file and onto the launch screen's channel has to stay well ahead of the game. Compare
// `tiny_game_forwarded` with `tiny_game_unread` (the same JVM run, its output thrown away) for
// the launcher's share, and read `forward_lines` for the forwarder's own rate.
#include <thread>

#include <benchmark/benchmark.h>

#include "tervane_core/launching/command_line.hpp"
#include "tervane_core/launching/launcher/progress.hpp"
#include "tervane_core/process/child.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_testkit/tiny_game_path.hpp"

namespace tervane_core::launching::launcher {
namespace {

constexpr int line_count = 100'000;

void forward_lines(benchmark::State& state) {
  tervane_testkit::TempDir dir;
  const std::string line = "[12:00:00] [Render thread/INFO]: a typical line of the game's log, with some words";
  for (auto _ : state) {
    state.PauseTiming();
    tervane_runtime::Channel<GameEvent> events;
    tervane_runtime::Channel<LaunchUpdate> updates;
    events.send(GameEvent::Started{});
    for (int i = 0; i < line_count; ++i) events.send(GameEvent::Output{LogStream::Stdout, line});
    events.send(GameEvent::Exited{0, {}, false});
    auto file = OutputFile::create(dir.path(), {"heading"});
    state.ResumeTiming();
    auto forwarder = GameForwarder::recording(std::move(*file));
    benchmark::DoNotOptimize(forwarder.forward_all(events, updates));
  }
  state.SetItemsProcessed(state.iterations() * line_count);
}
BENCHMARK(forward_lines)->Unit(benchmark::kMillisecond);

std::vector<std::string> tiny_game_command() {
  tervane_minecraft::LaunchPlan plan;
  plan.jvm_arguments = {"-cp", tervane_testkit::kTinyGameJar};
  plan.main_class = "TinyGame";
  plan.game_arguments = {"--tiny-lines", std::to_string(line_count)};
  return command_line(plan, GameOptions("java"));
}

void tiny_game_forwarded(benchmark::State& state) {
  tervane_testkit::TempDir dir;
  const auto command = tiny_game_command();
  for (auto _ : state) {
    tervane_runtime::Channel<GameEvent> events;
    tervane_runtime::Channel<LaunchUpdate> updates;
    tervane_transfer::CancellationToken token;
    auto forwarder = GameForwarder::recording(*OutputFile::create(dir.path(), {"heading"}));
    std::jthread run([&] {
      benchmark::DoNotOptimize(run_with_environment(start_grace, command, dir.path(), {}, events, token));
      events.close();
    });
    // The launch screen takes its updates as they come.
    std::jthread screen([&] {
      while (updates.recv()) {
      }
    });
    forwarder.forward_all(events, updates);
    run.join();
    updates.close();
  }
  state.SetItemsProcessed(state.iterations() * line_count);
}
BENCHMARK(tiny_game_forwarded)->Unit(benchmark::kMillisecond)->UseRealTime();

void tiny_game_unread(benchmark::State& state) {
  tervane_testkit::TempDir dir;
  const auto command = tiny_game_command();
  for (auto _ : state) {
    process::Command child{.program = "/usr/bin/java",
                           .arguments = {command.begin() + 1, command.end()},
                           .environment = platform::current_environment(),
                           .directory = dir.path()};
    benchmark::DoNotOptimize(process::run(std::move(child)));
  }
  state.SetItemsProcessed(state.iterations() * line_count);
}
BENCHMARK(tiny_game_unread)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tervane_core::launching::launcher
