// Start-up cost: from exec to the main window's first painted frame on an empty data folder,
// against a bare Qt Widgets program that opens one window (the program opens its service beside
// its window, so the bare window alone is the yardstick). The two run in every iteration, in an
// order drawn afresh each time, all off screen with the same fonts. "ratio_median" is the middle
// of the iterations' own ratios (target: at most 1.2; above it the benchmark fails); "ratio" is
// the program's time over the bare window's with each side's single slowest and fastest
// iteration left out, so one stalled run does not move it.
// Each program reports its first frame on its output, with its clock's reading of it;
// "ratio_to_exit" also counts its closing.
// Both programs run in one language, English or Chinese, whatever the caller's locale: the bare
// window shows a heading and a line of the program's start page in it, in the program's faces.
#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <numeric>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "tervane_core/process/child.hpp"
#include "tervane_testkit/median.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using tervane_core::process::Command;
using tervane_core::process::Output;
using tervane_testkit::median;

struct Run {
  double first_frame = -1;  // seconds from the start to the "first-frame" line
  double exited = -1;       // seconds from the start to the end of the process
};

// Both programs print "first-frame" and the steady clock once their window has been painted, then
// quit: the time to that reading is the start-up; the time to the end adds the program's own
// closing.
Run time_run(const std::string& program, std::vector<std::string> arguments,
             tervane_core::platform::Environment environment) {
  environment["QT_QPA_PLATFORM"] = "offscreen";
  std::atomic<std::int64_t> painted{-1};
  Command command{.program = program, .arguments = std::move(arguments), .environment = std::move(environment)};
  const auto begin = Clock::now();
  // The line carries the program's own clock reading of its frame: the time it takes to reach
  // us is not the program's.
  command.out = Output::lines([&](std::string_view line) {
    constexpr std::string_view mark = "first-frame ";
    if (!line.starts_with(mark)) return;
    std::int64_t at = 0;
    const auto* end = line.data() + line.size();
    if (std::from_chars(line.data() + mark.size(), end, at).ptr == end)
      painted = at - std::chrono::nanoseconds(begin.time_since_epoch()).count();
  });
  auto child = tervane_core::process::spawn(std::move(command));
  if (!child) return {};
  auto ended = child->wait({.limit = std::chrono::seconds(60)});
  if (!ended || !ended->status.success() || painted < 0) return {};
  const double exited = std::chrono::duration<double>(Clock::now() - begin).count();
  return {.first_frame = std::chrono::duration<double>(Clock::duration(painted.load())).count(), .exited = exited};
}

struct Language {
  const char* locale;
  std::vector<std::string> families;  // the program's UI faces in this language
  const char* title;                  // the start page's heading and first line on an empty folder
  const char* text;
};

const Language english{"en_US.UTF-8", {"Space Grotesk"}, "Keep a familiar world close",
                       "Import your old game; the rest of the settings can unfold later."};
const Language chinese{"zh_CN.UTF-8", {"Space Grotesk", "Noto Sans CJK SC"}, "\u628A\u719F\u6089\u7684\u4E16\u754C\u7559\u5728\u8EAB\u8FB9",
                       "\u5148\u628A\u65E7\u6E38\u620F\u5BFC\u5165\u8FDB\u6765\uFF0C\u5176\u4F59\u8BBE\u7F6E\u4EE5\u540E\u518D\u6162\u6162\u8C03\u6574\u3002"};

// The caller's environment with the language's locale in every variable Qt reads it from.
tervane_core::platform::Environment in_language(const Language& language) {
  auto environment = tervane_core::platform::current_environment();
  environment.erase("LC_ALL");
  environment.erase("LC_MESSAGES");
  environment["LANG"] = language.locale;
  environment["LANGUAGE"] = std::string(language.locale).substr(0, 5);
  return environment;
}

std::vector<std::string> bare_arguments(const Language& language) {
  std::vector<std::string> arguments;
  for (const std::string& family : language.families) {
    arguments.emplace_back("--family");
    arguments.push_back(family);
  }
  arguments.insert(arguments.end(), {"--title", language.title, "--text", language.text});
  return arguments;
}

// The sum without the single largest and smallest reading (all of them when there are fewer
// than five).
double trimmed_sum(std::vector<double> values) {
  std::ranges::sort(values);
  if (values.size() >= 5) values = {values.begin() + 1, values.end() - 1};
  return std::accumulate(values.begin(), values.end(), 0.0);
}

void StartupToFirstFrame(benchmark::State& state, const Language& language) {
  const auto environment = in_language(language);
  std::vector<double> app, bare, app_exit, bare_exit;
  std::vector<double> ratios;  // each iteration's own, its two runs side by side
  std::mt19937 order(20261229);
  for (auto _ : state) {
    tervane_testkit::TempDir dir;
    auto with_home = environment;
    with_home["TERVANE_HOME"] = (dir.path() / "program").string();
    Run a, b;
    if (order() % 2) {
      b = time_run(TERVANE_BARE_WINDOW, bare_arguments(language), environment);
      a = time_run(TERVANEX_FIRST_FRAME, {}, with_home);
    } else {
      a = time_run(TERVANEX_FIRST_FRAME, {}, with_home);
      b = time_run(TERVANE_BARE_WINDOW, bare_arguments(language), environment);
    }
    if (a.first_frame < 0 || b.first_frame < 0) {
      state.SkipWithError("a program did not start or paint");
      return;
    }
    state.SetIterationTime(a.first_frame);
    ratios.push_back(a.first_frame / b.first_frame);
    app.push_back(a.first_frame);
    bare.push_back(b.first_frame);
    app_exit.push_back(a.exited);
    bare_exit.push_back(b.exited);
  }
  state.counters["program_ms"] = 1000 * median(app);
  state.counters["bare_window_ms"] = 1000 * median(bare);
  state.counters["ratio"] = trimmed_sum(app) / trimmed_sum(bare);
  state.counters["ratio_min"] = *std::ranges::min_element(ratios);
  state.counters["ratio_median"] = median(ratios);
  // The same to the end of each process, the program's closing included.
  state.counters["program_exit_ms"] = 1000 * median(app_exit);
  state.counters["bare_exit_ms"] = 1000 * median(bare_exit);
  state.counters["ratio_to_exit"] = trimmed_sum(app_exit) / trimmed_sum(bare_exit);
  std::printf("first frame: program %.1f ms, bare window %.1f ms (medians); ratio min %.3f median %.3f (at most 1.2), "
              "trimmed %.3f\n",
              1000 * median(app), 1000 * median(bare), *std::ranges::min_element(ratios), median(ratios),
              trimmed_sum(app) / trimmed_sum(bare));
  if (median(ratios) > 1.2) state.SkipWithError("above its target: the first frame takes over 1.2 bare windows");
}
// Thirty iterations: on two processors single iterations' ratios spread from 0.7 to 1.4, and the
// median of ten moved by a tenth from one run to the next.
BENCHMARK_CAPTURE(StartupToFirstFrame, english, english)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);
BENCHMARK_CAPTURE(StartupToFirstFrame, chinese, chinese)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

}  // namespace
