// Start-up cost: from exec to the main window's first painted frame on an empty data folder,
// against a bare Qt Widgets program that opens one window plus `LauncherService::open` alone.
// The three run interleaved in every iteration, all off screen with the same fonts; the
// counter "ratio" is the program's time over the sum of the other two (target: at most 1.2).
#include <benchmark/benchmark.h>

#include <chrono>

#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/process/child.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using tervane_core::process::Command;

double seconds_to_run(const std::string& program, std::vector<std::string> arguments,
                      tervane_core::platform::Environment environment) {
  environment["QT_QPA_PLATFORM"] = "offscreen";
  Command command{.program = program, .arguments = std::move(arguments), .environment = std::move(environment)};
  auto begin = Clock::now();
  auto child = tervane_core::process::spawn(std::move(command));
  if (!child) return -1;
  auto ended = child->wait({.limit = std::chrono::seconds(60)});
  if (!ended || !ended->status.success()) return -1;
  return std::chrono::duration<double>(Clock::now() - begin).count();
}

void StartupToFirstFrame(benchmark::State& state) {
  const auto environment = tervane_core::platform::current_environment();
  double app = 0, bare = 0, open = 0;
  for (auto _ : state) {
    tervane_testkit::TempDir dir;
    double b = seconds_to_run(TERVANE_BARE_WINDOW, {}, environment);

    auto begin = Clock::now();
    tervane_core::launcher_service::LauncherServiceOptions options;
    options.root = dir.path() / "alone";
    options.workers.workers = 2;
    auto service = tervane_core::launcher_service::LauncherService::open(std::move(options));
    double o = std::chrono::duration<double>(Clock::now() - begin).count();
    service = std::unexpected(tervane_core::ServiceError::io("closed"));

    auto with_home = environment;
    with_home["TERVANE_HOME"] = (dir.path() / "program").string();
    double a = seconds_to_run(TERVANEX_REVIEW, {"--first-frame"}, with_home);
    if (a < 0 || b < 0) {
      state.SkipWithError("a program did not start or paint");
      return;
    }
    state.SetIterationTime(a);
    app += a;
    bare += b;
    open += o;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["program_ms"] = 1000 * app / n;
  state.counters["bare_window_ms"] = 1000 * bare / n;
  state.counters["service_open_ms"] = 1000 * open / n;
  state.counters["ratio"] = app / (bare + open);
}
BENCHMARK(StartupToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
