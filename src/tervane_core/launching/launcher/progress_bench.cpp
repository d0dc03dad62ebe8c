// A chatty game must not stall the launcher: forwarding 100,000 lines a second into the output
// file and onto the launch screen's channel has to stay well ahead of the game. The tiny game
// printing 100,000 lines is run forwarded and discarded in turn (`vs_discarded`, the launcher's
// share, should stay within 1.1); `forward_lines` is the forwarder's own rate.
//
// Each of the game's lines is a write of its own, and a write into a pipe costs the game more
// kernel time than one into /dev/null, whoever reads the pipe. `bare_pipe_vs_discarded` runs the
// game into a pipe whose reader only throws the bytes away, the least any launcher can do, so the
// two ratios tell the pipe's share from the launcher's.
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include "tervane_core/launching/command_line.hpp"
#include "tervane_core/launching/launcher/progress.hpp"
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

// Runs the game once with its output forwarded (into the output file and onto the launch screen's
// channel) and once with its output sent to /dev/null, in turn, each iteration: `vs_discarded` is
// the forwarded time over the discarded time, with its min and median over five runs of eight
// (a JVM's start varies by a tenth from run to run here).
double forwarded_run(const std::vector<std::string>& command, const std::filesystem::path& folder) {
  const auto start = std::chrono::steady_clock::now();
  tervane_runtime::Channel<GameEvent> events;
  tervane_runtime::Channel<LaunchUpdate> updates;
  tervane_transfer::CancellationToken token;
  auto forwarder = GameForwarder::recording(*OutputFile::create(folder, {"heading"}));
  std::jthread run([&] {
    benchmark::DoNotOptimize(run_with_environment(start_grace, command, folder, {}, events, token));
    events.close();
  });
  // The launch screen's thread takes its updates as they come, as the application's does.
  std::jthread screen([&] {
    while (!updates.recv_all().empty()) {
    }
  });
  forwarder.forward_all(events, updates);
  run.join();
  updates.close();
  screen.join();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::vector<char*> java_argv(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>("/usr/bin/java"));  // posix_spawn's API is not const-correct
  for (auto it = command.begin() + 1; it != command.end(); ++it) argv.push_back(const_cast<char*>(it->c_str()));
  argv.push_back(nullptr);
  return argv;
}

double discarded_run(const std::vector<std::string>& command, const std::filesystem::path& folder) {
  const auto start = std::chrono::steady_clock::now();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  auto argv = java_argv(command);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
  }
  posix_spawn_file_actions_destroy(&actions);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// As `discarded_run`, but standard output goes into a pipe a thread of ours empties, reading as
// the launcher's drain does (a pipe of 1 MiB, read without waiting, a pause of 4 ms after a small
// read) and doing nothing with the bytes.
double bare_pipe_run(const std::vector<std::string>& command, const std::filesystem::path& folder) {
  const auto start = std::chrono::steady_clock::now();
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return 0;
  fcntl(fds[0], F_SETPIPE_SZ, 1 << 20);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  auto argv = java_argv(command);
  pid_t pid = 0;
  const bool spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  ::close(fds[1]);
  std::jthread reader([read_end = fds[0]] {
    std::vector<char> buffer(64 * 1024);
    fcntl(read_end, F_SETFL, O_NONBLOCK);
    for (;;) {
      const auto n = ::read(read_end, buffer.data(), buffer.size());
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) break;
      if (n < 16 * 1024) std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
  });
  if (spawned) {
    int status = 0;
    waitpid(pid, &status, 0);
  }
  reader.join();
  ::close(fds[0]);
  posix_spawn_file_actions_destroy(&actions);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The launcher's own processor time so far (every thread; the game is a child and not counted).
double own_cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double minimum(const std::vector<double>& values) { return *std::ranges::min_element(values); }

void tiny_game_forwarded_vs_discarded(benchmark::State& state) {
  tervane_testkit::TempDir dir;
  const auto command = tiny_game_command();
  double forwarded = 0;
  double discarded = 0;
  double launcher_cpu = 0;
  double bare_pipe = 0;
  for (auto _ : state) {
    const double cpu_before = own_cpu_seconds();
    const double a = forwarded_run(command, dir.path());
    launcher_cpu += own_cpu_seconds() - cpu_before;
    const double b = discarded_run(command, dir.path());
    bare_pipe += bare_pipe_run(command, dir.path());
    forwarded += a;
    discarded += b;
    state.SetIterationTime(a);
  }
  state.counters["discarded_ms"] = 1000 * discarded / static_cast<double>(state.iterations());
  state.counters["launcher_cpu_ms"] = 1000 * launcher_cpu / static_cast<double>(state.iterations());
  state.counters["vs_discarded"] = forwarded / discarded;
  state.counters["bare_pipe_vs_discarded"] = bare_pipe / discarded;
  state.SetItemsProcessed(state.iterations() * line_count);
}
BENCHMARK(tiny_game_forwarded_vs_discarded)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(8)
    ->Repetitions(5)
    ->ComputeStatistics("min", minimum)
    ->ReportAggregatesOnly();

}  // namespace
}  // namespace tervane_core::launching::launcher
