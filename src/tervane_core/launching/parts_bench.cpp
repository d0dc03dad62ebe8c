// The launcher's cost on the way to a running game: the time from a launch request of an
// installed game to its "Setting user:" line, against the bare `java` command line the launcher
// built, spawned directly (posix_spawn in the game folder, output read from a pipe), as a player
// would start it by hand. The two alternate which goes first. `ratio_median` and `ratio_min` are
// the middle and the least of the iterations' own launch-over-bare ratios; the target is at most
// 1.1 for the median, and above it the benchmark fails.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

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

extern "C" char** environ;

// Seconds from the spawn of `command` in `folder` until its output holds "Setting user:"; the
// process is waited for before returning. Zero when it did not start or never printed the line.
double bare_until_start_line(const std::vector<std::string>& command, const std::filesystem::path& folder) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return 0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  std::vector<char*> argv;
  argv.reserve(command.size() + 1);
  for (const auto& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  const auto begin = Clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  double seen = 0;
  if (spawned == 0) {
    std::string pending;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) {
      if (seen != 0) continue;  // drained to the end, as the launcher does
      pending.append(buffer, static_cast<std::size_t>(n));
      if (pending.find(start_marker) != std::string::npos) {
        seen = std::chrono::duration<double>(Clock::now() - begin).count();
      } else if (const auto last = pending.rfind('\n'); last != std::string::npos) {
        pending.erase(0, last + 1);
      }
    }
    int status = 0;
    waitpid(pid, &status, 0);
  }
  close(out[0]);
  return seen;
}

double median_of(std::vector<double> values) {
  std::ranges::sort(values);
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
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
  std::vector<double> ratios;
  bool bare_first = false;
  for (auto _ : state) {
    double bare = 0;
    if (bare_first) bare = bare_until_start_line(command, folder);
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
    if (!bare_first) bare = bare_until_start_line(command, folder);
    bare_first = !bare_first;
    if (launched == 0 || bare == 0) {
      state.SkipWithError("a run did not reach its start line");
      return;
    }
    state.SetIterationTime(launched);
    launch_total += launched;
    bare_total += bare;
    ratios.push_back(launched / bare);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["bare_java_s"] = bare_total / n;
  state.counters["ratio_min"] = *std::ranges::min_element(ratios);
  state.counters["ratio_median"] = median_of(ratios);
  std::printf("launch to \"Setting user:\" %.3f s, bare java %.3f s, ratio min %.2f median %.2f (at most 1.1)\n",
              launch_total / n, bare_total / n, *std::ranges::min_element(ratios), median_of(ratios));
  if (median_of(ratios) > 1.1) state.SkipWithError("above its target: the launch takes over 1.1 bare starts");
}
BENCHMARK(launch_to_start_line)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace
}  // namespace tervane_core::launching
